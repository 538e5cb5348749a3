// The document template of the Symbols and Blocks windows: symbol documents, opened without a frame
// of their own, one at a time.
#pragma once

#include "Document/KD25DocTemplate.h"

class CKD25SymDocTemplate : public CKD25DocTemplate {
public:
    using CKD25DocTemplate::CKD25DocTemplate;

    ui::Document* OpenDocumentFile(const std::string& path, bool visible = true) override;
    // Only while the template has no document: a symbol document from the path (or a new one), with
    // a frame when one is wanted, or made new first without a frame; null otherwise or on failure.
    CKD25Doc* OpenSymbolDocument(const std::string& path, bool frameWanted, bool newFirst);
};
