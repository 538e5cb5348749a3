/*
 * Covers the drawing view's life cycle, its link to the engine, its activation and its coordinate
 * conversions. The engine refers to views by untyped window pointers, so the callbacks check these
 * against a set of live views before using them. Create builds the viewport and vertices after
 * construction, and OnDrawingGone replaces them when their drawing goes while the document stays.
 * A new viewport has only provisional extents until a paint sets it up, and viewportReady_ holds
 * back zooming updates until then.
 */
#include "View/KD25View.h"

#include <QCursor>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <set>

#include "Common/AppServices.h"
#include "Common/VariableIds.h"
#include "Document/KD25Doc.h"
#include "kddb/App.h"
#include "kddb/Draw.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Units.h"
#include "kddb/Vertex.h"
#include "kddb/Viewport.h"
#include "platform/DeviceContext.h"
#include "platform/FrameWnd.h"
#include "platform/UiIds.h"
#include "Tools/Core/ToolManager.h"

namespace {

// The drawing the views last made active (the engine keeps no active drawing of its own).
Drawing* activeDrawing = nullptr;

std::set<const void*>& LiveViews() {
    static std::set<const void*> views;
    return views;
}

// The cast back is valid because the constructor registers the address of the CKD25View itself.
// The class has two bases, so the address of its ToolView part would not be found in the set.
CKD25View* LiveView(void* window) {
    return CKD25View::IsLiveView(window) ? static_cast<CKD25View*>(window) : nullptr;
}

// Invalidation by the engine (draw mode 3) of a rectangle of a view's window.
void InvalidateViewRect(void* window, const KddbRect* rect, int32_t) {
    CKD25View* view = LiveView(window);
    if (view == nullptr)
        return;
    // The engine's rectangle excludes its right and bottom edges, while QRect's corners are
    // inclusive: 0 to 100 becomes pixels 0 to 99.
    if (rect == nullptr)
        view->Invalidate();
    else
        view->InvalidateRect(QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)));
}

} // namespace

// The engine's device context of a view's window is a context over the view's retained image.
struct ViewWindowServices {
    static platform::DeviceContext* GetDC(void* window) {
        CKD25View* view = LiveView(window);
        return view != nullptr ? view->AcquireWindowDC() : nullptr;
    }
    static void ReleaseDC(void* window, platform::DeviceContext*) {
        if (CKD25View* view = LiveView(window))
            view->ReleaseWindowDC();
    }
    static int32_t IsWindow(void* window) { return CKD25View::IsLiveView(window) ? 1 : 0; }
    static void Install() {
        static bool installed = false;
        if (installed)
            return;
        installed = true;
        const ViewportWindowServices services{GetDC, ReleaseDC, IsWindow};
        ViewportSetWindowServices(&services);
        ViewportSetInvalidateProc(InvalidateViewRect);
    }
};

void CKD25View::FlushHeldDrawing() {
    for (const void* live : LiveViews()) {
        auto* view = static_cast<CKD25View*>(const_cast<void*>(live));
        // Views without a context in use are skipped, since ReleaseWindowDC updated the screen
        // when their last use ended.
        if (view->windowDcUses_ > 0)
            view->UpdateRect(view->ClientRect());
    }
}

bool CKD25View::IsLiveView(const void* window) {
    return window != nullptr && LiveViews().count(window) != 0;
}

CKD25View* CKD25View::Create(AppServices* services) {
    // The window services go in before the first viewport is made; later calls do nothing.
    ViewWindowServices::Install();
    StartFocusTracking();
    auto* view = new CKD25View(services);
    if (!view->CreateEngineRecords()) {
        delete view;
        return nullptr;
    }
    return view;
}

CKD25View::CKD25View(AppServices* services) : services_(services) {
    LiveViews().insert(static_cast<const void*>(this));
    hbar_ = new QScrollBar(Qt::Horizontal, this);
    vbar_ = new QScrollBar(Qt::Vertical, this);
    for (QScrollBar* bar : {hbar_, vbar_}) {
        bar->setRange(0, kScrollRange);
        bar->setFocusPolicy(Qt::NoFocus);
        bar->hide();
    }
    // actionTriggered reports user actions and not setValue, so positions set from code do not
    // scroll the view again.
    QObject::connect(hbar_, &QScrollBar::actionTriggered, this, [this](int action) { OnScrollBarAction(true, action); });
    QObject::connect(vbar_, &QScrollBar::actionTriggered, this, [this](int action) { OnScrollBarAction(false, action); });
    int32_t aperture = 0;
    // Without services or a stored value the radius keeps its default of 10.
    if (services_ != nullptr && services_->GetSysInt(var::kAperture, &aperture))
        apertureRadius_ = aperture;
}

// On failure the records already made stay in their fields, and Create then deletes the view.
bool CKD25View::CreateEngineRecords() {
    dropPoint_ = VertexNewEx(0, 0, 0);
    viewport_ = ViewportNewEx();
    if (dropPoint_ == nullptr || viewport_ == nullptr)
        return false;
    // Provisional window and extents, which give the viewport a defined mapping until the first
    // paint sets it up.
    const KddbRect rect{0, 0, 100, 100};
    ViewportSetRect(viewport_, &rect);
    ViewportSetExtentsEx(viewport_, 0, 0, 0, 1, 1, 0, VIEWPORT_EQUAL_SCALES);
    scratch_ = VertexNewEx(0, 0, 0);
    return scratch_ != nullptr;
}

