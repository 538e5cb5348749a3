// The App record: the engine's record of its host program.
#pragma once

#include "kddb/AppCallbacks.h"
#include "kddb/KddbTypes.h"

#include <cstddef>

namespace kddb {

// Tables tell their owner's kind from the byte that follows the attached-object pointer.
enum : uint8_t {
    kOwnerKindApp = 1,
    kOwnerKindDrawing = 2,
};

// The first fields every table owner (App, Drawing) starts with.
struct OwnerHead {
    KddbAttachedObject* attached;
    uint8_t ownerKind;
};

} // namespace kddb

struct App {
    KddbAttachedObject* attached;
    uint8_t ownerKind; // kOwnerKindApp
    void* instance;    // the host module
    void* window;
    void* messageBar;
    App* next;         // the process-wide App list
    char* iniFileName; // the settings file; "" when none was given
    char* uniqueName;  // prefix of the App's table names
    AppCallbacks callbacks;
    uint16_t regenDetail;
    Table* systemDefaults; // the variable table _SystemDefaults_
    char* appName;
    void* palette;
    uint32_t options;
};

static_assert(offsetof(App, ownerKind) == offsetof(kddb::OwnerHead, ownerKind));

namespace kddb {

// For a table owned by a Drawing: the App to notify (none while the drawing is being loaded) and
// the drawing's current default tree (or none). The drawing records provide it.
App* DrawingNotifyTarget(Drawing* drawing, Graphic** defaultTree);

// The App of a drawing (none while it is being loaded).
App* DrawingApp(const Drawing* drawing);

// The state bits of a graphic's layer: 0x1 not visible, 0x2 frozen, 0x4 read-only. Layer 0, a
// graphic outside a drawing and a drawing without layers give 0; the layer 0xFFFF counts as hidden.
uint32_t LayerStateOfGraphic(const Graphic* graphic);

// The drawing limits ($LIMMIN and $LIMMAX) as two corners; both at the origin without variables.
void DrawingLimits(const Drawing* drawing, double min[3], double max[3]);

// The process-wide 200-vertex working graphic lent to arc drawing and brush fills; it lives while
// any App exists (none otherwise).
Graphic* ScratchGraphic();

// The colours AppUpdate derives from the page colour for the draw modes.
struct DisplayColors {
    uint32_t page = 0x00FFFFFF;
    uint32_t selection = 0x00FF00FF;   // draw mode 2
    uint32_t xorPreview = 0x00FFFFFF;  // draw mode 4: XOR over the page gives black (white on a dark page)
    uint32_t xorSelected = 0x0000FF00; // draw mode 5: XOR over the page gives magenta
    uint32_t highlight = 0x00FF0000;   // draw mode 6
    bool darkPage = false;
};
const DisplayColors& AppDisplayColors();

// The owner of a table as an App: the App itself, a drawing's App, else none.
App* TableOwnerApp(Table* table);

} // namespace kddb
