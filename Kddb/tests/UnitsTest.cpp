/*
 * Checks the unit settings that a drawing keeps as text in its variable table, and the conversions
 * of angles, distances and vertices that depend on them. The fixture fills such a table with
 * defaults and installs a small table of linear units as the current one. A test then writes a
 * setting as text and reads its effect through the typed functions, which look unit names up in
 * the installed table. One test does without the fixture, to see what the getters answer when the
 * settings are missing.
 */
#include "kddb/Units.h"

#include "TableInternal.h"
#include "UnitsInternal.h"
#include "kddb/KddbRecords.h"
#include "kddb/Table.h"
#include "kddb/Variables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

constexpr double kPi = std::numbers::pi;

// A drawing's variable table filled with the built-in defaults, and the default linear units.
class Units : public ::testing::Test {
protected:
    void SetUp() override {
        vars_ = TableNewVar("_DrawingDefaults_", kFirstDrawingVariable, 250, 10, 32);
        char buffer[128];
        // Reading a missing variable stores its default, so this loop is what fills the table, and
        // the text left in the buffer is not used. The counter is wider than the 16-bit id, so it
        // can pass the last id without wrapping.
        for (uint32_t id = kFirstDrawingVariable; id <= kLastDrawingVariable; ++id) {
            TableGetStringVar(vars_, static_cast<uint16_t>(id), buffer, sizeof buffer);
        }
        units_ = TableNew("_LUnits_", 32, 0x2102);
        // The text of an entry is the size of the unit in millimetres, then its flags: looking up
        // "in" gives 25.4 and 29. Two names may share a size and still differ in flags, as "in"
        // and the double quote do.
        const char* entries[][2] = {{"in", "25.4,29"},           {"\"", "25.4,57"}, {"'", "304.8,17"},
                                    {"ft", "304.8,17"},          {"mm", "1.0,70"},  {"m", "1000.0,66"},
                                    {"pt", "0.35277777777778,4"}};
        for (auto& entry : entries) {
            TableEntryNew(units_, entry[0], kddb::TextBlockNew(entry[1]));
        }
        kddb::SetCurrentLinearUnits(units_);
    }
    void TearDown() override {
        // The current units point at units_, so they are cleared before that table is destroyed;
        // otherwise a later lookup would use a freed table.
        kddb::SetCurrentLinearUnits(nullptr);
        TableDestroy(units_, 2);
        TableDestroy(vars_, 2);
    }
    // A failed ASSERT leaves just this helper; the calling test records the failure and runs on
    // with the old setting.
    void Set(uint16_t id, const char* text) { ASSERT_EQ(TableSetStringVar(vars_, id, text), 1); }
    std::string Get(uint16_t id) {
        char buffer[128];
        TableGetStringVar(vars_, id, buffer, sizeof buffer);
        return buffer;
    }
    Table* vars_ = nullptr;
    Table* units_ = nullptr;
};

TEST_F(Units, DefaultsComeFromTheVariables) {
    EXPECT_EQ(UnitsGetLinearSystem(vars_), LU_DECIMAL);
    EXPECT_EQ(UnitsGetLinearPrec(vars_), 2);
    EXPECT_EQ(UnitsGetMeasureSystem(vars_), 1);
    EXPECT_EQ(UnitsGetAngularSystem(vars_), AU_DEGREES);
    EXPECT_EQ(UnitsGetAngularPrec(vars_), 2);
    EXPECT_EQ(UnitsGetAngularDirection(vars_), 0);
    EXPECT_EQ(UnitsGetAngularOffset(vars_), 0.0);
    char name[4];
    EXPECT_EQ(UnitsGetLinearUnit(vars_, name, sizeof name), 2);
    EXPECT_STREQ(name, "in");
    // The result counts the characters that were copied: a size of 3 leaves room for two and the
    // terminator. TableGetStringVar differs here, as it answers the full length of a text it had
    // to cut.
    EXPECT_EQ(UnitsGetAngularUnit(vars_, name, 3), 2); // cut to the buffer
    EXPECT_STREQ(name, "de");
    // The stored default of the linear factors is (1, 1, 1).
    Vertex factors{};
    ASSERT_EQ(UnitsGetLinearFactors(vars_, &factors), 1);
    EXPECT_EQ(factors.x, 1.0);
    EXPECT_EQ(factors.y, 1.0);
    EXPECT_EQ(factors.z, 1.0);
    EXPECT_DOUBLE_EQ(UnitsGetLinearUnitInMm(vars_), 25.4);
}