void CKD25View::DisposeEngineRecords() {
    if (viewport_ != nullptr) {
        ViewportSetGDIStuff(viewport_, nullptr, nullptr, 1, 0);
        ViewportDispose(&viewport_);
    }
    VertexDispose(&scratch_);
    VertexDispose(&dropPoint_);
}

CKD25View::~CKD25View() {
    if (timerSet_)
        KillTimer(kAutoScrollTimer);
    ui::Document* document = GetDocument();
    // Counted while this view is still in the document's list, so 1 means that it is the last.
    const bool last = document != nullptr && document->Views().size() == 1;
    // A view still on its document: the drawing is alive and the viewport can leave it. (A view
    // whose document went has let go of its viewport already.)
    if (document != nullptr || viewport_ == nullptr || ViewportGetDrawing(viewport_) == nullptr)
        DisposeEngineRecords();
    VertexDispose(&scratch_);
    VertexDispose(&dropPoint_);
    // The records are disposed before this, so a window call the engine makes meanwhile still
    // finds the view. Afterwards the callbacks ignore its address.
    LiveViews().erase(static_cast<const void*>(this));
    if (last && services_ != nullptr)
        services_->OnDocumentRemoved(document);
}

void CKD25View::OnDocumentGone(ui::Document* document) {
    if (auto* doc = dynamic_cast<CKD25Doc*>(document))
        OnDrawingGone(doc->GetDrawing());
}

void CKD25View::OnDrawingGone(Drawing* drawing) {
    if (drawing == nullptr)
        return;
    // The pointer must not outlive the drawing. The services are not told here.
    if (drawing == activeDrawing)
        activeDrawing = nullptr;
    // Walks a copy, so the loop does not depend on the set staying unchanged while records are
    // disposed and made.
    for (const void* window : std::vector<const void*>(LiveViews().begin(), LiveViews().end())) {
        auto* view = static_cast<CKD25View*>(const_cast<void*>(window));
        if (view->viewport_ == nullptr || ViewportGetDrawing(view->viewport_) != drawing)
            continue;
        // Cleared before the replacement, so that hints 4 and 5 do not zoom a viewport that has
        // only its provisional extents.
        view->viewportReady_ = false;
        view->DisposeEngineRecords();
        if (view->GetDocument() != nullptr && view->CreateEngineRecords()) {
            view->scrollBarsPending_ = true;
            view->Invalidate();
        }
    }
}

CKD25Doc* CKD25View::GetKdDocument() const {
    return dynamic_cast<CKD25Doc*>(GetDocument());
}

Drawing* CKD25View::GetDrawing() {
    CKD25Doc* document = GetKdDocument();
    return document != nullptr ? document->GetDrawing() : nullptr;
}

// Nested uses share one context and are counted: after two acquisitions the first release keeps it
// and the second one frees it.
platform::DeviceContext* CKD25View::AcquireWindowDC() {
    if (windowDc_ == nullptr)
        windowDc_ = GetClientDC();
    ++windowDcUses_;
    return windowDc_.get();
}

void CKD25View::ReleaseWindowDC() {
    // A release without a matching acquisition is ignored, which keeps the count from going
    // negative.
    if (windowDcUses_ > 0 && --windowDcUses_ == 0) {
        windowDc_.reset();
        // What was drawn into the image outside painting reaches the screen.
        UpdateRect(ClientRect());
    }
}

// ---- framework ----

void CKD25View::OnInitialUpdate() {
    scrollBarsPending_ = true;
    ui::View::OnInitialUpdate();
}

void CKD25View::showEvent(QShowEvent* event) {
    ui::View::showEvent(event);
    // The viewport is set up by the first paint, once the window has its laid-out size.
    if (scrollBarsPending_)
        Invalidate();
}

void CKD25View::OnUpdate(ui::View*, intptr_t hint, void*) {
    // Hints 1 and 2 hide and show the origin marker, 3 refreshes only the rulers, and 4 zooms to
    // the extents. Hint 5 shows the paper if the drawing is empty; otherwise, like other values,
    // it repaints the view and rulers.
    switch (hint) {
    case 1:
        if (magneticPoint_) {
            // Measured before the flag is cleared, as in case 2 it is measured after the flag is
            // set: both see the marker as shown.
            const QRect rect = MagneticPointRect();
            magneticPoint_ = false;
            if (!rect.isEmpty())
                InvalidateRect(rect);
        }
        return;
    case 2: {
        magneticPoint_ = true;
        const QRect rect = MagneticPointRect();
        if (!rect.isEmpty())
            InvalidateRect(rect);
        return;
    }
    case 3:
        UpdateRulers();
        return;
    case 4:
        if (viewportReady_)
            ZoomToExtents();
        return;
    case 5: {
        Graphic* root = GetKdDocument() != nullptr ? GetKdDocument()->GetRootGraphic() : nullptr;
        if (viewportReady_ && (root == nullptr || GraphicCount(root, 0, 1) == 0)) {
            ZoomToPaper();
            return;
        }
        break;
    }
    default:
        break;
    }
    Invalidate();
    UpdateRulers();
}

