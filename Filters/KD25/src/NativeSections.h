// Writers and readers of the header, the named-table sections and the style sections of the
// native stream. Each works on the body of its section: the caller writes or reads the section
// code. Writers return 0 or kResultUserAbort; readers 0, kResultUserAbort or their section's
// error (SectionError). Archive failures are exceptions (platform::ArchiveException).
#pragma once

#include "NativeStream.h"

namespace kd25 {

// The header: the 18 bytes after the code IS_FIRSTSECTION.
int32_t WriteHeader(StreamContext& context);
// Version, options (the file's word, keeping the reader's own local bits) and next id (not read
// without a drawing). 0 or SectionError(IS_FIRSTSECTION).
int32_t ReadHeader(StreamContext& context);

// IS_VARIABLES, IS_APPIDS, IS_PROPERTYSTYLES, IS_TEMPLATESYMBOLS, IS_TEMPLATEMACROS: names with
// blanks written as "_", and value texts. The text id is the progress text (kSavingText or
// kLoadingText plus the section code); a reader's error is the negated text id. A null table is
// written with the count 0 and read without keeping anything.
int32_t WriteStringTable(StreamContext& context, Table* table, uint32_t textId);
int32_t ReadStringTable(StreamContext& context, Table* table, uint32_t textId);
// The reduced IS_VARIABLES body: the variables 20522 to 20536 in id order (no progress).
int32_t WriteReducedVariables(StreamContext& context, Table* variables, uint32_t textId);

// IS_LINKS: names and 32-bit values.
int32_t WriteValueTable(StreamContext& context, Table* table, uint32_t textId);
int32_t ReadValueTable(StreamContext& context, Table* table, uint32_t textId);

// IS_VIEWS: the drawing's named views (ViewGetHandle).
int32_t WriteViews(StreamContext& context);
int32_t ReadViews(StreamContext& context);

// IS_LAYERS (delta-encoded attributes), IS_LINESTYLES, IS_BRUSHSTYLES; in reduced content only
// the entries some graphic uses.
int32_t WriteLayers(StreamContext& context);
int32_t ReadLayers(StreamContext& context);
int32_t WriteLineStyles(StreamContext& context);
int32_t ReadLineStyles(StreamContext& context);
int32_t WriteBrushStyles(StreamContext& context);
int32_t ReadBrushStyles(StreamContext& context);

// Style use. The kind is the section code of the style: IS_LAYERS, IS_LINESTYLES or
// IS_BRUSHSTYLES.
// True when the graphic or a live graphic below it uses the style.
bool GraphicUsesStyle(Graphic* graphic, TableEntryID id, uint8_t kind);
// True when the style (never id 0) is used by the graphics written (the root's children under
// the child filter), by a style tree or by a block, as asked.
bool IsStyleUsed(StreamContext& context, bool inGraphics, bool inTrees, bool inBlocks, TableEntryID id,
                 uint8_t kind);
// The number of entries of the table that IsStyleUsed finds used.
uint32_t CountUsedStyles(StreamContext& context, Table* table, uint8_t kind);

} // namespace kd25
