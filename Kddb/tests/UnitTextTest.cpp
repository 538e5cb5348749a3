/*
 * Checks the conversion between numbers and their text in linear and angular units, in both
 * directions. Tables of cases fix the exact text, value and number of characters read, from the
 * plain number routines up to the conversions that also use a unit table and the drawing's
 * variables. Sweeps then format many values, read them back and compare within the rounding of the
 * text. The fixture makes its unit table the current one before a test and withdraws it
 * afterwards. The beeps recorded by the headless host tell a number that is out of range from a
 * text that is simply refused.
 */
#include "kddb/UnitText.h"

#include "TableInternal.h"
#include "TableTestSupport.h"
#include "UnitsInternal.h"
#include "kddb/Kddb.h"
#include "kddb/Table.h"
#include "kddb/Units.h"
#include "kddb/Variables.h"

#include "platform/HostServices.h"
#include "platform/Paths.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <numbers>
#include <string>

namespace {

constexpr double kPi = std::numbers::pi;

// Counts since the host's last Reset, which SetUp does for each test and the distance cases do for
// each row.
std::size_t Beeps() {
    return platform::DefaultHeadlessHost().CallsNamed("Beep").size();
}

// The default linear units of the settings file, current for the test, and a drawing's variables.
class UnitText : public ::testing::Test {
protected:
    void SetUp() override {
        platform::DefaultHeadlessHost().Reset();
        units_ = TableNew("_LUnits_", 32, 0x2102);
        // The number before the comma is the unit's size in millimetres: with 25.4 for in, "2 in"
        // comes out as 50.8. The inch and foot marks have the same sizes as in and ft.
        const char* entries[][2] = {{"in", "25.4,29"},   {"\"", "25.4,57"},  {"'", "304.8,17"},
                                    {"ft", "304.8,17"},  {"yd", "914.4,17"}, {"mm", "1.0,70"},
                                    {"cm", "10.0,70"},   {"m", "1000.0,66"}, {"pt", "0.35277777777778,4"},
                                    {"mil", "0.0254,21"}};
        for (auto& entry : entries) {
            TableEntryNew(units_, entry[0], kddb::TextBlockNew(entry[1]));
        }
        kddb::SetCurrentLinearUnits(units_);
        vars_ = TableNewVar("_DrawingDefaults_", kFirstDrawingVariable, 250, 10, 32);
        char buffer[128];
        // The counter is wider than the 16-bit id it is cast to, so it can pass the last id and
        // end the loop.
        for (uint32_t id = kFirstDrawingVariable; id <= kLastDrawingVariable; ++id) {
            TableGetStringVar(vars_, static_cast<uint16_t>(id), buffer, sizeof buffer);
        }
    }
    void TearDown() override {
        // Withdrawn before it is destroyed, so the current units never point to a table that is
        // gone.
        kddb::SetCurrentLinearUnits(nullptr);
        TableDestroy(units_, 2);
        TableDestroy(vars_, 2);
    }
    // A failed assertion here ends only this helper; the test goes on with the variable as it was.
    void Set(uint16_t id, const char* text) { ASSERT_EQ(TableSetStringVar(vars_, id, text), 1); }
    Table* units_ = nullptr;
    Table* vars_ = nullptr;
};

// Drops the returned length and compares the text alone. A system or value that cannot be shown
// gives an empty string.
std::string Linear(double value, int system, int precision) {
    char buffer[64];
    LinearUnitToText(value, system, buffer, sizeof buffer, precision);
    return buffer;
}

// The direction matters for bearings: 30 with direction 1 reads "S 30d0m0s E".
std::string Angular(double value, int system, int direction, int precision) {
    char buffer[64];
    AngularUnitToText(value, system, direction, buffer, sizeof buffer, precision);
    return buffer;
}

TEST_F(UnitText, StringToDoubleReadsWithTheGivenSeparator) {
    struct Case {
        char separator;
        const char* text;
        double value;
        int consumed;
    };
    // Leading blanks count as read, so "  -1,5e2 x" takes 8 characters: two blanks and six of the
    // number. An exponent letter without digits is left alone, so "7e" stops after the 7. Where no
    // number is found the end stays at the start of the text.
    const Case cases[] = {
        {'.', "3.25", 3.25, 4},       {',', "3,25", 3.25, 4},
        {',', "  -1,5e2 x", -150, 8}, {'.', " +12.5e-1in", 1.25, 9},
        {'.', "abc", 0, 0},           {'.', "7e", 7, 1},
        {'.', "nan", 0, 0},           {',', "", 0, 0},
        {'.', "0.000", 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const char* end = nullptr;
        EXPECT_EQ(StringToDouble(c.separator, c.text, &end), c.value);
        EXPECT_EQ(end - c.text, c.consumed);
    }
    // Too large gives infinity and too small gives zero, and the end pointer may be null.
    EXPECT_EQ(StringToDouble('.', "1e400", nullptr), HUGE_VAL);
    EXPECT_EQ(StringToDouble('.', "1e-400", nullptr), 0.0);
}

TEST_F(UnitText, FormatDoubleToString) {
    struct Case {
        double value;
        int digits;
        int scientific;
        int trim;
        const char* text;
    };
    // Digits are held between 0 and 10: 99 shows ten decimals and -3 shows none. Trimming takes
    // off trailing zeros, so 1234.50 becomes 1234.5. Very large or small values change to exponent
    // form without being asked, as 1.5E+12 does, while 0.00012345 stays plain. A negative value
    // that rounds to zero loses its sign.
    const Case cases[] = {
        {1234.5, 2, 0, 1, "1234.5"},
        {30.0, 4, 0, 1, "30"},
        {1234.5, 2, 0, 0, "1234.50"},
        {0.00001, 4, 0, 1, "0"},
        {-0.00001, 4, 0, 1, "0"},
        {-2.5, 1, 0, 1, "-2.5"},
        {63.25, 4, 1, 0, "6.3250E+01"},
        {0.0, 2, 1, 0, "0.00E+00"},
        {1.5e12, 2, 0, 1, "1.5E+12"},
        {0.00012345, 8, 0, 1, "0.00012345"},
        {0.0000012345, 10, 0, 1, "1.2345E-06"},
        {1e300, 2, 0, 1, "1E+300"},
        {1e20, 2, 0, 0, "1E+20"},
        {2.5, 99, 0, 0, "2.5000000000"},
        {0.125, -3, 0, 0, "0"},
        {999.996, 2, 0, 1, "1000"},
        {-1e-300, 3, 1, 1, "-1E-300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        char buffer[kDoubleTextSize];
        EXPECT_STREQ(DoubleToString('.', c.value, c.digits, buffer, nullptr, c.scientific, c.trim), c.text);
    }
    char buffer[kDoubleTextSize];
    uint16_t sign = 0;
    // Given a place for the sign, the routine reports it there as 1 and leaves the minus out of
    // the text.
    EXPECT_STREQ(DoubleToString(',', -3.25, 2, buffer, &sign, 0, 1), "3,25");
    EXPECT_EQ(sign, 1);
    char text[8] = "0.00";
    // A minus is put only before a text with a digit other than zero, so no "-0.00" appears. The
    // text is changed in place and needs room for one more character.
    EXPECT_STREQ(NegSign(text, 1), "0.00");
    char other[8] = "0.01";
    EXPECT_STREQ(NegSign(other, 1), "-0.01");
}

TEST_F(UnitText, FormatLinearSystems) {
    struct Case {
        double value;
        int system;
        int precision;
        const char* text;
    };
    // In the fraction systems the precision is a power of two: 4 means sixteenths, 5 means
    // thirty-seconds. 63.25 inches are 5 feet and 3.25 inches, hence 5'-3 1/4". Rounding carries
    // into the feet: 11.99 to the nearest quarter is 12, shown as 1'-0". Below one foot the feet
    // are left out, and a negative precision counts as 0. Systems 0 and 6 and a NaN give an empty
    // text.
    const Case cases[] = {
        {63.25, LU_ARCHITECTURAL, 4, "5'-3 1/4\""},
        {63.25, LU_ENGINEERING, 2, "5'-3.25\""},
        {0.0, LU_FRACTIONAL, 4, "0"},
        {11.99, LU_ARCHITECTURAL, 2, "1'-0\""},
        {11.999, LU_ENGINEERING, 2, "1'-0\""},
        {0.25, LU_ARCHITECTURAL, 4, "1/4\""},
        {5.5, LU_FRACTIONAL, 4, "5 1/2"},
        {-63.25, LU_ENGINEERING, 2, "-5'-3.25\""},
        {-0.0001, LU_DECIMAL, 2, "0"},
        {63.25, LU_SCIENTIFIC, 3, "6.325E+01"},
        {2.5, LU_DECIMAL, 4, "2.5"},
        {3.25, LU_ENGINEERING, 2, "3.25\""},
        {0.0, LU_ARCHITECTURAL, 4, "0\""},
        {7.4, LU_FRACTIONAL, 0, "7"},
        {-2.96875, LU_FRACTIONAL, 5, "-2 31/32"},
        {2.5, LU_DECIMAL, -2, "3"},
        {7.0, 6, 2, ""},
        {7.0, 0, 2, ""},
        {NAN, LU_DECIMAL, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Linear(c.value, c.system, c.precision), c.text);
    }
    char small[5];
    // Five bytes hold four characters and the terminator; the text is cut there and the cut length
    // returned.
    EXPECT_EQ(LinearUnitToText(63.25, LU_ARCHITECTURAL, small, sizeof small, 4), 4);
    EXPECT_STREQ(small, "5'-3");
    // Huge values keep to the buffer.
    EXPECT_FALSE(Linear(1e300, LU_ARCHITECTURAL, 4).empty());
}

TEST_F(UnitText, FormatAngularSystems) {
    struct Case {
        double value;
        int system;
        int direction;
        int precision;
        const char* text;
    };
    // For degrees, minutes and seconds, precision 0 stops at degrees, 1 at minutes and 2 to 4 at
    // whole seconds; above that come precision - 4 decimals, so 30.25 seconds show as 30.3 with 5.
    // Rounding carries upwards: 29.999999 becomes 30d0m0s. Bearings measure from the east-west
    // line after whole turns are taken off: 135 is 180 - 45, so N 45 W, 300 is 360 - 60, so S 60
    // E, and 725 leaves 5.
    const Case cases[] = {
        {30.5, AU_DMS, 0, 2, "30d30m0s"},
        {135, AU_BEARINGS, 0, 2, "N 45d0m0s W"},
        // Rounded at half a unit of the last digit shown, not at half a second.
        {30.5, AU_DMS, 0, 5, "30d30m0s"},
        {30.5, AU_DMS, 0, 4, "30d30m0s"},
        {30 + 15.0 / 60 + 30.25 / 3600, AU_DMS, 0, 6, "30d15m30.25s"},
        {30 + 15.0 / 60 + 30.25 / 3600, AU_DMS, 0, 5, "30d15m30.3s"},
        {29.999999, AU_DMS, 0, 5, "30d0m0s"},
        {30.9, AU_DMS, 0, 0, "31d"},
        {30.99, AU_DMS, 0, 1, "30d59m"},
        {-30.5, AU_DMS, 0, 3, "-30d30m0s"},
        {45, AU_DEGREES, 0, 2, "45"},
        {-12.345, AU_DEGREES, 0, 2, "-12.35"},
        {100, AU_GRADS, 0, 2, "100g"},
        {1.5, AU_RADIANS, 0, 4, "1.5r"},
        {30, AU_BEARINGS, 1, 2, "S 30d0m0s E"},
        {200, AU_BEARINGS, 0, 2, "S 20d0m0s W"},
        {300, AU_BEARINGS, 0, 2, "S 60d0m0s E"},
        {725, AU_BEARINGS, 0, 2, "N 5d0m0s E"},
        {-90, AU_BEARINGS, 0, 2, "S 90d0m0s W"},
        {30, 5, 0, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Angular(c.value, c.system, c.direction, c.precision), c.text);
    }
    // A huge bearing from a file reduces at once, as adding turns would.
    EXPECT_EQ(Angular(360.0 * 1099511627776.0 + 45, AU_BEARINGS, 0, 2), "N 45d0m0s E");
    // Even a value far beyond any exact count of turns must produce some text.
    EXPECT_FALSE(Angular(1e300, AU_BEARINGS, 0, 2).empty());
}

TEST_F(UnitText, ParseDistances) {
    using Parser = int32_t (*)(const char*, double*, int32_t);
    struct Case {
        Parser parser;
        const char* text;
        int consumed; // -1 refused
        double value;
        bool beeps;
    };
    // Values are in the text's own unit, inches for the feet and inch forms: 5'-3 1/2" is 60 +
    // 3.5. A leading minus covers feet and inches together, so -1'-6" is -18. Feet and inches need
    // a dash or blank between them. OnEngDist insists on a unit or mark, while OnFractDist stops
    // before a known unit, reading 2 characters of "5 mm", and refuses an unknown one. A zero
    // denominator or 40000 as numerator is refused with a beep.
    const Case cases[] = {
        {OnArchDist, "5'-3 1/2\"", 9, 63.5, false}, {OnArchDist, "5' 3-1/2", 8, 63.5, false},
        {OnArchDist, "12-1/2\"", 7, 12.5, false},   {OnArchDist, "5'3\"", -1, 0, false},
        {OnArchDist, "-1'-6\" ", 7, -18, false},    {OnArchDist, "2 ft", 4, 24, false},
        {OnArchDist, "3/4 in", 6, 0.75, false},     {OnArchDist, "5'-", -1, 0, false},
        {OnArchDist, "5 mm", -1, 0, false},         {OnArchDist, "5'-3 40000/2\"", -1, 0, true},
        {OnEngDist, "5'-3.25\"", 8, 63.25, false},  {OnEngDist, "3.25 in", 7, 3.25, false},
        {OnEngDist, "1.5'", 4, 18, false},          {OnEngDist, "3.25", -1, 0, false},
        {OnEngDist, "1'-1E-07\"", 9, 12 + 1e-7, false}, {OnEngDist, "2E-07\"", 6, 2e-7, false},
        {OnEngDist, "2E\"", -1, 0, false},
        {OnEngDist, "5'-3 1/4\"", -1, 0, false},    {OnFractDist, "-1 3/4", 6, -1.75, false},
        {OnFractDist, "3/4", 3, 0.75, false},       {OnFractDist, "5 mm", 2, 5, false},
        {OnFractDist, "5 mm x", -1, 0, false},      {OnFractDist, "5 xyz", -1, 0, false},
        {OnFractDist, "3-", -1, 0, false},          {OnFractDist, "1 3/0", -1, 0, true},
        {OnFractDist, "40000/2", -1, 0, true},      {OnFractDist, "", -1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        platform::DefaultHeadlessHost().Reset();
        // A value no row expects: finding 99 afterwards shows that a refused text left the
        // caller's number alone.
        double value = 99;
        EXPECT_EQ(c.parser(c.text, &value, 0), c.consumed);
        EXPECT_DOUBLE_EQ(value, c.consumed < 0 ? 99 : c.value);
        EXPECT_EQ(Beeps(), c.beeps ? 1u : 0u);
    }
}

TEST_F(UnitText, ParseAngles) {
    using Parser = int32_t (*)(const char*, double*, int32_t);
    struct Case {
        Parser parser;
        const char* text;
        int consumed;
        double value;
    };
    // Minutes and seconds are added as fractions of a degree: 10 + 30/60 + 36/3600 is 10.51, and
    // the 7.5 in "10d7.5" counts as minutes without a mark. A trailing blank makes OnDMSAngle
    // refuse. For bearings the letters choose the quadrant: S 30 E is 360 - 30 and S 10 W is 180 +
    // 10. Without a second letter the side is east, and lower case letters are refused.
    const Case cases[] = {
        {OnDMSAngle, "45d30m", 6, 45.5},
        {OnDMSAngle, "45d30m ", -1, 0},
        {OnDMSAngle, "30d30m0s", 8, 30.5},
        {OnDMSAngle, "-10d30m", 7, -10.5},
        {OnDMSAngle, "10deg30min36sec", 15, 10.51},
        {OnDMSAngle, "10d7.5", 6, 10.125},
        {OnDMSAngle, "45d", 3, 45}, // what precision 0 writes
        {OnDMSAngle, "-12.5deg", 8, -12.5},
        {OnDMSAngle, "45d ", -1, 0},
        {OnDMSAngle, "45", -1, 0},
        {OnSurvAngle, "N 30d E", 7, 30},
        // The inverse of the bearing formatter: the angle from the east-west line.
        {OnSurvAngle, "S 30d E", 7, 330},
        {OnSurvAngle, "N 45d0m0s W", 11, 135},
        {OnSurvAngle, "S 10 W", 6, 190},
        {OnSurvAngle, "N 10", 4, 10},
        {OnSurvAngle, "N 90d E", 7, 90},
        {OnSurvAngle, " N", 2, 180},
        {OnSurvAngle, "S ", 2, 180},
        {OnSurvAngle, "n 30 E", -1, 0},
        {OnSurvAngle, "X 30", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double value = 99;
        EXPECT_EQ(c.parser(c.text, &value, 0), c.consumed);
        // A small tolerance, because sixtieths and parts of 3600 have no exact binary form.
        EXPECT_NEAR(value, c.consumed < 0 ? 99 : c.value, 1e-12);
    }
}

TEST_F(UnitText, ParseLinearText) {
    struct Case {
        int system;
        const char* text;
        int unitAllowed;
        int result;
        double value;
        double factor;
        int end;
    };
    // System -1 accepts any of the forms. The factor is the size of an inch when the text itself
    // said inches, and 0 when the caller has to find the unit: "5 mm" gives 5, factor 0, and an
    // end at the m. With units not allowed the same text is refused.
    const Case cases[] = {
        {-1, "2 in", 1, 1, 2, 25.4, 4}, {-1, " 63.25 ", 1, 1, 63.25, 0, 7},
        {-1, "5 mm", 1, 1, 5, 0, 2},    {-1, "5'-3\"", 1, 1, 63, 25.4, 5},
        {-1, "1 1/2", 1, 1, 1.5, 0, 5}, {2, "5 mm", 0, 0, 0, 0, 0},
        {2, "5 mm", 1, 1, 5, 0, 2},     {2, "5 xyz", 1, 0, 0, 0, 0},
        {2, "abc", 1, 0, 0, 0, 0},      {2, "0", 1, 1, 0, 0, 1},
        {2, ".0", 1, 0, 0, 0, 0},       {1, "6.325E+01", 1, 1, 63.25, 0, 9},
        {3, "63.25", 1, 0, 0, 0, 0},    {4, "5'-3 1/4\"", 1, 1, 63.25, 25.4, 9},
        {5, "5 1/4", 1, 1, 5.25, 0, 5}, {6, "5", 1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double value = 99, factor = 99;
        const char* end = nullptr;
        EXPECT_EQ(LinearTextToUnit(c.system, c.text, &value, &factor, &end, c.unitAllowed), c.result);
        // Unlike the single parsers, a refusal here overwrites both results with 0, so the 99 must
        // be gone in every row.
        EXPECT_DOUBLE_EQ(value, c.value);
        EXPECT_DOUBLE_EQ(factor, c.factor);
        // On a refusal the end is not checked, so a caller should use it only after a result of 1.
        if (c.result) {
            EXPECT_EQ(end - c.text, c.end);
        }
    }
    // None of the refusals in the table may beep; only the number that is too large below does,
    // once.
    EXPECT_EQ(Beeps(), 0u);
    double value = 0;
    EXPECT_EQ(LinearTextToUnit(2, "1e39", &value, nullptr, nullptr, 1), 0);
    EXPECT_EQ(Beeps(), 1u);
}

TEST_F(UnitText, ParseAngularText) {
    struct Case {
        int system;
        const char* text;
        int result;
        double value;
        double factor;
    };
    // The factor turns the value into degrees: 0.9 for grads, 180 / pi for radians, 1/3600 for
    // seconds. It is 0 when no unit was recognised, as for "30" or "30dx". With a fixed system the
    // text must carry that system's marks, so a bare 31 is refused for degrees, minutes and
    // seconds.
    const Case cases[] = {
        {-1, "100g", 1, 100, 0.9},
        {-1, "1.5 r", 1, 1.5, 57.29577951308232},
        {-1, "30", 1, 30, 0},
        {-1, "N 30d E", 1, 30, 1},
        {-1, "45d30m", 1, 45.5, 1},
        {-1, "31d", 1, 31, 1},
        {-1, "90 s", 1, 90, 1.0 / 3600},
        {-1, "30dx", 1, 30, 0},
        {AU_DMS, "31d", 1, 31, 1},
        {AU_DMS, "31", 0, 0, 0},
        {AU_DEGREES, "x", 0, 0, 0},
        {AU_BEARINGS, "30", 0, 0, 0},
        {AU_GRADS, "-0", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double value = 99, factor = 99;
        EXPECT_EQ(AngularTextToUnit(c.system, c.text, &value, &factor, nullptr, 0), c.result);
        EXPECT_DOUBLE_EQ(value, c.value);
        EXPECT_DOUBLE_EQ(factor, c.factor);
    }
    EXPECT_EQ(Beeps(), 0u);
    double value = 5;
    // The value is out of range, so it is refused with a single beep; factor and end may be null.
    EXPECT_EQ(AngularTextToUnit(-1, "2e38", &value, nullptr, nullptr, 0), 0);
    EXPECT_EQ(Beeps(), 1u);
}

TEST_F(UnitText, NumbersBetweenUnits) {
    double value = 0;
    // With 0 as target the result is in millimetres; with kVarLUName below it is in the unit that
    // variable names, inches here, so "254 mm" gives 10.
    EXPECT_EQ(UnitsTextToNumericEx(vars_, 0, 0, "2 in", &value), 1);
    EXPECT_DOUBLE_EQ(value, 50.8);
    EXPECT_EQ(UnitsTextToNumericEx(vars_, 0, 0, "10", &value), 1) << "in the default unit, in";
    EXPECT_DOUBLE_EQ(value, 254);
    EXPECT_EQ(UnitsTextToNumericEx(vars_, 0, kVarLUName, "254 mm", &value), 1);
    EXPECT_DOUBLE_EQ(value, 10);
    EXPECT_EQ(UnitsTextToNumericEx(vars_, 0, 0, "1'-6\"", &value), 1);
    EXPECT_DOUBLE_EQ(value, 18 * 25.4);
    // Without variables there is no default unit, and the bare number comes back unscaled.
    EXPECT_EQ(UnitsTextToNumericEx(nullptr, 0, 0, "10", &value), 1);
    EXPECT_DOUBLE_EQ(value, 10);
    // Set to a known number first: an unknown unit and an empty text must both fail and leave it
    // at 7.
    value = 7;
    EXPECT_EQ(UnitsTextToNumericEx(vars_, 0, 0, "10 furlong", &value), 0);
    EXPECT_EQ(UnitsTextToNumericEx(vars_, 0, 0, "", &value), 0);
    EXPECT_EQ(value, 7);

    char text[32];
    // The result is the length of the text. The last argument decides whether the unit's name is
    // added.
    EXPECT_EQ(UnitsNumericToTextEx(vars_, 0, kVarLUName, 50.8, text, sizeof text, nullptr, 1), 4);
    EXPECT_STREQ(text, "2 in");
    EXPECT_EQ(UnitsNumericToTextEx(vars_, 0, kVarLUName, 50.8, text, sizeof text, "mm", 1), 7);
    EXPECT_STREQ(text, "50.8 mm");
    // An unknown unit name empties the buffer as well as returning 0, so the text of the previous
    // call cannot be taken for the answer.
    EXPECT_EQ(UnitsNumericToTextEx(vars_, 0, kVarLUName, 50.8, text, sizeof text, "furlong", 1), 0);
    EXPECT_STREQ(text, "");
    // Another target: four digits, decimal; $LUPAPER2 is pt.
    EXPECT_EQ(UnitsNumericToTextEx(vars_, 0, kVarLUName + 2, 25.4, text, sizeof text, nullptr, 1), 5);
    EXPECT_STREQ(text, "72 pt");
    // The source is now the default unit, so 1 means one inch, which is 72 points; without the
    // unit's name only the number is left.
    EXPECT_EQ(UnitsNumericToTextEx(vars_, kVarLUName, kVarLUName + 2, 1, text, sizeof text, nullptr, 0), 2);
    EXPECT_STREQ(text, "72");
    Set(kVarLUnits, "4");
    Set(kVarLUPrec, "4");
    // The value is in millimetres and is brought to 63.25 inches before it is split into feet and
    // inches.
    EXPECT_GT(UnitsNumericToTextEx(vars_, 0, kVarLUName, 63.25 * 25.4, text, sizeof text, nullptr, 1), 0);
    EXPECT_STREQ(text, "5'-3 1/4\"");
    // Leaving the unit out also drops the feet and inch marks, so the same length is shown as
    // plain inches with a fraction.
    EXPECT_GT(UnitsNumericToTextEx(vars_, kVarLUName, kVarLUName, 63.25, text, sizeof text, nullptr, 0), 0);
    EXPECT_STREQ(text, "63 1/4");
    EXPECT_EQ(UnitsNumericToTextEx(vars_, 0, kVarLUName, 1, text, 0, nullptr, 1), 0);
}

TEST_F(UnitText, LinearRoundTrips) {
    const double values[] = {0, 0.25, 63.25, 1234.5625, -17.75, 11.99};
    for (int system = LU_SCIENTIFIC; system <= LU_FRACTIONAL; ++system) {
        for (double value : values) {
            char text[64];
            LinearUnitToText(value, system, text, sizeof text, 4);
            SCOPED_TRACE(text);
            double back = 0;
            ASSERT_EQ(LinearTextToUnit(system, text, &back, nullptr, nullptr, 1), 1);
            // Half of the last place shown at precision 4: half of a sixteenth, or half of 0.0001.
            // In scientific form the last digit depends on the size of the number: 1234.5625 is
            // written as 1.2346E+03, which is off by 0.0375.
            double tolerance =
                system >= LU_ARCHITECTURAL ? 1.0 / 32 : (system == LU_SCIENTIFIC ? 0.05 : 5e-5);
            EXPECT_NEAR(back, value, tolerance);
        }
    }
}

// Every text the formatters write reads back through the parsers of its system to the value it
// shows: within half a unit of its last digit (of its smallest fraction), a bearing modulo a turn.
TEST_F(UnitText, EveryFormattedTextReadsBackToTheValueItShows) {
    const double values[] = {0,     0.5,  1,      11.99,     30.5,  45,       63.25, 89.9999,
                             90,    135,  179.97, 200.125,   270,   299.999,  -3.375, 1234.5678,
                             1e-5,  0.07, 359.999, 36000.25, -0.25, 12.0625, 1.6690975692865812e-07,
                             12.0000001}; // the last two: inches in exponent form
    for (int precision = 0; precision <= 8; ++precision) {
        for (double value : values) {
            for (int system = LU_SCIENTIFIC; system <= LU_FRACTIONAL; ++system) {
                char text[64];
                LinearUnitToText(value, system, text, sizeof text, precision);
                SCOPED_TRACE(std::string("linear ") + std::to_string(system) + " " + text);
                double back = 99;
                const char* end = nullptr;
                ASSERT_EQ(LinearTextToUnit(system, text, &back, nullptr, &end, 1), 1);
                // The parser has to use up the whole text, not merely find a number at its start.
                EXPECT_EQ(*end, '\0');
                // The smallest step the text can show: at precision 3 an eighth for the fraction
                // systems and 0.001 for the others.
                double unit = system >= LU_ARCHITECTURAL ? std::ldexp(1.0, -std::min(precision, 15))
                                                         : std::pow(10.0, -precision);
                // Scientific digits count from the first one, so the allowed error grows with the
                // value: 1234.5678 at precision 2 may be off by about 12. The tiny addend keeps
                // the tolerance above zero for the value 0.
                double tolerance = system == LU_SCIENTIFIC ? std::fabs(value) * unit + 1e-300 : unit / 2;
                EXPECT_NEAR(back, value, tolerance * 1.000001 + 1e-9);
            }
            for (int system = AU_DEGREES; system <= AU_BEARINGS; ++system) {
                for (int direction = 0; direction <= 1; ++direction) {
                    char text[64];
                    AngularUnitToText(value, system, direction, text, sizeof text, precision);
                    SCOPED_TRACE(std::string("angular ") + std::to_string(system) + " " + text);
                    double back = 99;
                    double factor = 0;
                    const char* end = nullptr;
                    ASSERT_EQ(AngularTextToUnit(system, text, &back, &factor, &end, direction), 1);
                    EXPECT_EQ(*end, '\0');
                    bool dms = system == AU_DMS || system == AU_BEARINGS;
                    // The step in degrees, following the formatter's levels: a degree, a minute, a
                    // second, then decimals of a second. At precision 5 it is 0.1 / 3600.
                    double unit = !dms ? std::pow(10.0, -precision)
                                  : precision == 0 ? 1.0
                                  : precision == 1 ? 1.0 / 60
                                  : precision < 4  ? 1.0 / 3600
                                                   : std::pow(10.0, -(precision - 4)) / 3600;
                    double difference = back - value;
                    if (system == AU_BEARINGS) {
                        // Bearings lose whole turns, so the nearest multiple of 360 is taken out:
                        // 36000.25 reads back near 0.25, a difference of about -36000, which is
                        // 100 turns.
                        difference -= 360 * std::round(difference / 360);
                    }
                    EXPECT_NEAR(difference, 0, unit * 1.000001 + 1e-9);
                }
            }
        }
    }
}

TEST_F(UnitText, AngleRoundTripsWithBaseAndDirection) {
    const char* systems[] = {"0", "1", "2", "3"};
    const double angles[] = {0.3, 2.0, 4.5, -1.0};
    for (const char* system : systems) {
        for (int relative = 0; relative <= 1; ++relative) {
            Set(kVarAUnits, system);
            Set(kVarAUPrec, "6");
            // A base of 90 and the other direction make a missing or doubled correction visible;
            // with 0 for both, such an error would cancel out.
            Set(kVarAngBase, "90");
            Set(kVarAngDir, "1");
            for (double angle : angles) {
                char text[64];
                ASSERT_GT(UnitsAngleToTextEx(vars_, angle, text, sizeof text, relative), 0);
                SCOPED_TRACE(std::string("system ") + system + ": " + text);
                double back = 99;
                ASSERT_EQ(UnitsTextToAngleEx(vars_, text, &back, relative), 1);
                // The angles are in radians, and reading back may return one that differs by full
                // turns, such as 2 pi - 1 for -1. Measured in turns, the difference only has to be
                // near a whole number.
                double turns = (back - angle) / (2 * kPi);
                EXPECT_NEAR(turns, std::round(turns), 1e-6);
            }
        }
    }
    // Bearings in every quadrant, both directions.
    Set(kVarAUnits, "4");
    Set(kVarAUPrec, "2");
    for (const char* direction : {"0", "1"}) {
        Set(kVarAngDir, direction);
        for (const char* base : {"0", "90"}) {
            Set(kVarAngBase, base);
            // One angle inside each quadrant, then 90, 180 and 0, where two quadrants meet and the
            // letters could go either way.
            for (double degrees : {30.0, 135.0, 200.0, 300.0, 90.0, 180.0, 0.0}) {
                char text[64];
                UnitsAngleToTextEx(vars_, degrees / 180 * kPi, text, sizeof text, 0);
                double back = 99;
                ASSERT_EQ(UnitsTextToAngleEx(vars_, text, &back, 0), 1) << text;
                double turns = (back - degrees / 180 * kPi) / (2 * kPi);
                EXPECT_NEAR(turns, std::round(turns), 1e-9) << text << " direction " << direction;
            }
        }
    }
    Set(kVarAngBase, "0");
    Set(kVarAngDir, "0");
    // This call returns degrees, while the one with the Ex name above works in radians.
    EXPECT_DOUBLE_EQ(UnitsTextToAngle(vars_, "N 30d E"), 30);
    double unchanged = 5;
    // A refused text must leave the caller's angle as it was.
    EXPECT_EQ(UnitsTextToAngleEx(vars_, "abc", &unchanged, 0), 0);
    EXPECT_EQ(unchanged, 5);
}

TEST_F(UnitText, TheSystemSeparatorIsHonoured) {
    kddb::test::TempFolder folder;
    folder.Write("WIN.INI", "[intl]\nsDecimal=,\n");
    platform::SetProgramFolder(folder.Path());
    // The folder alone changes nothing visible here: the separator is read again when this call
    // announces the change.
    KDDBWinIniChanged();
    EXPECT_EQ(Linear(3.25, LU_DECIMAL, 2), "3,25");
    EXPECT_EQ(Linear(63.25, LU_ENGINEERING, 2), "5'-3,25\"");
    EXPECT_EQ(Angular(30 + 15.0 / 60 + 30.25 / 3600, AU_DMS, 0, 6), "30d15m30,25s");
    double value = 0;
    // The comma must work for reading as well as for writing, in the linear and the angular
    // parsers alike.
    EXPECT_EQ(LinearTextToUnit(LU_DECIMAL, "3,25", &value, nullptr, nullptr, 1), 1);
    EXPECT_EQ(value, 3.25);
    EXPECT_EQ(OnEngDist("5'-3,25\"", &value, 0), 8);
    EXPECT_EQ(value, 63.25);
    EXPECT_EQ(OnDMSAngle("10d7,5", &value, 0), 6);
    EXPECT_EQ(value, 10.125);
    platform::SetProgramFolder("");
    // The separator applies to the whole process, so it has to be read again after the folder is
    // reset, or later tests would write commas.
    KDDBWinIniChanged();
}

TEST_F(UnitText, NumbersDoNotDependOnTheProcessLocale) {
    // The name of the same locale differs between systems, so the first one that setlocale accepts
    // is used.
    const char* german[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "German_Germany.1252"};
    const char* found = nullptr;
    for (const char* name : german) {
        if (std::setlocale(LC_NUMERIC, name)) {
            found = name;
            break;
        }
    }
    if (!found) {
        // Reached only when every attempt failed, and a failed setlocale leaves the locale
        // unchanged, so nothing has to be restored.
        GTEST_SKIP() << "no German locale on this machine";
    }
    // German writes a decimal comma, so a formatter or parser built on the C library's locale
    // would give "3,25" or stop reading at the point.
    EXPECT_EQ(Linear(3.25, LU_DECIMAL, 2), "3.25");
    EXPECT_EQ(StringToDouble('.', "3.25", nullptr), 3.25);
    double value = 0;
    EXPECT_EQ(UnitsTextToNumericEx(vars_, 0, 0, "2.5 mm", &value), 1);
    EXPECT_EQ(value, 2.5);
    // Back to the locale a C program starts with, since the setting holds for the whole process
    // and would reach the tests that follow.
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace
