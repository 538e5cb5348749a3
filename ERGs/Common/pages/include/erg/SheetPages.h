// The property pages of a plug-in on the entity property sheet: the page of a method, added once
// to a sheet and merged with each further entity of the method, its dialog template found along the
// resource chain from the plug-in's module, and what the plug-ins' pages share.
#pragma once

#include "erg/EntityMethod.h"
#include "erg/PointMath.h"

#include "kdprop/GraphicPropertyPage.h"
#include "kdprop/GraphicPropertySheet.h"

#include <initializer_list>
#include <new>

namespace erg {

// Starts the pages of the plug-in module ("KDPNT32"): false without an application object;
// otherwise the property-sheet library and the module join the resource chain and the module stays
// loaded for the rest of the process (its pages and templates are in use by then).
bool StartPages(const char* module);

// The page's pen colour ("PenColor" of the edited graphics) becomes the preview's, 0 (black) where
// the graphics disagree.
void PreviewPenFromPage(CGraphicPropertyPage* page);

// A length in the drawing's linear units; where the edited graphics disagree (HUGE_VAL) the edit
// shows "*****", which saves as HUGE_VAL again.
int DDX_TextLinearOrMixed(int flag, ui::DataExchange* dx, unsigned id, double& value, Drawing* drawing);

// Preview graphics: a new kind-11 graphic through the points, the first `moves` of them moves; the
// same of the method, marked for regeneration; a child of moves to the points that fixes the preview's
// extents and draws nothing; a small solid red square (side 0.1) marking a point.
Graphic* NewPreviewPath(std::initializer_list<Point> points, std::size_t moves = 0);
Graphic* NewPreviewEntity(CGraphicPropertyPage* page, const char* method, std::initializer_list<Point> points,
                          std::size_t moves = 0);
// The moves go into the child (null: a new child of the parent).
void AddExtentMoves(Graphic* parent, std::initializer_list<Point> points, Graphic* child = nullptr);
void AddMarkerSquare(Graphic* parent, const Point& centre);

// The state of a preview check box that shows a 16-bit value (0xFFFF mixed): a mixed box the user
// clicked into (not `all`) shows and gives the other state than the last one shown.
unsigned short PreviewCheck(CGraphicPropertyPage* page, int id, unsigned short state, int all,
                            unsigned short& last);

// A 16-bit number; where the edited graphics disagree (0xFFFF) the edit shows "*****", which saves
// as 0xFFFF again.
int DDX_TextOrMixed(int flag, ui::DataExchange* dx, int id, unsigned short& value);

// A mixed value where the entity's value differs from the page's.
template <class T>
void MergeValue(T& field, T value, T indeterminate) {
    if (field != value) {
        field = indeterminate;
    }
}

// The pages of a plug-in with one page per method. Page is made with no arguments, has the dialog
// id Page::kDialogId and takes an entity's values with Take(entity, merge).
template <class Page>
class SheetPages : public PropertyPages {
public:
    explicit SheetPages(const char* module) : module_(module) {}

    bool Start() override { return StartPages(module_); }

    int32_t AddOrMerge(EntityMethod&, Graphic* entity, CGraphicPropertySheet* sheet) override {
        if (!sheet || !entity) {
            return 0;
        }
        if (auto* page = dynamic_cast<Page*>(sheet->FindPage(static_cast<uint16_t>(Page::kDialogId)))) {
            page->Take(entity, true);
            return 1;
        }
        auto* page = new (std::nothrow) Page;
        if (!page) {
            return 0;
        }
        page->Take(entity, false);
        sheet->AddPage(page);
        return 1;
    }

private:
    const char* module_;
};

} // namespace erg
