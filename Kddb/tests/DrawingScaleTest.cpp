/*
 * Exercises the link between a drawing's scale factor, the scale text stored beside it, and the
 * units in which lengths are typed and shown. The fixture loads a drawing from a private copy of
 * the INI file, and the tests steer it through its variables table: they set units, limits or a
 * stored string, call one of the scale functions, then read back both the text and the factors. A
 * factor is paper length over drawing length, so 0.01 is one to a hundred. The choice of a scale
 * from a list also turns the paper, and the last tests convert numbers and angles to text and
 * back.
 */
#include "kddb/DrawingScale.h"

#include "Records.h"
#include "TableTestSupport.h"
#include "kddb/App.h"
#include "kddb/Drawing.h"
#include "kddb/Extents.h"
#include "kddb/Kddb.h"
#include "kddb/Paper.h"
#include "kddb/Units.h"
#include "kddb/Variables.h"

#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

using kddb::test::TempFolder;

namespace {

// IDs of the drawing variables that the tests write directly, past the scale functions, to set up
// states such as a stored string that disagrees with the factors.
constexpr uint16_t kLimMin = 20485;
constexpr uint16_t kLimMax = 20486;
constexpr uint16_t kLuName = 20531;
constexpr uint16_t kLuPaper1 = 20532;
constexpr uint16_t kLuPaper2 = 20533;
constexpr uint16_t kPScaleSys = 20535;
constexpr uint16_t kPScale = 20640;

// The INI file is copied because the app is given its path; the tests then work on the copy and
// not on the shared test data. A failed ASSERT in SetUp makes gtest skip the test body, so the
// bodies use drawing_ and vars_ without checking them.
class DrawingScaleTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.Write("KDW30.INI", TempFolder::ReadFile(std::string(KDW_TESTDATA_DIR) + "/KDW30.INI"));
        app_ = AppNewEx(nullptr, nullptr, folder_.File("KDW30.INI").c_str(), nullptr, "Zandorin", 3);
        ASSERT_NE(app_, nullptr);
        drawing_ = AppDrawingNew(app_, 1);
        ASSERT_NE(drawing_, nullptr);
        // Borrowed from the drawing: vars_ is not disposed here and must not be used once drawing_
        // is gone.
        vars_ = drawing_->variables;
    }
    // The drawing goes first because it was made by the app and refers back to it.
    void TearDown() override {
        DrawingDispose(&drawing_);
        AppDispose(&app_);
    }

    // Linear system, drawing unit and paper unit.
    void Units(uint16_t system, const char* drawingUnit, const char* paperUnit) {
        UnitsSetLinearSystem(vars_, system);
        TableSetStringVar(vars_, kLuName, drawingUnit);
        TableSetStringVar(vars_, kLuPaper1, paperUnit);
    }
    std::string Var(uint16_t id) {
        // The buffer starts empty, so a variable that yields no text compares as an empty string
        // and not as stray memory.
        char buffer[128] = "";
        TableGetStringVar(vars_, id, buffer, sizeof buffer);
        return buffer;
    }
    // Only x is returned; that y and z follow it is checked once, in
    // TheStoredStringAndTheFactorsAgree.
    double Factor() {
        Vertex factors{};
        DrawingGetScale(drawing_, &factors);
        return factors.x;
    }
    // The low corner is fixed at the origin, so the high corner is the size of the drawing itself.
    void Limits(double width, double height) {
        Vertex low{};
        Vertex high{};
        high.x = width;
        high.y = height;
        TableSetVertexVar(vars_, kLimMin, &low);
        TableSetVertexVar(vars_, kLimMax, &high);
    }

    TempFolder folder_;
    App* app_ = nullptr;
    Drawing* drawing_ = nullptr;
    Table* vars_ = nullptr;
};

