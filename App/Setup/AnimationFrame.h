// One frame of a strip bitmap (square frames as high as the bitmap, side by side) shown centred in
// a window.
#pragma once

class QWidget;

// 1 after showing frame n of the program's bitmap in the window; 0 without a window or when the
// bitmap cannot be loaded (or has no frame n).
int DrawAnimationFrame(QWidget* window, unsigned bitmapId, int frame);
