// The commands the Select tool answers on the drawing's selection, apart from delete, select all and
// create block (DrawingFunctions.h) and hatch (HatchBoundary.h). Each changing command is one undo
// record captioned with its command's tool tip or a fixed text, and shows the wait cursor.
#pragma once

#include "kddb/KddbRecords.h"

// Deselects every selected top-level graphic without redrawing them one by one; true when there was
// one.
bool DeselectSelection(Drawing* drawing);

// Send to Back (toBack) or Bring to Front: the selection, in its order, before or after every other
// graphic. Send to Back keeps it selected; Bring to Front deselects it.
void ReorderSelection(Drawing* drawing, Viewport* viewport, bool toBack);

// Create Group: at least two changeable top-level graphics selected.
bool CanCreateGroup(Drawing* drawing);
// Gathers the selection into a new named group where the last of them was; 0 when the name was
// cancelled (nothing changed).
int CreateGroupFromSelection(Drawing* drawing, Viewport* viewport);

// Explode and Ungroup: exactly one changeable top-level graphic selected, an insertion, a text, or a
// kind-11 graphic with children or with a drawn segment.
bool CanExplodeSelection(Drawing* drawing);
// 1 when the drawing changed (it is then marked modified).
int ExplodeSelection(Drawing* drawing, Viewport* viewport);
int ExplodeInsert(Graphic* insertion, Graphic* list, Drawing* drawing);
int ExplodeText(Graphic* text, Graphic* list, Drawing* drawing, Viewport* viewport);
int ExplodeGroupOrPolyline(Graphic* graphic, Graphic* list, Drawing* drawing);

// Align Left .. Align Middle (38081-38086): the frame exists and is not turned.
bool CanAlignSelection(Drawing* drawing, Graphic* frame);
// Moves each selected graphic so that its edge or centre line meets the frame's.
void AlignSelection(Drawing* drawing, Viewport* viewport, Graphic* frame, unsigned commandId);
