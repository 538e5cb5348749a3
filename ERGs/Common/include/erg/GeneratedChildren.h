// The children a regen method builds for its entity. Each is made with the entity as the source of
// its styles, gets regen method 0 (the styles carry the entity's method) and the mark GF_GENERATED,
// and is appended to the entity; later regens find them again in creation order by walking the
// entity's children that hold GF_GENERATED, and reuse them in place.
#pragma once

#include "kddb/KddbRecords.h"

namespace erg {

// A new generated child of the kind (with the kind's standard vertices when asked), added to the
// entity; null when it cannot be made.
Graphic* NewGeneratedChild(Graphic* entity, uint8_t kind, bool withVertices = true);

// The entity's live generated children in creation order. The child last returned may be disposed
// during the walk; children appended meanwhile are not visited.
class GeneratedChildren {
public:
    explicit GeneratedChildren(Graphic* entity) : entity_(entity) {}
    // The next generated child, or null at the end.
    Graphic* Next();
    // The next generated child of the kind, passing over others; null when none is left.
    Graphic* NextOfKind(uint8_t kind);
    // Disposes of the next count generated children that are there.
    void DisposeNext(int count);
    // Whether the entity has any generated child.
    static bool Any(Graphic* entity);

private:
    Graphic* entity_;
    Graphic* cursor_ = nullptr;
    bool started_ = false;
};

// Disposes of every generated child of the entity (before a regen builds them anew).
void DisposeGeneratedChildren(Graphic* entity);

// Deletes and frees the graphic's first vertices while it holds more than count.
void TrimVertices(Graphic* graphic, uint32_t count);
// Appends copies of the model vertex until the graphic holds count vertices; false when memory ran
// out.
bool GrowVertices(Graphic* graphic, uint32_t count, const Vertex& model);

} // namespace erg
