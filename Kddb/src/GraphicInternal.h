// Helpers that the graphic core's files share: ring walks, filters and the parent's counts.
#pragma once

#include "Records.h"

#include <cstddef>

namespace kddb {

inline constexpr uint32_t kAllChildren = 0xFFFFFFFFu;
inline constexpr uint16_t kAllVertices = 0xFFFF;

inline bool IsRoot(const Graphic* graphic) {
    return (graphic->flags & GF_ROOT) != 0;
}

inline bool IsLive(const Graphic* graphic) {
    return (graphic->flags & GF_NORMAL) != 0;
}

inline bool IsDirty(const Graphic* graphic) {
    return (graphic->flags & GF_EXTENTS_DIRTY) != 0;
}

// The parent graphic, or null for a root (whose parent field holds its Drawing) and a free graphic.
inline Graphic* ParentGraphic(const Graphic* graphic) {
    return IsRoot(graphic) ? nullptr : static_cast<Graphic*>(graphic->parent);
}

inline Graphic* NextChild(const Graphic* parent, const Graphic* child) {
    return child->nextSibling == parent->firstChild ? nullptr : child->nextSibling;
}

inline Graphic* PrevChild(const Graphic* parent, const Graphic* child) {
    return child == parent->firstChild ? nullptr : child->prevSibling;
}

inline Vertex* NextVertex(const Graphic* graphic, const Vertex* vertex) {
    return vertex->next == graphic->firstVertex ? nullptr : vertex->next;
}

inline Vertex* PrevVertex(const Graphic* graphic, const Vertex* vertex) {
    return vertex == graphic->firstVertex ? nullptr : vertex->prev;
}

// Graphics taken from a list in which they lie scattered over memory (what the spatial index
// answers) are fetched ahead of their turn: at graphic i, the first two cache lines of the record of
// the one some graphics on (all that a redraw reads of a line), the first vertex of a nearer one
// (its record has come by then) and the second vertex of the next.
// (Inlined by force: GCC 12 drops the prefetches of this helper when it inlines it of its own accord.)
[[gnu::always_inline]] inline void PrefetchScattered(Graphic* const* graphics, std::size_t count,
                                                     std::size_t i) {
    constexpr std::size_t kAhead = 24;
    if (i + 3 * kAhead < count) {
        const char* record = reinterpret_cast<const char*>(graphics[i + 3 * kAhead]);
        __builtin_prefetch(record);
        __builtin_prefetch(record + 64);
    }
    if (i + 2 * kAhead < count) {
        __builtin_prefetch(graphics[i + 2 * kAhead]->firstVertex);
    }
    if (i + kAhead < count) {
        if (const Vertex* first = graphics[i + kAhead]->firstVertex) {
            __builtin_prefetch(first->next);
        }
    }
}

inline uint32_t NormaliseFilter(uint32_t filter) {
    return (filter & GF_DELETED) ? filter : filter | GF_NORMAL;
}

inline bool Passes(const Graphic* graphic, uint32_t filter) {
    return filter == kAllChildren || (graphic->flags & filter) == filter;
}

inline bool VertexPasses(const Vertex* vertex, uint16_t filter) {
    return filter == kAllVertices || (vertex->flags & filter) == filter;
}

// What a child adds to its parent's counts: nothing unless it is live.
struct ChildShare {
    uint32_t live = 0;
    uint32_t selected = 0;
    uint32_t unlimited = 0;
    uint32_t linkSelected = 0;
};
ChildShare ShareOf(const Graphic* child);
// Moves the parent's counts from the child's share before a change to its share after it.
void MoveShare(Graphic* parent, const ChildShare& before, const ChildShare& after);

// Sets or clears the flag bits on the graphic and its live descendants.
void MarkTree(Graphic* graphic, uint32_t bits, bool set);
// Marks the box of every graphic from the given one up to its root dirty.
void MarkBoxesDirtyUpward(Graphic* graphic);
void MarkModified(Drawing* drawing);

} // namespace kddb
