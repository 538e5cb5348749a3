// What the drawing, the graphic core and the undo engine need of the links, and the steps of
// the link updates.
#pragma once

#include "Records.h"

namespace kddb {

// The name of the links table after the drawing's prefix.
inline constexpr const char* kLinksTableName = "_Links_";

// Makes and disposes the drawing's links table.
void LinkTableStart(Drawing* drawing);
void LinkTableStop(Drawing* drawing);
// The drawing's links table, or none.
Table* LinkTableOf(Drawing* drawing);

// Calls the function with the live associate of every link of the drawing whose subject is the
// graphic; links whose associate is not in the tree are passed over.
void LinkForEachAssociateOf(Drawing* drawing, Graphic* subject, void (*function)(Graphic*, void*),
                            void* user);

// Deletes every link whose subject or associate is the graphic or one of its descendants, so
// that a graphic about to be freed leaves no link behind.
void LinkForgetGraphic(Drawing* drawing, Graphic* graphic);

// Installs the link operations through which the undo engine replays link changes.
void LinkInstallUndoOperations();

// Links the associate to the found graphic, or to its children when it is a plain group, where
// one of its node vertices lies on the point (an arc through ArcAddAssociate). Each link made is
// recorded for undo; the number made.
int32_t LinkAddSubject(Drawing* drawing, Graphic* found, Graphic* associate, const Vertex* point);
// LinkCollectAllSubjects that never takes the excluded graphic (may be null) as a subject.
int32_t LinkCollectAllSubjectsExcept(Drawing* drawing, Graphic* associate, const Graphic* excluded);

// Moves each link point of the associate that lay on a vertex of the old subject and lies on none
// of the new one to the new vertex at the same place in the ring (rings of different lengths
// wrap). With neighbours, a place already taken by another link point gives way to the new
// subject's vertex nearest to it.
void LinkMovePoints(Graphic* oldSubject, Graphic* newSubject, Graphic* associate, bool neighbours);
// The same for an angular dimension, line by line of its angle.
void LinkMoveAngularPoints(Graphic* oldSubject, Graphic* newSubject, Graphic* dimension);
// A linear dimension whose second vertex is the new point has its first vertex shifted with it.
void LinkShiftLinearDimension(Graphic* associate, const Vertex* newPoint, const Vertex* oldPoint);
// The vertex of the subject nearest to the target, passing over vertices equal to the target or
// to skip; null when there is none.
Vertex* LinkNearestVertex(Graphic* subject, const Vertex* target, const Vertex* skip);
// Carries the link vertices of an arc, copied from the arc before the change, onto the arc.
void LinkMoveArcPoints(Graphic* arc, Graphic* before);

} // namespace kddb
