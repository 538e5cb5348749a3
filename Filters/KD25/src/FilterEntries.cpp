// The work behind the native filter's exports: check, read, write, explain and setup, and the
// logic of the save-setup dialog.
#include "NativeFilter.h"

#include "NativeLoad.h"
#include "kddb/App.h"

#include "platform/Archive.h"
#include "platform/HostServices.h"
#include "platform/Profile.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace kd25 {

namespace {

constexpr const char* kSettingsSection = "KDW 3.0 Filter";
constexpr const char* kSettingsKey = "Settings";
constexpr uint32_t kLoadSetupCaption = 4114;
constexpr uint32_t kLoadSetupText = 4115;
// The options the dialog edits.
constexpr uint32_t kFasterLoadBits = FF_EXTENTS | FF_REGENDATA;

// The cast is unchecked: callers must pass a platform::Archive pointer. Null passes through, and
// the entry points test for it.
platform::Archive* ArchiveOf(void* archive) {
    return static_cast<platform::Archive*>(archive);
}

} // namespace

// Compares the last four characters with ".asv" in any case. At least one character must precede
// them, so "a.ASV" matches while ".asv" alone, with length 4, does not.
bool IsAutosavePath(const char* path) {
    if (!path) {
        return false;
    }
    std::size_t length = std::strlen(path);
    if (length < 5) {
        return false;
    }
    const char* tail = path + length - 4;
    const char* extension = ".asv";
    for (int i = 0; i < 4; ++i) {
        // tolower is undefined for negative values other than EOF, hence the cast to unsigned char
        // for bytes above 127.
        if (std::tolower(static_cast<unsigned char>(tail[i])) != extension[i]) {
            return false;
        }
    }
    return true;
}

// An autosave path overrides everything else: settings, mode and extra options are ignored and
// full precision alone is returned. Otherwise bits are only added to the settings, so neither mode
// nor extraOptions can switch a stored option off.
uint32_t NativeWriteOptions(const char* path, uint32_t settings, uint32_t mode, uint32_t extraOptions) {
    if (IsAutosavePath(path)) {
        return FF_FULLPRECISION;
    }
    uint32_t options = settings;
    if (mode & kModeReduced) {
        options |= FF_REDUCEDITEM;
    }
    // kExtraOptionsValid marks extraOptions as meaningful and is masked out, so it never gets into
    // the result by this route.
    if (extraOptions & kExtraOptionsValid) {
        options |= extraOptions & ~kExtraOptionsValid;
    }
    return options;
}

int32_t NativeCheck(void* archive) {
    platform::Archive* stream = ArchiveOf(archive);
    if (!stream) {
        return kCheckNotMine;
    }
    if (!stream->IsLoading()) {
        return kResultNotLoading;
    }
    // The check reads from the archive, so the starting position is kept and restored; a reader
    // called next then finds the stream where it was.
    uint64_t position = stream->GetPosition();
    StreamContext context(stream, nullptr, nullptr, AppGetCurrentApp(), 0, 0);
    int32_t result = CheckStream(context);
    try {
        stream->Flush();
        stream->Seek(static_cast<int64_t>(position), platform::SeekOrigin::Begin);
    } catch (const platform::ArchiveException&) {
        // A failed rewind replaces the check's own result, because the caller could no longer read
        // from the expected position.
        return kResultArchiveError;
    }
    return result;
}

int32_t NativeRead(void* archive, Graphic* root, Drawing* drawing, App* app, int32_t reserved,
                   int32_t selection) {
    platform::Archive* stream = ArchiveOf(archive);
    if (!stream) {
        return kResultStreamNull;
    }
    if (!stream->IsLoading()) {
        return kResultNotLoading;
    }
    StreamContext context(stream, root, drawing, app, reserved, selection);
    int32_t result = LoadStream(context);
    context.ProgressEnd();
    return result;
}

