// What the view, the edit bar and the coordinate fields hand to the tool manager.
#pragma once

#include <cstdint>

class ToolView;

enum : int {
    kViewEventMouse = -700,
    kViewEventEditBar = -701,
    kViewEventChar = -702,
    kViewEventTypedPoint = -703,
};
inline constexpr unsigned kViewEventSender = 0xE900;

// Mouse messages and key flags of a mouse record.
enum : unsigned {
    kMouseMove = 512,
    kLeftButtonDown = 513,
    kLeftButtonUp = 514,
    kLeftButtonDoubleClick = 515,
    kRightButtonDown = 516,
    kKeyLeftButton = 0x0001,
    kKeyShift = 0x0004,
    kKeyControl = 0x0008,
};

// Edit-bar events (code -701).
enum : int {
    kEditBarFinish = 1,  // Ctrl+F
    kEditBarEscape = 2,
    kEditBarEnter = 16,
    kEditBarUnlocked = 256,
    kEditBarLocked = 511,
    kEditBarTextChanged = 1024,
};

struct ViewEventRecord {
    int code = kViewEventMouse;
    unsigned sender = kViewEventSender;
    ToolView* view = nullptr;
    // -700: the message, its key flags, time (ms) and device point.
    unsigned message = 0;
    unsigned keys = 0;
    uint32_t time = 0;
    int x = 0;
    int y = 0;
    // -703: the typed point.
    double px = 0;
    double py = 0;
    double pz = 0;
    // -702: a character.
    unsigned character = 0;
    unsigned repeat = 1;
    unsigned keyData = 0;
    // -701: the edit-bar event and field index.
    int event = 0;
    int field = 0;
};
