/*
 * Gives Qt's tree widget the interface of a tree control and of a multi-column list, with
 * Windows-1252 strings and raw item pointers or row numbers for the callers. Tree items keep their
 * program data, a callback-text flag and a children flag in item roles, and flagged items fetch
 * their text from the tree's provider whenever it is asked for. Expansion, by the user or by
 * Expand, first consults the onExpanding hook, which can fill in children or refuse.
 */
#include "platform/CommonControls.h"

#include <QHeaderView>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/UiText.h"

namespace ui {

namespace {

constexpr int kDataRole = Qt::UserRole;
constexpr int kCallbackRole = Qt::UserRole + 1;
constexpr int kChildrenRole = Qt::UserRole + 2;

// An item whose text may come from the tree's text provider each time it is shown.
class TreeItem : public QTreeWidgetItem {
public:
    // Both the view and GetItemText read through here, so a callback item's text is never stored
    // and follows the provider. Without a provider, or outside a TreeCtrl, such an item reads as
    // empty.
    QVariant data(int column, int role) const override {
        if (role == Qt::DisplayRole && column == 0 && QTreeWidgetItem::data(0, kCallbackRole).toBool()) {
            auto* tree = dynamic_cast<TreeCtrl*>(treeWidget());
            if (tree != nullptr && tree->textProvider)
                return ToQString(tree->textProvider(QTreeWidgetItem::data(0, kDataRole).value<qulonglong>()));
            return QString();
        }
        return QTreeWidgetItem::data(column, role);
    }
};

// Counts the descendants but not the item itself: a root with two children, one of which has three
// of its own, gives 1 + 3 + 1 = 5.
int CountItems(const QTreeWidgetItem* item) {
    int count = 0;
    for (int i = 0; i < item->childCount(); ++i)
        count += 1 + CountItems(item->child(i));
    return count;
}

} // namespace

// ---- TreeCtrl ----

TreeCtrl::TreeCtrl(QWidget* parent, uint32_t style) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated((style & kTvsLinesAtRoot) != 0);
    setItemsExpandable((style & kTvsHasButtons) != 0 || (style & kTvsLinesAtRoot) != 0);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Qt reports an expansion after it has happened, so a refusal has to collapse the item again.
    // expanding_ keeps expansions made meanwhile, and the one Expand makes after asking, from
    // consulting the hook again.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (expanding_ || !onExpanding)
            return;
        expanding_ = true;
        if (!onExpanding(item))
            collapseItem(item);
        expanding_ = false;
    });
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
        if (onSelectionChanged)
            onSelectionChanged(current);
    });
}

// The tree owns the new item; the returned pointer is valid until the item is deleted. Program
// data goes in as a 64-bit number, the form GetItemData reads back.
TreeCtrl::Item* TreeCtrl::InsertItem(Item* parent, Item* after, const std::string& text, bool callbackText,
                                     bool hasChildren, uintptr_t data) {
    auto* item = new TreeItem;
    item->setData(0, kDataRole, QVariant::fromValue<qulonglong>(data));
    item->setData(0, kCallbackRole, callbackText);
    item->setData(0, kChildrenRole, hasChildren);
    if (!callbackText)
        item->setText(0, ToQString(text));
    // With hasChildren the expand mark shows even while there are no children, so that the user
    // can open the item and onExpanding can supply them.
    item->setChildIndicatorPolicy(hasChildren ? QTreeWidgetItem::ShowIndicator
                                              : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    QTreeWidgetItem* root = parent != nullptr ? parent : invisibleRootItem();
    // `after` counts only if it really is a child of `parent`; otherwise the item goes to the end.
    // For a top-level item parent() is null, which matches a null `parent`. After the child at
    // index 2 the new one gets index 3.
    const int at =
        after != nullptr && after->parent() == parent ? root->indexOfChild(after) + 1 : root->childCount();
    root->insertChild(at < 0 ? root->childCount() : at, item);
    return item;
}

void TreeCtrl::DeleteAllItems() {
    clear();
}

int TreeCtrl::GetCount() const {
    return CountItems(invisibleRootItem());
}

uintptr_t TreeCtrl::GetItemData(const Item* item) const {
    return item != nullptr ? static_cast<uintptr_t>(item->data(0, kDataRole).value<qulonglong>()) : 0;
}

bool TreeCtrl::ItemHasChildrenFlag(const Item* item) const {
    return item != nullptr && item->data(0, kChildrenRole).toBool();
}

void TreeCtrl::SelectItem(Item* item) {
    setCurrentItem(item);
}

// Answers whether the item is open afterwards. Here the hook is asked before the expansion, so a
// refusal needs no collapse; an item already open is not asked about.
bool TreeCtrl::Expand(Item* item) {
    if (item == nullptr)
        return false;
    if (item->isExpanded())
        return true;
    if (onExpanding && !onExpanding(item))
        return false;
    expanding_ = true;
    expandItem(item);
    expanding_ = false;
    return true;
}

std::string TreeCtrl::GetItemText(const Item* item) const {
    return item != nullptr ? ToCp1252(item->data(0, Qt::DisplayRole).toString()) : std::string();
}

// ---- ListCtrl ----

ListCtrl::ListCtrl(QWidget* parent, uint32_t style) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setColumnCount(0);
    setHeaderHidden((style & kLvsReport) == 0);
    header()->setSectionsClickable((style & kLvsNoSortHeader) == 0);
    header()->setStretchLastSection(false);
    setSelectionMode((style & kLvsSingleSel) != 0 ? QAbstractItemView::SingleSelection
                                                  : QAbstractItemView::ExtendedSelection);
}

// The headings and widths are read out, extended and written back as a whole, because the tree
// widget has no call to insert a header column. Widths 80 and 50 with a 60 inserted at 1 become
// 80, 60, 50. An index past the end appends, a negative one is refused with -1.
int ListCtrl::InsertColumn(int index, const std::string& heading, int width) {
    if (index < 0)
        return -1;
    const int at = std::min(index, columnCount());
    QStringList headings;
    for (int i = 0; i < columnCount(); ++i)
        headings << headerItem()->text(i);
    std::vector<int> widths;
    for (int i = 0; i < columnCount(); ++i)
        widths.push_back(columnWidth(i));
    headings.insert(at, ToQString(heading));
    widths.insert(widths.begin() + at, width);
    setColumnCount(static_cast<int>(headings.size()));
    setHeaderLabels(headings);
    for (int i = 0; i < static_cast<int>(widths.size()); ++i)
        setColumnWidth(i, widths[static_cast<size_t>(i)]);
    return at;
}

int ListCtrl::InsertItem(int index, const std::string& text) {
    if (index < 0)
        return -1;
    const int at = std::min(index, topLevelItemCount());
    auto* item = new QTreeWidgetItem;
    item->setText(0, ToQString(text));
    insertTopLevelItem(at, item);
    return at;
}

bool ListCtrl::SetItemText(int row, int column, const std::string& text) {
    QTreeWidgetItem* item = topLevelItem(row);
    // Column 0 is accepted even before the first column exists, in line with InsertItem, which
    // fills it at once.
    if (item == nullptr || column < 0 || column >= std::max(1, columnCount()))
        return false;
    item->setText(column, ToQString(text));
    return true;
}

std::string ListCtrl::GetItemText(int row, int column) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item != nullptr ? ToCp1252(item->text(column)) : std::string();
}

void ListCtrl::DeleteAllItems() {
    clear();
}

} // namespace ui
