// Temporary stand-ins for drawers being written; each is replaced by its real definition.
#include "DrawInternal.h"
#include "kddb/TextEngine.h"

namespace kddb {
__attribute__((weak)) void ArcDraw(DrawContext*, Graphic*, const Matrix*, Viewport*) {}
__attribute__((weak)) void GraphicFillPolygon(Viewport*, Graphic*, const Matrix*, int32_t) {}
__attribute__((weak)) void ArcFill(Viewport*, Graphic*, const ArcParams&) {}
} // namespace kddb

KDDB_API __attribute__((weak)) void TextDraw(Graphic*, const Matrix*, Viewport*, TextCaret*) {}
