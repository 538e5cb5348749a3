// The engine library's version information.
#include "platform/Resources.h"

namespace {

const bool registered = [] {
    platform::FixedVersionInfo info;
    info.fileVersionMS = info.productVersionMS = 0x00030000; // 3.0
    info.fileVersionLS = info.productVersionLS = 0;
    info.fileFlagsMask = 0x3F;
    info.fileType = 2; // a library
    platform::RegisterVersionInfo("KDDB32", info);
    return true;
}();

} // namespace