// The factor compares both lengths in one unit. With metres on the drawing and millimetres on
// paper, 0.01 puts 1 m = 1000 mm on 10 mm, hence "10 mm = 1 m".
struct ScaleCase {
    uint16_t system;
    const char* drawingUnit;
    const char* paperUnit;
    double factor;
    const char* text; // the string made for the factor; it reads back as the factor
};

TEST_F(DrawingScaleTest, ScaleStringsAreMadeAndReadBack) {
    // The feet cases in numbers: 0.25 * 25.4 / 304.8 is 1/48, so one inch of paper covers 48 in,
    // written 4'-0"; 1/120 covers 120 in, written 10'-0".
    const ScaleCase cases[] = {
        {LU_DECIMAL, "mm", "mm", 0.01, "1 : 100"},
        {LU_DECIMAL, "mm", "mm", 2.0, "2 : 1"},
        {LU_DECIMAL, "mm", "mm", 1.0, "1 : 1"},
        {LU_DECIMAL, "m", "mm", 0.01, "10 mm = 1 m"},
        {LU_ARCHITECTURAL, "ft", "in", 0.25 * 25.4 / 304.8, "1 in = 4'-0\""},
        {LU_ARCHITECTURAL, "ft", "in", 1.0 / 12.0, "1 in = 1'-0\""},
        {LU_ENGINEERING, "in", "in", 1.0 / 120.0, "1 in = 10'-0\""},
    };
    for (const ScaleCase& c : cases) {
        Units(c.system, c.drawingUnit, c.paperUnit);
        char buffer[64];
        // The returned length leaves out the terminator, as the comparison with the size of the
        // text shows.
        int32_t length = UnitsMakeScaleString(vars_, c.factor, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.text) << c.factor;
        EXPECT_EQ(length, static_cast<int32_t>(std::string(c.text).size()));
        // The tolerance is scaled by the factor, so small scales are held to the same relative
        // precision as large ones.
        EXPECT_NEAR(UnitsGetScaleValue(vars_, c.text), c.factor, 1e-9 * c.factor) << c.text;
    }
}

