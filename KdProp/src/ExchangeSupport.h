// What the exchange routines share inside the library.
#pragma once

#include <string>

#include "platform/Dialog.h"

namespace kdprop {

// The control of the id as the class the routine works on; another class is a fault of the
// dialog, reported as the framework's not-supported error.
template <class Control>
Control* ControlAs(ui::DataExchange* dx, int id, const char* kind) {
    auto* control = dynamic_cast<Control*>(dx->PrepareCtrl(id));
    if (control == nullptr)
        throw ui::NotSupportedError("control " + std::to_string(id) + " is not " + kind);
    return control;
}

} // namespace kdprop
