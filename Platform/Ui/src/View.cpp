/*
 * Implements a widget that draws into an off-screen image and hands Qt's events on to On...
 * handlers. Areas to redraw gather in invalid_; RedrawInvalid has OnDraw paint them into image_,
 * and paintEvent copies the image to the screen. Input events are turned into flags, points and
 * key codes, and the handlers run inside GuardedCall. Printing goes through RunPrintLoop, whose
 * default page handler calls the same OnDraw. Commands are offered to the view first and then to
 * its document.
 */
#include "platform/View.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>

#include "platform/Document.h"
#include "platform/FrameWnd.h"
#include "platform/Menus.h"
#include "platform/UiIds.h"

namespace ui {

// Qt's button state in an event already counts a button being pressed but no longer one being
// released. A left press with Ctrl gives kMkLButton and kMkControl, its release only kMkControl.
unsigned MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    unsigned flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= kMkLButton;
    if (buttons & Qt::RightButton)
        flags |= kMkRButton;
    if (buttons & Qt::MiddleButton)
        flags |= kMkMButton;
    if (modifiers & Qt::ShiftModifier)
        flags |= kMkShift;
    if (modifiers & Qt::ControlModifier)
        flags |= kMkControl;
    return flags;
}

// Mouse tracking is needed for OnMouseMove to be called with no button held. The opaque attribute
// tells Qt not to clear the background, since paintEvent covers the exposed area from the image.
View::View() : QWidget(nullptr), Wnd(this) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Takes the view out of its document and its frame, so that neither keeps a pointer to a destroyed
// view.
View::~View() {
    if (document_ != nullptr)
        document_->RemoveView(this);
    if (FrameWnd* frame = GetParentFrame(); frame != nullptr && frame->GetActiveView() == this)
        frame->SetActiveView(nullptr, false);
}

void View::OnInitialUpdate() {
    OnUpdate(nullptr, 0, nullptr);
}

void View::OnUpdate(View*, intptr_t, void*) {
    Invalidate();
}

void View::OnDraw(platform::DeviceContext&) {}

void View::OnActivateView(bool activate, View*, View*) {
    if (activate && !hasFocus())
        setFocus(Qt::OtherFocusReason);
}

platform::ColorRef View::BackgroundColor() const {
    return platform::Rgb(255, 255, 255);
}

// The recorded area is clipped to the client area. Nothing is drawn here: update only asks Qt for
// a later paint event.
void View::InvalidateRect(const QRect& rect) {
    invalid_ += rect.intersected(QRect(QPoint(0, 0), size()));
    update(rect);
}

void View::Invalidate() {
    InvalidateRect(QRect(QPoint(0, 0), size()));
}

// Only OnDraw is spared for this area. A paint event already asked for still comes and copies the
// image as it stands.
void View::ValidateRect(const QRect& rect) {
    invalid_ -= rect;
}

// Brings the image up to date at once; the screen follows with the paint event that the
// invalidation asked for.
void View::UpdateWindow() {
    RedrawInvalid();
}

// The context draws into the image, not onto the screen, so call UpdateRect afterwards to show the
// result. The image is at least 1 by 1, as a QImage with no area is null and cannot be painted on.
std::unique_ptr<platform::RasterContext> View::GetClientDC() {
    if (image_.size() != size()) {
        image_ = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        Invalidate();
    }
    return std::make_unique<platform::RasterContext>(image_);
}

// Unlike InvalidateRect this leaves invalid_ alone, so the image is copied to the screen again
// without a call to OnDraw that would paint over direct drawing.
void View::UpdateRect(const QRect& rect) {
    update(rect);
}

void View::RedrawInvalid() {
    if (invalid_.isEmpty() || image_.isNull())
        return;
    const QRegion region = invalid_;
    // Cleared before OnDraw runs, so that an area invalidated while drawing is kept for the next
    // pass.
    invalid_ = QRegion();
    FillImage(region, BackgroundColor());
    platform::RasterContext dc(image_);
    const platform::Region clip(region);
    // Confines OnDraw to the area just filled with the background; the rest of the image keeps its
    // pixels.
    dc.SelectClipRegion(&clip);
    GuardedCall("drawing", [&] { OnDraw(dc); });
}

