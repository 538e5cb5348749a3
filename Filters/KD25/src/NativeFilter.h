// What the exported entry points of the native filter do, as plain functions: the plug-in's
// exports (NativeFilter.cpp) only forward to these. The archive is the host's archive object
// (a platform::Archive) or null.
#pragma once

#include "NativeStream.h"

#include <string>

namespace kd25 {

// Bit 31 of the write mode asks for reduced content; the rest is the child filter.
constexpr uint32_t kModeReduced = 0x80000000u;
// Extra options of NativeWrite are applied only when they carry this bit (which is dropped).
constexpr uint32_t kExtraOptionsValid = 0x8000;
// The answer of a check that leaves the stream to other filters.
constexpr int32_t kCheckNotMine = 1;

// The probe: 0 when the stream can be read, kCheckNotMine without an archive, kResultNotLoading
// for a storing archive, kResultArchiveError when the stream is too short. The archive's position
// is put back afterwards.
int32_t NativeCheck(void* archive);
// The load into the drawing.
int32_t NativeRead(void* archive, Graphic* root, Drawing* drawing, App* app, int32_t reserved,
                   int32_t selection);
// The save. A path ending in ".asv" (any case, at least five characters) is an autosave copy:
// written with full precision and nothing else, whatever the settings say.
int32_t NativeWrite(const char* path, void* archive, Graphic* root, Drawing* drawing, App* app, uint32_t mode,
                    uint32_t extraOptions);
// The options word of a save to the path, before the stream's own rules.
uint32_t NativeWriteOptions(const char* path, uint32_t settings, uint32_t mode, uint32_t extraOptions);
bool IsAutosavePath(const char* path);
// The text of a result code copied into the buffer (cut to size - 1); its length, 0 when the
// code has none.
int32_t NativeExplain(int32_t code, char* buffer, int32_t size);
// The setup question: for reading a message box (answer 1); for writing the save-setup dialog
// (its result, -1 while it cannot be shown).
int32_t NativeSetup(App* app, int32_t forReading);

// The save-setup dialog's logic. The controls it shows for a Settings value, and the value that
// OK makes of the old one and the controls' state. OK keeps every bit the dialog does not show
// (0x10, 0x20, 0x40, 0x80 and above).
struct SaveSetupControls {
    bool fasterLoad = false;    // 1001: extents and arc caches (0x2 | 0x4)
    bool smallerFile = false;   // 1002
    bool fullPrecision = false; // 1003: 0x1
};
SaveSetupControls SaveSetupInitial(uint32_t settings);
uint32_t SaveSetupApply(uint32_t settings, const SaveSetupControls& controls);
// OK against a settings file: reads Settings again (7 when missing), applies the controls and
// writes the value as a decimal number. False when the file cannot be written.
bool SaveSetupCommit(const std::string& settingsFile, const SaveSetupControls& controls);
// The settings file's options word (7 when the file or key is missing).
uint32_t ReadSettingsFile(const std::string& settingsFile);

} // namespace kd25
