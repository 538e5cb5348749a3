// The small-caption floating window of the Symbols, Blocks and Selection Info windows. Its
// visibility is tied to a system variable: when the user closes the window it is only hidden, and the
// variable follows. The caption carries a close box (the system-menu box): a click on it closes the
// window; a right click on the caption, Alt+Space or the keyboard menu key open the window's system
// menu as a popup, whose choices come back as system commands.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Wnd.h"

// Window styles of a palette beyond the framework's (pop-up, caption, system menu).
inline constexpr uint32_t kWsThickFrame = 0x00040000;
inline constexpr uint32_t kWsMinimizeBox = 0x00020000;
inline constexpr uint32_t kWsMaximizeBox = 0x00010000;
// The mini frame's synchronised activation: the palette looks active while its owner is.
inline constexpr uint32_t kMfsSyncActive = 0x0100;

// The system command message and its commands (the low four bits are the system's own).
inline constexpr unsigned kWmSysCommand = 0x0112;
inline constexpr unsigned kScSize = 0xF000;
inline constexpr unsigned kScMove = 0xF010;
inline constexpr unsigned kScMinimize = 0xF020;
inline constexpr unsigned kScMaximize = 0xF030;
inline constexpr unsigned kScClose = 0xF060;
inline constexpr unsigned kScMouseMenu = 0xF090;
inline constexpr unsigned kScKeyMenu = 0xF100;
inline constexpr unsigned kScRestore = 0xF120;

// The pane child of a palette that shows a view (the symbol windows).
inline constexpr int kPaletteViewPane = 0xE900;

// The palette window ids (the Selection Info window's child dialog carries its id as well).
inline constexpr unsigned kIdSymbolsWindow = 59264;
inline constexpr unsigned kIdBlocksWindow = 59265;
inline constexpr unsigned kIdSelectionInfoWindow = 59266;

class CKDPalette : public QWidget, public ui::Wnd {
public:
    // Hit-test codes of the window's parts.
    enum HitCode { kHtNowhere = 0, kHtClient = 1, kHtCaption = 2, kHtSysMenu = 3, kHtBorder = 18 };

    struct SystemMenuItem {
        unsigned id; // 0: a separator
        std::string text;
    };

    CKDPalette(uint16_t showVariable, unsigned windowId);
    ~CKDPalette() override;

    // Makes the window: caption, styles (the synchronised activation is added), the rectangle in
    // screen pixels and the window above it (its owner); hidden unless the styles hold WS_VISIBLE.
    bool Create(const std::string& caption, uint32_t style, const QRect& rect, QWidget* owner);
    // After the window is made; false makes the creation fail.
    virtual bool OnCreate() { return true; }
    // The client area changed its size.
    virtual void OnSize(int width, int height);

    uint16_t ShowVariable() const { return showVariable_; }
    unsigned WindowId() const { return windowId_; }
    uint32_t Style() const { return style_; }
    bool IsCreated() const { return created_; }
    void SetDestroyOnClose(bool destroy) { destroyOnClose_ = destroy; }
    // The client area in the window's own pixels (inside the border and below the caption).
    QRect ClientRect() const;
    QRect CaptionRect() const;
    QRect SysMenuBoxRect() const;
    int HitTest(QPoint point) const;

    // The system menu: the standard items, which a palette may change.
    std::vector<SystemMenuItem>& SystemMenu() { return systemMenu_; }
    // Whether the standard item may be chosen now.
    bool IsSystemMenuItemEnabled(unsigned id) const;
    // Opens the system menu as a popup at the screen point, or at the client area's top left.
    void ShowSystemMenu(const QPoint* screenPoint);

    // The user closes the palette (its close box, its menu, Alt+F4).
    virtual void OnClose();
    virtual void OnSysCommand(unsigned id, intptr_t lparam);
    intptr_t WindowProc(unsigned message, uintptr_t wparam, intptr_t lparam) override;
    bool OnCommand(uintptr_t wparam, intptr_t lparam) override;
    bool PreTranslateMessage(ui::Msg& msg) override;
    // Shown or hidden by the program (not with its owner).
    void setVisible(bool visible) override;

    // The pointer's parts of the non-client area, as the mouse messages bring them.
    void OnNcLButtonDown(int hit, QPoint screenPoint);
    void OnNcRButtonDown(int hit, QPoint screenPoint);
    void OnLButtonUp(QPoint screenPoint);
    void OnRButtonUp();
    bool IsBoxTracking() const { return boxTracking_; }
    bool IsBoxPressed() const { return boxPressed_; }
    bool IsCommandPending() const { return commandPending_; }

    // Set when any palette is closed by the user; the next visibility change of a palette with a
    // show variable writes the variable and clears it.
    static bool ClosedByUser();
    static void SetClosedByUser(bool closed);
    // The palettes in their stacking order, the bottom-most first.
    static std::vector<CKDPalette*> StackingOrder();

    // How the popup system menu runs: the items (with their enabled states) and the screen point;
    // the chosen id or 0. Tests answer it; null runs a real menu.
    struct MenuEntry {
        unsigned id;
        std::string text;
        bool enabled;
    };
    using MenuRunner = std::function<unsigned(const std::vector<MenuEntry>& entries, QPoint at)>;
    static void SetMenuRunner(MenuRunner runner);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void RaiseInStack();
    void DrawBox(bool pressed);
    // The visibility changed through setVisible.
    void OnShowWindow(bool shown);
    Qt::Edges BorderEdges(QPoint point) const;

    uint16_t showVariable_;
    unsigned windowId_;
    uint32_t style_ = 0;
    bool created_ = false;
    bool destroyOnClose_ = false;
    bool menuOnBox_ = false;
    bool boxTracking_ = false;
    bool boxPressed_ = false;
    bool menuOpen_ = false;
    bool commandPending_ = false;
    bool deleteOnDestroy_ = true;
    std::vector<SystemMenuItem> systemMenu_;
    // Moving by the caption and sizing by the border.
    bool moving_ = false;
    Qt::Edges sizing_;
    QPoint grab_;
    QRect startGeometry_;
};

// A top-level window of this program (other than the main frame, owned directly or through other
// windows by it) that holds a child with the dialog item id; with item 0 any of the Selection Info,
// Symbols and Blocks ids, in that order.
bool IsProcessPaletteWindow(const QWidget* frameWindow, const QWidget* window, int item);
// The first such window in the stacking order (the top-most first), and its pane child when asked;
// null when there is none.
QWidget* FindProcessWindowWithItem(const QWidget* frameWindow, int item, QWidget** paneView = nullptr);
