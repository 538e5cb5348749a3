/*
 * Builds and runs a tabbed property dialog for graphics, with a live preview pane beside the
 * pages. InitGraphicPropertySheet makes the sheet with its general page, and
 * AddGraphicPropertyPage then adds pages to suit a graphic's kind. The pane owns a viewport and
 * paints by asking the sheet, which passes the drawing on to the active page. The app, drawing,
 * root graphic and filter sit in one context object that the sheet owns and the getters read. A
 * container group, made along with the window, outlives the pages and is disposed with the sheet.
 */
#include "kdprop/GraphicPropertySheet.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>

#include <algorithm>
#include <new>

#include "EngineSupport.h"
#include "kdprop/EntityPages.h"
#include "kdprop/GraphicPropertyPage.h"
#include "kdprop/PropLibrary.h"

#include "kddb/App.h"
#include "kddb/Graphic.h"
#include "kddb/RegenMethod.h"
#include "kddb/Table.h"
#include "kddb/Variables.h"
#include "kddb/Viewport.h"

#include "platform/Controls.h"
#include "platform/DeviceContext.h"
#include "platform/Resources.h"
#include "platform/UiIds.h"
#include "platform/UiResources.h"

namespace {

constexpr uint16_t kVarPageColor = 20740;
constexpr int kPreviewMargin = 4;

// The sheet's caption: the program's string of the id, else the library's.
std::string CaptionOf(unsigned id) {
    std::string text;
    if (!ui::LoadResString(id, text))
        text = platform::LoadStringText(kPropModule, id);
    return text;
}

} // namespace

// ---- the preview pane ----

CGraphicPreview::CGraphicPreview(CGraphicPropertySheet* sheet)
    : QFrame(sheet), ui::Wnd(this), sheet_(sheet), viewport_(ViewportNewEx()) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setLineWidth(1);
}

CGraphicPreview::~CGraphicPreview() {
    if (viewport_ != nullptr)
        ViewportDispose(&viewport_);
}

void CGraphicPreview::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    const QRect client = contentsRect();
    if (client.isEmpty())
        return;
    // The picture is built off screen with its own origin at 0,0 and copied inside the frame at
    // the end, so the page's drawing needs no offset for the frame.
    QImage image(client.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    if (viewport_ != nullptr) {
        platform::RasterContext dc(image);
        // The page colour of the App's settings.
        int32_t colour = 0;
        TableGetIntVar(AppGetTable(AppGetCurrentApp(), "_SystemDefaults_"), kVarPageColor, &colour);
        // The mask clears the top byte, so only the 24 colour bits of the stored value reach the
        // brush. If the lookup writes nothing, colour is still 0 and the page is black.
        const platform::BrushPtr page = platform::CreateSolidBrush(static_cast<platform::ColorRef>(colour) & 0x00FFFFFFu);
        dc.FillRect({0, 0, client.width(), client.height()}, page.get());
        // A 100 by 80 client leaves the rectangle from 4,4 to 96,76. A pane too small for the
        // margins shows just the page colour.
        const platform::Rect inner{kPreviewMargin, kPreviewMargin, client.width() - kPreviewMargin,
                                   client.height() - kPreviewMargin};
        if (sheet_ != nullptr && !inner.IsEmpty())
            sheet_->DrawPreview(&dc, viewport_, inner);
    }
    QPainter painter(this);
    painter.drawImage(client.topLeft(), image);
}

// ---- the sheet ----

CGraphicPropertySheet::CGraphicPropertySheet(unsigned captionId, App* app, Drawing* drawing, Graphic* root,
                                             uint32_t filter, QWidget* parent, int firstPage)
    : CVORNPropertySheet(captionId, parent, firstPage) {
    // Owned by the sheet through a plain pointer and deleted in the destructor. The graphics and
    // the drawing it points to are not owned.
    context = new GraphicSheetContext{app, drawing, root, filter};
    SetTitle(CaptionOf(captionId));
}

CGraphicPropertySheet::~CGraphicPropertySheet() {
    current_ = -1;
    // Pages must go while the container and the context still exist: CInsertPage's destructor, for
    // one, takes its preview graphic out of the sheet's container.
    DeletePages();
    if (container_ != nullptr)
        GraphicDispose(&container_);
    delete Context();
    context = nullptr;
}

Drawing* CGraphicPropertySheet::GetDrawing() const {
    return Context() != nullptr ? Context()->drawing : nullptr;
}

uint32_t CGraphicPropertySheet::GetGraphicFlags() const {
    return Context() != nullptr ? Context()->filter : 0;
}

Graphic* CGraphicPropertySheet::GetRoot() const {
    return Context() != nullptr ? Context()->root : nullptr;
}

App* CGraphicPropertySheet::GetApp() const {
    return Context() != nullptr ? Context()->app : nullptr;
}

void CGraphicPropertySheet::UpdatePreview(int now) {
    if (preview_ == nullptr)
        return;
    // repaint() draws before it returns, while update() queues a paint that Qt may merge with
    // others.
    if (now != 0)
        preview_->repaint();
    else
        preview_->update();
}

