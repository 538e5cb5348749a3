/*
 * Both save routes end in OnSaveDocument, which ignores the path and reports success.
 */
#include "Document/KD25SymDoc.h"

bool CKD25SymDoc::DoSave(const std::string& path, bool) {
    return OnSaveDocument(path);
}

bool CKD25SymDoc::OnSaveDocument(const std::string&) {
    SetModified(false);
    return true;
}
