// Run-time class records: a class's name, its base's record and, for classes that can be made by
// name, the routine that makes a new object of it. A host that only knows a record (a tool bar that
// embeds an attribute control) makes the object through it and checks what it got.
#pragma once

#include <cstring>

namespace ui {

class CmdTarget;

struct RuntimeClass {
    const char* className;
    const RuntimeClass* baseClass;
    CmdTarget* (*createObject)(); // null: the class cannot be made by its record

    // A new object of the class, or null when it cannot be made.
    CmdTarget* CreateObject() const { return createObject != nullptr ? createObject() : nullptr; }
    bool IsDerivedFrom(const RuntimeClass* base) const {
        for (const RuntimeClass* c = this; c != nullptr; c = c->baseClass) {
            if (c == base)
                return true;
        }
        return false;
    }
    bool Is(const char* name) const { return name != nullptr && std::strcmp(className, name) == 0; }
};

} // namespace ui
