// The editor's string table (the commands' own strings are in CommandStrings.cpp).
#include "Resources/Resources.h"

#include "platform/Resources.h"
#include "Resources/ResourceIds.h"

namespace kdw {

namespace {

// The document strings hold seven parts split by newlines, in the MFC order: window title,
// document name, name for File New, filter name, extension, registry type id, registry type name.
// An empty part keeps its newline, or the later ones shift: kIdrDrawing has no title, kIdrSymbols
// no document name. Inserts come in two kinds, %1 and %2 for text and printf forms such as %lu,
// whose argument must have that exact type. The BASIC filter ends in one bar and the "All Files"
// filter in two, so the latter must come last when they are joined.
const platform::StringResource kStrings[] = {
    // The main frame's title and the document strings of the two templates.
    {kIdrMainFrame, "Zandorin Edrion 3.0"},
    {kIdrDrawing, "\nDrawing\nKDW3 Drawing\nKD3 Files (*.kdw)\n.kdw\nKDW3.Drawing\nZandorin 3 Drawing"},
    {kIdrSymbols, "Symbols\n\nKDW3 Drawing\nKD3 Files (*.kdw)\n.kdw\nKDW3.Drawing\nZandorin 3 Drawing"},
    {kIdrBlocks, "Blocks\n\nKDW3 Drawing\nKD3 Files (*.kdw)\n.kdw\nKDW3.Drawing\nZandorin 3 Drawing"},
    {kIdsOleInitFailed,
     "OLE 2.0 initialization failed.  Make sure that the OLE libraries are the correct version."},
    {kIdsProductTitle, "Zandorin Edrion"},
    {kIdsDesktopSection, "Desktop"},
    {kIdsEditBarTitle, "EditBar"},
    {kIds80386, "80386"},
    {kIdsUnknown, "Unknown"},
    {kIdsIntel486, "Genuine Intel486(tm)"},
    {kIdsPentium, "Genuine Intel Pentium(tm)"},
    {kIdsAlpha, "DEC Alpha (Wow!)"},
    {kIdsDetected, "Detected"},
    {kIdsMemoryFree, "%lu KB Free"},
    {kIdsDiskFree, "%lu KB Free"},
    {kIdsUnavailable, "Unavailable"},
    {kIdsCoordAbsolute, "X\nY"},
    {kIdsCoordRelative, "\xb1X\n\xb1Y"},
    {kIdsCoordPolar, "Dist\nAng"},
    {kIdsAutoSaveSection, "AutoSave"},
    {kIdsOleFailed, "OLE operation failed [%1]."},
    {kIdsOleCantOpenLink, "Unable to open link source."},
    {kIdsOleStatic, "Cannot modify static object."},
    {kIdsFailedToOpen, "Failed to open %1: %2."},
    {kIdsFailedToSave, "Failed to save %1: %2."},
    {kIdsPageSetupCaption, "Page Setup"},
    {kIdsPrintButton, "Print..."},
    {kIdsCurrentView, "* Current View"},
    {kIdsAllPages, "&All"},
    {kIdsAllCountPages, "&All %ld pages"},
    {kIdsSelectDefaultPrinter, "Please select a default printer for your system."},
    {kIdsMarginsOutside,
     "At least one of the margins you have defined will be outside the printable area.  Do you want to adjust "
     "them?"},
    {kIdsCannotPrint, "Cannot print with current printer setup.  Check that the printer is connected properly."},
    {kIdsPageDescription, "Page %u\nPages %u-%u"},
    {kIdsColorSection, "Color_Palette"},
    {kIdsColorKey, "Color%ld"},
    {kIdsIdlePrompt, "For Help, press F1"},
    {kIdsInvalidFile, "Invalid or corrupt file."},
    {kIdsBasicFilesFilter, "BASIC Files (*.BAS)|*.bas|"},
    {kIdsAllFilesFilter, "All Files|*.*||"},
    {kIdsAnotherDocumentHasName, "Another open document has the file name '%1'."},
    {kIdsReadOnlyDocumentHasName, "This read-only document has the file name '%1'."},
    {kIdsFailedToOpenTemplate, "Failed to open template."},
    {kIdsReadOnlySuffix, " (Read-Only)"},
    {kIdsRecoveredSuffix, " (Recovered)"},
    {kIdsCantSaveReadOnly, "Can't save read-only file %1."},
    {kIdsCreateFromDefaults,
     "Zandorin will create the new drawing based on the default settings in the KDW30.INI file."},
    {kIdsNoDefaultTemplate, "The default template does not exist."},
    {kIdsTemplateCancelled, "Template selection cancelled."},
    {kIdsNoTemplates, "No templates were found in the location specified.  Select \"System Settings: File "
                      "Locations\" to choose the correct directory for templates."},
    // The widths of the status-bar panes.
    {kIdPaneCoordinates, "xxxxxxxxxx"},
    {kIdPaneZoom, ">10000%"},
    {kIdPaneClock, "99:99 mm"},
    {kIdPaneProgress, " "},
    // Ours.
    {kIdsNotAvailable, "%1 is not available yet."},
    {kIdsNotAvailableCaption, "Zandorin Edrion"},
    {kIdsRecoveryFailed,
     "These automatically saved drawings could not be opened:\n%1\nThe files are kept; the next start "
     "tries them again."},
    {kIdsDrawingsNotAvailable, "Opening and creating drawings is not available yet."},
    {kIdsHelpNotAvailable, "The help file is not available in this version."},
    {kIdsBackupFailed, "The backup copy of %1 could not be made.\n\nSave the drawing anyway?"},
    {kIdsSaveAsTitle, "Save As"},
    {kIdsSaveCopyAsTitle, "Save Copy As"},
    {kIdsInsertFileTitle, "Insert File"},
};

} // namespace

// Has no guard of its own, unlike RegisterSelectionDialogs, so each call hands the whole table
// over again. The table and its literals have static storage and stay valid until the program
// ends, whatever the registry keeps of them.
void RegisterStrings() {
    // The count comes from the array itself, so a new row needs no other change here; its id must
    // be one that no other string registered under kModule uses.
    platform::RegisterStringResources(kModule, kStrings, std::size(kStrings));
}

} // namespace kdw
