// The exported entry points of the native drawing format filter: the format key KDW (drawings,
// templates, autosave and file-send copies) and SLW (symbol library conversion).
#include "NativeFilter.h"
#include "SaveSetupDialog.h"
#include "kddb/App.h"
#include "platform/Resources.h"

#define KD25_EXPORT extern "C" __attribute__((visibility("default")))

KD25_EXPORT int32_t KDWCHECK(char* /*path*/, void* archive) {
    return kd25::NativeCheck(archive);
}

KD25_EXPORT int32_t KDWREAD(char* /*path*/, void* archive, Graphic* root, Drawing* drawing, App* app,
                            int32_t reserved, int32_t selection) {
    return kd25::NativeRead(archive, root, drawing, app, reserved, selection);
}

KD25_EXPORT int32_t KDWWRITE(char* path, void* archive, Graphic* root, Drawing* drawing, App* app,
                             uint32_t mode) {
    return kd25::NativeWrite(path, archive, root, drawing, app, mode, 0);
}

KD25_EXPORT int32_t KDWEXPLAIN(int32_t code, char* message, int32_t size) {
    return kd25::NativeExplain(code, message, size);
}

KD25_EXPORT int32_t KDWSETUP(App* app, int32_t forReading) {
    if (forReading)
        return kd25::NativeSetup(app, forReading);
    // The save-setup dialog changes the options of the App's settings file.
    char settings[128] = {};
    if (app != nullptr)
        AppGetINIFileName(app, settings, sizeof settings);
    return kd25::RunSaveSetupDialog(settings);
}

// Native drawings live in compound files, which the document creates.
KD25_EXPORT int32_t KDWISSTORAGEFILE(char* /*path*/) {
    return 1;
}

KD25_EXPORT int32_t SLWCHECK(char* /*path*/, void* archive) {
    return kd25::NativeCheck(archive);
}

KD25_EXPORT int32_t SLWEXPLAIN(int32_t code, char* message, int32_t size) {
    return kd25::NativeExplain(code, message, size);
}

// The conversion writes files of its own: the host hands it a plain path.
KD25_EXPORT int32_t SLWISSTORAGEFILE(char* /*path*/) {
    return 0;
}

namespace {

// The filter's version information.
const bool versionRegistered = [] {
    platform::FixedVersionInfo info;
    info.fileVersionMS = info.productVersionMS = 0x00030000; // 3.0
    info.fileFlagsMask = 0x3F;
    info.fileType = 2; // a library
    platform::RegisterVersionInfo("KD25IO32", info);
    return true;
}();

} // namespace