void View::FillImage(const QRegion& region, platform::ColorRef color) {
    if (image_.isNull() || region.isEmpty())
        return;
    // The lowest byte of the colour is red and the third is blue: 0x0000FF is pure red.
    const QColor fill(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                      static_cast<int>((color >> 16) & 0xFF));
    QPainter painter(&image_);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& r : region)
        painter.fillRect(r, fill);
}

void View::paintEvent(QPaintEvent* event) {
    // A new QImage holds undefined pixels, so the whole view has to be drawn again before anything
    // is copied.
    if (image_.size() != size()) {
        image_ = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        invalid_ = QRegion(rect());
    }
    RedrawInvalid();
    QPainter painter(this);
    for (const QRect& r : event->region())
        painter.drawImage(r.topLeft(), image_, r);
}

// The old picture is carried over onto white, then everything is marked for redrawing. OnSize
// comes last, so the handler finds the new image in place. It gets the true size, which may be 0,
// while the image is kept at least 1 by 1.
void View::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize size = event->size().expandedTo(QSize(1, 1));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (!image_.isNull()) {
        QPainter painter(&image);
        painter.drawImage(0, 0, image_);
    }
    image_ = std::move(image);
    invalid_ = QRegion(rect());
    GuardedCall("size", [&] { OnSize(event->size().width(), event->size().height()); });
}

// The event's time is stored before the handler runs, so that it is current there. Buttons other
// than left, right and middle are ignored.
void View::DispatchButton(QMouseEvent* event, bool down) {
    messageTime_ = static_cast<uint32_t>(event->timestamp());
    const unsigned flags = MouseFlags(event->buttons(), event->modifiers());
    const QPoint point = event->position().toPoint();
    GuardedCall("mouse", [&] {
        switch (event->button()) {
        case Qt::LeftButton:
            down ? OnLButtonDown(flags, point) : OnLButtonUp(flags, point);
            break;
        case Qt::RightButton:
            down ? OnRButtonDown(flags, point) : OnRButtonUp(flags, point);
            break;
        case Qt::MiddleButton:
            down ? OnMButtonDown(flags, point) : OnMButtonUp(flags, point);
            break;
        default:
            break;
        }
    });
}

void View::mousePressEvent(QMouseEvent* event) {
    DispatchButton(event, true);
}

void View::mouseReleaseEvent(QMouseEvent* event) {
    DispatchButton(event, false);
}

// Qt sends this event in place of the second press. For the right button it is passed on as
// another OnRButtonDown; for buttons other than left and right no handler is called.
void View::mouseDoubleClickEvent(QMouseEvent* event) {
    messageTime_ = static_cast<uint32_t>(event->timestamp());
    const unsigned flags = MouseFlags(event->buttons(), event->modifiers());
    const QPoint point = event->position().toPoint();
    GuardedCall("mouse", [&] {
        if (event->button() == Qt::LeftButton)
            OnLButtonDblClk(flags, point);
        else if (event->button() == Qt::RightButton)
            OnRButtonDown(flags, point);
    });
}

void View::mouseMoveEvent(QMouseEvent* event) {
    messageTime_ = static_cast<uint32_t>(event->timestamp());
    const unsigned flags = MouseFlags(event->buttons(), event->modifiers());
    const QPoint point = event->position().toPoint();
    GuardedCall("mouse", [&] { OnMouseMove(flags, point); });
}

void View::wheelEvent(QWheelEvent* event) {
    messageTime_ = static_cast<uint32_t>(event->timestamp());
    const unsigned flags = MouseFlags(event->buttons(), event->modifiers());
    const QPoint point = event->position().toPoint();
    GuardedCall("wheel", [&] { OnMouseWheel(flags, event->angleDelta().y(), point); });
}

// One press can give OnKeyDown and then one OnChar for each byte of text. The flags are the upper
// half of lparam: 0x001E0001 gives 0x001E. A wparam of 0 means there is no key code to report,
// only text.
void View::keyPressEvent(QKeyEvent* event) {
    messageTime_ = static_cast<uint32_t>(event->timestamp());
    const Msg msg = MsgFromKeyEvent(this, event, true);
    const unsigned flags = static_cast<unsigned>(static_cast<uint32_t>(msg.lparam) >> 16);
    GuardedCall("key", [&] {
        if (msg.wparam != 0)
            OnKeyDown(static_cast<unsigned>(msg.wparam), 1, flags);
        for (const char c : msg.text)
            OnChar(static_cast<uint8_t>(c), 1, flags);
    });
}

