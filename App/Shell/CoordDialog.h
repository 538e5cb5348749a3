// The coordinate fields of the status bar (pane 59154): two field edits (59152, 59153) with their
// lock boxes (104, 103) and labels. They show the drawing cursor in absolute ("X", "Y"), relative
// ("±X", "±Y") or polar ("Dist", "Ang") coordinates as the snap mode says; a point typed into them
// is entered with Enter as if it had been clicked, and a locked field keeps the cursor on its value.
#pragma once

#include <QFont>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

#include "kddb/KddbTypes.h"
#include "platform/Wnd.h"
#include "Tools/Core/ViewEvent.h"

class CFieldEdit;
class CFramedBitmapButton;
class CVORNCheckBox;

// What the fields need of the application: the active drawing and its magnetic point, the snap
// mode, and where typed points and the following pointer move go.
class CoordFieldsHost {
public:
    virtual ~CoordFieldsHost() = default;
    // The active drawing, or null.
    virtual Drawing* ActiveDrawing() = 0;
    // The active document's magnetic point; false without an active document.
    virtual bool MagneticPoint(double* x, double* y) = 0;
    virtual uint32_t SnapMode() = 0;
    virtual void EnterTypedPoint(const ViewEventRecord& record) = 0;
    // The pointer's position in the active view when it lies inside its client area.
    virtual bool PointerInActiveView(int* x, int* y) {
        (void)x, (void)y;
        return false;
    }
    virtual ToolView* ActiveToolView() { return nullptr; }
    virtual void OnViewMouse(const ViewEventRecord& record) { (void)record; }
    // The cursor position is to be shown again (the mode changed).
    virtual void UpdateCursorPosition() {}
    virtual void Beep();
};

class CCoordDialog : public QWidget, public ui::Wnd {
public:
    static constexpr unsigned kLockBox1 = 104;
    static constexpr unsigned kLockBox2 = 103;
    static constexpr uint32_t kSnapRelative = 0x2000;
    static constexpr uint32_t kSnapPolar = 0x4000;
    // The default button's side (12 dialog units).
    static constexpr int kDefaultButtonSize = 18;

    explicit CCoordDialog(QWidget* parent = nullptr);
    ~CCoordDialog() override;

    // Makes the fields and lock boxes as children of the status bar; 1 on success.
    int Create(QWidget* statusBar);
    // The application's host unless given (not owned).
    void SetHost(CoordFieldsHost* host) { host_ = host; }
    CoordFieldsHost* Host() const;

    void ShowPosition(const Vertex* vertex);
    void ApplyLocks(Vertex* vertex);
    // The typed point in world coordinates; 1 when it was typed in polar form. The point is 0, 0
    // and ok false when a field does not read as a number.
    int ReadTypedPoint(double* x, double* y, bool* ok = nullptr);
    // Places the children; the size the fields need.
    void LayOutFields(QRect* rect);
    void SetMode(unsigned modeId);
    unsigned Mode() const { return mode_; }
    // The mode the snap mode word asks for, set when it differs.
    void UpdateMode();

    // Enter: the typed point goes to the interaction core.
    void OnOK();
    // Esc: both locks cleared, the focus back to the main window.
    void OnCancel();
    void OnLockClicked(unsigned boxId);

    CFieldEdit* Field(int index) const { return index == 0 ? field1_ : field2_; }
    CFramedBitmapButton* DefaultButton() const { return defaultButton_; }
    CVORNCheckBox* LockBox(int index) const { return index == 0 ? lock1_ : lock2_; }
    bool IsLocked(int index) const { return (index == 0 ? locked1_ : locked2_) != 0; }
    std::string Label(int index) const { return labels_[index == 0 ? 0 : 1]; }
    QRect LabelRect(int index) const { return labelRects_[index == 0 ? 0 : 1]; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Slot {
        int id; // -1 a label slot
        int width;
        int height;
    };
    enum Kind { kAbsolute, kRelative, kDistance, kPolarAngle };
    bool MakeField(CFieldEdit*& field, CVORNCheckBox*& box, int fieldId, unsigned boxId, int x);

    Slot layout_[6];
    QRect labelRects_[2];
    QFont labelFont_;
    QFont dialogFont_;
    unsigned mode_ = 0;
    int locked1_ = 0;
    int locked2_ = 0;
    std::string labels_[2];
    CFieldEdit* field1_ = nullptr;
    CFieldEdit* field2_ = nullptr;
    CVORNCheckBox* lock1_ = nullptr;
    CVORNCheckBox* lock2_ = nullptr;
    CoordFieldsHost* host_ = nullptr;
    CFramedBitmapButton* defaultButton_ = nullptr;
};

// The host over the application object: its active document and drawing and its snap mode. Typed
// points and pointer moves go to the sinks that the application gives it.
class AppCoordFieldsHost : public CoordFieldsHost {
public:
    Drawing* ActiveDrawing() override;
    bool MagneticPoint(double* x, double* y) override;
    uint32_t SnapMode() override;
    void EnterTypedPoint(const ViewEventRecord& record) override;
    void OnViewMouse(const ViewEventRecord& record) override;
    void UpdateCursorPosition() override;
    bool PointerInActiveView(int* x, int* y) override { return pointerInView ? pointerInView(x, y) : false; }
    ToolView* ActiveToolView() override { return activeView ? activeView() : nullptr; }

    std::function<ToolView*()> activeView;
    std::function<bool(int* x, int* y)> pointerInView;
    std::function<void(const ViewEventRecord&)> typedPointSink;
    std::function<void(const ViewEventRecord&)> mouseSink;
    std::function<void()> cursorSink;
};
AppCoordFieldsHost& TheAppCoordFieldsHost();
