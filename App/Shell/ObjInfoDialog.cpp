/*
 * Turns the engine's tagged text report on graphics into rows of fields and values, and lets a
 * tree of graphics choose what is reported. Refresh takes the active drawing's root graphic, fills
 * the tree's top level and shows the selection's report; choosing a tree item replaces that
 * report, and opening one loads its members. Each report passes through ShowMetrics, which keeps
 * the raw text in metrics_ for Copy, and is then split, classified, stripped and added row by row.
 * Tree items carry bare Graphic pointers, so ForgetDrawing must clear them before a drawing goes
 * away.
 */
#include "Shell/ObjInfoDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>

#include <algorithm>
#include <cstring>

#include "Resources/WindowResourceIds.h"
#include "Shell/KD25App.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/GraphicMetrics.h"
#include "kddb/Kddb.h"
#include "platform/Controls.h"
#include "platform/HostServices.h"
#include "platform/UiResources.h"
#include "platform/UiText.h"

namespace {

// The report of the selection (its first graphic in full), of one graphic, and a tree item's name.
constexpr uint32_t kSelectedFilter = GF_SELECTED;
constexpr uint32_t kNormalFilter = GF_NORMAL;
constexpr uint16_t kSelectionReport = METRICS_SELECTION | METRICS_DETAIL_ALT | METRICS_TAGGED;
constexpr uint16_t kGraphicReport = METRICS_DETAIL_ALT | METRICS_TAGGED;
constexpr uint16_t kNameReport = 0;

// The list's columns, and the plain list's tab stops, in pixels.
constexpr int kFieldWidth = 72;
constexpr int kValueWidth = 200;
// Less than kFieldWidth, so a fitted label ends before the first tab stop.
constexpr int kFittedLabelWidth = 68;
constexpr const char kContinuation[] = " ->";
constexpr const char kPlainContinuation[] = "      ->"; // five blanks and " ->"

// The tags the first tag of a line is matched against, in the order they are tried.
constexpr const char* kTags[] = {"</ang>", "<ang>", "</dist>", "<dist>", "</v3>",  "<v3>",   "</n>",
                                 "<n>",    "</i>",  "<i>",     "</par>", "<par>",  "</txt>", "<txt>",
                                 "</gr3>", "<gr3>", "</fld>",  "<fld>",  "</hdr>", "<hdr>"};

// Looks for the first child only, enough to mark a tree item as one that can be opened without
// inserting its members.
bool HasChildren(Graphic* graphic) {
    Graphic* cursor = nullptr;
    return GraphicFirst(graphic, &cursor, 0, kNormalFilter) != nullptr;
}

// The length of the line break at the position (CR LF or LF), 0 when there is none.
std::size_t LineBreakAt(const std::string& text, std::size_t at) {
    if (at < text.size() && text[at] == '\n')
        return 1;
    if (at + 1 < text.size() && text[at] == '\r' && text[at + 1] == '\n')
        return 2;
    return 0;
}

} // namespace

// ---- the tree ----

int FillGraphicTree(ui::TreeCtrl& tree, ui::TreeCtrl::Item* parent, Graphic* graphic, uint32_t filter) {
    // Counts the whole tree, not just this branch, so the limit is shared by all levels.
    int count = tree.GetCount();
    if (graphic == nullptr)
        return count;
    ui::TreeCtrl::Item* previous = nullptr;
    Graphic* cursor = nullptr;
    for (Graphic* child = GraphicFirst(graphic, &cursor, 0, filter); child != nullptr;
         child = GraphicNext(graphic, &cursor, 0, filter)) {
        // Tested before each insertion: with 198 items and five children to add, two go in and the
        // third returns -2. What was inserted stays.
        if (count >= kMaxGraphicTreeItems)
            return -2;
        // The text is left empty; the name is fetched through textProvider, which hands the
        // pointer stored here to TreeItemText.
        previous = tree.InsertItem(parent, previous, std::string(), true, HasChildren(child),
                                   reinterpret_cast<uintptr_t>(child));
        if (previous == nullptr)
            return -1;
        ++count;
    }
    return count;
}

// ---- the report's text ----

