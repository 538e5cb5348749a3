// The framework's own strings: the file prompts and the data-exchange prompts, found at the end of
// the resource chain.
#include "platform/Document.h"
#include "platform/FileDialog.h"
#include "platform/Resources.h"
#include "platform/UiResources.h"

namespace ui {

namespace {

// %1 and %2 mark places for values such as a file name or the limits of a range, so a changed text
// must keep them. The data-exchange ids are written as plain numbers and must stay in step with
// the code that asks for them.
const platform::StringResource kStrings[] = {
    {kIdsOpenFile, "Open"},
    {kIdsSaveFile, "Save As"},
    {kIdsAllFilter, "All Files (*.*)"},
    {kIdsUntitled, "Untitled"},
    {kIdpInvalidFilename, "Invalid filename."},
    {kIdpFailedToOpenDoc, "Failed to open document."},
    {kIdpFailedToSaveDoc, "Failed to save document."},
    {kIdpAskToSave, "Save changes to %1?"},
    {kIdpFailedToCreateDoc, "Failed to create empty document."},
    // The file dialog.
    {kIdpFileNotFound, "%1\nFile not found.\nPlease verify the correct file name was given."},
    {kIdpFileExists, "%1 already exists.\nDo you want to replace it?"},
    {kIdpFolderNotFound, "%1\nPath not found.\nPlease verify the correct path was given."},
    // Data exchange.
    {0xF110, "Please enter an integer."},
    {0xF111, "Please enter a number."},
    {0xF112, "Please enter an integer between %1 and %2."},
    {0xF113, "Please enter a number between %1 and %2."},
    {0xF114, "Please enter no more than %1 characters."},
    {0xF115, "Please select a button."},
    {0xF116, "Please enter an integer between 0 and 255."},
    {0xF117, "Please enter a positive integer."},
};

// The constructor of g_register enters the table during static initialisation, without a call from
// elsewhere. The count is worked out from the array's size, so a new row needs no other change.
struct Register {
    Register() { platform::RegisterStringResources(kFrameworkModule, kStrings, sizeof kStrings / sizeof kStrings[0]); }
} g_register;

} // namespace

} // namespace ui
