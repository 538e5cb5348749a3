/*
 * Writes a text record of the modules behind a saved drawing: the program first, then the filter
 * if there is one, then the libraries the engine lists. Each record is built as a string by
 * ModuleVersionRecord, which asks VersionOf for the numbers, and is then put into the stream. A
 * module whose version cannot be found still gets its name line.
 */
#include "Document/VersionInfo.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "Common/PathUtilities.h"
#include "kddb/App.h"
#include "platform/Module.h"
#include "platform/Paths.h"
#include "platform/Resources.h"
#include "platform/Stream.h"
#include "Resources/ResourceIds.h"

namespace {

void Put(platform::Stream& stream, const std::string& text) {
    uint32_t done = 0;
    // The bytes go out without a terminating zero.
    stream.Write(text.data(), static_cast<uint32_t>(text.size()), &done);
}

std::string Hex(uint32_t value) {
    char buffer[16];
    // The width of 8 pads with spaces, not zeros: 0x3F becomes six spaces and "3F".
    std::snprintf(buffer, sizeof buffer, "%8lX", static_cast<unsigned long>(value));
    return buffer;
}

// The version information of the module in the file: its registered resource, the module loaded
// from the program folder for as long as it takes when it is not loaded yet.
bool VersionOf(const std::string& modulePath, platform::FixedVersionInfo& info) {
    std::string name = GetFileNamePart(modulePath);
    // The module is registered under its name up to the first dot, so "filter.1.dll" is looked up
    // as "filter".
    const std::string module = name.substr(0, name.find('.'));
    if (module.empty())
        return false;
    // A module already registered answers here, without being loaded or freed.
    if (platform::FindVersionInfo(module.c_str(), &info))
        return true;
    std::error_code error;
    if (!std::filesystem::is_regular_file(platform::ResolvePath(modulePath), error))
        return false;
    platform::Module* loaded = platform::ModuleLoad(name.c_str());
    if (loaded == nullptr)
        return false;
    // The information is fetched before the module is freed, so the result is held over that call.
    const bool found = platform::FindVersionInfo(module.c_str(), &info);
    platform::ModuleFree(loaded);
    return found;
}

} // namespace

std::string ModuleVersionRecord(const std::string& name, const std::string& modulePath) {
    std::string text = "00|" + name + "\r\n";
    platform::FixedVersionInfo info;
    // info has no initial value and may be read only after VersionOf succeeds.
    if (modulePath.empty() || !VersionOf(modulePath, info))
        return text;
    char version[64];
    std::snprintf(version, sizeof version, "%u.%03u.%03u.%03u", info.fileVersionMS >> 16, info.fileVersionMS & 0xFFFF,
                  info.fileVersionLS >> 16, info.fileVersionLS & 0xFFFF);
    text += "01|V\r\n02|" + std::string(version) + "\r\n";
    text += "01|M\r\n02|" + Hex(info.fileFlagsMask) + "\r\n";
    text += "01|F\r\n02|" + Hex(info.fileFlags) + "\r\n";
    text += "01|O\r\n02|" + Hex(info.fileOS) + "\r\n";
    return text;
}

void WriteModuleVersion(platform::Stream& stream, const std::string& name, const std::string& modulePath) {
    Put(stream, ModuleVersionRecord(name, modulePath));
}

void WriteVersionInfoStream(platform::Stream& stream, App* app, const char* filterPath) {
    WriteModuleVersion(stream, "ZANDORIN", platform::JoinPath(platform::ProgramFolder(), kdw::kModule));
    if (filterPath != nullptr)
        WriteModuleVersion(stream, "FILTER", filterPath);
    char name[256];
    char path[256];
    // The cursor carries the position from one call to the next, and a length of 0 ends the list.
    // Both buffers are overwritten in each round, so a record is written before the next call.
    int32_t cursor = 0;
    for (int32_t length = AppGetFirstDLL(app, &cursor, name, path, 256); length != 0;
         length = AppGetNextDLL(app, &cursor, name, path, 256))
        WriteModuleVersion(stream, name, path);
}
