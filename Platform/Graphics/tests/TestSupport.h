// Small helpers for the graphics tests: images to draw on and pixel access.
#pragma once

#include "platform/DeviceContext.h"

#include <QImage>

namespace platform::test {

inline QImage MakeImage(int width, int height, ColorRef fill) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(RedOf(fill), GreenOf(fill), BlueOf(fill)));
    return image;
}

// A background where every pixel differs, so that a wrong raster operation shows.
inline QImage MakeNoiseImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    uint32_t v = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            v = v * 1103515245u + 12345u;
            image.setPixel(x, y, 0xFF000000u | (v >> 8));
        }
    }
    return image;
}

inline ColorRef PixelAt(const QImage& image, int x, int y) {
    QRgb p = image.pixel(x, y);
    return Rgb(uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p)));
}

inline int CountPixels(const QImage& image, ColorRef color) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            n += PixelAt(image, x, y) == color ? 1 : 0;
        }
    }
    return n;
}

constexpr ColorRef kBlack = Rgb(0, 0, 0);
constexpr ColorRef kWhite = Rgb(255, 255, 255);
constexpr ColorRef kRed = Rgb(255, 0, 0);
constexpr ColorRef kGreen = Rgb(0, 255, 0);
constexpr ColorRef kBlue = Rgb(0, 0, 255);

} // namespace platform::test
