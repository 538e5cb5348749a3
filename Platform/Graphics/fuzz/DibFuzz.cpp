// Fuzz target of the DIB and BMP readers: the input is read as a packed DIB and as a BMP file. The
// check without decoding agrees with the reader; a decoded image has the size its header gives; and
// a decoded image written again reads back pixel for pixel.
#include "platform/Dib.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Small enough that every input decodes quickly, large enough for every kind of header.
constexpr uint64_t kFuzzPixels = uint64_t(1) << 16;

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void ReadBack(const platform::Bitmap& bitmap) {
    std::vector<uint8_t> dib = platform::WritePackedDib(bitmap, 32);
    Check(!dib.empty());
    platform::DibReadResult again = platform::ReadPackedDib(dib.data(), dib.size());
    Check(again && again.bitmap->Width() == bitmap.Width() && again.bitmap->Height() == bitmap.Height());
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            Check(again.bitmap->GetPixel(x, y) == bitmap.GetPixel(x, y));
        }
    }
}

void Read(platform::DibReadResult read, platform::DibError checked) {
    Check(read.error == checked);
    Check(read ? checked == platform::DibError::None : read.bitmap == nullptr);
    if (read) {
        Check(read.bitmap->Width() > 0 && read.bitmap->Height() > 0);
        Check(uint64_t(read.bitmap->Width()) * uint64_t(read.bitmap->Height()) <= kFuzzPixels);
        ReadBack(*read.bitmap);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Read(platform::ReadPackedDib(data, size, kFuzzPixels), platform::CheckPackedDib(data, size, kFuzzPixels));
    Read(platform::ReadBmpFile(data, size, kFuzzPixels), platform::CheckBmpFile(data, size, kFuzzPixels));
    // The general bound is only checked: its images are too large to decode at fuzzing speed.
    platform::CheckPackedDib(data, size);
    platform::CheckBmpFile(data, size);
    return 0;
}