TEST(UnitsOfAnEmptyTable, GettersOnlyReadAndFallBack) {
    // A variable table that holds none of the settings: every getter answers its fallback, and the
    // table stays empty (no default is written into it).
    Table* vars = TableNewVar("_Unfilled_", kFirstDrawingVariable, 250, 10, 32);
    ASSERT_NE(vars, nullptr);
    EXPECT_EQ(UnitsGetLinearSystem(vars), LU_DECIMAL);
    // The fallback is 4, whereas the stored default gives 2, so this check also tells the two
    // sources apart.
    EXPECT_EQ(UnitsGetLinearPrec(vars), 4);
    EXPECT_EQ(UnitsGetMeasureSystem(vars), 1);
    EXPECT_EQ(UnitsGetAngularSystem(vars), AU_DEGREES);
    // The expected precision is read from the built-in default, with no table given, so the test
    // does not repeat its number.
    int32_t builtIn = -1;
    ASSERT_EQ(TableGetIntVarEx(nullptr, "$AUPREC", &builtIn), 1);
    EXPECT_EQ(UnitsGetAngularPrec(vars), builtIn);
    EXPECT_EQ(UnitsGetAngularDirection(vars), 0);
    EXPECT_EQ(UnitsGetAngularOffset(vars), 0.0);
    char name[16] = "x";
    EXPECT_EQ(UnitsGetLinearUnit(vars, name, sizeof name), 0);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(UnitsGetAngularUnit(vars, name, sizeof name), 0);
    Vertex factors{};
    EXPECT_EQ(UnitsGetLinearFactors(vars, &factors), 0);
    EXPECT_DOUBLE_EQ(UnitsDistanceIToU(vars, -3, 'X'), 3);
    EXPECT_DOUBLE_EQ(UnitsGetLinearUnitInMm(vars), 1.0);
    double value = 0;
    EXPECT_EQ(UnitsGetLUnitValue(vars, kVarLUName, &value), 0);
    // TableGetStringVar would have added an entry for a missing built-in variable; the count of 0
    // shows that the getters above do not read that way.
    EXPECT_EQ(TableCount(vars), 0);
    TableDestroy(vars, 2);
}

TEST_F(Units, GraphicDisplaySpaceForcesDecimalAtFourDigits) {
    Set(kVarLUnits, "4");
    Set(kVarLUPrec, "1");
    EXPECT_EQ(UnitsGetLinearSystem(vars_), LU_ARCHITECTURAL);
    EXPECT_EQ(UnitsGetLinearPrec(vars_), 1);
    // From here the getters answer decimal and 4 in place of the 4 (architectural) and 1 that were
    // set and read back above.
    Set(kVarGDSpace, "1");
    EXPECT_EQ(UnitsGetLinearSystem(vars_), LU_DECIMAL);
    EXPECT_EQ(UnitsGetLinearPrec(vars_), 4);
}

TEST_F(Units, SettersStoreWhatTheGettersRead) {
    // The bit above the low 16 is dropped: 0x10004 is stored as 4.
    EXPECT_EQ(UnitsSetLinearSystem(vars_, 0x10004), 1);
    EXPECT_EQ(Get(kVarLUnits), "4");
    EXPECT_EQ(UnitsSetAngularDirection(vars_, 5), 1);
    EXPECT_EQ(Get(kVarAngDir), "1");
    EXPECT_EQ(UnitsGetAngularDirection(vars_), 1);
    // This setter hands back the offset itself, not the 1 that the setters above answer.
    EXPECT_EQ(UnitsSetAngularOffset(vars_, -45.25), -45.25);
    EXPECT_EQ(Get(kVarAngBase), "-45.25");
    EXPECT_EQ(UnitsSetAngularSystem(vars_, AU_GRADS), 1);
    EXPECT_EQ(UnitsGetAngularSystem(vars_), AU_GRADS);
    EXPECT_EQ(UnitsSetLinearUnit(vars_, "mm"), 2);
    EXPECT_DOUBLE_EQ(UnitsGetLinearUnitInMm(vars_), 1.0);
    Vertex origin{};
    // These coordinates are exact in binary and short in decimal, so they can be compared with
    // EXPECT_EQ after the trip through text.
    origin.x = 1.5;
    origin.y = -2;
    origin.z = 0.125;
    EXPECT_EQ(UnitsSetLinearOrigin(vars_, &origin), 1);
    EXPECT_EQ(Get(kVarLUOrigin), "1.5,-2,0.125");
    Vertex back{};
    EXPECT_EQ(UnitsGetLinearOrigin(vars_, &back), 1);
    EXPECT_EQ(back.x, 1.5);
    EXPECT_EQ(back.y, -2.0);
    EXPECT_EQ(back.z, 0.125);
}

