// The strip image lists all tool bars draw their pictures from: one list per strip of twenty
// pictures (strips 1-8, image numbers 1-160), made from the strip's bitmap at the current picture
// size and colour set on first use, shared and reference-counted by the bars, and freed all at once
// when the picture size changes or the images are reset (the colour set changed).
#pragma once

#include <QImage>
#include <QSize>

namespace platform {
class DeviceContext;
}

class CToolBarImages {
public:
    static constexpr int kLastImage = 160;

    // The strip (1-8) and the place in it (0-19) of an image number; false for a number outside
    // 1-160, which shows no picture.
    static bool Locate(int image, int* strip, int* place);

    // The picture size of the lists; another size frees every list.
    static void SetPictureSize(QSize size);
    static QSize PictureSize();
    // The colour set of lists made from now on (`$BWBUTTONS`).
    static void SetMonochrome(bool monochrome);
    static bool Monochrome();
    // The face colour on which partly covered edges of the pictures are blended.
    static void SetFaceColour(QRgb face);

    // A bar's reference to a strip's list; the list is made when first drawn from and freed with its
    // last reference.
    static void AddRef(int strip);
    static void Release(int strip);
    static int References(int strip);
    // Frees every list (the references stay: the lists are made again when next drawn from).
    static void FreeAll();
    // The bitmap resource a strip's list was made from; 0 while it has no list.
    static unsigned LoadedFrom(int strip);

    // The list of a strip, made when it has none: twenty pictures side by side, transparent where
    // the bitmap is magenta. Null when the strip cannot be loaded.
    static const QImage* List(int strip);
    // Draws an image number's picture transparently with its top left at (x, y); false when it has
    // no picture.
    static bool Draw(platform::DeviceContext& dc, int image, int x, int y);
};
