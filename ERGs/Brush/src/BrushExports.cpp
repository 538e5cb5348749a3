// The exports of KDBRSH32: the nine entry points of the pattern method. It has no defaults
// exchange, no Open and no Close.
#include "BrushMethod.h"

#include "erg/PluginExport.h"

using erg::Guarded;
using kdbrush::BrushMethod;

// Answers 1 once the method has been given the host's function table. Like the other exports it
// runs its body inside Guarded, with 0 as the first argument.
ERG_EXPORT int32_t KDW25BrushInit(GraphicVtbl* host) {
    return Guarded(0, [&] { return kdbrush::BrushInit(host); });
}
// BrushRegen has no result, so the lambda supplies 0; the answer does not tell whether a hatch was
// made. An exception from the sweep reaches Guarded after BrushRegen has disposed of the
// unfinished hatch.
ERG_EXPORT int32_t KDW25BrushRegen(Graphic* graphic) {
    return Guarded(0, [&] {
        kdbrush::BrushRegen(graphic);
        return 0;
    });
}
// This and the property calls below pass their arguments unchanged to the one shared method
// object, which is built with an empty property list.
ERG_EXPORT int32_t KDW25BrushGetIDsOfNames(Graphic* graphic, const char** names, int32_t count,
                                           uint32_t locale, int32_t* ids) {
    return Guarded(0, [&] { return BrushMethod().GetIDsOfNames(graphic, names, count, locale, ids); });
}
ERG_EXPORT int32_t KDW25BrushGetProperty(Graphic* graphic, uint32_t id, uint16_t vt, void* value) {
    return Guarded(0, [&] { return BrushMethod().GetProperty(graphic, id, vt, value); });
}
ERG_EXPORT int32_t KDW25BrushSetProperty(Graphic* graphic, uint32_t id, uint16_t vt, void* value) {
    return Guarded(0, [&] { return BrushMethod().SetProperty(graphic, id, vt, value); });
}
ERG_EXPORT int32_t KDW25BrushPropertyCount(Graphic* graphic) {
    return Guarded(0, [&] { return BrushMethod().PropertyCount(graphic); });
}
ERG_EXPORT int32_t KDW25BrushPropertyName(Graphic* graphic, uint32_t id, char* buffer, int32_t length) {
    return Guarded(0, [&] { return BrushMethod().PropertyName(graphic, id, buffer, length); });
}
ERG_EXPORT int32_t KDW25BrushPropertyType(Graphic* graphic, uint32_t id) {
    return Guarded(0, [&] { return BrushMethod().PropertyType(graphic, id); });
}
// The sheet is passed on as it came; this method adds no page of its own here.
ERG_EXPORT int32_t KDW25BrushGetPropPage(Graphic* graphic, CGraphicPropertySheet* sheet) {
    return Guarded(0, [&] { return BrushMethod().GetPropPage(graphic, sheet); });
}