TEST_F(Units, UnitValuesOfVariables) {
    double value = 0;
    // Id 0 stands for the drawing's own linear unit, here "in"; the same 0 makes
    // UnitsGetDefaultUnit below answer the name held in kVarLUName.
    EXPECT_EQ(UnitsGetLUnitValue(vars_, 0, &value), 1);
    EXPECT_DOUBLE_EQ(value, 25.4);
    EXPECT_EQ(UnitsGetLUnitValue(vars_, kVarLUName + 2, &value), 1) << "$LUPAPER2 is pt";
    EXPECT_DOUBLE_EQ(value, 0.35277777777778);
    Set(kVarLUName, "furlong");
    // An unknown name fails but still sets the value to 1.0. UnitsGetLinearUnitInMm passes on just
    // that 1.0, so its caller cannot tell an unknown unit from millimetres.
    EXPECT_EQ(UnitsGetLUnitValue(vars_, kVarLUName, &value), 0);
    EXPECT_EQ(value, 1.0);
    EXPECT_EQ(UnitsGetLinearUnitInMm(vars_), 1.0);
    char name[16];
    EXPECT_EQ(UnitsGetDefaultUnit(vars_, 0, name, sizeof name), 7);
    EXPECT_STREQ(name, "furlong");
}

TEST_F(Units, AnglesBetweenInternalAndUserUnits) {
    // The base is written in degrees whatever the system is, and a non-zero relative leaves it
    // out.
    struct Case {
        const char* system;
        const char* base;
        const char* direction;
        double radians;
        int relative;
        double user;
    };
    // With base 90 and direction 1 the user angle is the base minus the internal angle, brought
    // into one turn. In the last case 90 - 180 = -90 degrees becomes 270 degrees, which is 300
    // grads. An angle 1e-9 radians short of a full turn must give 0, not almost 360.
    const Case cases[] = {
        {"0", "90", "1", 0, 0, 90},
        {"0", "90", "1", kPi / 2, 0, 0},
        {"0", "0", "0", -kPi / 2, 1, 270},
        {"0", "0", "0", 5 * kPi, 0, 180},
        {"2", "0", "0", kPi, 0, 200},
        {"3", "0", "0", kPi / 2, 0, kPi / 2},
        {"1", "30", "0", kPi / 2, 0, 60},
        {"0", "30", "0", kPi / 2, 1, 90},
        {"0", "0", "0", 2 * kPi - 1e-9, 0, 0},
        {"2", "90", "1", kPi, 0, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("system ") + c.system + " base " + c.base + " direction " + c.direction);
        Set(kVarAUnits, c.system);
        Set(kVarAngBase, c.base);
        Set(kVarAngDir, c.direction);
        EXPECT_NEAR(UnitsAngleIToU(vars_, c.radians, c.relative), c.user, 1e-9);
        // Back again: the same angle up to whole turns.
        double back = UnitsAngleUToI(vars_, c.user, c.relative);
        // For 5 * kPi the user angle is 180; if that comes back as kPi, the difference is -2
        // turns, which is whole and passes.
        double turns = (back - c.radians) / (2 * kPi);
        EXPECT_NEAR(turns, std::round(turns), 1e-9);
    }
    // The loop ends with grads set, so the settings are written again. These two checks pin the
    // internal angle itself, with no whole turns allowed.
    Set(kVarAUnits, "0");
    Set(kVarAngBase, "90");
    Set(kVarAngDir, "1");
    EXPECT_NEAR(UnitsAngleUToI(vars_, 90, 0), 0, 1e-12);
    EXPECT_NEAR(UnitsAngleUToI(vars_, 0, 0), kPi / 2, 1e-12);
}

TEST_F(Units, DistancesUseTheAxisFactorAndAreNeverNegative) {
    EXPECT_EQ(UnitsDistanceIToU(vars_, -3, 'x'), 3);
    Set(kVarLUFactors, "2,4,1");
    EXPECT_EQ(UnitsDistanceIToU(vars_, -3, 'X'), 6);
    EXPECT_EQ(UnitsDistanceIToU(vars_, -3, 'y'), 12);
    // The z factor is 1, yet the result is 3 * 4 = 12: a distance along z is scaled by the y
    // factor.
    EXPECT_EQ(UnitsDistanceIToU(vars_, 3, 'Z'), 12);
    EXPECT_EQ(UnitsDistanceUToI(vars_, -6, 'x'), 3);
    // A factor of zero counts as 1 in both directions, so the way back does not divide by zero.
    Set(kVarLUFactors, "0,4,1");
    EXPECT_EQ(UnitsDistanceIToU(vars_, -3, 'x'), 3);
    EXPECT_EQ(UnitsDistanceUToI(vars_, -3, 'x'), 3);
}