// Units is not called here, so the strings are read in the inch units the drawing was loaded with.
// Leading blanks and a trailing note in round or square brackets do not change the value. Zero
// means no scale: it answers a missing separator, a missing or zero drawing length, a word in
// place of a number and a negative length.
TEST_F(DrawingScaleTest, ScaleValuesOfTypedStrings) {
    struct {
        const char* text;
        double value;
    } cases[] = {
        {"1/4\" = 1'-0\"", 0.25 * 25.4 / 304.8}, // architectural: a quarter inch to the foot
        {"1 in = 1 ft", 25.4 / 304.8},
        {"  1:2 (Half Size)", 0.5},
        {"1 : 2 [note]", 0.5},
        {"1\" = 1\" (Full Size)", 1.0},
        {"2 = 1", 2.0}, // paper length in the paper unit, drawing length in the drawing unit (both in)
        {"1 100", 0.0}, // no separator
        {"", 0.0},
        {"abc = 1", 0.0},
        {"1 = 0", 0.0},
        {"1 = ", 0.0},
        {"-1 : 10", 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(UnitsGetScaleValue(vars_, c.text), c.value, 1e-12) << c.text;
    }
    EXPECT_EQ(UnitsGetScaleValue(nullptr, "1:2"), 0.0);
}

TEST_F(DrawingScaleTest, MakingRefusesWhatCannotBeAScale) {
    char buffer[16] = "x";
    // NaN fails ordinary comparisons, so it needs its own case beside zero, a negative factor and
    // one too small to write.
    for (double factor : {0.0, -1.0, 1e-8, std::nan("")}) {
        // The buffer is refilled on each pass, so the empty string found afterwards must come from
        // this call.
        std::strcpy(buffer, "x");
        EXPECT_EQ(UnitsMakeScaleString(vars_, factor, buffer, sizeof buffer), 0) << factor;
        EXPECT_STREQ(buffer, "");
    }
    EXPECT_EQ(UnitsMakeScaleString(nullptr, 1.0, buffer, sizeof buffer), 0);
    EXPECT_EQ(UnitsMakeScaleString(vars_, 1.0, buffer, 0), 0);
    Units(LU_DECIMAL, "mm", "mm");
    char small[4];
    // The full text is "1 : 100". Four bytes hold three characters and the terminator, and the
    // result is the length of the cut text, not of the full one.
    EXPECT_EQ(UnitsMakeScaleString(vars_, 0.01, small, sizeof small), 3);
    EXPECT_STREQ(small, "1 :");
}

TEST_F(DrawingScaleTest, TheStoredStringAndTheFactorsAgree) {
    Units(LU_DECIMAL, "mm", "mm");
    // No readable string: it is made from the factors and stored.
    TableSetStringVar(vars_, kPScale, "no scale here");
    // 0.02 is 1/50. The variable holds unreadable text at this point, so the getter below has to
    // build "1 : 50" from the factors, and it also writes that text back to the variable.
    DrawingSetScale(drawing_, 0.02);
    char buffer[64];
    EXPECT_EQ(DrawingGetScaleString(drawing_, buffer, sizeof buffer), 6);
    EXPECT_STREQ(buffer, "1 : 50");
    EXPECT_EQ(Var(kPScale), "1 : 50");
    // A readable string that disagrees sets the factors.
    TableSetStringVar(vars_, kPScale, "1:20");
    // Reading the string has a side effect: 1:20 replaces the factor 0.02 by 0.05. The text keeps
    // the spelling it was stored with and is not rewritten as "1 : 20".
    DrawingGetScaleString(drawing_, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "1:20");
    EXPECT_DOUBLE_EQ(Factor(), 0.05);
    Vertex factors{};
    DrawingGetScale(drawing_, &factors);
    EXPECT_EQ(factors.y, 0.05);
    EXPECT_EQ(factors.z, 0.05);
    // Setting a string sets the factors; an unreadable one leaves them.
    EXPECT_EQ(DrawingSetScaleString(drawing_, "1 : 4"), 1);
    EXPECT_DOUBLE_EQ(Factor(), 0.25);
    // The result is 1 even for unreadable text, which is stored as given; a caller cannot tell
    // from the result whether the factors changed.
    EXPECT_EQ(DrawingSetScaleString(drawing_, "nothing"), 1);
    EXPECT_EQ(Var(kPScale), "nothing");
    EXPECT_DOUBLE_EQ(Factor(), 0.25);
    // The unreadable text is now replaced by one made from the factor 0.25, five characters long.
    EXPECT_EQ(DrawingGetScaleString(drawing_, buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "1 : 4");
    EXPECT_EQ(DrawingGetScaleString(nullptr, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
}

// The decimal comma comes from a WIN.INI in the program folder. Text is accepted and shown with
// the comma but stored with a point: "1 : 2,5" is kept as "1 : 2.5", and 1 / 2.5 gives the factor
// 0.4.
TEST_F(DrawingScaleTest, ScaleStringsAreStoredWithAPoint) {
    TempFolder program;
    program.Write("WIN.INI", "[intl]\nsDecimal=,\n");
    platform::SetProgramFolder(program.Path());
    // The settings have to be read again after the folder changes, or the comma would not take
    // effect.
    KDDBWinIniChanged();
    Units(LU_DECIMAL, "mm", "mm");
    DrawingSetScaleString(drawing_, "1 : 2,5");
    EXPECT_EQ(Var(kPScale), "1 : 2.5");
    EXPECT_DOUBLE_EQ(Factor(), 0.4);
    char buffer[64];
    DrawingGetScaleString(drawing_, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "1 : 2,5");
    // These settings belong to no drawing, so disposing the fixture does not undo them. The checks
    // above use EXPECT, so these two calls are reached even after one fails.
    platform::SetProgramFolder("");
    KDDBWinIniChanged();
}

TEST_F(DrawingScaleTest, TheScaleSystemIsADrawingVariable) {
    char buffer[32];
    EXPECT_EQ(DrawingGetScaleSystem(drawing_, buffer, sizeof buffer), 13);
    EXPECT_STREQ(buffer, "Architectural");
    EXPECT_EQ(DrawingSetScaleSystem(drawing_, nullptr), 0);
    EXPECT_NE(DrawingSetScaleSystem(drawing_, "Absolute"), 0);
    EXPECT_EQ(Var(kPScaleSys), "Absolute");
    EXPECT_EQ(DrawingGetScaleSystem(drawing_, nullptr, 8), 0);
    EXPECT_EQ(DrawingGetScaleSystem(nullptr, buffer, sizeof buffer), 0);
}

// The target is the smaller of paper width over drawing width and paper height over drawing
// height. For 100 x 50 on the turned sheet these are 279.4 / 100 = 2.794 and 215.9 / 50 = 4.318,
// so 2.794 is the limit. The entry chosen lies below the target, which makes the whole drawing
// fit.
TEST_F(DrawingScaleTest, AScaleIsChosenForTheDrawingOnThePaper) {
    Units(LU_DECIMAL, "mm", "mm");
    DrawingSetScaleSystem(drawing_, "Absolute");
    struct {
        double width, height; // drawing limits
        const char* chosen;   // the scale string set, or "" when none of the list fits
        double factor;
    } cases[] = {
        {100, 50, "1:1 (Full Size)", 1.0}, // target 2.794: the paper is turned to 279.4 x 215.9
        {10000, 5000, "1:50", 0.02},       // target 0.02794
        {50, 10000000, "", 0.00002794},    // below every entry: the target itself
    };
    for (const auto& c : cases) {
        // Paper sizes are in tenths of a millimetre, 2159 being 215.9 mm. The size is set again
        // for each case because the call under test may have turned the sheet.
        DrawingSetPaperSize(drawing_, 2159, 2794);
        TableSetStringVar(vars_, kPScale, "");
        Limits(c.width, c.height);
        DrawingSetScaleFromSystem(drawing_, 0, nullptr);
        EXPECT_EQ(Var(kPScale), c.chosen) << c.width;
        EXPECT_NEAR(Factor(), c.factor, 1e-12) << c.width;
        int32_t width = 0;
        int32_t height = 0;
        DrawingGetPaperSize(drawing_, &width, &height);
        // The sheet lies on its side only when the drawing is wider than high; otherwise it stays
        // upright.
        if (c.width > c.height) {
            EXPECT_EQ(width, 2794);
            EXPECT_EQ(height, 2159);
        } else {
            EXPECT_EQ(width, 2159);
            EXPECT_EQ(height, 2794);
        }
    }
}

TEST_F(DrawingScaleTest, AGivenPaperAndAnUnknownSystem) {
    // Inches: the architectural list (the first system) replaces an unknown name.
    TableSetStringVar(vars_, kPScaleSys, "Nonesuch");
    Limits(96, 72); // 8 ft x 6 ft on a paper of 12 in x 9 in: the target is 1/8
    // The given paper is in the paper unit, here inches. The stored size becomes 12 * 254 = 3048
    // and 9 * 254 = 2286 tenths of a millimetre.
    Extents* paper = ExtentsNewEx();
    ExtentsSet(paper, 0, 0, 0, 12, 9, 0);
    DrawingSetScaleFromSystem(drawing_, 0, paper);
    EXPECT_EQ(Var(kPScaleSys), "Architectural");
    // One and a half inches to the foot is 1.5 / 12 = 1/8, exactly the target, so an entry equal
    // to the target is accepted.
    EXPECT_EQ(Var(kPScale), "1 1/2\" = 1'-0\"");
    EXPECT_DOUBLE_EQ(Factor(), 1.5 / 12);
    int32_t width = 0;
    int32_t height = 0;
    DrawingGetPaperSize(drawing_, &width, &height);
    EXPECT_EQ(width, 3048);
    EXPECT_EQ(height, 2286);
    // The extents remain the caller's to dispose after the call.
    ExtentsDispose(&paper);
}

// In coordinate space 1, lengths are shown as they measure on paper. At scale 0.5 a world length
// of 10 mm is 5 mm there, and the last argument 1 selects the second paper unit, giving 0.5 cm.
// Reading text runs the same steps backwards.
TEST_F(DrawingScaleTest, NumbersInTheCoordinateSpace) {
    Units(LU_DECIMAL, "mm", "mm");
    TableSetStringVar(vars_, kLuPaper2, "cm");
    DrawingSetScale(drawing_, 0.5);
    char buffer[32];
    EXPECT_EQ(DrawingStdNumericToTextEx(drawing_, HUGE_VAL, buffer, sizeof buffer, 0, kLuName), 1);
    EXPECT_STREQ(buffer, "Indeterminate");
    double value = 1;
    // A result of 0 does not mean the value was left alone: the word is turned back into HUGE_VAL.
    EXPECT_EQ(DrawingStdTextToNumeric(drawing_, "Indeterminate", &value, 0), 0);
    EXPECT_EQ(value, HUGE_VAL);

    DrawingStdNumericToText(drawing_, 10, buffer, sizeof buffer, 0);
    std::string world = buffer;
    // Only the start of the text is compared, which leaves decimals and any unit after the number
    // open.
    EXPECT_EQ(world.rfind("10", 0), 0u) << world;
    DrawingSetCoordSpace(drawing_, 1);
    DrawingStdNumericToText(drawing_, 10, buffer, sizeof buffer, 0);
    EXPECT_EQ(std::string(buffer).rfind("5", 0), 0u) << buffer;
    DrawingStdNumericToText(drawing_, 10, buffer, sizeof buffer, 1);
    EXPECT_EQ(std::string(buffer).rfind("0.5", 0), 0u) << buffer;
    EXPECT_EQ(DrawingStdTextToNumeric(drawing_, "5", &value, 0), 1);
    EXPECT_DOUBLE_EQ(value, 10);
    EXPECT_EQ(DrawingStdTextToNumeric(drawing_, "0.5", &value, 1), 1);
    EXPECT_DOUBLE_EQ(value, 10);
    EXPECT_EQ(DrawingStdTextToNumeric(drawing_, "", &value, 0), 0);
    EXPECT_EQ(value, 0);
    // With a zero factor a paper length cannot be divided back into a world length. The call fails
    // and sets the value to 0; the 3 stored beforehand proves the write.
    DrawingSetScale(drawing_, 0.0);
    value = 3;
    EXPECT_EQ(DrawingStdTextToNumeric(drawing_, "5", &value, 0), 0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(DrawingStdNumericToTextEx(nullptr, 1, buffer, sizeof buffer, 0, kLuName), 0);
    EXPECT_STREQ(buffer, "");
}

// Angles are passed in radians, whatever form the text takes; the test reads back the text it was
// given without fixing its format.
TEST_F(DrawingScaleTest, AnglesInTheDrawingUnits) {
    char buffer[32] = "x";
    EXPECT_GT(DrawingStdAngleToText(drawing_, std::numbers::pi / 2, buffer, sizeof buffer, 0), 0);
    double angle = 0;
    EXPECT_EQ(DrawingStdTextToAngle(drawing_, buffer, &angle, 0), 1);
    EXPECT_NEAR(angle, std::numbers::pi / 2, 1e-9);
    // Unlike the length conversion, a failed angle conversion leaves the caller's value untouched,
    // so the 7 survives.
    angle = 7;
    EXPECT_EQ(DrawingStdTextToAngle(drawing_, "abc", &angle, 0), 0);
    EXPECT_EQ(angle, 7);
    EXPECT_EQ(DrawingStdAngleToText(nullptr, 1.0, buffer, sizeof buffer, 0), 0);
    EXPECT_STREQ(buffer, "");
}

} // namespace
