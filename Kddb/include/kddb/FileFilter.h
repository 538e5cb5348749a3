// File filters: the plug-in libraries that read and write drawing files, listed in the App's
// _Filters_ table, and the dialog filter strings built from them.
#pragma once

#include "kddb/KddbTypes.h"

// The entry points of a filter, each named by the filter's format key and a fixed suffix
// ("DXFREAD"). The archive is the caller's archive object or null.
typedef int32_t (*FilterCheckProc)(char* path, void* archive);
typedef int32_t (*FilterReadProc)(char* path, void* archive, Graphic* root, Drawing* drawing, App* app,
                                  int32_t reserved1, int32_t reserved2);
typedef int32_t (*FilterWriteProc)(char* path, void* archive, Graphic* root, Drawing* drawing, App* app,
                                   uint32_t mode);
typedef int32_t (*FilterExplainProc)(int32_t code, char* message, int32_t size);
typedef int32_t (*FilterSetupProc)(App* app, int32_t readFlag);
typedef int32_t (*FilterIsStorageFileProc)(char* path);

// Capability bits of a filter entry.
enum : uint32_t {
    FILTER_CAN_READ = 0x1,
    FILTER_READ_OPTIONS = 0x2,
    FILTER_CAN_WRITE = 0x4,
    FILTER_WRITE_OPTIONS = 0x8,
    FILTER_HIDDEN = 0x10,
};

// The display/pattern pairs of the file dialogs for the filters that read (readFlag 1) or write
// (0), each part ended by a NUL and the whole by two; the extra text ("All files (*.*)|*.*|") is
// appended when anything was listed. A new engine block (free with KDDBDispose), or null.
KDDB_API char* AppGetFileFilter(App* app, int32_t readFlag, const char* extra);
// 1 when a visible filter of the extension (without '.') has reading or writing options.
KDDB_API int32_t AppHasSetupFilter(App* app, int32_t readFlag, const char* extension);
// Runs the options dialog of the first filter of the extension that has one; its result, or 0.
KDDB_API int32_t AppSetupFilter(App* app, int32_t readFlag, const char* extension);
// Whether the format of the path lives in a compound file, as its writing filter says; 0 otherwise.
KDDB_API int32_t AppIsStorageFile(App* app, const char* path);

// Reads the file of the path into the drawing (direct 1), or asks the user for a file (direct 0)
// and writes the chosen name back into the path buffer, which then holds 260 bytes. On success the
// message receives the filter's library name, on failure the reason. 1 on success, else 0.
KDDB_API int32_t GraphicFileOpen(Graphic* root, Drawing* drawing, App* app, char* path, void* archive,
                                 char* message, int32_t size, int32_t direct);
// The same for writing; the mode word goes to the filter unchanged.
KDDB_API int32_t GraphicFileSave(Graphic* root, Drawing* drawing, App* app, uint32_t mode, char* path,
                                 void* archive, char* message, int32_t size, int32_t direct);