TEST_F(Units, VerticesUseFactorsAndOrigin) {
    Vertex in{};
    in.x = 1;
    in.y = 2;
    in.z = 3;
    Vertex out{};
    // With the stored default factors (1, 1, 1) the origin applies.
    Set(kVarLUOrigin, "10,20,30");
    UnitsVertexIToU(vars_, &in, &out);
    EXPECT_EQ(out.x, 11);
    EXPECT_EQ(out.y, 22);
    EXPECT_EQ(out.z, 33);
    // Each coordinate is multiplied by its factor before the origin is added: 1 * 2 + 10 = 12, 2 *
    // 4 + 20 = 28, 3 * 0.5 + 30 = 31.5. The way back subtracts first and then divides.
    Set(kVarLUFactors, "2,4,0.5");
    UnitsVertexIToU(vars_, &in, &out);
    EXPECT_EQ(out.x, 12);
    EXPECT_EQ(out.y, 28);
    EXPECT_EQ(out.z, 31.5);
    Vertex back{};
    UnitsVertexUToI(vars_, &out, &back);
    EXPECT_EQ(back.x, 1);
    EXPECT_EQ(back.y, 2);
    EXPECT_EQ(back.z, 3);
    // A zero factor copies the vertex.
    Set(kVarLUFactors, "2,4,0");
    UnitsVertexIToU(vars_, &in, &out);
    // One zero is enough to switch off the whole conversion: x is 1 and not 12, though its own
    // factor is 2.
    EXPECT_EQ(out.x, 1);
    EXPECT_EQ(out.z, 3);
}

TEST_F(Units, UnreadableFactorsFallBackToOneOneZero) {
    // Unreadable factors do not act like a stored 1,1,1, which would give 11, 22, 33 with this
    // origin. The vertex comes through unchanged, as it does with a zero factor.
    Set(kVarLUFactors, "not a vertex");
    Set(kVarLUOrigin, "10,20,30");
    EXPECT_EQ(UnitsDistanceIToU(vars_, -3, 'x'), 3);
    Vertex factors{};
    EXPECT_EQ(UnitsGetLinearFactors(vars_, &factors), 0);
    Vertex in{};
    in.x = 1;
    in.y = 2;
    in.z = 3;
    Vertex out{};
    UnitsVertexIToU(vars_, &in, &out);
    EXPECT_EQ(out.x, 1);
    EXPECT_EQ(out.y, 2);
    EXPECT_EQ(out.z, 3);
}

TEST_F(Units, LinearUnitLookupTakesTheNameAtTheStart) {
    double value = 0;
    uint16_t flags = 0;
    EXPECT_EQ(kddb::LinearUnitLookup(units_, "in", nullptr, &value, &flags), 1);
    EXPECT_EQ(value, 25.4);
    EXPECT_EQ(flags, 29);
    EXPECT_EQ(kddb::LinearUnitLookup(units_, "'-3", nullptr, &value, &flags), 1);
    EXPECT_EQ(value, 304.8);
    // A failed lookup overwrites both outputs with 1.0 and 0, so nothing of the 304.8 found before
    // remains.
    EXPECT_EQ(kddb::LinearUnitLookup(units_, "furlong", nullptr, &value, &flags), 0);
    EXPECT_EQ(value, 1.0);
    EXPECT_EQ(flags, 0);
    // The text holds no name, so the one in the third argument is looked up. The flags pointer may
    // be null.
    EXPECT_EQ(kddb::LinearUnitLookup(units_, "", "MM", &value, nullptr), 1) << "names are case-blind";
    EXPECT_EQ(value, 1.0);
    EXPECT_EQ(kddb::UnitNameLength("mm 3"), 2);
    EXPECT_EQ(kddb::UnitNameLength("\"x"), 2);
    EXPECT_EQ(kddb::UnitNameLength("-in"), 0) << "no unit name begins with a dash";
    EXPECT_EQ(kddb::UnitNameLength(std::string(40, 'a').c_str()), kddb::kMaxUnitName);
}

} // namespace
