// What the drawing, the graphic core and the undo engine need of the links.
#pragma once

#include "Records.h"

namespace kddb {

// Makes and disposes the drawing's links table.
void LinkTableStart(Drawing* drawing);
void LinkTableStop(Drawing* drawing);

// Calls the function with the live associate of every link of the drawing whose subject is the
// graphic; links whose associate is not in the tree are passed over.
void LinkForEachAssociateOf(Drawing* drawing, Graphic* subject, void (*function)(Graphic*, void*),
                            void* user);

// Deletes every link whose subject or associate is the graphic or one of its descendants, so
// that a graphic about to be freed leaves no link behind.
void LinkForgetGraphic(Drawing* drawing, Graphic* graphic);

// Installs the link operations through which the undo engine replays link changes.
void LinkInstallUndoOperations();

} // namespace kddb