int32_t NativeWrite(const char* path, void* archive, Graphic* root, Drawing* drawing, App* app, uint32_t mode,
                    uint32_t extraOptions) {
    platform::Archive* stream = ArchiveOf(archive);
    if (!stream) {
        return kResultStreamNull;
    }
    if (!stream->IsStoring()) {
        return kResultNotStoring;
    }
    StreamContext context(stream, root, drawing, app, 0, 0);
    // The options the context was constructed with serve as the settings to which mode and
    // extraOptions are added.
    context.options = NativeWriteOptions(path, context.options, mode, extraOptions);
    // kModeReduced has already become FF_REDUCEDITEM in the options, so it is removed before the
    // mode reaches SaveStream.
    int32_t result = SaveStream(context, mode & ~kModeReduced);
    context.ProgressEnd();
    return result;
}

// Text ids are negated result codes: -4114 looks up text 4114. Returns the number of bytes copied
// without the terminator, or 0 if there is no text; a usable buffer is then left as an empty
// string.
int32_t NativeExplain(int32_t code, char* buffer, int32_t size) {
    if (!buffer || size < 1) {
        return 0;
    }
    buffer[0] = '\0';
    // Widened before negating, since the negative of the smallest int32_t does not fit in 32 bits.
    int64_t id = -static_cast<int64_t>(code);
    const char* text = id > 0 && id <= 0xFFFF ? FilterText(static_cast<uint32_t>(id)) : nullptr;
    if (!text) {
        return 0;
    }
    std::size_t length = std::strlen(text);
    // One byte is reserved for the terminator: with size 5, a text of 9 bytes is cut to 4 and 4 is
    // returned.
    if (length > static_cast<std::size_t>(size - 1)) {
        length = static_cast<std::size_t>(size - 1);
    }
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return static_cast<int32_t>(length);
}

int32_t NativeSetup(App* /*app*/, int32_t forReading) {
    if (forReading) {
        platform::Host().MessageBox(FilterText(kLoadSetupText), FilterText(kLoadSetupCaption),
                                    platform::kMbOk);
        return 1;
    }
    // Saving has its dialog in the plug-in (SaveSetupDialog), which the window framework shows.
    return -1;
}

// The save-setup dialog.

SaveSetupControls SaveSetupInitial(uint32_t settings) {
    SaveSetupControls controls;
    controls.fullPrecision = (settings & FF_FULLPRECISION) != 0;
    // Either of the two bits is enough to show faster load time, although SaveSetupApply writes
    // both together.
    controls.fasterLoad = (settings & kFasterLoadBits) != 0;
    controls.smallerFile = !controls.fasterLoad;
    return controls;
}

// Clears the bits the dialog edits, then sets the chosen ones, so all others survive. For example
// 135 (0x87) with full precision and smaller file becomes 0x80, then 0x81, which is 129.
uint32_t SaveSetupApply(uint32_t settings, const SaveSetupControls& controls) {
    uint32_t value = settings & ~(FF_FULLPRECISION | kFasterLoadBits);
    if (controls.fullPrecision) {
        value |= FF_FULLPRECISION;
    }
    if (controls.fasterLoad) {
        value |= kFasterLoadBits;
    }
    return value;
}

// An empty path and a missing entry both give kDefaultOptions.
uint32_t ReadSettingsFile(const std::string& settingsFile) {
    if (settingsFile.empty()) {
        return kDefaultOptions;
    }
    return static_cast<uint32_t>(platform::ProfileGetInt(settingsFile, kSettingsSection, kSettingsKey,
                                                         static_cast<int>(kDefaultOptions)));
}

// Reads the file again rather than using the value seen at opening, so bits the dialog does not
// show come from the file as it is at commit.
bool SaveSetupCommit(const std::string& settingsFile, const SaveSetupControls& controls) {
    uint32_t value = SaveSetupApply(ReadSettingsFile(settingsFile), controls);
    char text[16];
    // Written as a signed decimal because ReadSettingsFile reads an int and casts it back to the
    // same bits. The longest text, "-2147483648", takes 12 bytes with its terminator.
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    return platform::ProfileWriteString(settingsFile, kSettingsSection, kSettingsKey, text);
}

} // namespace kd25
