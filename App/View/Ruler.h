// A ruler of a drawing frame: a bar along the top (window id 59400) or the left side (59401) of the
// drawing view that shows the view's visible range in the drawing's user units, in the coordinate
// space in use, with minor ticks, longer marks every few ticks and a value label at every major
// tick, and a magenta hairline that follows the mouse cursor. The horizontal ruler carries the
// corner button that switches the drawing between model and paper space. A ruler paints into a
// retained image of its own (the cursor mark is drawn into it with NOTXOR, so drawing it twice
// erases it), which its paint event copies to the screen.
#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/DeviceContext.h"
#include "platform/GdiObjects.h"
#include "kddb/KddbTypes.h"
#include "platform/Wnd.h"

class CCoordSpaceButton;
class CKD25View;
class QPainter;

inline constexpr unsigned kIdHorizontalRuler = 59400;
inline constexpr unsigned kIdVerticalRuler = 59401;
inline constexpr int kRulerThickness = 16;
// The style bits of a ruler: shown, a child, its siblings clipped.
inline constexpr uint32_t kRulerVisible = 0x10000000;
inline constexpr uint32_t kRulerChild = 0x40000000;
inline constexpr uint32_t kRulerClipSiblings = 0x04000000;

// One tick as the ruler paints it: its place along the ruler (pixels from the ruler's start), its
// length, whether it is a major (labelled) tick, and its value in user units.
struct RulerTick {
    int position;
    int length;
    bool major;
    double value;
};

class CRuler : public QWidget, public ui::Wnd {
public:
    CRuler();
    ~CRuler() override;
    CRuler(const CRuler&) = delete;
    CRuler& operator=(const CRuler&) = delete;

    // The ruler's window as a child of the parent with the id: horizontal when the style has a top
    // or bottom alignment bit; false when there is no parent or the corner button cannot be made.
    bool Create(QWidget* parent, uint32_t style, unsigned id);
    bool IsHorizontal() const { return horizontal_; }
    uint32_t BarStyle() const { return style_; }
    int Thickness() const { return thickness_; }
    void SetOwner(ui::Wnd* owner) { owner_ = owner; }
    ui::Wnd* GetOwner() const { return owner_; }
    CCoordSpaceButton* CornerButton() const { return button_; }

    // The drawing view the ruler serves: the frame's view when it is a drawing view whose document
    // has a drawing and whose viewport is set up; else null, and the ruler shows nothing of its own.
    CKD25View* GetView() const;
    // Recomputes the tick spacing and repaints the ruler (and its corner button).
    void Update();
    // Moves the cursor mark to the screen point.
    void TrackCursor(QPoint screenPoint);

    // The size the docking layout gives the bar (32767 long, 16 thick).
    QSize CalcFixedLayout() const;
    // The frame's layout: a visible ruler takes its thickness from the available rectangle (frame
    // client coordinates). The horizontal ruler starts at the frame's left edge, the vertical one
    // below the horizontal ruler, so the horizontal ruler spans the corner.
    void OnSizeParent(QRect& available);

    // ---- tick spacing and labels ----
    void ChooseTickSpacing();
    int TicksPerMajor() const { return ticksPerMajor_; }
    double MinorSpacing() const { return minorSpacing_; }
    double MinorSpacingPixels() const { return minorPixels_; }
    int LabelPrecision() const { return precision_; }
    bool IsPowerOfTwo() const { return powerOfTwo_; }
    bool IsScientific() const { return scientific_; }
    // The label of a value: the units service's text in the drawing's linear system (the decimal
    // forms of the feet-and-inches systems unless the spacing is a power of two) with the label
    // precision, followed by the unit's name unless the text carries an inch mark.
    std::string FormatLabel(double value) const;
    // The ticks along the ruler for the view's visible range (none without a view).
    std::vector<RulerTick> Ticks() const;
    // The length of tick `index` of a major division of `ticks` ticks (index 0: the major tick).
    static int TickLength(int index, int ticks, int thickness);

    // ---- painting ----
    // The ruler as painted: background, edges, ticks with their labels, and the cursor mark.
    const QImage& Image() const { return image_; }
    bool HasCursorMark() const { return hasMark_; }
    QPoint CursorPosition() const { return cursor_; }

    bool OnCommand(uintptr_t wparam, intptr_t lparam) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The drawing's units table and the variable of the unit in use ($LUNAME, or $LUPAPER1 in
    // paper space).
    Table* UnitTable() const;
    uint16_t UnitVariable() const;
    char Axis() const { return horizontal_ ? 'X' : 'Y'; }
    bool PowerOfTwoSpacing(double factor, int system);
    void DecimalSpacing(double factor, int system);
    void PrepareLabels();
    // The ruler's ends in the view's client coordinates along its axis.
    void SpanInView(const CKD25View& view, int* start, int* end) const;
    double UserAlong(const CKD25View& view, int window) const;
    void DrawCursorMark(platform::DeviceContext& dc, QPoint at);
    void PaintTicks(platform::DeviceContext& dc, const std::vector<RulerTick>& ticks);
    void PaintLabels(QPainter& painter, const std::vector<RulerTick>& ticks);
    // Paints the whole ruler into its image.
    void Render();

    bool horizontal_ = true;
    uint32_t style_ = 0;
    int thickness_ = kRulerThickness;
    int precision_ = 0;
    int ticksPerMajor_ = 10;
    bool hasMark_ = false;
    bool powerOfTwo_ = false;
    bool scientific_ = false;
    double minorSpacing_ = 1.0;
    double minorPixels_ = 1.0;
    platform::PenPtr cursorPen_;
    platform::FontPtr labelFont_;
    platform::BrushPtr background_;
    QPoint cursor_;
    CCoordSpaceButton* button_ = nullptr;
    ui::Wnd* owner_ = nullptr;
    QImage image_;
};