void CGraphicPropertySheet::DrawPreview(platform::DeviceContext* dc, Viewport* viewport, const platform::Rect& rect) {
    if (auto* page = dynamic_cast<CGraphicPropertyPage*>(GetActivePage()))
        page->DrawPreview(dc, viewport, rect);
}

// Returns 0 when the active page has no preview graphic, otherwise 1, even if bit 0 is clear and
// nothing was pushed. The argument 0 to SetPreviewProperties asks for the controls the user
// changed, not all of them.
int CGraphicPropertySheet::CommitCurrentPage(int bits) {
    auto* page = dynamic_cast<CGraphicPropertyPage*>(GetActivePage());
    if (page == nullptr || page->PreviewGraphic() == nullptr)
        return 0;
    if ((bits & 0x1) != 0)
        page->SetPreviewProperties(0);
    return 1;
}

int CGraphicPropertySheet::CreatePreviewRect() {
    preview_ = new (std::nothrow) CGraphicPreview(this);
    if (preview_ == nullptr)
        return 0;
    ui::SetControlId(preview_, kIdPreviewPane);
    ui::SetWindowStyle(preview_, ui::kWsChild | ui::kWsVisible | ui::kWsBorder);
    // A provisional place; RecalcLayout moves the pane to the foot of the side column once there
    // is an active page to measure.
    preview_->setGeometry(0, 0, previewWidth_, previewHeight_);
    preview_->show();
    return 1;
}

void CGraphicPropertySheet::DeletePages() {
    // The sheet owns its pages. Taking out index 0 each time moves the rest down, and a page
    // leaves the sheet before it is deleted so that no dangling pointer stays in the list.
    while (GetPageCount() > 0) {
        ui::PropertyPage* page = GetPage(0);
        RemovePage(0);
        delete page;
    }
}

void CGraphicPropertySheet::DestroyWindow() {
    CVORNPropertySheet::DestroyWindow();
    preview_ = nullptr; // went with the other children
}

int CGraphicPropertySheet::OnCreate() {
    if (CreatePreviewRect() == 0)
        return -1;
    // Made once and kept if the window is created again; the destructor disposes it. The
    // attachment to the drawing below is repeated on each creation.
    if (container_ == nullptr) {
        container_ = GraphicNewEx(GK_GROUP, nullptr, 1);
        if (container_ == nullptr)
            return -1;
    }
    // Drawn with the drawing's tables without being part of it.
    GraphicAttach(container_, GetDrawing());
    if (CVORNPropertySheet::OnCreate() == -1)
        return -1;
    // No Apply: the pages apply when they are left and at OK.
    if (QPushButton* apply = Button(ui::kIdApplyNow)) {
        // The pointer leaves buttons_ before the button is deleted, since the list would otherwise
        // hold a dead widget.
        buttons_.erase(std::find(buttons_.begin(), buttons_.end(), apply));
        delete apply;
    }
    RecalcLayout();
    return 0;
}

// Sizes the sheet from the active page's template. With a 300 by 200 page, margins of 6, a 100 by
// 80 preview, 75 by 23 buttons and a tab row 20 high, w is 315, side is 109, total is 424 and
// client is 236. The page then starts at 7,26, the buttons at 337,32 and the preview at 312,140,
// just right of the page's edge at 310.
void CGraphicPropertySheet::RecalcLayout() {
    ui::PropertyPage* page = GetActivePage();
    if (tabRow_ == nullptr || page == nullptr || preview_ == nullptr)
        return;
    const QSize r = page->TemplateSize();
    const int mx = tabMargins_.width();
    const int my = tabMargins_.height();
    const int bw = buttonSize_.width();
    const int bh = buttonSize_.height();
    const int w = r.width() + 2 * mx + 3;
    std::vector<QPushButton*> stack;
    int wb = 0;
    if (!modeless_) {
        for (unsigned id : {ui::kIdOk, ui::kIdCancel, ui::kIdHelp}) {
            QPushButton* button = Button(id);
            if (button != nullptr && !button->isHidden()) {
                stack.push_back(button);
                wb = std::max(wb, bw);
            }
        }
    }
    const int side = std::max(previewWidth_ + mx + 3, bw + mx);
    const int total = w + side;
    // The tab row is placed first because its resulting height feeds the client height here and
    // the page's top in PlacePage.
    tabRow_->setGeometry(mx, my, total - 2 * mx, tabRow_->sizeHint().height());
    const int h0 = tabRow_->height();
    const int client = h0 + 2 * my + 4 + r.height();
    setFixedSize(total, client);
    // Centres on the parent's top-level window, else on the primary screen, else on an assumed
    // 1024 by 768 area.
    const QWidget* over = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    const QRect area = over != nullptr ? over->geometry()
                       : QGuiApplication::primaryScreen() != nullptr
                           ? QGuiApplication::primaryScreen()->availableGeometry()
                           : QRect(0, 0, 1024, 768);
    move(area.center() - QPoint(total / 2, client / 2));
    PlacePage(page);
    int y = h0 + 2 * my;
    for (QPushButton* button : stack) {
        button->setGeometry(total - 2 * mx - wb, y, bw, bh);
        y += buttonGap_ + bh;
    }
    preview_->setGeometry(total - 2 * mx - previewWidth_, r.height() + h0 - previewHeight_, previewWidth_,
                          previewHeight_);
}

