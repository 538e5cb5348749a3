// A view shows a document in a frame. It keeps a retained image of its client area with a raster
// device context over it: the engine draws into that image (OnDraw, for the invalidated part only),
// and a paint event only copies the image to the screen. Drawing outside paint (XOR previews, the
// crosshair) goes into the same image through GetClientDC, followed by UpdateRect, so drawing twice
// erases exactly. Mouse and key input arrives with the system's parameters.
#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>

#include <memory>

#include "platform/DeviceContext.h"
#include "platform/Wnd.h"

namespace ui {

class Document;

// What one print run knows: the pages to print, the page being printed, and whether to go on.
struct PrintInfo {
    int fromPage = 1;
    int toPage = 0xFFFF; // the last page, until the view knows better
    int currentPage = 0;
    bool continuePrinting = true;
    bool preview = false;
    int pagesPrinted = 0;
};

class View : public QWidget, public Wnd {
public:
    View();
    ~View() override;

    Document* GetDocument() const { return document_; }

    virtual void OnInitialUpdate();
    // The document changed: the base invalidates everything.
    virtual void OnUpdate(View* sender, intptr_t hint, void* hintObject);
    // Draws the document into the context (clipped to the part being redrawn).
    virtual void OnDraw(platform::DeviceContext& dc);
    virtual void OnActivateView(bool activate, View* activated, View* deactivated);
    // The colour the invalidated part is filled with before OnDraw.
    virtual platform::ColorRef BackgroundColor() const;

    // The part to redraw through OnDraw at the next paint.
    void InvalidateRect(const QRect& rect);
    void Invalidate();
    void ValidateRect(const QRect& rect);
    const QRegion& InvalidRegion() const { return invalid_; }
    // Redraws the invalid part now.
    void UpdateWindow();
    // A fresh context over the retained image for drawing outside paint.
    std::unique_ptr<platform::RasterContext> GetClientDC();
    // Copies that part of the image to the screen (nothing is redrawn).
    void UpdateRect(const QRect& rect);
    const QImage& Image() const { return image_; }

    // Input, as the system gives it: key and button flags (kMk...), client pixels.
    virtual void OnLButtonDown(unsigned flags, QPoint point);
    virtual void OnLButtonUp(unsigned flags, QPoint point);
    virtual void OnLButtonDblClk(unsigned flags, QPoint point);
    virtual void OnRButtonDown(unsigned flags, QPoint point);
    virtual void OnRButtonUp(unsigned flags, QPoint point);
    virtual void OnMButtonDown(unsigned flags, QPoint point);
    virtual void OnMButtonUp(unsigned flags, QPoint point);
    virtual void OnMouseMove(unsigned flags, QPoint point);
    virtual void OnMouseWheel(unsigned flags, int delta, QPoint point);
    virtual void OnKeyDown(unsigned key, unsigned repeat, unsigned flags);
    virtual void OnKeyUp(unsigned key, unsigned repeat, unsigned flags);
    virtual void OnChar(unsigned character, unsigned repeat, unsigned flags);
    virtual void OnSetFocus();
    virtual void OnKillFocus();
    virtual void OnSize(int width, int height);
    // The time of the message being handled (milliseconds).
    uint32_t MessageTime() const { return messageTime_; }

    bool OnCmdMsg(unsigned id, int code, CmdUI* ui) override;

    // Printing: prepare (false cancels), begin, for each page prepare the context and print it,
    // end. The base prints each page with OnDraw.
    virtual bool OnPreparePrinting(PrintInfo& info);
    virtual void OnBeginPrinting(platform::DeviceContext& dc, PrintInfo& info);
    virtual void OnPrepareDC(platform::DeviceContext& dc, PrintInfo* info);
    virtual void OnPrint(platform::DeviceContext& dc, PrintInfo& info);
    virtual void OnEndPrinting(platform::DeviceContext& dc, PrintInfo& info);

protected:
    // The retained image itself, for views that fill or move its pixels directly.
    QImage& RetainedImage() { return image_; }
    // Fills the part of the image with a colour (a plain fill, much faster than a brush through a
    // device context).
    void FillImage(const QRegion& region, platform::ColorRef color);
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    friend class Document;
    void RedrawInvalid();
    void DispatchButton(QMouseEvent* event, bool down);
    Document* document_ = nullptr;
    QImage image_;
    QRegion invalid_;
    uint32_t messageTime_ = 0;
};

// The print loop of a view on a device with pages (a printer or a PDF file); false when the view
// cancelled or the device failed. The document is finished either way once it was started.
bool RunPrintLoop(View& view, platform::PagedContext& dc, PrintInfo& info);

// The system's flags of a mouse event (buttons down after it, Shift and Ctrl).
unsigned MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

} // namespace ui
