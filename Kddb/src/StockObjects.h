// Tests of the renderer for shared stock objects, which the engine never deletes.
#pragma once

#include "platform/GdiObjects.h"

namespace kddb {

// The stock black, null and white pens.
bool IsStockPen(const platform::Pen* pen);
// The stock black, dark gray, gray, null, light gray and white brushes.
bool IsStockBrush(const platform::Brush* brush);
// The stock ANSI fixed, ANSI variable, device default, OEM fixed, system and system fixed fonts.
bool IsStockFont(const platform::Font* font);

} // namespace kddb
