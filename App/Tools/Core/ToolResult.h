// The result word every tool operation answers; the tool manager applies it in a fixed order.
#pragma once

enum : int {
    kResultHandled = 0x0001,
    kResultCursor = 0x0002,
    kResultFields = 0x0004,
    kResultRedraw = 0x0008,
    kResultPrompt = 0x0010,
    kResultSelectionInfo = 0x0020, // implies kResultLocalMenu
    kResultLocalMenu = 0x0040,
    kResultItemChecked = 0x0080,
    kResultItemDisabled = 0x0100,
    kResultOleProperties = 0x0200,
    kResultCommandDisabled = 0x0400,
    kResultDragOut = 0x0800,
    kResultPointCommitted = 0x1000,
    kResultDrawingChanged = 0x2000,
    kResultFinished = 0x4000,
    kResultOutOfMemory = 0xC000,
};

// Menu flags in the high half of a local menu item word.
inline constexpr unsigned kMenuItemChecked = 0x80000;
inline constexpr unsigned kMenuItemDisabled = 0x20000; // with the grey flag of the menu: 0x30000
inline constexpr unsigned kMenuItemGrayed = 0x10000;
