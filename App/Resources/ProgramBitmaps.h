// The program's bitmaps that are drawn by the program itself.
#pragma once

#include <QImage>

namespace kdw {

// The bitmap of that id, or a null image when the program has none.
QImage LoadProgramBitmap(unsigned id);

} // namespace kdw