std::vector<std::string> SplitMetricsLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // Only a line break right after '>' ends a line. Breaks inside a value stay in it, for
        // SplitValueLines to cut later.
        if (text[at] != '>')
            continue;
        const std::size_t lineBreak = LineBreakAt(text, at + 1);
        if (lineBreak == 0)
            continue;
        lines.push_back(text.substr(start, at + 1 - start));
        start = at + 1 + lineBreak;
        // The loop's ++at then lands on the first character of the next line.
        at = start - 1;
    }
    // Added even when empty, so an empty report gives one empty line, and a report ending in a
    // break gives an empty last one.
    lines.push_back(text.substr(std::min(start, text.size())));
    return lines;
}

// Only the tag at the first '<' counts: "<fld>Length</fld>" is a Label whatever follows. No tag,
// an unknown tag or any listed tag other than <hdr> and <fld> makes a Value.
MetricsLineKind ClassifyMetricsLine(const std::string& line) {
    const std::size_t open = line.find('<');
    if (open == std::string::npos)
        return MetricsLineKind::Value;
    for (const char* tag : kTags) {
        if (line.compare(open, std::strlen(tag), tag) != 0)
            continue;
        if (std::strcmp(tag, "<hdr>") == 0)
            return MetricsLineKind::Heading;
        if (std::strcmp(tag, "<fld>") == 0)
            return MetricsLineKind::Label;
        return MetricsLineKind::Value;
    }
    return MetricsLineKind::Value;
}

// Copies the stretches between tags: "<fld>Length</fld>" gives "Length".
std::string StripMetricsTags(const std::string& line) {
    std::string text;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t open = line.find('<', at);
        if (open == std::string::npos) {
            text.append(line, at, std::string::npos);
            break;
        }
        text.append(line, at, open - at);
        const std::size_t close = line.find('>', open);
        if (close == std::string::npos)
            break; // an unterminated tag runs to the end
        at = close + 1;
    }
    return text;
}

std::vector<std::string> SplitValueLines(const std::string& value) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t at = 0; at < value.size();) {
        // CR LF is tried first so that it counts as one break; a lone CR or LF counts too.
        // "a\r\nb" gives "a" and "b".
        const std::size_t lineBreak = value[at] == '\r' && at + 1 < value.size() && value[at + 1] == '\n' ? 2
                                      : value[at] == '\n' || value[at] == '\r'                            ? 1
                                                                                                          : 0;
        if (lineBreak == 0) {
            ++at;
            continue;
        }
        pieces.push_back(value.substr(start, at - start));
        at += lineBreak;
        start = at;
    }
    // There is at least one piece, so an empty value still gets its row in AddRows.
    pieces.push_back(value.substr(start));
    return pieces;
}

std::string FitTextToWidth(const std::string& text, int width, const QFontMetrics& metrics) {
    auto measure = [&](const std::string& s) { return metrics.horizontalAdvance(ui::ToQString(s)); };
    if (measure(text) <= width)
        return text;
    std::string label = text;
    auto trim = [&] {
        while (!label.empty() && label.back() == ' ')
            label.pop_back();
    };
    trim();
    // Measured together with the dots, since they take room as well. Blanks are trimmed after each
    // cut, so the dots follow the last visible character.
    while (!label.empty() && measure(label + "...") > width) {
        label.pop_back();
        trim();
    }
    return label + "...";
}

// ---- the dialog ----

CObjInfoDialog::CObjInfoDialog(bool treeAndList)
    : ui::Dialog(treeAndList ? kdw::kIddObjInfoTree : kdw::kIddObjInfoList), treeAndList_(treeAndList) {}

CObjInfoDialog::~CObjInfoDialog() {
    if (focusWatch_)
        QObject::disconnect(focusWatch_);
    // Frees the last report, which this object owns.
    SetMetrics(nullptr);
}

bool CObjInfoDialog::TreeAndListAvailable() {
    return ui::IsControlClassRegistered("SysTreeView32") && ui::IsControlClassRegistered("SysListView32");
}

