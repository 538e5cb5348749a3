// The editor's artwork: pictures drawn as SVG in App/Resources/art, compiled in as data resources of
// type "SVG" and rendered here into the bitmaps and icons the windows ask for by resource id.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>

namespace kdw {

// Registers the SVG sources of the artwork (generated from the art folder).
void RegisterArt();

// The tool-bar strips: eight strips of twenty pictures each, as bitmaps 28673-28680 (small, colour),
// 28681-28688 (small, monochrome), 28689-28696 (large, colour) and 28697-28704 (large, monochrome).
inline constexpr unsigned kFirstStripBitmap = 28673, kLastStripBitmap = 28704;
inline constexpr int kStripCount = 8, kPicturesPerStrip = 20;
// The bitmaps of a framed OK button: normal, disabled, focused, selected.
inline constexpr unsigned kIdbOk = 103, kIdbOkDisabled = 112, kIdbOkFocused = 113, kIdbOkSelected = 114;
inline constexpr int kOkBitmapSize = 16;
// The corner mark of a fly-out button.
inline constexpr unsigned kIdiFlyOutMark = 333;

// The colour on which the strips are transparent.
inline constexpr QRgb kStripTransparent = 0xFFFF00FF;

// The bitmap resource of strip 1-8 at a size and in a colour set.
unsigned StripBitmapId(int strip, bool large, bool monochrome);

// The SVG text of a picture; the monochrome set draws every colour as black, grey or white by its
// lightness. Empty when there is no such picture.
QByteArray ArtSource(const char* name, bool monochrome);
// The name of the picture at a place of the strips (1-160), "BUTTONn".
QByteArray StripPictureName(int image);

// A bitmap resource rendered from its pictures: a strip (20 pictures of 16 x 15 or 24 x 23 pixels
// side by side, magenta where nothing is drawn; a place without a picture stays magenta) or an OK
// bitmap (16 x 16 on the matte). Edges that the pictures only partly cover are blended with the
// matte colour, the colour of the face they are drawn on. A null image when there is no such
// bitmap.
QImage LoadBitmapResource(unsigned id, QRgb matte);
// An icon resource: the picture with its transparency. A null image when there is no such icon.
QImage LoadIconResource(unsigned id);

} // namespace kdw
