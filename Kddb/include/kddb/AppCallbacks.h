// The six callbacks through which the engine reaches its host. The host writes them into the App
// after AppNewEx; the engine calls each one only when it is set.
#pragma once

#include "kddb/KddbTypes.h"

// What VariableChangedProc receives when a "$" entry of a notifying table changed.
struct VariableChangeNotice {
    Table* table;
    TableEntry* entry; // the ring entry; none for tables kept in a slot array
    TableEntryID entryId;
    void* data;          // the entry's new data (the value text of a variable)
    uint16_t variableId; // the variable's string-table id, or the entry id when none was given
};

// What DefaultTreeChangedProc receives when a drawing's current default tree was replaced: the
// layout of VariableChangeNotice with the drawing and the new tree's root graphic in front.
struct DefaultTreeChangeNotice {
    Drawing* drawing;
    Graphic* tree;
    TableEntryID entryId; // 0
    void* data;           // none
    uint16_t variableId;  // 0
};

typedef int32_t (*ProgressStartProc)(int32_t total, const char* caption);
typedef uint16_t (*ProgressStepProc)(int32_t index, const char* caption); // 0 = stop
typedef void (*ProgressEndProc)(void);
typedef int32_t (*VariableChangedProc)(const VariableChangeNotice* notice);
typedef int32_t (*DefaultTreeChangedProc)(const DefaultTreeChangeNotice* notice);
typedef int32_t (*OleGraphicOpProc)(int32_t operation, void* block);

// The callback slots of an App, in their order in the record.
struct AppCallbacks {
    ProgressStartProc progressStart;
    ProgressStepProc progressStep;
    ProgressEndProc progressEnd;
    VariableChangedProc variableChanged;
    DefaultTreeChangedProc defaultTreeChanged;
    OleGraphicOpProc oleGraphicOp;
};

// The App's callback slots, for the host to write after AppNewEx (all none at creation); null for
// a null App.
KDDB_API AppCallbacks* AppGetCallbacks(App* app);
