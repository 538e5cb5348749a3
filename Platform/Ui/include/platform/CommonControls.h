// The system's tree view ("SysTreeView32") and list view ("SysListView32") controls, as dialog
// templates make them. The tree's items carry a 32-bit value of their owner, may ask their owner
// for their text when they are shown, and may show an expand button before any child is inserted;
// the owner may refuse an expansion. The list view in its report style shows rows of texts under
// column headings.
#pragma once

#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <string>

namespace ui {

// Tree-view styles.
inline constexpr uint32_t kTvsHasButtons = 0x0001;
inline constexpr uint32_t kTvsHasLines = 0x0002;
inline constexpr uint32_t kTvsLinesAtRoot = 0x0004;
// List-view styles.
inline constexpr uint32_t kLvsReport = 0x0001;
inline constexpr uint32_t kLvsSingleSel = 0x0004;
inline constexpr uint32_t kLvsNoSortHeader = 0x8000;

class TreeCtrl : public QTreeWidget {
public:
    using Item = QTreeWidgetItem;

    TreeCtrl(QWidget* parent, uint32_t style);

    // A new item under `parent` (null: the root level) after `after` (null: last). With an empty
    // `text` and `callbackText` the text is asked of the text provider whenever it is shown;
    // `hasChildren` shows the expand button although no child is there yet. Null on failure.
    Item* InsertItem(Item* parent, Item* after, const std::string& text, bool callbackText, bool hasChildren,
                     uintptr_t data);
    void DeleteAllItems();
    // Every item of the tree, at every level.
    int GetCount() const;
    uintptr_t GetItemData(const Item* item) const;
    bool ItemHasChildrenFlag(const Item* item) const;
    Item* GetSelectedItem() const { return currentItem(); }
    void SelectItem(Item* item);
    // Asks to expand the item, as a click on its button does; false when the owner refused.
    bool Expand(Item* item);
    // The text the item shows (a callback item asks for it).
    std::string GetItemText(const Item* item) const;

    // The text of a callback item, from its value.
    std::function<std::string(uintptr_t data)> textProvider;
    // An item is about to expand: false refuses the expansion.
    std::function<bool(Item* item)> onExpanding;
    // The selection moved to the item (null: none).
    std::function<void(Item* item)> onSelectionChanged;

private:
    bool expanding_ = false;
    int count_ = 0;
};

class ListCtrl : public QTreeWidget {
public:
    ListCtrl(QWidget* parent, uint32_t style);

    // The column at the index with its heading and width in pixels; the index, or -1.
    int InsertColumn(int index, const std::string& heading, int width);
    int GetColumnCount() const { return columnCount(); }
    int GetColumnWidth(int index) const { return columnWidth(index); }
    // A row at the index (beyond the end: appended) with the text of its first column; the index,
    // or -1.
    int InsertItem(int index, const std::string& text);
    bool SetItemText(int row, int column, const std::string& text);
    std::string GetItemText(int row, int column) const;
    int GetItemCount() const { return topLevelItemCount(); }
    void DeleteAllItems();
};

} // namespace ui
