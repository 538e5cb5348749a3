// Names of new groups and blocks: built from the patterns $GRPPREFIX and $BLKPREFIX and a counter of
// the drawing, or asked of the user in the Create Group and Create Block dialogs, as $GRPFLAGS and
// $BLKFLAGS say (bit 0x1 automatic names, 0x2 ask, and for blocks 0x4 insert at once).
#pragma once

#include <string>

#include "kddb/KddbRecords.h"

// The name format of a pattern (at most 127 characters): spaces become underscores, a pair of
// at-signs one literal at-sign, and the first single at-sign the place of the counter. hasCounter
// is false for a plain pattern.
struct NameFormat {
    std::string before;
    std::string after;
    bool hasCounter = false;
};
NameFormat ParseNamePattern(const std::string& pattern);

// The group and block counters of a drawing (1 in a new drawing); forgotten when it closes.
unsigned& DrawingGroupCounter(Drawing* drawing);
unsigned& DrawingBlockCounter(Drawing* drawing);
void ForgetDrawingNameCounters(Drawing* drawing);

// The automatic names; each answers the length (AutoBlockName -1 for a plain pattern) and cuts the
// name to the buffer.
int AutoGroupName(Drawing* drawing, char* buffer, int size);
int AutoBlockName(Drawing* drawing, char* buffer, int size);
// 1 when the name may be given to a new block of the drawing (not empty, not used).
bool IsNewBlockName(Drawing* drawing, const std::string& name);

// A new group name into an empty buffer (a buffer that holds a name is kept): its length, or -1 when
// the user cancelled (the buffer is then emptied).
int GetNewGroupName(Drawing* drawing, char* buffer, int size);
// A new block name: on entry *insert says whether inserting the block at once is possible, on
// return whether the user wants it. The name's length, or -1 on Cancel.
int GetNewBlockName(Drawing* drawing, char* buffer, int size, int* insert);