void CGraphicPropertySheet::PlacePage(ui::PropertyPage* page) {
    if (page == nullptr || tabRow_ == nullptr)
        return;
    const QSize r = page->TemplateSize();
    const int mx = tabMargins_.width();
    // The extra pixel on the left leaves room for the frame line that paintEvent draws just
    // outside the page.
    page->setGeometry(mx + 1, tabRow_->height() + tabMargins_.height(), r.width() + 3, r.height());
}

// A page that refuses OnKillActive keeps the sheet open. A modeless sheet applies the page and
// stays open. If a close was already requested on entry, the page is not applied and the sheet
// ends with exitCode_.
void CGraphicPropertySheet::OnOK() {
    if (closeRequest_ == 0) {
        ui::PropertyPage* page = GetActivePage();
        if (page != nullptr && page->IsCreated()) {
            if (!page->OnKillActive())
                return;
            page->OnOK();
        }
        if (modeless_)
            return;
        // Tested again because the page's own OnOK may have requested a close; exitCode_ then
        // takes the place of the OK result.
        if (closeRequest_ == 0) {
            EndDialog(static_cast<int>(ui::kIdOk));
            return;
        }
    }
    EndDialog(exitCode_);
}

void CGraphicPropertySheet::paintEvent(QPaintEvent* event) {
    CVORNPropertySheet::paintEvent(event);
    ui::PropertyPage* page = GetActivePage();
    if (page == nullptr || !page->IsCreated())
        return;
    // A frame round the page and the side column, as the tab row's pane.
    QRect r = page->geometry();
    int left = r.left() - 1;
    int top = r.top() - 1;
    int right = width() - tabMargins_.height() + 1;
    int bottom = r.bottom() + 2;
    QPainter painter(this);
    const QPalette& colours = palette();
    painter.setPen(colours.color(QPalette::Light));
    painter.drawLine(right - 1, top, left, top);
    painter.drawLine(left, top, left, bottom);
    painter.setPen(colours.color(QPalette::Dark));
    painter.drawLine(left, bottom, right - 1, bottom);
    painter.drawLine(right - 1, bottom, right - 1, top);
    painter.setPen(colours.color(QPalette::ButtonText));
    painter.drawLine(right, top, right, bottom + 1);
    painter.drawLine(right, bottom + 1, left - 1, bottom + 1);
}

// ---- building the sheet ----

CGraphicPropertySheet* InitGraphicPropertySheet(QWidget* parent, App* app, Drawing* drawing, Graphic* root,
                                                uint32_t filter) {
    auto* sheet = new (std::nothrow) CGraphicPropertySheet(kIdsPropertiesCaption, app, drawing, root, filter, parent, 0);
    if (sheet == nullptr)
        return nullptr;
    // The general page is added first, so it has index 0, the page the sheet is told to start on.
    // If it can't be allocated, the sheet is still returned without it.
    if (auto* general = new (std::nothrow) CGeneralPage)
        sheet->AddPage(general);
    return sheet;
}

namespace {

// Pages are looked up by id, so calling this for several graphics of the same kind gives one
// shared page.
template <class Page>
void AddPageOnce(CGraphicPropertySheet* sheet, unsigned id) {
    if (sheet->FindPage(static_cast<uint16_t>(id)) == nullptr) {
        if (auto* page = new (std::nothrow) Page)
            sheet->AddPage(page);
    }
}

} // namespace

// The result tells only what the regen method's own page function returned. It is 0 without a
// regen method, even when pages were added above.
int32_t AddGraphicPropertyPage(App* app, Graphic* graphic, CGraphicPropertySheet* sheet) {
    GraphicFields* fields = GraphicGetFields(graphic);
    if (fields == nullptr || sheet == nullptr)
        return 0;
    const uint8_t kind = fields->kind;
    if (kind == GK_TEXT) {
        // A group gets the pen and brush pages only if GraphicGetIsGroup reports 0 and
        // GF_SPECIAL_KIND is clear; an arc gets them without those tests.
        AddPageOnce<CTextPage>(sheet, kIdTextPage);
    } else if (kind == GK_ARC || (kind == GK_GROUP && GraphicGetIsGroup(graphic) == 0)) {
        if (!(kind == GK_GROUP && (prGraphicGetFlags(graphic) & GF_SPECIAL_KIND) != 0)) {
            AddPageOnce<CLinePage>(sheet, kIdPenPage);
            AddPageOnce<CBrushPage>(sheet, kIdBrushPage);
        }
    } else if (kind == GK_INSERT) {
        AddPageOnce<CInsertPage>(sheet, kIdInsertPage);
    }
    if (fields->regenMethod != 0)
        return RegenMethodGetPropPage(app, fields->regenMethod, graphic, sheet);
    return 0;
}
