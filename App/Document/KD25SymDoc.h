// The document of the Symbols and Blocks windows: a drawing document edited in memory that never
// writes itself to a file; its save only ends the changes, asking for no file name.
#pragma once

#include "Document/KD25Doc.h"

class CKD25SymDoc : public CKD25Doc {
public:
    bool DoSave(const std::string& path, bool replace = true) override;
    bool OnSaveDocument(const std::string& path) override;
};
