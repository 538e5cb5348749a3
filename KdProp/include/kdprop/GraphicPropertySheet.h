// The entity property sheet: the General page, then one page per kind of property the edited
// graphics have (pen, brush, text, block insertion), then the pages of the custom-entity plug-ins;
// beside the pages, under the column of buttons, a preview pane in which the current page draws its
// sample graphic with the values being edited. The editor builds it with InitGraphicPropertySheet
// and one AddGraphicPropertyPage per edited graphic, runs it modally and deletes it. The pages write
// to the graphics they edit while the sheet runs, so a caller that must be able to cancel hands the
// sheet copies.
#pragma once

#include <QFrame>

#include <cstdint>

#include "kdprop/PropertySheets.h"

#include "kddb/KddbTypes.h"

#include "platform/GdiObjects.h"
#include "platform/Wnd.h"

class CGraphicPropertySheet;

namespace platform {
class DeviceContext;
}

// The dialog ids of the built-in pages.
inline constexpr unsigned kIdGeneralPage = 29000;
inline constexpr unsigned kIdPenPage = 29001;
inline constexpr unsigned kIdBrushPage = 29002;
inline constexpr unsigned kIdTextPage = 29003;
inline constexpr unsigned kIdInsertPage = 29004;
// The caption string of the sheet ("Properties") and the control id of its preview pane.
inline constexpr unsigned kIdsPropertiesCaption = 2000;
inline constexpr int kIdPreviewPane = 3999;

// What the sheet edits: the children of the root that hold every bit of the filter (GF_SELECTED for
// the selection, GF_NORMAL for the drawing's default graphics).
struct GraphicSheetContext {
    App* app = nullptr;
    Drawing* drawing = nullptr;
    Graphic* root = nullptr;
    uint32_t filter = 0;
};

// The preview pane: the page colour, with the current page's preview drawn inside a 4-pixel margin.
class CGraphicPreview : public QFrame, public ui::Wnd {
public:
    explicit CGraphicPreview(CGraphicPropertySheet* sheet);
    ~CGraphicPreview() override;
    Viewport* GetViewport() const { return viewport_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CGraphicPropertySheet* sheet_;
    Viewport* viewport_;
};

class CGraphicPropertySheet : public CVORNPropertySheet {
public:
    CGraphicPropertySheet(unsigned captionId, App* app, Drawing* drawing, Graphic* root, uint32_t filter,
                          QWidget* parent = nullptr, int firstPage = 0);
    ~CGraphicPropertySheet() override;

    Drawing* GetDrawing() const;
    uint32_t GetGraphicFlags() const;
    Graphic* GetRoot() const;
    App* GetApp() const;
    Graphic* GetPreviewContainer() const { return container_; }
    CGraphicPreview* GetPreviewWindow() const { return preview_; }
    QSize PreviewSize() const { return {previewWidth_, previewHeight_}; }
    int LayoutStyle() const { return layoutStyle_; }

    // Repaints the preview pane, at once with `now`.
    void UpdatePreview(int now);
    void UpdateDesc(int) {}
    // The current page draws its preview.
    void DrawPreview(platform::DeviceContext* dc, Viewport* viewport, const platform::Rect& rect);
    // A page's controls changed (bit 0x1) or were committed (0x2): the preview takes the changed
    // values. 0 when the current page has no preview.
    virtual int CommitCurrentPage(int bits);

    // OK ends the sheet with this code instead of IDOK (a page's own end code).
    void SetCloseRequest(int exitCode) {
        closeRequest_ = 1;
        exitCode_ = exitCode;
    }
    int CloseRequested() const { return closeRequest_; }
    int CloseExitCode() const { return exitCode_; }

    // Makes the preview pane (control id 3999, with a border); 0 when it cannot be made.
    int CreatePreviewRect();
    // Removes and deletes every page.
    void DeletePages();
    void DestroyWindow() override;

protected:
    int OnCreate() override;
    void RecalcLayout() override;
    void PlacePage(ui::PropertyPage* page) override;
    void OnOK() override;
    void paintEvent(QPaintEvent* event) override;

private:
    GraphicSheetContext* Context() const { return static_cast<GraphicSheetContext*>(context); }
    int layoutStyle_ = 4;
    Graphic* container_ = nullptr;
    int previewWidth_ = 100;
    int previewHeight_ = 100;
    CGraphicPreview* preview_ = nullptr;
    int closeRequest_ = 0;
    int exitCode_ = 0;
};

// A sheet with the General page for the children of `root` that pass the filter (the window is made
// when it runs); null when it cannot be made.
CGraphicPropertySheet* InitGraphicPropertySheet(QWidget* parent, App* app, Drawing* drawing, Graphic* root,
                                                uint32_t filter);
// Adds the pages the graphic needs (each at most once) and lets its regen method add or merge its
// own; answers the method's result, 0 for a graphic without one.
int32_t AddGraphicPropertyPage(App* app, Graphic* graphic, CGraphicPropertySheet* sheet);
