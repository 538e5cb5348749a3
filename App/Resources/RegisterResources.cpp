/*
 * Gathers the registration of strings, menus, dialogs, pictures and version data into one call,
 * which ends by making kModule the program's module.
 */
#include "Resources/Resources.h"

#include "platform/Resources.h"
#include "platform/UiResources.h"
#include "Resources/Artwork.h"
#include "Resources/ResourceIds.h"
#include "Resources/WindowResourceIds.h"

namespace kdw {

void RegisterResources() {
    // The initialiser of a local static runs once, even if threads arrive together, so later calls
    // register nothing again.
    static const bool registered = [] {
        RegisterStrings();
        RegisterCommandStrings();
        RegisterMenus();
        RegisterAccelerators();
        RegisterDefaultSettings();
        RegisterDialogs();
        RegisterPaperNames();
        RegisterArt();
        RegisterBitmaps();
        RegisterInfoWindowResources();
        RegisterCreditsResources();
        platform::FixedVersionInfo version;
        version.fileVersionMS = version.productVersionMS = 0x00030000; // 3.0
        version.fileFlagsMask = 0x3F;
        version.fileType = 1; // a program
        platform::RegisterVersionInfo(kModule, version);
        ui::SetProgramModule(kModule);
        return true;
    }();
    (void)registered;
}

} // namespace kdw
