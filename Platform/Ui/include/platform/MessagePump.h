// The queue while a long operation runs on the user-interface thread. Such an operation looks at
// the queue now and then to let the window system deliver what waits (painting, window changes) and
// to learn whether the user pressed Esc, without running anything of the program meanwhile.
#pragma once

#include <vector>

namespace ui {

// Delivers what the window system has queued, with the program's own work held back: key-down
// messages are taken out and answered (their virtual keys, in order), every other key and mouse
// input is dropped, closing a window is refused, posted messages wait for the event loop and timer
// ticks are skipped.
std::vector<unsigned> TakePendingKeyDowns();

// True while TakePendingKeyDowns runs.
bool MessagesHeld();

} // namespace ui
