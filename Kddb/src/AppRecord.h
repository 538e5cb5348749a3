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

} // namespace kddb
