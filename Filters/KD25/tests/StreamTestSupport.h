// Helpers of the native stream tests: an App on a copy of the default settings, empty drawings,
// and archives over memory streams.
#pragma once

#include "NativeStream.h"
#include "TempFolder.h"

#include "kddb/App.h"
#include "kddb/Drawing.h"

#include "platform/Archive.h"
#include "platform/MemoryStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace kd25::test {

using Bytes = std::vector<uint8_t>;

// Sized first and copied into (GCC 12 at -O3 misreads vector::insert as out of bounds).
inline Bytes Cat(std::initializer_list<Bytes> parts) {
    std::size_t size = 0;
    for (const Bytes& part : parts) {
        size += part.size();
    }
    Bytes all(size);
    auto out = all.begin();
    for (const Bytes& part : parts) {
        out = std::copy(part.begin(), part.end(), out);
    }
    return all;
}

inline Bytes FloatBytes(float value) {
    Bytes bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

inline Bytes DoubleBytes(double value) {
    Bytes bytes(8);
    std::memcpy(bytes.data(), &value, 8);
    return bytes;
}

inline Bytes TextBytes(const std::string& text) {
    Bytes bytes(1 + text.size());
    bytes[0] = static_cast<uint8_t>(text.size());
    std::copy(text.begin(), text.end(), bytes.begin() + 1);
    return bytes;
}

// An App on a copy of the default settings (Settings=0 there) and drawings without content.
class StreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.Write("KDW30.INI",
                      kdwtest::TempFolder::ReadFile(std::string(KDW_TESTDATA_DIR) + "/KDW30.INI"));
        app_ = AppNewEx(nullptr, nullptr, folder_.File("KDW30.INI").c_str(), nullptr, "Zandorin", 3);
        ASSERT_NE(app_, nullptr);
        drawing_ = AppDrawingNew(app_, 0);
        ASSERT_NE(drawing_, nullptr);
    }
    void TearDown() override {
        for (Drawing*& drawing : others_) {
            DrawingDispose(&drawing);
        }
        DrawingDispose(&drawing_);
        AppDispose(&app_);
    }
    Drawing* NewDrawing() {
        others_.push_back(AppDrawingNew(app_, 0));
        return others_.back();
    }

    // Writes through a storing context over a memory stream; the bytes written.
    template <typename Writer> Bytes Write(Drawing* drawing, uint32_t options, Writer writer) {
        platform::MemoryStream stream;
        Bytes bytes;
        {
            platform::Archive archive(stream, platform::Archive::Mode::Store);
            StreamContext context(&archive, nullptr, drawing, app_, 0, 0);
            context.options = options;
            writer(context);
            archive.Flush();
        }
        return stream.Bytes();
    }
    // Reads through a loading context over the bytes; the bytes left unread go to *left.
    template <typename Reader>
    void Read(Drawing* drawing, const Bytes& bytes, uint32_t options, Reader reader,
              uint64_t* left = nullptr) {
        platform::MemoryStream stream(bytes);
        platform::Archive archive(stream, platform::Archive::Mode::Load);
        StreamContext context(&archive, nullptr, drawing, app_, 0, 0);
        context.options = options;
        reader(context);
        if (left) {
            *left = archive.Remaining();
        }
    }

    kdwtest::TempFolder folder_;
    App* app_ = nullptr;
    Drawing* drawing_ = nullptr;
    std::vector<Drawing*> others_;
};

} // namespace kd25::test
