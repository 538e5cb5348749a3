#include "erg/SheetPages.h"

#include "kdprop/DataExchange.h"
#include "kdprop/PropLibrary.h"
#include "kdprop/UnitExchange.h"

#include "kddb/Style.h"

#include "platform/UiResources.h"
#include "platform/UiText.h"

#include <QCoreApplication>

#include <cmath>

#include <dlfcn.h>

namespace erg {

namespace {

// Keeps the library that holds this code loaded until the process ends.
void PinOwnLibrary() {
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
    if (!page->GetPropText("PenColor", &colour, 0) || colour == kIndeterminateULong) {
        colour = 0;
    }
    GraphicSetPenColor(preview, static_cast<uint32_t>(colour));
}

int DDX_TextLinearOrMixed(int flag, ui::DataExchange* dx, unsigned id, double& value, Drawing* drawing) {
    if (dx->IsSaving()) {
        if (IsIndeterminateText(ui::GetWindowText(dx->PrepareEditCtrl(static_cast<int>(id))).c_str())) {
            value = HUGE_VAL;
            return 1;
        }
    } else if (value == HUGE_VAL) {
        return DDX_Text(flag, dx, static_cast<int>(id), value);
    }
    return DDX_TextLinear(flag, dx, id, value, drawing, 0.0, 0, 0);
}

} // namespace erg
