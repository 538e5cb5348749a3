// The exported entry points of the DXF filter KDDXF32 (format key DXF).
#include "DxfFilter.h"
#include "DxfWriter.h"
#include "OptionDialogs.h"

// extern "C" keeps the exported names unmangled, so a host can look them up as plain DXFREAD or
// DXFWRITE, and default visibility exports them even from a build that hides its symbols.
#define DXF_EXPORT extern "C" __attribute__((visibility("default")))

DXF_EXPORT int32_t DXFCHECK(char* path, void* archive) {
    return dxf::DxfCheck(path, archive);
}

DXF_EXPORT int32_t DXFREAD(char* path, void* archive, Graphic* root, Drawing* drawing, App* app,
                           int32_t /*reserved1*/, int32_t /*reserved2*/) {
    return dxf::DxfRead(path, archive, root, drawing, app);
}

DXF_EXPORT int32_t DXFWRITE(char* path, void* archive, Graphic* root, Drawing* drawing, App* app, uint32_t mode) {
    // No C++ exception may cross the C interface, so whatever DxfWrite throws becomes the code
    // kWriteMemory.
    try {
        return dxf::DxfWrite(path, archive, root, drawing, app, mode);
    } catch (...) {
        return dxf::kWriteMemory;
    }
}

DXF_EXPORT int32_t DXFEXPLAIN(int32_t code, char* message, int32_t size) {
    return dxf::DxfExplain(code, message, size);
}

DXF_EXPORT int32_t DXFSETUP(App* app, int32_t readFlag) {
    return dxf::DxfSetup(app, readFlag);
}
