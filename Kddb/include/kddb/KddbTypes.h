// Types, handles and constants shared by every family of the engine's interface.
#pragma once

#include <cstddef>
#include <cstdint>

#define KDDB_API extern "C" __attribute__((visibility("default")))

// Records cross the interface as opaque handles.
struct App;
struct Drawing;
struct Graphic;
struct Vertex;
struct Matrix;
struct Extents;
struct Viewport;
struct Table;
struct TableEntry;

typedef uint16_t TableEntryID;

// A host object attached to an engine record (its first field). The engine never creates one;
// when it disposes the record it sends the release notice and then destroys the object.
class KddbAttachedObject {
public:
    virtual void DestroyAndDelete(int deleteFlag) = 0; // first operation: destroy, delete when 1
    virtual void ReleaseNotice() = 0;                  // second operation: the record is gone
protected:
    ~KddbAttachedObject() = default;
};

// Last-result codes.
enum : uint16_t {
    RESULT_OK = 0,
    RESULT_OUT_OF_MEMORY = 1,
    RESULT_NO_SOLUTION = 2,
    RESULT_NOT_FOUND = 3,
};

// Graphic kinds.
enum : uint8_t {
    GK_ARC = 2,
    GK_TEXT = 6,
    GK_GROUP = 11,
    GK_DATA = 14,
    GK_OLE = 15,
    GK_EED = 16,
    GK_INSERT = 17,
};

// Graphic flag word; the same bits serve as iteration filters.
enum : uint32_t {
    GF_NORMAL = 0x1,
    GF_VISIBLE = 0x2,
    GF_SELECTED = 0x4,
    GF_DELETED = 0x8,
    GF_EXTENTS_DIRTY = 0x10,
    GF_REGEN = 0x20,
    GF_SPECIAL_KIND = 0x40,
    GF_GENERATED = 0x80,
    GF_ROOT = 0x100,
    GF_UNLIMITED = 0x200,
    GF_LOCKED = 0x400,
    GF_LINK_ASSOCIATE = 0x800,
    GF_LINK_SUBJECT = 0x1000,
    GF_TEMPORARY = 0x2000,
    GF_CNTR_ITEM = 0x4000,
    GF_SERVER_ITEM = 0x8000,
    GF_PREVIEW = 0x10000,
    GF_HATCH_CROSS_MASK = 0x60000,
    GF_BRUSH_WINDING_MASK = 0x180000,
    GF_DEFAULTS_CHANGED = 0x200000,
    GF_LINK_SELECTED = 0x400000,
    GF_PEN_ALIGNMENT_MASK = 0x1800000,
    GF_OWN_STYLE_TREE = 0x2000000,
    GF_SEGMENTS_ONLY = 0x4000000,
};

// Vertex flag word.
enum : uint16_t {
    VF_PEN_DOWN = 0x0001,
    VF_OUTLINE = 0x0010,
    VF_SNAP = 0x0020,
    VF_LINK = 0x0040,
    VF_SELECTOR = 0x0080,
    VF_NO_EXTENTS = 0x0800,
    VF_DEFAULT = 0x00F3,
};
