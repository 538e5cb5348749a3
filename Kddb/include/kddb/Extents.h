// Extents: axis-aligned boxes of float bounds with a dirty flag. Every Graphic begins with the same
// fields, so each operation that takes a box also takes a graphic (passed as Extents*).
#pragma once

#include "kddb/KddbRecords.h"

// A new empty box: dirty, every bound at the largest float.
KDDB_API Extents* ExtentsNewEx(void);
KDDB_API void ExtentsDispose(Extents** box);

// Stores the two corners in order; returns 1 when the box is valid, else 0 (and leaves it dirty).
KDDB_API int32_t ExtentsSet(Extents* box, double xa, double ya, double za, double xb, double yb, double zb);
// Sets or clears the dirty bit; setting it tells a drawing's root that its extents changed.
KDDB_API void ExtentsSetDirty(Extents* box, int32_t dirty);
// Sets or clears the dirty bit alone; returns the box.
KDDB_API Extents* ExtentsSetDirtyOnly(Extents* box, int32_t dirty);
KDDB_API int32_t ExtentsGetDirty(const Extents* box);

KDDB_API double ExtentsGetX1(const Extents* box);
KDDB_API double ExtentsGetX2(const Extents* box);
KDDB_API double ExtentsGetY1(const Extents* box);
KDDB_API double ExtentsGetY2(const Extents* box);
KDDB_API double ExtentsGetZ1(const Extents* box);
KDDB_API double ExtentsGetZ2(const Extents* box);

// Copies the dirty bit and the bounds; the target's other flags and attached object stay.
KDDB_API void ExtentsCopyFrom(Extents* target, const Extents* source);
// 1 when the box is set, not dirty, ordered in x and y and holds no largest-float bound.
KDDB_API int32_t ExtentsValid(const Extents* box);
// 1 when the inner box lies inside the outer one in x and y (strictly when the flag is set).
KDDB_API int32_t ExtentsTotallyInExtents(const Extents* inner, const Extents* outer, int32_t strict);

// Unions and removals. A removal that may shrink the box marks it dirty instead.
KDDB_API void ExtentsAddVertex(Extents* box, const Vertex* vertex);
KDDB_API void ExtentsDeleteVertex(Extents* box, const Vertex* vertex);
KDDB_API void ExtentsAddGraphic(Extents* box, Graphic* graphic);
KDDB_API void ExtentsAddGraphicSel(Extents* box, Graphic* graphic, int32_t linkPointsOnly);
KDDB_API void ExtentsDeleteGraphic(Extents* box, const Graphic* graphic);
KDDB_API void ExtentsDeleteGraphicSel(Extents* box, Graphic* graphic, int32_t linkPointsOnly);

// Replaces a valid box by the axis-aligned box of its corners under the matrix (null = identity).
KDDB_API void ExtentsTransform(Extents* box, const Matrix* matrix);

// Recomputes the boxes of the graphic's tree (always when force is set, else only where stale).
KDDB_API void ExtentsRegen(Graphic* graphic, int32_t force);
// The box of the selected live children of the parent; mode 1 includes pen widths and the
// children selected through an associativity link.
KDDB_API void ExtentsRegenSelector(Extents* box, Graphic* parent, int32_t mode);
// Adds one graphic to a selection box by the same rules.
KDDB_API void ExtentsRegenSelectorEx(Extents* box, Graphic* graphic, int32_t mode);
