/*
 * Builds one wide image for a strip when it is first drawn from, and cuts single pictures out of
 * it. Draw turns an image number into a strip and a place, List hands out the strip's image or
 * loads, scales and keys it, and the cut picture goes to the device context. Images and reference
 * counts sit in one static record but live apart: freeing an image leaves its count alone.
 */
#include "Shell/ToolBarImages.h"

#include "platform/Controls.h"
#include "platform/DeviceContext.h"
#include "Resources/Artwork.h"

namespace {

struct StripList {
    QImage pictures;
    unsigned resource = 0;
    int references = 0;
};

struct SharedImages {
    // Index 0 is never filled.
    StripList strips[kdw::kStripCount + 1];
    QSize pictureSize{16, 15};
    bool monochrome = false;
    QRgb face = qRgb(192, 192, 192);
};

SharedImages& Shared() {
    static SharedImages shared;
    return shared;
}

bool ValidStrip(int strip) {
    return strip >= 1 && strip <= kdw::kStripCount;
}

void Free(StripList& list) {
    list.pictures = QImage();
    list.resource = 0;
}

} // namespace

bool CToolBarImages::Locate(int image, int* strip, int* place) {
    // Image numbers start at 1 but places at 0, hence the shift: image 20 gives strip 1, place 19,
    // and image 21 gives strip 2, place 0.
    if (image < 1 || image > kLastImage)
        return false;
    *strip = (image - 1) / kdw::kPicturesPerStrip + 1;
    *place = (image - 1) % kdw::kPicturesPerStrip;
    return true;
}

void CToolBarImages::SetPictureSize(QSize size) {
    if (size == Shared().pictureSize)
        return;
    Shared().pictureSize = size;
    FreeAll();
}

QSize CToolBarImages::PictureSize() {
    return Shared().pictureSize;
}

void CToolBarImages::SetMonochrome(bool monochrome) {
    Shared().monochrome = monochrome;
}

bool CToolBarImages::Monochrome() {
    return Shared().monochrome;
}

void CToolBarImages::SetFaceColour(QRgb face) {
    Shared().face = face;
}

void CToolBarImages::AddRef(int strip) {
    if (ValidStrip(strip))
        ++Shared().strips[strip].references;
}

void CToolBarImages::Release(int strip) {
    // A release without a matching reference is ignored, so the count cannot fall below zero.
    if (!ValidStrip(strip) || Shared().strips[strip].references == 0)
        return;
    if (--Shared().strips[strip].references == 0)
        Free(Shared().strips[strip]);
}

int CToolBarImages::References(int strip) {
    return ValidStrip(strip) ? Shared().strips[strip].references : 0;
}

void CToolBarImages::FreeAll() {
    for (StripList& list : Shared().strips)
        Free(list);
}

unsigned CToolBarImages::LoadedFrom(int strip) {
    return ValidStrip(strip) ? Shared().strips[strip].resource : 0;
}

const QImage* CToolBarImages::List(int strip) {
    if (!ValidStrip(strip))
        return nullptr;
    StripList& list = Shared().strips[strip];
    // A null image marks a list not yet made. A failed load stores nothing, so the next call tries
    // again.
    if (list.pictures.isNull()) {
        const QSize size = Shared().pictureSize;
        const bool large = size.width() > 16;
        const unsigned resource = kdw::StripBitmapId(strip, large, Shared().monochrome);
        QImage bitmap = kdw::LoadBitmapResource(resource, Shared().face);
        if (bitmap.isNull())
            return nullptr;
        // The bitmap scaled to twenty pictures of the list's size.
        const QSize wanted(size.width() * kdw::kPicturesPerStrip, size.height());
        // Fast scaling picks existing pixels without blending them, so the transparent colour
        // still compares exactly below.
        if (bitmap.size() != wanted)
            bitmap = bitmap.scaled(wanted, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        QImage pictures = bitmap.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < pictures.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(pictures.scanLine(y));
            // The alpha bits are forced on for the comparison, so only the colour decides.
            for (int x = 0; x < pictures.width(); ++x)
                if ((row[x] | 0xFF000000u) == kdw::kStripTransparent)
                    row[x] = 0;
        }
        list.pictures = std::move(pictures);
        list.resource = resource;
    }
    return &list.pictures;
}

bool CToolBarImages::Draw(platform::DeviceContext& dc, int image, int x, int y) {
    int strip = 0, place = 0;
    if (!Locate(image, &strip, &place))
        return false;
    const QImage* list = List(strip);
    if (list == nullptr)
        return false;
    const QSize size = Shared().pictureSize;
    // Place 3 at a width of 16 is cut from x = 48.
    ui::DrawIconImage(dc, x, y, list->copy(place * size.width(), 0, size.width(), size.height()));
    return true;
}
