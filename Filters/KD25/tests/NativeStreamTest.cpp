/*
 * Pins the byte format of the basic reads and writes that the section readers and writers build
 * on. Tests that check output run a lambda on a storing context through Write and compare the
 * bytes with hand-built ones; tests that check input replay bytes through Read on a loading
 * context. The option bits passed to both must agree, because the width of a number is not marked
 * in the stream. The trace tests redirect the process environment and the progress test installs
 * callbacks on the App, so both put back what they changed.
 */
#include "NativeStream.h"
#include "StreamTestSupport.h"

#include "kddb/AppCallbacks.h"
#include "kddb/Extents.h"
#include "kddb/KddbRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>

namespace kd25::test {
namespace {

class NativeStreamTest : public StreamTest {};

// An N string is one length byte followed by its text without a terminator, so a length of 300 is
// cut to 255 and gives 256 bytes in all, while an empty string still gives one byte.
TEST_F(NativeStreamTest, NStringsAreCutTo255BytesOnWrite) {
    struct Case {
        std::size_t length;
        uint8_t lengthByte;
    } cases[] = {{0, 0}, {31, 31}, {255, 255}, {300, 255}};
    for (const Case& c : cases) {
        std::string text(c.length, 'a');
        Bytes bytes = Write(nullptr, 0, [&](StreamContext& s) { s.PutNString(text.c_str()); });
        ASSERT_EQ(bytes.size(), 1u + c.lengthByte) << c.length;
        EXPECT_EQ(bytes[0], c.lengthByte);
    }
}

// A buffer of 32 takes 31 characters and the terminator. The other 9 of the 40 must still be
// consumed, or GetByte would return an 'x' instead of the 0x5A that follows.
TEST_F(NativeStreamTest, GetNStringCutsAndStaysInStep) {
    Bytes bytes = Cat({TextBytes(std::string(40, 'x')), {0x5A}});
    Read(nullptr, bytes, 0, [](StreamContext& s) {
        char buffer[32];
        EXPECT_EQ(s.GetNString(buffer, sizeof buffer), 31);
        EXPECT_EQ(std::string(buffer), std::string(31, 'x'));
        EXPECT_EQ(s.GetByte(), 0x5A);
        // The stream is at its end here, so a size of 0 has to return before it touches the length
        // byte.
        EXPECT_EQ(s.GetNString(buffer, 0), 0); // nothing read
    });
}

// 0.1 has no exact binary form, so 0.1f widened to double differs from 0.1. That difference shows
// which width was really used in each direction.
TEST_F(NativeStreamTest, NumbersFollowThePrecisionBit) {
    Bytes floats = Write(nullptr, 0, [](StreamContext& s) { s.PutNumber(0.1); });
    EXPECT_EQ(floats, FloatBytes(0.1f));
    Bytes doubles = Write(nullptr, FF_FULLPRECISION, [](StreamContext& s) { s.PutNumber(0.1); });
    EXPECT_EQ(doubles, DoubleBytes(0.1));
    Read(nullptr, floats, 0, [](StreamContext& s) { EXPECT_EQ(s.GetNumber(), static_cast<double>(0.1f)); });
    Read(nullptr, doubles, FF_FULLPRECISION, [](StreamContext& s) { EXPECT_EQ(s.GetNumber(), 0.1); });
}

// The item code after element 19 tells 2D (16) from 3D (17) but is the same for floats and
// doubles, so the reader has to know the precision from its options. A z of 1e-8 counts as zero
// and is not stored.
TEST_F(NativeStreamTest, VertexElementsAre2DOr3DByZ) {
    struct Case {
        uint32_t options;
        double z;
        Bytes expected;
    } cases[] = {
        {0, 0.0, Cat({{19, 16}, FloatBytes(10), FloatBytes(5)})},
        {FF_FULLPRECISION, 0.0, Cat({{19, 16}, DoubleBytes(10), DoubleBytes(5)})},
        {0, 2.0, Cat({{19, 17}, FloatBytes(10), FloatBytes(5), FloatBytes(2)})},
        {FF_FULLPRECISION, 2.0, Cat({{19, 17}, DoubleBytes(10), DoubleBytes(5), DoubleBytes(2)})},
        {0, 1e-8, Cat({{19, 16}, FloatBytes(10), FloatBytes(5)})},
    };
    for (const Case& c : cases) {
        Bytes bytes = Write(nullptr, c.options, [&](StreamContext& s) {
            s.PutElementVertex(IS_GRAPHICS, IE_ADDVERTEX, 10, 5, c.z);
        });
        EXPECT_EQ(bytes, c.expected) << c.options << " " << c.z;
        Read(nullptr, bytes, c.options, [&](StreamContext& s) {
            ASSERT_EQ(s.GetElement(IS_GRAPHICS), IE_ADDVERTEX);
            double xyz[3];
            ASSERT_TRUE(s.GetVertexPayload(s.GetItemType(), xyz));
            EXPECT_EQ(xyz[0], 10);
            EXPECT_EQ(xyz[1], 5);
            // A 2D item must still set the third coordinate, to 0; for the 1e-8 case the small z
            // is lost on purpose.
            EXPECT_NEAR(xyz[2], c.z > 1e-7 ? c.z : 0.0, 1e-12);
        });
    }
}

TEST_F(NativeStreamTest, TypedVertexItemsReadLikeVertices) {
    Bytes bytes = Cat({FloatBytes(1), FloatBytes(2), FloatBytes(3)});
    Read(nullptr, bytes, 0, [](StreamContext& s) {
        double xyz[3];
        // The payload is three plain floats, 12 bytes, as for an untyped 3D vertex.
        ASSERT_TRUE(s.GetVertexPayload(IT_VERTEX3DTyped, xyz));
        EXPECT_EQ(xyz[2], 3);
        // An item type that is no vertex is refused through the return value, not by an exception.
        EXPECT_FALSE(s.GetVertexPayload(IT_EXTENTS2D, xyz));
    });
}

// ExtentsSet takes one whole corner and then the other, (1, 3, 0) and (2, 4, 0), while the stream
// pairs the values by axis: 1, 2, 3, 4. Item 13 leaves out z when it is zero at both corners; a z2
// of 0.5 switches to item 14 with six values. Extents stay floats even with FF_FULLPRECISION set.
TEST_F(NativeStreamTest, ExtentsAreWrittenAsFloatsInTheOrderX1X2Y1Y2Z1Z2) {
    Extents flat{};
    ExtentsSet(&flat, 1, 3, 0, 2, 4, 0);
    Extents solid{};
    ExtentsSet(&solid, 1, 3, 0, 2, 4, 0.5);
    Bytes bytes = Write(nullptr, FF_FULLPRECISION, [&](StreamContext& s) {
        s.PutElementExtents(IS_GRAPHICS, IE_ADDEXTENTS, &flat);
        s.PutElementExtents(IS_GRAPHICS, IE_ADDEXTENTS, &solid);
    });
    Bytes expected = Cat({{20, 13},
                          FloatBytes(1),
                          FloatBytes(2),
                          FloatBytes(3),
                          FloatBytes(4),
                          {20, 14},
                          FloatBytes(1),
                          FloatBytes(2),
                          FloatBytes(3),
                          FloatBytes(4),
                          FloatBytes(0),
                          FloatBytes(0.5f)});
    EXPECT_EQ(bytes, expected);
}

// The bad value comes second, so a reader that gave up at once would leave two floats unread and
// every later read would be out of step.
TEST_F(NativeStreamTest, ExtentsWithNonFiniteValuesAreRefused) {
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    for (float value : bad) {
        Bytes bytes = Cat({FloatBytes(1), FloatBytes(value), FloatBytes(3), FloatBytes(4), {0x77}});
        Read(nullptr, bytes, 0, [](StreamContext& s) {
            double b[6];
            EXPECT_FALSE(s.GetExtentsPayload(IT_EXTENTS2D, b));
            EXPECT_EQ(s.GetByte(), 0x77); // all four read
        });
    }
}

// Two bounds apply: the bytes in the stream and a fixed maximum of 65535. The 70000 byte stream
// has room for 65536, so only the maximum can refuse it. 0xFFFFFFFF guards against the size being
// taken as a negative number.
TEST_F(NativeStreamTest, DataSizesMustFitTheLimitAndTheStream) {
    Bytes bytes(100, 0);
    Read(nullptr, bytes, 0, [](StreamContext& s) {
        EXPECT_TRUE(s.DataSizeFits(0));
        EXPECT_TRUE(s.DataSizeFits(100));
        EXPECT_FALSE(s.DataSizeFits(101));
        EXPECT_FALSE(s.DataSizeFits(0xFFFFFFFFu));
    });
    Bytes big(70000, 0);
    Read(nullptr, big, 0, [](StreamContext& s) {
        EXPECT_TRUE(s.DataSizeFits(65535));
        EXPECT_FALSE(s.DataSizeFits(65536));
    });
}

// The length byte promises 3 characters but only one follows. The buffer is large enough, so the
// failure comes from the stream alone.
TEST_F(NativeStreamTest, ReadingPastTheEndRaisesTheArchiveException) {
    Bytes bytes{3, 'a'};
    Read(nullptr, bytes, 0, [](StreamContext& s) {
        char buffer[8];
        EXPECT_THROW(s.GetNString(buffer, sizeof buffer), platform::ArchiveException);
    });
}

// The trace goes to a fixed file in the temporary folder; it never changes the bytes.
class TraceTest : public NativeStreamTest {
protected:
    // Points TMPDIR at the test's own folder so that the fixed trace file name cannot collide with
    // a file outside it. The old value is copied into a string, because setenv may invalidate the
    // pointer that getenv returned.
    void SetUp() override {
        NativeStreamTest::SetUp();
        const char* old = std::getenv("TMPDIR");
        oldTmp_ = old ? old : "";
        hadTmp_ = old != nullptr;
        setenv("TMPDIR", folder_.Path().c_str(), 1);
    }
    // The environment belongs to the whole process, so it must be restored for the tests that
    // follow. A variable that was unset is removed again rather than set to an empty string.
    void TearDown() override {
        if (hadTmp_) {
            setenv("TMPDIR", oldTmp_.c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
        NativeStreamTest::TearDown();
    }
    // Mixes raw values with tagged elements so that the trace shows both forms. It is shared by
    // the plain and the traced run, which makes their bytes comparable.
    static void Sample(StreamContext& s) {
        s.PutSection(IS_LAYERS);
        s.PutDword(1);
        s.PutElementDword(IS_LAYERS, IE_LAYERCOLOR, 0xFF);
        s.PutElementNString(IS_LAYERS, IE_LAYERNAME, "Walls");
        s.PutNumber(1.5);
    }
    std::string oldTmp_;
    bool hadTmp_ = false;
};

TEST_F(TraceTest, TracingWritesTheFileAndTheSameBytes) {
    Bytes plain = Write(nullptr, 0, Sample);
    Bytes traced = Write(nullptr, FF_TRACESAVE, [](StreamContext& s) {
        s.TraceOpen(kTraceSaveFile);
        Sample(s);
        s.TraceClose();
    });
    EXPECT_EQ(plain, traced);
    // Read only after TraceClose, when the text is complete. Dwords appear in hexadecimal, so 0xFF
    // is expected as ff.
    std::string text = kdwtest::TempFolder::ReadFile(TracePath(kTraceSaveFile));
    EXPECT_EQ(
        text,
        "KDW25IO :\n\n<IS_LAYERS><1>\n<IE_LAYERCOLOR>\n<IT_DWORD><ff>\n<IE_LAYERNAME>\n<IT_NSTRING><Walls>"
        "<1.5>\n");
}

// Opening the trace fails because a directory holds its name. The trace pointer stays null, and
// the writes and TraceClose must all cope with that.
TEST_F(TraceTest, AnUnopenableTraceChangesNothing) {
    std::filesystem::create_directory(TracePath(kTraceSaveFile)); // a folder where the file would go
    Bytes plain = Write(nullptr, 0, Sample);
    Bytes traced = Write(nullptr, FF_TRACESAVE, [](StreamContext& s) {
        s.TraceOpen(kTraceSaveFile);
        EXPECT_EQ(s.trace, nullptr);
        Sample(s);
        s.TraceClose();
    });
    EXPECT_EQ(plain, traced);
}

// With an App the options come from its settings; without one they fall back to kDefaultOptions.
// The last constructor argument picks the child filter: 0 gives GF_NORMAL, 1 gives GF_SELECTED.
TEST_F(NativeStreamTest, ContextTakesTheSettingsAndTheSelection) {
    platform::MemoryStream stream;
    platform::Archive archive(stream, platform::Archive::Mode::Store);
    StreamContext fromSettings(&archive, nullptr, drawing_, app_, 0, 0);
    EXPECT_EQ(fromSettings.options, 0u); // Settings=0 in the default settings text
    EXPECT_EQ(fromSettings.childFilter, static_cast<uint32_t>(GF_NORMAL));
    EXPECT_EQ(fromSettings.exclusionMask, static_cast<uint32_t>(GF_DELETED));
    StreamContext noApp(&archive, nullptr, nullptr, nullptr, 0, 1);
    EXPECT_EQ(noApp.options, kDefaultOptions);
    EXPECT_EQ(noApp.childFilter, static_cast<uint32_t>(GF_SELECTED));
}

// Global because the callbacks are plain function pointers and cannot capture; the test resets
// both before it counts.
int32_t g_started = 0;
int32_t g_steps = 0;
// Nonzero means go on and 0 means stop, so index 1 continues and index 2 ends the operation.
uint16_t StopAtSecond(int32_t index, const char*) {
    ++g_steps;
    return index < 2 ? 1 : 0;
}
int32_t Started(int32_t, const char*) {
    ++g_started;
    return 0;
}

// A count of 99 stays below the threshold: the text is set, but no callback runs and the steps
// report true. At 100 the start callback runs once, and the step callback's 0 comes back as false
// from the second step.
TEST_F(NativeStreamTest, ProgressStartsAtTheThresholdAndStopsOnZero) {
    AppGetCallbacks(app_)->progressStart = Started;
    AppGetCallbacks(app_)->progressStep = StopAtSecond;
    Write(nullptr, 0, [](StreamContext& s) {
        g_started = g_steps = 0;
        s.ProgressStart(kSavingText + IS_LAYERS, 99, kTableProgressThreshold);
        EXPECT_STREQ(s.progressText, "Saving Layers...");
        EXPECT_TRUE(s.ProgressStep());
        EXPECT_TRUE(s.ProgressStep());
        // Neither counter ever goes down, so a sum of 0 proves that no callback ran.
        EXPECT_EQ(g_started + g_steps, 0);
        s.ProgressStart(kSavingText + IS_LAYERS, 100, kTableProgressThreshold);
        EXPECT_EQ(g_started, 1);
        EXPECT_TRUE(s.ProgressStep());
        EXPECT_FALSE(s.ProgressStep());
    });
    *AppGetCallbacks(app_) = {};
}

} // namespace
} // namespace kd25::test
