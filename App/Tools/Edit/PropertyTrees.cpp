/*
 * Finds, replaces and deletes the property trees of a drawing while keeping its default tree and
 * the style entries pointing at a tree that exists. A tree's style name is read from the data
 * bytes of its root graphic, and the style's entry in _PropertyStyles_ holds the tree's name in
 * return. DeletePropertyTree looks for another tree of the same style and hands it to
 * SetDefaultPropertyTree before it removes the old one.
 */
#include "Tools/Edit/PropertyTrees.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "kddb/Block.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/Style.h"
#include "kddb/Table.h"
#include "platform/HostServices.h"

namespace {

// Ignores case. The size test comes first because std::equal reads as many characters of b as a
// has.
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

std::string PropertyTreeStyleName(Drawing* drawing, TableEntryID tree) {
    Table* trees = DrawingGetTable(drawing, "_PropertyTrees_");
    Graphic* root = trees && tree ? static_cast<Graphic*>(TableEntryGetData(trees, tree)) : nullptr;
    const GraphicFields* fields = root ? GraphicGetFields(root) : nullptr;
    if (!fields || !fields->data || fields->dataSize == 0)
        return std::string();
    const char* text = static_cast<const char*>(fields->data);
    // The length is bounded by dataSize, so data without a terminator is not read past its end.
    return std::string(text, strnlen(text, fields->dataSize));
}

Graphic* SetDefaultPropertyTree(Drawing* drawing, TableEntryID tree) {
    Table* trees = drawing ? DrawingGetTable(drawing, "_PropertyTrees_") : nullptr;
    if (trees && tree == 0) {
        TableEntryCursor cursor = 0;
        // The cursor runs forward, so the last id seen is the last tree.
        for (TableEntryID id = TableEntryFirst(trees, &cursor); id; id = TableEntryNext(trees, &cursor))
            tree = id;
    }
    Graphic* root = trees && tree ? static_cast<Graphic*>(TableEntryGetData(trees, tree)) : nullptr;
    if (!root)
        return nullptr;
    DrawingInsertDefaultTree(drawing, root);
    char name[257] = {};
    TableEntryGetName(trees, tree, name, sizeof name);
    const std::string style = PropertyTreeStyleName(drawing, tree);
    Table* styles = DrawingGetTable(drawing, "_PropertyStyles_");
    if (const TableEntryID styleId = styles ? PropertyStyleGetID(drawing, style.c_str()) : 0) {
        const size_t length = std::strlen(name) + 1;
        // The new name is allocated before the old one is disposed; if that fails, the style keeps
        // its old entry.
        if (char* data = static_cast<char*>(KDDBNew(static_cast<uint32_t>(length)))) {
            std::memcpy(data, name, length);
            KDDBDispose(TableEntryGetData(styles, styleId));
            TableEntrySetData(styles, styleId, data);
        }
    }
    return root;
}

int DeletePropertyTree(Drawing* drawing, TableEntryID tree, TableEntryID* replacement) {
    Table* trees = drawing ? DrawingGetTable(drawing, "_PropertyTrees_") : nullptr;
    Graphic* root = trees && tree ? static_cast<Graphic*>(TableEntryGetData(trees, tree)) : nullptr;
    const std::string style = root ? PropertyTreeStyleName(drawing, tree) : std::string();
    TableEntryID next = 0;
    TableEntryCursor cursor = 0;
    for (TableEntryID id = trees ? TableEntryFirst(trees, &cursor) : 0; id && root && !next;
         id = TableEntryNext(trees, &cursor)) {
        if (id != tree && SameName(PropertyTreeStyleName(drawing, id), style))
            next = id;
    }
    if (!next) {
        // The last tree of its style: deleting it would leave the style without a default tree.
        platform::Host().Beep(platform::kMbIconExclamation);
        return 0;
    }
    // Must come before the deletion, so that the drawing and the style have left the old tree when
    // its root is disposed.
    SetDefaultPropertyTree(drawing, next);
    TableEntryDelete(trees, tree);
    GraphicDispose(&root);
    if (replacement)
        *replacement = next;
    return 1;
}