void CKD25View::OnActivateView(bool activate, ui::View* activated, ui::View*) {
    ui::View::OnActivateView(activate, activated, nullptr);
    Drawing* drawing = GetDrawing();
    bool changed = false;
    if (activate) {
        // Moving between two views of one drawing changes nothing here, so the services are not
        // notified.
        if (drawing != nullptr && activeDrawing != drawing) {
            activeDrawing = drawing;
            changed = true;
        }
        timerSet_ = SetTimer(kAutoScrollTimer, kAutoScrollInterval);
    } else {
        // If another view takes over, the active drawing is left for that view's own activation to
        // replace. It is cleared only when no view follows.
        if (activated == nullptr && drawing != nullptr && activeDrawing == drawing) {
            activeDrawing = nullptr;
            changed = true;
        }
        if (timerSet_)
            KillTimer(kAutoScrollTimer);
        timerSet_ = false;
    }
    if (changed && services_ != nullptr)
        services_->OnActiveDrawingChanged(activeDrawing);
}

void CKD25View::OnTimer(unsigned id) {
    if (id == kAutoScrollTimer)
        AutoScroll();
    else
        ui::View::OnTimer(id);
}

void CKD25View::SetCursor(int cursorId) {
    setCursor(cursorId == kCursorCross ? Qt::CrossCursor : Qt::ArrowCursor);
}

void CKD25View::ReplayPointerMove() {
    // The left button is masked out, so the tool sees a plain move rather than a drag.
    if (IsCursorInClient())
        OnMouseMove(mouseKeys_ & ~ui::kMkLButton, mapFromGlobal(QCursor::pos()));
}

void CKD25View::ShowOriginMarker(bool show) {
    // Called directly on this view, so other views of the document keep their marker state.
    OnUpdate(nullptr, show ? 2 : 1, nullptr);
}

bool CKD25View::IsCursorInClient() const {
    return ClientRect().contains(mapFromGlobal(QCursor::pos()));
}

// ---- conversions ----

QRect CKD25View::ClientRect() const {
    // isVisibleTo counts a bar as shown even while the view itself is still hidden, so the size is
    // right before the window appears. Very small windows give 0, not a negative size.
    int w = width();
    int h = height();
    if (vbar_ != nullptr && vbar_->isVisibleTo(this))
        w -= vbar_->sizeHint().width();
    if (hbar_ != nullptr && hbar_->isVisibleTo(this))
        h -= hbar_->sizeHint().height();
    return QRect(0, 0, std::max(w, 0), std::max(h, 0));
}

// Both conversions use scratch_ as input and output, so its previous contents are lost and the
// engine records must exist.
void CKD25View::WindowToWorld(int x, int y, double* wx, double* wy) {
    scratch_->x = x;
    scratch_->y = y;
    scratch_->z = 0;
    ViewportWVtoEV(viewport_, scratch_, scratch_);
    *wx = scratch_->x;
    *wy = scratch_->y;
}

QPoint CKD25View::WorldToWindow(double x, double y) {
    scratch_->x = x;
    scratch_->y = y;
    scratch_->z = 0;
    ViewportEVtoWV(viewport_, scratch_, scratch_);
    const auto toInt = [](double v) {
        // Rounds to the nearest pixel, halves upward: 2.5 gives 3 and -2.5 gives -2. The clamp
        // keeps far-off points within the range of int, where the cast is defined.
        v = std::clamp(v + 0.5, -2.0e9, 2.0e9);
        return static_cast<int>(std::floor(v));
    };
    return QPoint(toInt(scratch_->x), toInt(scratch_->y));
}

double CKD25View::GetZoom(int axis) {
    Drawing* drawing = GetDrawing();
    Table* variables = drawing != nullptr ? DrawingGetTable(drawing, "_DrawingDefaults_") : nullptr;
    double unit = 1.0;
    if (variables != nullptr)
        UnitsGetLUnitValue(variables, var::kLUName, &unit);
    // An inch in drawing units: a unit of 1 mm gives 25.4, a unit of 25.4 mm gives 1. Without a
    // drawing or its table the unit counts as 1 mm.
    double inch = 25.4 / (unit > 0 ? unit : 1.0);
    if (variables != nullptr)
        inch = UnitsDistanceUToI(variables, inch, axis == 1 ? 0 : 1);
    const double pixels = ViewportDistanceEtoW(viewport_, inch, axis == 1 ? 'X' : 'Y');
    const double dpi = axis == 1 ? logicalDpiX() : logicalDpiY();
    // Compares the inch as drawn with an inch of the screen: 192 pixels at 96 dpi is a zoom of 2.
    // A ratio of practically zero is answered as 1, so callers can divide by the result.
    const double ratio = dpi > 0 ? std::fabs(pixels) / dpi : 0;
    return std::fabs(ratio) > 1e-7 ? ratio : 1.0;
}
