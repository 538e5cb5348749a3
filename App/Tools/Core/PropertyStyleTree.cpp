/*
 * Resolves a style name to its ID, the ID's data to a block name, and that name to a tree,
 * registering a default tree if the block has none.
 */
#include "Tools/Core/PropertyStyleTree.h"

#include <cstring>

#include "kddb/Block.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/KddbRecords.h"
#include "kddb/Style.h"
#include "kddb/Table.h"

// The caller gets a tree that stays registered in the drawing's table and must not dispose of it.
// The kind matters only when a tree is created; an existing one keeps its own.
Graphic* GetPropertyStyleTree(Drawing* drawing, const char* name, uint8_t kind, uint16_t regenMethod) {
    if (drawing == nullptr || name == nullptr)
        return nullptr;
    const TableEntryID style = PropertyStyleGetID(drawing, name);
    Table* styles = DrawingGetTable(drawing, "_PropertyStyles_");
    Table* trees = DrawingGetTable(drawing, "_PropertyTrees_");
    if (style == 0 || styles == nullptr || trees == nullptr)
        return nullptr;
    const auto* blockName = static_cast<const char*>(TableEntryGetData(styles, style));
    if (blockName == nullptr || blockName[0] == '\0')
        return nullptr;
    if (Graphic* tree = BlockGetGraphic(trees, BlocksFindBlock(trees, blockName))) {
        if (regenMethod != 0) {
            Graphic* cursor = nullptr;
            for (Graphic* child = GraphicFirst(tree, &cursor, 0, 0xFFFFFFFFu); child != nullptr;
                 child = GraphicNext(tree, &cursor, 0, 0xFFFFFFFFu)) {
                // Only the first child that already has a regen method is changed; children with 0
                // are passed over.
                if (GraphicFields* fields = GraphicGetFields(child);
                    fields != nullptr && fields->regenMethod != 0) {
                    fields->regenMethod = regenMethod;
                    break;
                }
            }
        }
        return tree;
    }
    Graphic* tree = DrawingNewDefaultTree(drawing, kind, regenMethod, 1);
    if (tree == nullptr)
        return nullptr;
    if (BlocksAddBlock(trees, blockName, tree) == 0) {
        // The table did not take the tree, so it is still owned here and must be freed.
        GraphicDispose(&tree);
        return nullptr;
    }
    return tree;
}