void View::keyReleaseEvent(QKeyEvent* event) {
    messageTime_ = static_cast<uint32_t>(event->timestamp());
    const Msg msg = MsgFromKeyEvent(this, event, false);
    const unsigned flags = static_cast<unsigned>(static_cast<uint32_t>(msg.lparam) >> 16);
    GuardedCall("key", [&] {
        if (msg.wparam != 0)
            OnKeyUp(static_cast<unsigned>(msg.wparam), 1, flags);
    });
}

void View::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    GuardedCall("focus", [this] { OnSetFocus(); });
}

void View::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    GuardedCall("focus", [this] { OnKillFocus(); });
}

void View::OnLButtonDown(unsigned, QPoint) {}
void View::OnLButtonUp(unsigned, QPoint) {}
void View::OnLButtonDblClk(unsigned, QPoint) {}
void View::OnRButtonDown(unsigned, QPoint) {}
void View::OnRButtonUp(unsigned, QPoint) {}
void View::OnMButtonDown(unsigned, QPoint) {}
void View::OnMButtonUp(unsigned, QPoint) {}
void View::OnMouseMove(unsigned, QPoint) {}
void View::OnMouseWheel(unsigned, int, QPoint) {}
void View::OnKeyDown(unsigned, unsigned, unsigned) {}
void View::OnKeyUp(unsigned, unsigned, unsigned) {}
void View::OnChar(unsigned, unsigned, unsigned) {}
void View::OnSetFocus() {}
void View::OnKillFocus() {}
void View::OnSize(int, int) {}

bool View::OnPreparePrinting(PrintInfo&) {
    return true;
}

void View::OnBeginPrinting(platform::DeviceContext&, PrintInfo&) {}

// With pages from 1 to 0xFFFF, page 1 is let through, and at page 2 continuePrinting turns false,
// which ends RunPrintLoop before that page is started.
void View::OnPrepareDC(platform::DeviceContext&, PrintInfo* info) {
    // Without a page count the view prints one page.
    if (info != nullptr && info->toPage == 0xFFFF && info->currentPage > info->fromPage)
        info->continuePrinting = false;
}

void View::OnPrint(platform::DeviceContext& dc, PrintInfo&) {
    OnDraw(dc);
}

void View::OnEndPrinting(platform::DeviceContext&, PrintInfo&) {}

// Returns false at once if the view declines or the document cannot be started. After that,
// OnEndPrinting and EndDoc run even when a page fails, so they pair with OnBeginPrinting and
// StartDoc.
bool RunPrintLoop(View& view, platform::PagedContext& dc, PrintInfo& info) {
    if (!view.OnPreparePrinting(info))
        return false;
    if (!dc.StartDoc())
        return false;
    bool ok = true;
    view.OnBeginPrinting(dc, info);
    // Both conditions are read afresh for each page, so a handler can change toPage or stop the
    // job while it runs.
    for (int page = info.fromPage; page <= info.toPage && info.continuePrinting; ++page) {
        info.currentPage = page;
        // Called before StartPage, so that the view can end the job without leaving an empty page
        // behind.
        view.OnPrepareDC(dc, &info);
        if (!info.continuePrinting)
            break;
        if (!dc.StartPage()) {
            ok = false;
            break;
        }
        view.OnPrint(dc, info);
        if (!dc.EndPage()) {
            ok = false;
            break;
        }
        // Counts only pages whose EndPage succeeded.
        ++info.pagesPrinted;
    }
    view.OnEndPrinting(dc, info);
    // EndDoc stands first because && would skip it when ok is false.
    return dc.EndDoc() && ok;
}

// The document sees a command only when the view's own dispatch did not handle it.
bool View::OnCmdMsg(unsigned id, int code, CmdUI* ui) {
    if (DispatchCommand(id, code, ui))
        return true;
    return document_ != nullptr && document_->OnCmdMsg(id, code, ui);
}

} // namespace ui
