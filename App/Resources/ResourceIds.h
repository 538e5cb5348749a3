// Resource and command ids of the editor that more than one file uses.
#pragma once

namespace kdw {

// The module the editor's resources are registered under.
inline constexpr const char kModule[] = "KDW32";

// Main frame, document templates and their menus and accelerator tables.
inline constexpr unsigned kIdrMainFrame = 2;     // no drawing open
inline constexpr unsigned kIdrDrawing = 3;       // full menus
// Short menus have an id of their own, far from the full ones, so it cannot be worked out from
// kIdrDrawing by adding one.
inline constexpr unsigned kIdrDrawingShort = 66; // short menus
inline constexpr unsigned kIdrFileWindow = 6;    // File and Window only
inline constexpr unsigned kIdrEmbedded = 5;      // the drawing is embedded in another program
inline constexpr unsigned kIdrInPlace = 4;       // edited in place
inline constexpr unsigned kIdrSymbols = 7;
inline constexpr unsigned kIdrBlocks = 8;
inline constexpr unsigned kIdrPopup = 2000;      // the right-button popup
inline constexpr unsigned kIdrEditBar = 999;     // the edit bar's accelerators (and 1000)
inline constexpr unsigned kIdrEditBarField = 1000;

// Strings.
inline constexpr unsigned kIdsOleInitFailed = 100;
inline constexpr unsigned kIdsProductTitle = 4096;
inline constexpr unsigned kIdsDesktopSection = 4118;
inline constexpr unsigned kIdsEditBarTitle = 4377;
inline constexpr unsigned kIdsCoordAbsolute = 4407, kIdsCoordRelative = 4408, kIdsCoordPolar = 4409;
inline constexpr unsigned kIdsAutoSaveSection = 4418;
inline constexpr unsigned kIdsOleFailed = 4437;
inline constexpr unsigned kIdsOleCantOpenLink = 4438;
inline constexpr unsigned kIdsOleStatic = 4439;
inline constexpr unsigned kIdsFailedToOpen = 4611;
inline constexpr unsigned kIdsFailedToSave = 4612;
inline constexpr unsigned kIdsColorSection = 16544;
inline constexpr unsigned kIdsColorKey = 16545;
inline constexpr unsigned kIdsIdlePrompt = 57345;
inline constexpr unsigned kIdsInvalidFile = 4430;
inline constexpr unsigned kIdsAnotherDocumentHasName = 4431;
inline constexpr unsigned kIdsReadOnlyDocumentHasName = 4432;
inline constexpr unsigned kIdsFailedToOpenTemplate = 4610;
inline constexpr unsigned kIdsReadOnlySuffix = 4617;
inline constexpr unsigned kIdsRecoveredSuffix = 4618;
inline constexpr unsigned kIdsCantSaveReadOnly = 4619;
inline constexpr unsigned kIdsCreateFromDefaults = 28965;
inline constexpr unsigned kIdsNoDefaultTemplate = 28966;
inline constexpr unsigned kIdsTemplateCancelled = 28967;
inline constexpr unsigned kIdsNoTemplates = 28968;
inline constexpr unsigned kIdsBasicFilesFilter = 4624;
inline constexpr unsigned kIdsAllFilesFilter = 4625;
// Printing and page setup.
inline constexpr unsigned kIdsPageSetupCaption = 4399;
inline constexpr unsigned kIdsPrintButton = 4417;
inline constexpr unsigned kIdsCurrentView = 4421;
inline constexpr unsigned kIdsAllPages = 4448;
inline constexpr unsigned kIdsAllCountPages = 4449;
inline constexpr unsigned kIdsSelectDefaultPrinter = 4615;
inline constexpr unsigned kIdsMarginsOutside = 4623;
inline constexpr unsigned kIdsCannotPrint = 4639;
inline constexpr unsigned kIdsPageDescription = 61508;
inline constexpr unsigned kIdsNumberRange = 61715;
// Our own texts.
// The names of the standard printer papers: kIdsPaperNameBase + paper id (1 to 68).
inline constexpr unsigned kIdsPaperNameBase = 1152;
// The %1 stands for text put in when the message is shown, so a reworded string has to keep it.
inline constexpr unsigned kIdsNotAvailable = 4700;        // "%1 is not available yet."
inline constexpr unsigned kIdsNotAvailableCaption = 4701;
inline constexpr unsigned kIdsRecoveryFailed = 4702;
inline constexpr unsigned kIdsDrawingsNotAvailable = 4703;
inline constexpr unsigned kIdsHelpNotAvailable = 4704;
inline constexpr unsigned kIdsBackupFailed = 4705;
inline constexpr unsigned kIdsSaveAsTitle = 4706;
inline constexpr unsigned kIdsSaveCopyAsTitle = 4707;
inline constexpr unsigned kIdsInsertFileTitle = 4708;

// Dialogs.
inline constexpr unsigned kIddSummaryInfo = 31808;
inline constexpr unsigned kIddExternalAlign = 31865;
inline constexpr unsigned kIddCreateFromTemplate = 31862;
inline constexpr unsigned kIddDrawingFileDialog = 31856;
inline constexpr unsigned kIddScriptFileDialog = 31858;
inline constexpr unsigned kIddCreateBlock = 31801;
inline constexpr unsigned kIddCreateGroup = 31802;
// The string kIdsOleInitFailed is also 100. The two do not collide, because dialogs and strings
// are registered and looked up as separate kinds; an id has to be unique only within its kind.
inline constexpr unsigned kIddAbout = 100;

// The About box's system lines.
inline constexpr unsigned kIds80386 = 19, kIdsUnknown = 21, kIdsIntel486 = 22, kIdsPentium = 23, kIdsAlpha = 24,
                          kIdsDetected = 30, kIdsMemoryFree = 39, kIdsDiskFree = 43, kIdsUnavailable = 44;
inline constexpr unsigned kIddPaperPage = 31840;
inline constexpr unsigned kIddLayoutPage = 31841;
inline constexpr unsigned kIddPrintDialog = 31864;

// Status-bar panes and windows of the main frame.
inline constexpr unsigned kIdStatusBar = 59393;
inline constexpr unsigned kIdEditBar = 59424;
inline constexpr unsigned kIdPaneCoordinates = 59154;
inline constexpr unsigned kIdPaneZoom = 57825;
inline constexpr unsigned kIdPaneClock = 59143;
inline constexpr unsigned kIdPaneProgress = 59144;
inline constexpr unsigned kIdProgressControl = 59268;
inline constexpr unsigned kIdCoordField1 = 59152;
inline constexpr unsigned kIdCoordField2 = 59153;

// Commands the shell itself names.
inline constexpr unsigned kIdFileNew = 57600;
inline constexpr unsigned kIdFileOpen = 57601;
inline constexpr unsigned kIdFileMru = 57616;
inline constexpr unsigned kIdAppExit = 57665;
inline constexpr unsigned kIdAppAbout = 57664;
inline constexpr unsigned kIdWindowArrange = 57649;
inline constexpr unsigned kIdWindowCascade = 57650;
inline constexpr unsigned kIdWindowTileHorz = 57651;
inline constexpr unsigned kIdWindowTile = 57652;
inline constexpr unsigned kIdWindowNew = 57648;
inline constexpr unsigned kIdHelpIndex = 57666;
inline constexpr unsigned kIdHelpUsing = 57667;
inline constexpr unsigned kIdContextHelp = 57668;
inline constexpr unsigned kIdHelp = 57669;
inline constexpr unsigned kIdDefaultHelp = 57670;
inline constexpr unsigned kIdOleVerbFirst = 57872;
inline constexpr unsigned kIdOleEditLinks = 57857;
inline constexpr unsigned kIdViewStatusBar = 39248;
// The same number as the window id kIdEditBar, so the two have to be changed together to stay
// equal. The status bar does not follow this pattern: its command is 39248 and its window 59393.
inline constexpr unsigned kIdViewEditBar = 59424;
inline constexpr unsigned kIdHelpTopics = 38002;
inline constexpr unsigned kIdHelpTutorial = 38143;
inline constexpr unsigned kIdHelpSearch = 38144;
inline constexpr unsigned kIdTipOfTheDay = 38145;
inline constexpr unsigned kIdHelpOther = 38146;
inline constexpr unsigned kIdCloseAll = 38005;
inline constexpr unsigned kIdSaveAll = 38185;
inline constexpr unsigned kIdInsertFile = 38003;
inline constexpr unsigned kIdSummaryInfo = 38187;
// Both ends belong to the range, which makes eight commands, 39239 to 39246. They also lie between
// kFirstAppCommand and kLastAppCommand, so a test for application commands matches them too and a
// more specific test has to come first.
inline constexpr unsigned kIdFirstDrawingSetup = 39239, kIdLastDrawingSetup = 39246;
inline constexpr unsigned kIdSaveDesktop = 38111;
inline constexpr unsigned kIdFocusCoordinates = 38089;
// Lies in the tool range, 30 above kFirstTool, and not among the application commands around it.
inline constexpr unsigned kIdSingleLine = 32798;
// An application command, not the standard Windows IDCANCEL, which is 2 and here falls among the
// edit bar keys.
inline constexpr unsigned kIdCancel = 38075;

// The command-id ranges.
inline constexpr unsigned kFirstEditBarKey = 1, kLastEditBarKey = 3;
inline constexpr unsigned kFirstAttributeControl = 32000, kLastAttributeControl = 32027;
// 32768 is 0x8000, so ids from here up turn negative in a signed 16-bit variable and fail these
// comparisons. Keep them unsigned; the highest bound, 59647, still fits in the 16 bits that
// WM_COMMAND has for an id.
inline constexpr unsigned kFirstTool = 32768, kLastTool = 35999;
// The last id of the tool range itself. A loop or test that stops before kLastTool would leave
// this tool out.
inline constexpr unsigned kSelectTool = 35999;
// This range and the next two hold 100 ids each and follow directly on the tools and on one
// another, so none of the three can grow without running into its neighbour, except the last,
// which has free numbers from 36300 to 36999.
inline constexpr unsigned kFirstSnapMode = 36000, kLastSnapMode = 36099;
inline constexpr unsigned kFirstCoordSystem = 36100, kLastCoordSystem = 36199;
inline constexpr unsigned kFirstLocalSnap = 36200, kLastLocalSnap = 36299;
inline constexpr unsigned kFirstLocalCommand = 37000, kLastLocalCommand = 37999;
inline constexpr unsigned kFirstAppCommand = 38000, kLastAppCommand = 39984;
inline constexpr unsigned kFirstPaletteCommand = 47105, kLastPaletteCommand = 47614;
// In hexadecimal 0xE000 to 0xE8FF. Ids of status-bar panes and of the bars themselves, such as
// kIdPaneClock and kIdStatusBar, fall in here as well, so being in the range does not prove that a
// number is a menu command.
inline constexpr unsigned kFirstFrameworkCommand = 57344, kLastFrameworkCommand = 59647;

// The registered messages.
inline constexpr const char kTplCmdMessage[] = "KDTPLCmd";
inline constexpr const char kFloatMessage[] = "VORNFloat";
// The Create View tool's request for a named view.
inline constexpr unsigned kWmCreateNamedView = 0x11A6;

} // namespace kdw
