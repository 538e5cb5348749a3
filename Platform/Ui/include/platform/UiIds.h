// The numbers the framework shares with the system's resources and window code: window messages,
// control notifications, the standard command ids, window and control style bits, virtual keys.
// Dialog templates, menus and accelerator tables are written with these values.
#pragma once

#include <cstdint>

namespace ui {

// ---- window messages ----
inline constexpr unsigned kWmCreate = 0x0001;
inline constexpr unsigned kWmDestroy = 0x0002;
inline constexpr unsigned kWmMove = 0x0003;
inline constexpr unsigned kWmSize = 0x0005;
inline constexpr unsigned kWmActivate = 0x0006;
inline constexpr unsigned kWmSetFocus = 0x0007;
inline constexpr unsigned kWmKillFocus = 0x0008;
inline constexpr unsigned kWmSetText = 0x000C;
inline constexpr unsigned kWmGetText = 0x000D;
inline constexpr unsigned kWmClose = 0x0010;
inline constexpr unsigned kWmWindowPosChanging = 0x0046;
// Key messages carry a virtual key while kWmChar carries a character code, so the same number
// means different things: 0x2E is kVkDelete in kWmKeyDown but a full stop in kWmChar.
inline constexpr unsigned kWmKeyDown = 0x0100;
inline constexpr unsigned kWmKeyUp = 0x0101;
inline constexpr unsigned kWmChar = 0x0102;
// The Sys variants replace the plain key messages while Alt is held, so a handler that watches
// only kWmKeyDown misses Alt combinations.
inline constexpr unsigned kWmSysKeyDown = 0x0104;
inline constexpr unsigned kWmSysKeyUp = 0x0105;
inline constexpr unsigned kWmSysChar = 0x0106;
inline constexpr unsigned kWmCommand = 0x0111;
inline constexpr unsigned kWmTimer = 0x0113;
inline constexpr unsigned kWmMouseMove = 0x0200;
inline constexpr unsigned kWmLButtonDown = 0x0201;
inline constexpr unsigned kWmLButtonUp = 0x0202;
// In the system's sequence the second press of a double click arrives as this message in place of
// another kWmLButtonDown, so code that counts presses must handle both.
inline constexpr unsigned kWmLButtonDblClk = 0x0203;
inline constexpr unsigned kWmRButtonDown = 0x0204;
inline constexpr unsigned kWmRButtonUp = 0x0205;
inline constexpr unsigned kWmRButtonDblClk = 0x0206;
inline constexpr unsigned kWmMButtonDown = 0x0207;
inline constexpr unsigned kWmMButtonUp = 0x0208;
inline constexpr unsigned kWmMouseWheel = 0x020A;
// The first message of a window's own range, and the first id handed out for a registered message.
inline constexpr unsigned kWmUser = 0x0400;
// Registered ids start far above kWmUser, which keeps them apart from the private messages of a
// window class, such as the progress control's 0x0401 and 0x0402.
inline constexpr unsigned kFirstRegisteredMessage = 0xC000;

// wParam of a command message: the id in the low word, the notification code in the high word.
constexpr uintptr_t MakeWParam(unsigned low, unsigned high) {
    // Both halves are cut to 16 bits before they are joined, so an oversized id cannot spill into
    // the code. For kIdSheetTabRow (0x012D) with kEnChange (0x0300) the result is 0x0300012D,
    // which LowWord and HighWord take apart again.
    return static_cast<uintptr_t>((low & 0xFFFFu) | ((high & 0xFFFFu) << 16));
}
constexpr unsigned LowWord(uintptr_t value) {
    // An id passed as -1 comes back as 0xFFFF, which equals kIdStatic.
    return static_cast<unsigned>(value & 0xFFFFu);
}
constexpr unsigned HighWord(uintptr_t value) {
    // The mask after the shift drops bits 32 and up where uintptr_t is 64 bits wide. The result is
    // unsigned: a wheel delta of -120 in the high word reads as 0xFF88 (65416) until it is cast to
    // a signed 16-bit value.
    return static_cast<unsigned>((value >> 16) & 0xFFFFu);
}

// ---- control notifications (the high word of a command from a control) ----
inline constexpr unsigned kBnClicked = 0;
// A code has a meaning only together with the kind of control that sent it: 5 is this one for a
// button, kLbnKillFocus for a list box and kCbnEditChange for a combo box.
inline constexpr unsigned kBnDoubleClicked = 5;
inline constexpr unsigned kEnSetFocus = 0x0100;
inline constexpr unsigned kEnKillFocus = 0x0200;
inline constexpr unsigned kEnChange = 0x0300;
inline constexpr unsigned kLbnSelChange = 1;
inline constexpr unsigned kLbnDblClk = 2;
inline constexpr unsigned kLbnSetFocus = 4;
inline constexpr unsigned kLbnKillFocus = 5;
inline constexpr unsigned kCbnSelChange = 1;
inline constexpr unsigned kCbnDblClk = 2;
// The combo focus codes lie one below those of the list box, so 4 means focus lost here but focus
// gained there (kLbnSetFocus).
inline constexpr unsigned kCbnSetFocus = 3;
inline constexpr unsigned kCbnKillFocus = 4;
inline constexpr unsigned kCbnEditChange = 5;
inline constexpr unsigned kCbnDropDown = 7;
inline constexpr unsigned kCbnCloseUp = 8;
// kCbnSelChange can arrive while the choice is still provisional; this code and the next tell
// whether the user kept it or dropped it.
inline constexpr unsigned kCbnSelEndOk = 9;
inline constexpr unsigned kCbnSelEndCancel = 10;
// The high word of a command that came from an accelerator.
inline constexpr unsigned kFromAccelerator = 1;

// Results of list and combo operations.
inline constexpr int kLbErr = -1;
// Both errors are negative and so cannot be mistaken for an index or a count; a test for kLbErr
// alone lets this one through.
inline constexpr int kLbErrSpace = -2;
inline constexpr int kCbErr = -1;
inline constexpr int kCbErrSpace = -2;

// ---- standard command ids ----
inline constexpr unsigned kIdOk = 1;
inline constexpr unsigned kIdCancel = 2;
inline constexpr unsigned kIdAbort = 3;
inline constexpr unsigned kIdRetry = 4;
inline constexpr unsigned kIdIgnore = 5;
inline constexpr unsigned kIdYes = 6;
inline constexpr unsigned kIdNo = 7;
inline constexpr unsigned kIdHelp = 9;
// This is -1 cut to 16 bits. Statics that share it cannot be told apart by id, and a template item
// that holds the int -1 equals it only after masking to the low word.
inline constexpr unsigned kIdStatic = 0xFFFF;

// The ids from here on fit in 16 bits, as the low word of a command and AccelEntry::command
// require, but exceed 0x7FFF: held in a signed 16-bit value, 57600 would turn into -7936.
inline constexpr unsigned kIdFileNew = 57600;
inline constexpr unsigned kIdFileOpen = 57601;
inline constexpr unsigned kIdFileClose = 57602;
inline constexpr unsigned kIdFileSave = 57603;
inline constexpr unsigned kIdFileSaveAs = 57604;
// The range includes both ends, and an entry's index is its id less this one: 57620 is index 4.
inline constexpr unsigned kIdFileMruFirst = 57616; // 16 entries
inline constexpr unsigned kIdFileMruLast = 57631;
inline constexpr unsigned kIdWindowArrange = 57649;
inline constexpr unsigned kIdWindowCascade = 57650;
inline constexpr unsigned kIdWindowTileHorz = 57651;
inline constexpr unsigned kIdWindowTileVert = 57652;
inline constexpr unsigned kIdAppAbout = 57664;
inline constexpr unsigned kIdAppExit = 57665;
inline constexpr unsigned kIdContextHelp = 57668;
inline constexpr unsigned kIdHelpCommand = 57669;
inline constexpr unsigned kIdNextPane = 57680;
inline constexpr unsigned kIdPrevPane = 57681;
// The sheet's Apply button and tab row.
inline constexpr unsigned kIdApplyNow = 0x3021;
inline constexpr unsigned kIdSheetTabRow = 301;
// The entries of the window list that a frame appends to its Window menu.
inline constexpr unsigned kIdFirstMdiChild = 0xFF00;

// ---- window styles ----
inline constexpr uint32_t kWsOverlapped = 0x00000000;
// This is the top bit, so styles have to stay in unsigned 32-bit values. kWsOverlapped is 0 and
// cannot be found with a bit test; it is the absence of this bit and kWsChild.
inline constexpr uint32_t kWsPopup = 0x80000000;
inline constexpr uint32_t kWsChild = 0x40000000;
inline constexpr uint32_t kWsVisible = 0x10000000;
inline constexpr uint32_t kWsDisabled = 0x08000000;
// Two bits, one of which is kWsBorder. A caption is present only if (style & kWsCaption) ==
// kWsCaption; a nonzero test would also accept a window with just a border.
inline constexpr uint32_t kWsCaption = 0x00C00000;
inline constexpr uint32_t kWsBorder = 0x00800000;
inline constexpr uint32_t kWsVScroll = 0x00200000;
inline constexpr uint32_t kWsHScroll = 0x00100000;
inline constexpr uint32_t kWsSysMenu = 0x00080000;
// A group runs from a control with this bit up to the next one that has it, so the order of the
// items in a dialog template decides which radio buttons belong together.
inline constexpr uint32_t kWsGroup = 0x00020000;
inline constexpr uint32_t kWsTabStop = 0x00010000;

// Button styles (the low four bits choose the kind).
inline constexpr uint32_t kBsPushButton = 0x0;
inline constexpr uint32_t kBsDefPushButton = 0x1;
inline constexpr uint32_t kBsCheckBox = 0x2;
// The Auto kinds change their check state themselves on a click; the plain kinds leave that to the
// owner's handler.
inline constexpr uint32_t kBsAutoCheckBox = 0x3;
inline constexpr uint32_t kBsRadioButton = 0x4;
inline constexpr uint32_t kBs3State = 0x5;
inline constexpr uint32_t kBsAuto3State = 0x6;
inline constexpr uint32_t kBsGroupBox = 0x7;
inline constexpr uint32_t kBsAutoRadioButton = 0x9;
inline constexpr uint32_t kBsOwnerDraw = 0xB;
// The kinds are numbers, not flags, so they are compared after masking: kBsAutoCheckBox with
// kBsLeftText is 0x23, and 0x23 & 0xF gives 3. A bit test for kBsCheckBox (2) would match it
// wrongly.
inline constexpr uint32_t kBsTypeMask = 0xF;
inline constexpr uint32_t kBsLeftText = 0x20;

// Edit styles.
inline constexpr uint32_t kEsCenter = 0x0001;
inline constexpr uint32_t kEsRight = 0x0002;
inline constexpr uint32_t kEsMultiline = 0x0004;
inline constexpr uint32_t kEsPassword = 0x0020;
inline constexpr uint32_t kEsAutoHScroll = 0x0080;
inline constexpr uint32_t kEsReadOnly = 0x0800;
// In a multiline edit of a dialog, Enter then starts a new line instead of pressing the default
// button.
inline constexpr uint32_t kEsWantReturn = 0x1000;
inline constexpr uint32_t kEsNumber = 0x2000;

// Static styles (the low five bits choose the kind).
inline constexpr uint32_t kSsLeft = 0x00;
inline constexpr uint32_t kSsCenter = 0x01;
inline constexpr uint32_t kSsRight = 0x02;
inline constexpr uint32_t kSsIcon = 0x03;
inline constexpr uint32_t kSsBlackRect = 0x04;
inline constexpr uint32_t kSsGrayRect = 0x05;
inline constexpr uint32_t kSsWhiteRect = 0x06;
inline constexpr uint32_t kSsBlackFrame = 0x07;
inline constexpr uint32_t kSsGrayFrame = 0x08;
inline constexpr uint32_t kSsWhiteFrame = 0x09;
inline constexpr uint32_t kSsLeftNoWordWrap = 0x0C;
inline constexpr uint32_t kSsOwnerDraw = 0x0D;
inline constexpr uint32_t kSsBitmap = 0x0E;
inline constexpr uint32_t kSsEtchedHorz = 0x10;
inline constexpr uint32_t kSsEtchedVert = 0x11;
inline constexpr uint32_t kSsEtchedFrame = 0x12;
// One bit wider than the button mask, since the etched kinds need it: cut to four bits,
// kSsEtchedHorz (0x10) would read as kSsLeft.
inline constexpr uint32_t kSsTypeMask = 0x1F;
// Without this bit an ampersand in the text marks the next letter as a mnemonic and is not shown.
inline constexpr uint32_t kSsNoPrefix = 0x80;
inline constexpr uint32_t kSsSunken = 0x1000;

// Combo box styles.
inline constexpr uint32_t kCbsSimple = 0x0001;
inline constexpr uint32_t kCbsDropDown = 0x0002;
// The value has the bits of both kCbsSimple and kCbsDropDown, so the kind must be compared for
// equality after kCbsTypeMask.
inline constexpr uint32_t kCbsDropDownList = 0x0003;
inline constexpr uint32_t kCbsTypeMask = 0x0003;
inline constexpr uint32_t kCbsOwnerDrawFixed = 0x0010;
inline constexpr uint32_t kCbsOwnerDrawVariable = 0x0020;
inline constexpr uint32_t kCbsAutoHScroll = 0x0040;
// In a sorted list the position of a new string depends on its text, so the index an add operation
// answers is the one to use, not the old count.
inline constexpr uint32_t kCbsSort = 0x0100;
inline constexpr uint32_t kCbsHasStrings = 0x0200;

// List box styles.
inline constexpr uint32_t kLbsNotify = 0x0001;
inline constexpr uint32_t kLbsSort = 0x0002;
inline constexpr uint32_t kLbsMultipleSel = 0x0008;
inline constexpr uint32_t kLbsOwnerDrawFixed = 0x0010;
inline constexpr uint32_t kLbsOwnerDrawVariable = 0x0020;
// The list bits differ from the combo bits of like name: 0x0040 is kCbsAutoHScroll on a combo box,
// whose own has-strings bit is 0x0200.
inline constexpr uint32_t kLbsHasStrings = 0x0040;
inline constexpr uint32_t kLbsUseTabStops = 0x0080;
inline constexpr uint32_t kLbsExtendedSel = 0x0800;

// Scroll bar styles.
inline constexpr uint32_t kSbsVert = 0x0001;

// Tab row style: several rows of tabs.
inline constexpr uint32_t kTcsMultiLine = 0x0200;

// ---- check states ----
inline constexpr int kBstUnchecked = 0;
inline constexpr int kBstChecked = 1;
// With this third state a check value is not a yes or no; converted to bool it would count as
// checked.
inline constexpr int kBstIndeterminate = 2;

// ---- mouse and key flags of mouse messages ----
inline constexpr unsigned kMkLButton = 0x0001;
inline constexpr unsigned kMkRButton = 0x0002;
// The flags add up, so a left drag with Shift held gives 0x0005. Alt has no bit here.
inline constexpr unsigned kMkShift = 0x0004;
inline constexpr unsigned kMkControl = 0x0008;
inline constexpr unsigned kMkMButton = 0x0010;

// ---- virtual keys ----
inline constexpr unsigned kVkBack = 0x08;
inline constexpr unsigned kVkTab = 0x09;
inline constexpr unsigned kVkReturn = 0x0D;
inline constexpr unsigned kVkShift = 0x10;
inline constexpr unsigned kVkControl = 0x11;
inline constexpr unsigned kVkMenu = 0x12;
inline constexpr unsigned kVkPause = 0x13;
inline constexpr unsigned kVkCapital = 0x14;
inline constexpr unsigned kVkEscape = 0x1B;
inline constexpr unsigned kVkSpace = 0x20;
inline constexpr unsigned kVkPrior = 0x21;
inline constexpr unsigned kVkNext = 0x22;
inline constexpr unsigned kVkEnd = 0x23;
inline constexpr unsigned kVkHome = 0x24;
inline constexpr unsigned kVkLeft = 0x25;
inline constexpr unsigned kVkUp = 0x26;
inline constexpr unsigned kVkRight = 0x27;
inline constexpr unsigned kVkDown = 0x28;
inline constexpr unsigned kVkInsert = 0x2D;
inline constexpr unsigned kVkDelete = 0x2E;
// The keypad digits follow in order up to 0x69, just below kVkMultiply, so a digit is the key less
// this value.
inline constexpr unsigned kVkNumpad0 = 0x60;
inline constexpr unsigned kVkMultiply = 0x6A;
inline constexpr unsigned kVkAdd = 0x6B;
inline constexpr unsigned kVkSeparator = 0x6C;
inline constexpr unsigned kVkSubtract = 0x6D;
inline constexpr unsigned kVkDecimal = 0x6E;
inline constexpr unsigned kVkDivide = 0x6F;
// F5, for example, is 0x70 + 4 = 0x74, and F24 is 0x87.
inline constexpr unsigned kVkF1 = 0x70; // F1 to F24 follow in order
inline constexpr unsigned kVkNumLock = 0x90;
inline constexpr unsigned kVkScroll = 0x91;
inline constexpr unsigned kVkOemSemicolon = 0xBA;
// This is the key of the main block; the keypad's plus is kVkAdd, and a shortcut meant for both
// must test both.
inline constexpr unsigned kVkOemPlus = 0xBB;
inline constexpr unsigned kVkOemComma = 0xBC;
inline constexpr unsigned kVkOemMinus = 0xBD;
inline constexpr unsigned kVkOemPeriod = 0xBE;
inline constexpr unsigned kVkOemSlash = 0xBF;
inline constexpr unsigned kVkOemTilde = 0xC0;
inline constexpr unsigned kVkOemOpenBracket = 0xDB;
inline constexpr unsigned kVkOemBackslash = 0xDC;
inline constexpr unsigned kVkOemCloseBracket = 0xDD;
inline constexpr unsigned kVkOemQuote = 0xDE;

} // namespace ui
