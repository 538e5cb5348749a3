// Deleting a property tree of a drawing (the Properties loop's end code 2000 + id): another tree of
// the same property style becomes the default tree and the style's tree. The last tree of a style is
// never deleted, so that the style always keeps a valid default tree.
#pragma once

#include <string>

#include "kddb/KddbRecords.h"

// The tree entry's property style name ("" when it has none).
std::string PropertyTreeStyleName(Drawing* drawing, TableEntryID tree);
// Makes the tree the drawing's default tree and its style's tree (the style's entry in
// _PropertyStyles_ names it); id 0 means the last tree of _PropertyTrees_. The tree's root, or null
// (with nothing changed) when there is no such tree.
Graphic* SetDefaultPropertyTree(Drawing* drawing, TableEntryID tree);
// 1 when the tree was deleted; *replacement (when given) then names the new default tree. 0 (with a
// warning beep) when it is the only tree of its style or no such tree exists; nothing is changed.
int DeletePropertyTree(Drawing* drawing, TableEntryID tree, TableEntryID* replacement);