bool CObjInfoDialog::CreateChild(QWidget* parent) {
    if (!CreateDialogWindow(parent, true))
        return false;
    // Called here, once the window and its controls exist; it sets the columns and the tree
    // callbacks that Refresh relies on.
    OnInitDialog();
    return true;
}

ui::TreeCtrl* CObjInfoDialog::Tree() const {
    return treeAndList_ ? dynamic_cast<ui::TreeCtrl*>(GetDlgItem(kdw::kIdObjInfoTree)) : nullptr;
}

// The two list kinds share one control id, so treeAndList_ decides which type to look for. At most
// one of ReportList and PlainList is non-null, and callers branch on that.
ui::ListCtrl* CObjInfoDialog::ReportList() const {
    return treeAndList_ ? dynamic_cast<ui::ListCtrl*>(GetDlgItem(kdw::kIdObjInfoList)) : nullptr;
}

ui::ListBox* CObjInfoDialog::PlainList() const {
    return treeAndList_ ? nullptr : dynamic_cast<ui::ListBox*>(GetDlgItem(kdw::kIdObjInfoList));
}

bool CObjInfoDialog::OnInitDialog() {
    if (ui::ListCtrl* list = ReportList()) {
        list->InsertColumn(0, ui::LoadResString(kdw::kIdsFieldColumn), kFieldWidth);
        list->InsertColumn(1, ui::LoadResString(kdw::kIdsValueColumn), kValueWidth);
    } else if (ui::ListBox* plain = PlainList()) {
        // Tab stops are given in quarters of the font's base width, so pixels are converted: with
        // baseX 6 the stops are 72 * 4 / 6 = 48 and 272 * 4 / 6 = 181. The minimum of 1 keeps the
        // division from being by zero.
        const int baseX = std::max(1, Font().baseX);
        plain->SetTabStops({kFieldWidth * 4 / baseX, (kFieldWidth + kValueWidth) * 4 / baseX});
    }
    if (ui::TreeCtrl* tree = Tree()) {
        tree->textProvider = [this](uintptr_t data) { return TreeItemText(data); };
        tree->onExpanding = [this](ui::TreeCtrl::Item* item) { return OnExpanding(item); };
        tree->onSelectionChanged = [this](ui::TreeCtrl::Item* item) { OnTreeSelection(item); };
    }
    // The window that loses the focus to this one gets it back after Copy.
    focusWatch_ =
        QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            // Only a move from another window into this one is recorded; moves among this window's
            // own controls would otherwise overwrite the place to return to.
            if (now != nullptr && now->window() == window() && old != nullptr && old->window() != window())
                previous_ = old;
        });
    return ui::Dialog::OnInitDialog();
}

// Takes ownership of the text, which must come from the engine because KDDBDispose frees it. Null
// just drops the old report.
void CObjInfoDialog::SetMetrics(char* text) {
    if (metrics_ != nullptr)
        KDDBDispose(metrics_);
    metrics_ = text;
}

void CObjInfoDialog::Refresh() {
    CKD25App* app = KdwApp();
    drawing_ = app != nullptr ? app->GetActiveDrawing() : nullptr;
    root_ = drawing_ != nullptr ? DrawingGetGraphic(drawing_) : nullptr;
    if (ui::TreeCtrl* tree = Tree()) {
        tree->DeleteAllItems();
        // The result is ignored: a selection of more than 200 graphics shows its first 200, while
        // the report below still covers the root's whole selection.
        FillGraphicTree(*tree, nullptr, root_, kSelectedFilter);
    }
    ShowMetrics(root_, kSelectedFilter, kSelectionReport);
}

void CObjInfoDialog::ForgetDrawing(Drawing* drawing) {
    if (drawing == nullptr || drawing != drawing_)
        return;
    // The pointers are dropped before the tree is emptied, so nothing can reach the drawing
    // through them; the null graphic below then clears the list and heading.
    drawing_ = nullptr;
    root_ = nullptr;
    if (ui::TreeCtrl* tree = Tree())
        tree->DeleteAllItems();
    ShowMetrics(nullptr, kSelectedFilter, kSelectionReport);
}

