// Functions that tools, commands and the view share to work on a whole drawing: settings, selection,
// deletes and copies as one undo step, undo captions from command strings, tool graphics with their
// property-style trees, aperture and ortho angles in world terms, picks, the selection summary, and
// blocks. They keep no state.
#pragma once

#include <string>
#include <vector>

#include "kddb/KddbRecords.h"

class ToolShell;
struct UndoRecord;

// The shell the drawing-level functions reach the window system through (the tool manager installs
// its own); null when none.
void SetDrawingFunctionShell(ToolShell* shell);
ToolShell* GetDrawingFunctionShell();

// ---- settings ----
int GetShortMenus();
void SetShortMenus(int on);
int GetLargeButtons();
void SetLargeButtons(int on);
int GetGeometricExtents();
void SetGeometricExtents(int on);
int GetDimAssociative(Drawing* drawing);
int DrawingGetOpenWindow(Drawing* drawing);
void DrawingSetOpenWindow(Drawing* drawing, int on);
// $ORTHOBASE and $ORTHOSTEP (degrees in the drawing) in radians.
double GetOrthoBaseAngle(Drawing* drawing);
double GetOrthoStepAngle(Drawing* drawing);
double GetGridGreekingSize(Drawing* drawing);
double GetGreekingSize(Drawing* drawing);
// $APERTURE (pixels) as a world length along x in the drawing's first viewport.
double GetApertureWorld(Drawing* drawing);
uint16_t GetDrawingCoordSpace(Drawing* drawing);
void SetDrawingCoordSpace(Drawing* drawing, uint16_t space);
// Moves the active document's relative origin.
void MoveOriginTo(double x, double y);

// ---- selection ----
// The children of a graphic that pass the filter (as GraphicFirst takes it), in order; none of null.
std::vector<Graphic*> ChildGraphics(Graphic* parent, uint32_t filter);
Graphic* GetSingleSelectedGraphic(Drawing* drawing);
int DeselectAll(Drawing* drawing, Viewport* viewport);
int SelectAll(Drawing* drawing, Viewport* viewport);
// 1 (after the message and a beep) when a graphic under the filter may not be changed, else 0.
int CheckSelectionChangeable(Graphic* list, uint32_t filter);

// ---- undo captions and records ----
// Part n of the command's string (the whole string without a line break); nonzero when not empty.
int LoadCommandString(std::string* text, unsigned commandId, int part);
int AddGraphicUndoStep(Drawing* drawing, Graphic* graphic, unsigned commandId, int part);

// ---- deleting and copying, one undo step each ----
int DeleteSelection(Drawing* drawing, Viewport* viewport, unsigned commandId);
int DeleteAllGraphics(Drawing* drawing, Viewport* viewport, unsigned commandId);
void DeleteDependentAssociates(Graphic* graphic, Drawing* drawing, Viewport* viewport, UndoRecord* record);
void DeleteGraphicLinks(Graphic* graphic, Drawing* drawing, UndoRecord* record);
int CopySelection(Drawing* drawing, Viewport* viewport, unsigned commandId, const Matrix* matrix, int copy,
                  Drawing* target, Viewport* targetViewport);

// ---- graphics for tools ----
Graphic* NewToolGraphic(Graphic* graphic, Drawing* drawing, uint8_t kind, uint16_t regenMethod);
void ApplyDefaultStyleTree(Graphic* graphic, Drawing* drawing);
// The tree that a property style of "_PropertyStyles_" names in "_PropertyTrees_" (found, or made
// with one child of the kind, or one group of the regen method when one is given); null when the
// drawing has no such style.
Graphic* GetPropertyStyleTree(Drawing* drawing, const char* styleName, uint8_t kind, uint16_t regenMethod);
Graphic* GetCommandPropertyTree(Drawing* drawing, unsigned commandId);
Graphic* GetCommandDefaultGraphic(Drawing* drawing, unsigned commandId);

// ---- picks (within the aperture; a miss beeps when asked and answers 0) ----
int PickLine(Drawing* drawing, const Vertex* point, Vertex* nearest, Graphic* segment, int beep);
int PickArcOfGraphic(Drawing* drawing, const Vertex* point, Vertex* nearest, Graphic* segment, int beep);
int PickArc(Drawing* drawing, const Vertex* point, Vertex* nearest, Graphic** arc, int beep);
int PickSegment(Drawing* drawing, const Vertex* point, Vertex* nearest, Graphic** graphic, Graphic* segment,
                int beep);

// "n of m selected: " before the text when the current drawing holds live graphics.
void PrefixSelectionSummary(std::string* text);

// ---- blocks and groups ----
int CreateBlockFromSelection(Drawing* drawing, int copy, int replace, const char* name);
int UnpackGraphicGroup(Graphic* container, int select, UndoRecord* record, int copy);
