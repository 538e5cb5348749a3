// The MDI child frame of the Symbols and Blocks template: a drawing frame whose menu set-up and
// system commands are the framework's own.
#pragma once

#include "View/KD25Frame.h"

class CKD25SymFrame : public CKD25Frame {
public:
    explicit CKD25SymFrame(AppServices* services);
    ~CKD25SymFrame() override;

    intptr_t WindowProc(unsigned message, uintptr_t wparam, intptr_t lparam) override;
};