void CObjInfoDialog::ShowMetrics(Graphic* graphic, uint32_t filter, uint16_t kind) {
    // The new report is fetched before SetMetrics frees the old one.
    SetMetrics(graphic != nullptr ? GraphicGetMetrics(graphic, filter, kind) : nullptr);
    ShowMetricsText(metrics_ != nullptr ? metrics_ : "");
}

void CObjInfoDialog::ShowMetricsText(const std::string& text) {
    if (ui::ListCtrl* list = ReportList())
        list->DeleteAllItems();
    if (ui::ListBox* plain = PlainList())
        plain->ResetContent();
    std::string heading;
    std::string label;
    // Set by a label and cleared by the next value line, so a value without a label before it adds
    // no row. The lines <hdr>Line</hdr>, <fld>Length</fld>, <txt>5</txt> give the heading "Line"
    // and the row "Length", "5".
    bool labelPending = false;
    for (const std::string& line : SplitMetricsLines(text)) {
        const MetricsLineKind kind = ClassifyMetricsLine(line);
        const std::string content = StripMetricsTags(line);
        if (kind == MetricsLineKind::Heading) {
            heading = content;
        } else if (kind == MetricsLineKind::Label) {
            label = content;
            labelPending = true;
        } else if (labelPending) {
            labelPending = false;
            if (!AddRows(label, content))
                break;
        }
    }
    // Reached after a refused row too, so the heading is set even when the list is cut short.
    SetDlgItemText(kdw::kIdObjInfoHeading, heading);
}

// A value of several lines takes one row for each: the label "Start" with the value "1\r\n2" gives
// ("Start", "1") and (" ->", "2").
bool CObjInfoDialog::AddRows(const std::string& label, const std::string& value) {
    const std::vector<std::string> pieces = SplitValueLines(value);
    if (ui::ListCtrl* list = ReportList()) {
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const int row = list->InsertItem(list->GetItemCount(), i == 0 ? label : kContinuation);
            if (row < 0 || !list->SetItemText(row, 1, pieces[i]))
                return false;
        }
        return true;
    }
    ui::ListBox* plain = PlainList();
    if (plain == nullptr)
        return false;
    const QFontMetrics metrics(plain->font());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::string field =
            FitTextToWidth(i == 0 ? label : kPlainContinuation, kFittedLabelWidth, metrics);
        // The tab makes the columns, and Rows splits at the first one to get the pair back.
        if (plain->AddString(field + "\t" + pieces[i]) < 0)
            return false;
    }
    return true;
}

std::vector<std::pair<std::string, std::string>> CObjInfoDialog::Rows() const {
    std::vector<std::pair<std::string, std::string>> rows;
    if (ui::ListCtrl* list = ReportList()) {
        for (int row = 0; row < list->GetItemCount(); ++row)
            rows.emplace_back(list->GetItemText(row, 0), list->GetItemText(row, 1));
    } else if (ui::ListBox* plain = PlainList()) {
        for (int row = 0; row < plain->GetCount(); ++row) {
            const std::string text = plain->GetText(row);
            const std::size_t tab = text.find('\t');
            // Without a tab, find gives npos and substr takes the whole text as the field.
            rows.emplace_back(text.substr(0, tab),
                              tab == std::string::npos ? std::string() : text.substr(tab + 1));
        }
    }
    return rows;
}

std::string CObjInfoDialog::Heading() const {
    return GetDlgItemText(kdw::kIdObjInfoHeading);
}

// ---- the tree's requests ----

std::string CObjInfoDialog::TreeItemText(uintptr_t data) {
    // Stays as the name when the engine returns none.
    textBuffer_ = "?";
    if (char* name = GraphicGetMetrics(reinterpret_cast<Graphic*>(data), kNormalFilter, kNameReport)) {
        textBuffer_ = name;
        // The engine's string belongs to the caller and is freed once it has been copied.
        KDDBDispose(name);
    }
    return textBuffer_;
}

