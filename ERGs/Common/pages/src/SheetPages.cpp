/*
 * Starts a plug-in's pages once, then serves them with edit exchange and preview building.
 * StartPages runs first and gates the rest: without a Qt application object nothing is registered
 * or pinned. The two exchange functions handle mixed values themselves and pass ordinary ones to
 * the DDX routines, in the direction the exchange object reports. The preview builders all start
 * from NewPreviewPath and give up quietly when no graphic can be made, so a caller may get null or
 * a preview lacking a part.
 */
#include "erg/SheetPages.h"

#include "kdprop/DataExchange.h"
#include "kdprop/PageSupport.h"
#include "kdprop/PropLibrary.h"
#include "kdprop/UnitExchange.h"

#include "kddb/Graphic.h"
#include "kddb/RegenMethod.h"
#include "kddb/Style.h"
#include "kddb/Vertex.h"

#include "platform/UiResources.h"
#include "platform/UiText.h"

#include <QCoreApplication>

#include <cmath>

#include <dlfcn.h>

namespace erg {

namespace {

// Keeps the library that holds this code loaded until the process ends.
void PinOwnLibrary() {
    // The address of this very function tells dladdr which loaded file holds it. RTLD_NOLOAD keeps
    // dlopen from loading anything new, so the call only marks the library already in memory as
    // not to be unloaded.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&PinOwnLibrary), &info) && info.dli_fname) {
        // The extra reference is never dropped: the library must outlive its pages.
        dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

} // namespace

bool StartPages(const char* module) {
    if (!QCoreApplication::instance()) {
        return false;
    }
    PropPageInit();
    ui::AddResourceModule(module);
    PinOwnLibrary();
    return true;
}

void PreviewPenFromPage(CGraphicPropertyPage* page) {
    Graphic* preview = page ? page->PreviewGraphic() : nullptr;
    if (!preview) {
        return;
    }
    unsigned long colour = 0;
    // A failed read and a mixed colour both end as black, so the preview pen is set whenever there
    // is a preview.
    if (!page->GetPropText("PenColor", &colour, 0) || colour == kIndeterminateULong) {
        colour = 0;
    }
    GraphicSetPenColor(preview, static_cast<uint32_t>(colour));
}

int DDX_TextLinearOrMixed(int flag, ui::DataExchange* dx, unsigned id, double& value, Drawing* drawing) {
    if (dx->IsSaving()) {
        // The text is tested before any parsing, because the mixed marker is not a number and has
        // no length to convert.
        if (IsIndeterminateText(ui::GetWindowText(dx->PrepareEditCtrl(static_cast<int>(id))).c_str())) {
            value = HUGE_VAL;
            return 1;
        }
    } else if (value == HUGE_VAL) {
        // HUGE_VAL skips the unit conversion, which has no meaning for a mixed value.
        return DDX_Text(flag, dx, static_cast<int>(id), value);
    }
    return DDX_TextLinear(flag, dx, id, value, drawing, 0.0, 0, 0);
}

int DDX_TextOrMixed(int flag, ui::DataExchange* dx, int id, unsigned short& value) {
    QWidget* edit = dx->PrepareEditCtrl(id);
    if (dx->IsSaving() ? IsIndeterminateText(ui::GetWindowText(edit).c_str()) != 0 : value == kIndeterminateWord) {
        if (dx->IsSaving()) {
            value = kIndeterminateWord;
        } else {
            ui::SetWindowText(edit, kIndeterminateText);
        }
        return 1;
    }
    return DDX_Text(flag, dx, id, value);
}

Graphic* NewPreviewPath(std::initializer_list<Point> points, std::size_t moves) {
    Graphic* path = GraphicNewEx(GK_GROUP, nullptr, 0);
    if (!path) {
        return nullptr;
    }
    std::size_t index = 0;
    for (const Point& p : points) {
        // With moves = 1 and five points, index 0 loses VF_PEN_DOWN and indices 1 to 4 keep it, so
        // the path is four drawn segments.
        const Vertex v = AsVertex(p, static_cast<uint16_t>(index++ < moves ? VF_DEFAULT & ~VF_PEN_DOWN : VF_DEFAULT));
        GraphicVertexAdd(path, &v);
    }
    return path;
}

Graphic* NewPreviewEntity(CGraphicPropertyPage* page, const char* method, std::initializer_list<Point> points,
                          std::size_t moves) {
    Graphic* entity = NewPreviewPath(points, moves);
    if (!entity) {
        return nullptr;
    }
    CGraphicPropertySheet* sheet = page ? page->GetGraphicSheet() : nullptr;
    // Method ids belong to an App, so the name is looked up in the sheet's; without a sheet the
    // graphic stays a plain path with method 0.
    GraphicGetFields(entity)->regenMethod = sheet ? RegenMethodFromName(sheet->GetApp(), method) : 0;
    GraphicSetDirty(entity, 1);
    return entity;
}

void AddExtentMoves(Graphic* parent, std::initializer_list<Point> points, Graphic* child) {
    Graphic* moves = child ? child : NewPreviewPath({});
    if (!moves) {
        return;
    }
    for (const Point& p : points) {
        const Vertex v = AsVertex(p, static_cast<uint16_t>(VF_DEFAULT & ~VF_PEN_DOWN));
        GraphicVertexAdd(moves, &v);
    }
    // Only a child made here is added to the parent; one passed in stays wherever the caller has
    // put it.
    if (!child) {
        GraphicAdd(parent, moves);
    }
}

void AddMarkerSquare(Graphic* parent, const Point& centre) {
    constexpr double kHalf = 0.05;
    const Point c = centre;
    // The fifth point repeats the first, so around centre (1, 1) the outline runs from (0.95,
    // 0.95) to (1.05, 1.05) and back.
    Graphic* square = NewPreviewPath({c + Point{-kHalf, -kHalf}, c + Point{kHalf, -kHalf}, c + Point{kHalf, kHalf},
                                      c + Point{-kHalf, kHalf}, c + Point{-kHalf, -kHalf}},
                                     1);
    if (!square) {
        return;
    }
    GraphicGetFields(square)->closed = 1;
    GraphicSetBrushColor(square, 0xFF0000);
    GraphicSetBrushStyle(square, 1);
    GraphicAdd(parent, square);
}

unsigned short PreviewCheck(CGraphicPropertyPage* page, int id, unsigned short state, int all,
                            unsigned short& last) {
    int shown = last;
    // The check box state for mixed is 2 while the value uses 0xFFFF, so the two are mapped on the
    // way in and out. The last shown state passes through an int and is written back for the next
    // call.
    const int result = kdprop::PreviewCheckState(page, id, state == 0xFFFF ? 2 : state, all, shown);
    last = static_cast<unsigned short>(shown);
    return result == 2 ? static_cast<unsigned short>(0xFFFF) : static_cast<unsigned short>(result);
}

} // namespace erg
