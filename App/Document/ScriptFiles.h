// BASIC script files as the file dialogs and the Drawing Setup sheet see them: their file-type
// filter and the description a script carries in its first comment.
#pragma once

#include <string>

// pattern "*.bas"; filter "BASIC Files (*.BAS)|*.bas|All Files|*.*||".
void GetScriptFileFilter(std::string& pattern, std::string& filter);
// The text of the script's first comment (' ..., // ... or /* ... */), blanks after the mark skipped,
// up to the end of its line (or of the block comment) and at most 255 characters; empty when the
// file has no comment or cannot be read.
void ReadScriptDescription(const std::string& path, std::string& description);