// Loads a branch when it is first opened. True lets the item open; an item that already has
// children, or is not marked as having some, needs no loading.
bool CObjInfoDialog::OnExpanding(ui::TreeCtrl::Item* item) {
    ui::TreeCtrl* tree = Tree();
    if (tree == nullptr || item == nullptr || item->childCount() != 0 || !tree->ItemHasChildrenFlag(item))
        return true;
    const int result =
        FillGraphicTree(*tree, item, reinterpret_cast<Graphic*>(tree->GetItemData(item)), kNormalFilter);
    // Negative means the limit was reached or an insertion failed; the beep tells the user why the
    // branch stays closed.
    if (result >= 0)
        return true;
    platform::Host().Beep(platform::kMbIconExclamation);
    return false;
}

// An item with a graphic shows that graphic alone; without one the report of the whole selection
// comes back.
void CObjInfoDialog::OnTreeSelection(ui::TreeCtrl::Item* item) {
    ui::TreeCtrl* tree = Tree();
    auto* graphic = tree != nullptr ? reinterpret_cast<Graphic*>(tree->GetItemData(item)) : nullptr;
    if (graphic != nullptr)
        ShowMetrics(graphic, kNormalFilter, kGraphicReport);
    else
        ShowMetrics(root_, kSelectedFilter, kSelectionReport);
}

// ---- Copy ----

void CObjInfoDialog::OnCopy() {
    if (metrics_ != nullptr) {
        // The raw report goes out with its tags, not the rows as shown.
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(ui::ToQString(metrics_));
    }
    // A QPointer, so it is null if that widget has been destroyed since. Its window is activated
    // first, then the widget in it gets the focus.
    if (previous_ != nullptr) {
        previous_->window()->activateWindow();
        previous_->setFocus(Qt::OtherFocusReason);
    }
}

// ---- layout ----

void CObjInfoDialog::LayoutControls() {
    QWidget* copy = GetDlgItem(kdw::kIdObjInfoCopy);
    QWidget* list = GetDlgItem(kdw::kIdObjInfoList);
    QWidget* heading = GetDlgItem(kdw::kIdObjInfoHeading);
    QWidget* tree = treeAndList_ ? GetDlgItem(kdw::kIdObjInfoTree) : nullptr;
    // A resize can arrive before the template's controls exist.
    if (copy == nullptr || list == nullptr || heading == nullptr)
        return;
    const QRect inside = rect().adjusted(6, 6, -6, -6);
    // The Copy button keeps its place, and the rest is laid out below it. QRect's bottom() is the
    // last row inside, hence the + 1 here and the - 1 where a rectangle is closed.
    const int top = copy->geometry().bottom() + 1 + 6;
    const int bottom = inside.bottom() + 1;
    // In a dialog 360 high, bottom is 354: the heading takes rows 322 to 353 and the area above
    // ends at 315, a gap of 6.
    heading->setGeometry(QRect(QPoint(inside.left(), bottom - 32), QPoint(inside.right(), bottom - 1)));
    QRect area(QPoint(inside.left(), top), QPoint(inside.right(), bottom - 38 - 1));
    if (tree != nullptr) {
        // The tree gets a third of the area, less the gap. With the area from 32 to 315, 284 high,
        // treeBottom is 32 + 94 - 6 = 120, and the list starts at 126.
        const int treeBottom = area.top() + area.height() / 3 - 6;
        tree->setGeometry(QRect(QPoint(area.left(), area.top()), QPoint(area.right(), treeBottom - 1)));
        area.setTop(treeBottom + 6);
        tree->show();
    } else {
        area.setTop(area.top() + 20);
    }
    // In a very low window the top can pass the bottom; normalizing swaps them, so the height does
    // not go negative.
    list->setGeometry(area.normalized());
    for (QWidget* control : {copy, list, heading})
        control->show();
}

void CObjInfoDialog::resizeEvent(QResizeEvent* event) {
    ui::Dialog::resizeEvent(event);
    LayoutControls();
}

const ui::CommandMap* CObjInfoDialog::GetCommandMap() const {
    static const ui::CommandEntry kEntries[] = {
        ui::OnCommand<&CObjInfoDialog::OnCopy>(kdw::kIdObjInfoCopy),
    };
    static const ui::CommandMap kMap{ui::Dialog::GetCommandMap(), kEntries};
    return &kMap;
}
