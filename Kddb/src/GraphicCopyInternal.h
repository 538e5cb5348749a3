// The parts of graphic copies that other families supply or share.
#pragma once

#include "Records.h"

namespace kddb {

// The copy of a custom entity under a matrix that scales (s > 0, uniform) or distorts (s <= 0): a
// distorted copy becomes plain geometry made of the entity's generated children; a scaled copy
// keeps its method and parameters and is told the scale through its method's own step.
Graphic* GraphicCopyScaled(Graphic* graphic, const Matrix* matrix, int32_t reserved, uint16_t options,
                           uint32_t filter, double scale);

// The regen method's own step of a scaled copy: sets the copy's custom property "ExplodeScale" to
// the scale when its method knows that property. The regen-method host installs it; until then a
// scaled copy keeps its parameters (its GK_DATA child) as they were.
using CustomCopyScaleStep = void (*)(Graphic* copy, double scale);
void SetCustomCopyScaleStep(CustomCopyScaleStep step);
void CustomCopyScale(Graphic* copy, double scale);

// The copy of an OLE object's own part (its host item): shares the source's item when newItem is 0,
// else leaves the copy without one until the OLE family gives it its own. Returns the graphic that
// takes the copy's place, or null when that fails.
Graphic* OleGraphicCopyStep(Graphic* copy, const Graphic* source, int32_t newItem);

} // namespace kddb
