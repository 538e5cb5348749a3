/*
 * Tests the exchange functions that carry lengths, angles, scales, styles and table variables
 * between dialog controls and the program's values. The fixture opens an application and a
 * drawing, whose defaults table sets the units and holds the variables under test. A test loads a
 * value into a control or puts text or a selection there, then saves it back and checks the value,
 * the outcome, the beeps and the messages. Expected unit texts mostly come from the drawing engine
 * itself, so the tests check agreement with it. In the failing cases, flag 1 gives Failed and flag
 * 0 gives the silent Refused.
 */
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

#include "ExchangeFixture.h"
#include "kdprop/ComboControl.h"
#include "kdprop/DataExchange.h"
#include "kdprop/FontControls.h"
#include "kdprop/UnitExchange.h"

#include "kddb/App.h"
#include "kddb/Drawing.h"
#include "kddb/DrawingScale.h"
#include "kddb/Table.h"
#include "kddb/UnitText.h"
#include "kddb/Units.h"
#include "kddb/Variables.h"

namespace kdprop::test {
namespace {

// Ids of variables in the drawing's defaults table. Each is read and written with the call for its
// own type: text, number or integer.
constexpr uint16_t kLuName = 20531;
constexpr uint16_t kLuPaper1 = 20532;
constexpr uint16_t kLuPaper2 = 20533;
constexpr uint16_t kGdSpace = 20536;
constexpr uint16_t kFilletRad = 20502; // a number
constexpr uint16_t kCopyRows = 20514;  // an integer
constexpr uint16_t kMenu = 20503;      // a text
constexpr uint16_t kTraceWid = 20500;  // a number held in inches

class UnitExchangeTest : public ExchangeTest {
protected:
    // A failed assertion here skips the test body, yet GoogleTest still runs TearDown.
    void SetUp() override {
        ExchangeTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        const std::string ini = folder.filePath("KDW30.INI").toStdString();
        // The application is started on a copy in the temporary folder, so whatever it does to its
        // settings file leaves the test data as it was.
        ASSERT_TRUE(QFile::copy(QStringLiteral(KDW_TESTDATA_DIR "/KDW30.INI"), QString::fromStdString(ini)));
        app = AppNewEx(nullptr, nullptr, ini.c_str(), nullptr, "Zandorin", 3);
        ASSERT_NE(app, nullptr);
        drawing = AppDrawingNew(app, 1);
        ASSERT_NE(drawing, nullptr);
        // The table is reached through the drawing, and TearDown disposes only of the drawing and
        // the application.
        vars = DrawingGetTable(drawing, "_DrawingDefaults_");
        ASSERT_NE(vars, nullptr);
    }
    void TearDown() override {
        // Goes in reverse of the set-up: the window first, while the drawing its controls may use
        // still exists, then the drawing, then the application that it was made from.
        dialog.DestroyWindow();
        DrawingDispose(&drawing);
        AppDispose(&app);
        ExchangeTest::TearDown();
    }
    // Sets what the expected texts depend on: the linear system, the drawing unit and the first
    // paper unit. Later calls overwrite earlier ones, so a test can switch units midway.
    void Units(uint16_t system, const char* drawingUnit, const char* paperUnit) {
        UnitsSetLinearSystem(vars, system);
        TableSetStringVar(vars, kLuName, drawingUnit);
        TableSetStringVar(vars, kLuPaper1, paperUnit);
    }
    // What the engine writes for a length under the units now set. Call it after Units, since the
    // same number gives another text in another system.
    std::string EngineLength(double value, int unitSel = 0) {
        char text[256] = "";
        DrawingStdNumericToText(drawing, value, text, sizeof text, unitSel);
        return text;
    }
    std::string EngineAngle(double value) {
        char text[256] = "";
        DrawingStdAngleToText(drawing, value, text, sizeof text, 0);
        return text;
    }
    // Takes millimetres whatever the paper unit is; the text comes out in the first paper unit, so
    // 25.4 stands for one inch when that unit is "in".
    std::string PaperText(double millimetres) {
        char text[256] = "";
        UnitsNumericToTextEx(vars, 0, kLuPaper1, millimetres, text, sizeof text, nullptr, 1);
        return text;
    }

    // Removed with the fixture object, after TearDown, so the settings file is there for as long
    // as the application is.
    QTemporaryDir folder;
    // These start as null because TearDown runs even when SetUp stopped before setting them.
    App* app = nullptr;
    Drawing* drawing = nullptr;
    Table* vars = nullptr;
};

TEST_F(UnitExchangeTest, LengthsInTheUnitsTheDrawingSets) {
    struct Setup {
        uint16_t system;
        const char* unit;
        const char* paper;
        uint16_t space;
    };
    const Setup setups[] = {
        {LU_ARCHITECTURAL, "in", "in", 0}, {LU_DECIMAL, "mm", "mm", 0}, {LU_ENGINEERING, "ft", "in", 0},
        {LU_FRACTIONAL, "in", "in", 0},    {LU_SCIENTIFIC, "m", "mm", 0}, {LU_DECIMAL, "m", "cm", 1},
    };
    for (const Setup& s : setups) {
        Units(s.system, s.unit, s.paper);
        TableSetIntVar(vars, kGdSpace, s.space);
        // Covers a fraction, zero, a negative and a larger length under each setup, 24 round trips
        // in all.
        for (const double length : {12.5, 0.0, -3.25, 1234.0625}) {
            SCOPED_TRACE(std::string(s.unit) + " system " + std::to_string(s.system) + " space " +
                         std::to_string(s.space) + ": " + std::to_string(length));
            double value = length;
            ASSERT_EQ(Load([&](ui::DataExchange* dx) { return DDX_TextLinear(1, dx, kEdit, value, drawing, 0, 0, 0); }),
                      Outcome::Done);
            const std::string shown = Text(kEdit);
            EXPECT_EQ(shown, EngineLength(length));
            // Read back, the text gives what the engine reads from it.
            double expected = 0;
            // The text may be rounded, so the value to expect is what the engine reads from the
            // text, not the length that was loaded.
            ASSERT_EQ(DrawingStdTextToNumeric(drawing, shown.c_str(), &expected, 0), 1);
            // A value none of the lengths has, so a save that wrote nothing would show.
            value = -99;
            ASSERT_EQ(Save([&](ui::DataExchange* dx) { return DDX_TextLinear(1, dx, kEdit, value, drawing, 0, 0, 0); }),
                      Outcome::Done);
            EXPECT_DOUBLE_EQ(value, expected);
        }
    }
    EXPECT_EQ(Beeps(), 0);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(UnitExchangeTest, ALengthTheDrawingCannotReadFailsWithABeepAndKeepsTheFocus) {
    Units(LU_DECIMAL, "mm", "mm");
    struct Case {
        const char* text;
        int flag;
        int blank;
        Outcome outcome;
        double value;
        int beeps;
    };
    // Each case starts from 1.0 and passes 5.0 as the default. A text that cannot be read, or a
    // blank that is not allowed, leaves 5.0 in the value whether or not the user hears of it; an
    // allowed blank gives 0.
    const Case cases[] = {
        {"", 1, 1, Outcome::Done, 0.0, 0},           // blank allowed: 0
        {" \t", 1, 1, Outcome::Done, 0.0, 0},
        {"", 1, 0, Outcome::Failed, 5.0, 1},         // the default, and the user hears it
        {"abc", 1, 0, Outcome::Failed, 5.0, 1},
        {"abc", 0, 0, Outcome::Refused, 5.0, 0},     // a quiet probe stays quiet
        {"Indeterminate", 1, 0, Outcome::Failed, 5.0, 1},
        {"25.4", 1, 0, Outcome::Done, 25.4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\" flag " + std::to_string(c.flag));
        host().ClearCalls();
        SetText(kEdit, c.text);
        // Puts the focus elsewhere first, so that finding it on the field after a failure proves
        // that the exchange moved it there.
        Item(kOtherEdit)->setFocus();
        double value = 1.0;
        // Compares the outcomes by name, so a mismatch prints as words.
        EXPECT_STREQ(Name(Save([&](ui::DataExchange* dx) {
                         return DDX_TextLinear(c.flag, dx, kEdit, value, drawing, 5.0, 0, c.blank);
                     })),
                     Name(c.outcome));
        EXPECT_DOUBLE_EQ(value, c.value);
        EXPECT_EQ(Beeps(), c.beeps);
        EXPECT_TRUE(Messages().empty()); // no message box: the field itself is the message
        if (c.outcome == Outcome::Failed) {
            EXPECT_EQ(dialog.focusWidget(), Item(kEdit));
        }
    }
    // The indeterminate value shows as the engine writes it; a disabled field with blanks allowed is empty.
    double huge = HUGE_VAL;
    Load([&](ui::DataExchange* dx) { return DDX_TextLinear(1, dx, kEdit, huge, drawing, 0, 0, 0); });
    EXPECT_EQ(Text(kEdit), "Indeterminate");
    Item(kEdit)->setEnabled(false);
    double one = 1;
    Load([&](ui::DataExchange* dx) { return DDX_TextLinear(1, dx, kEdit, one, drawing, 0, 0, 1); });
    EXPECT_EQ(Text(kEdit), "");
    // Without a drawing nothing changes.
    host().ClearCalls();
    // With no drawing, even the default is not written: 3 stays, although 0 is passed. Of the two
    // saves only the one with flag 1 beeps, which makes the count 1.
    double untouched = 3;
    EXPECT_EQ(Save([&](ui::DataExchange* dx) { return DDX_TextLinear(0, dx, kEdit, untouched, nullptr, 0, 0, 0); }),
              Outcome::Refused);
    EXPECT_EQ(Save([&](ui::DataExchange* dx) { return DDX_TextLinear(1, dx, kEdit, untouched, nullptr, 0, 0, 0); }),
              Outcome::Failed);
    EXPECT_EQ(untouched, 3);
    EXPECT_EQ(Beeps(), 1);
}

TEST_F(UnitExchangeTest, AnglesInEachSystemAndRadiansInDegrees) {
    // Each angular system is set on the same table, so the four angles, given in radians, go
    // through five ways of writing them.
    for (const uint16_t system : {AU_DEGREES, AU_DMS, AU_GRADS, AU_RADIANS, AU_BEARINGS}) {
        UnitsSetAngularSystem(vars, system);
        for (const double angle : {std::numbers::pi / 2, 0.0, 1.0, 5.5}) {
            SCOPED_TRACE("system " + std::to_string(system) + ": " + std::to_string(angle));
            double value = angle;
            ASSERT_EQ(Load([&](ui::DataExchange* dx) { return DDX_TextAngular(1, dx, kEdit, value, drawing, 0); }),
                      Outcome::Done);
            EXPECT_EQ(Text(kEdit), EngineAngle(angle));
            double expected = 0;
            ASSERT_EQ(DrawingStdTextToAngle(drawing, Text(kEdit).c_str(), &expected, 0), 1);
            // None of the angles is negative, so -1 shows up if the save wrote nothing.
            value = -1;
            ASSERT_EQ(Save([&](ui::DataExchange* dx) { return DDX_TextAngular(1, dx, kEdit, value, drawing, 0); }),
                      Outcome::Done);
            EXPECT_DOUBLE_EQ(value, expected);
        }
    }
    SetText(kEdit, "not an angle");
    // Unlike a length, an angle that cannot be read leaves the value alone; there is no default to
    // fall back on.
    double angle = 2.0;
    EXPECT_EQ(Save([&](ui::DataExchange* dx) { return DDX_TextAngular(1, dx, kEdit, angle, drawing, 0); }),
              Outcome::Failed);
    EXPECT_EQ(angle, 2.0);
    EXPECT_EQ(Beeps(), 1);

    // This pair takes no drawing, so the angular system left by the loop does not matter: the
    // field holds plain degrees, and pi / 2 shows as 90.
    double radians = std::numbers::pi / 2;
    Load([&](ui::DataExchange* dx) { return DDX_TextRadians(1, dx, kEdit, radians); });
    EXPECT_EQ(Text(kEdit), "90");
    SetText(kEdit, "45");
    Save([&](ui::DataExchange* dx) { return DDX_TextRadians(1, dx, kEdit, radians); });
    EXPECT_DOUBLE_EQ(radians, std::numbers::pi / 4);
    // A text that is no number ends as 0 here; the value does not keep its pi / 4.
    SetText(kEdit, "*****");
    Save([&](ui::DataExchange* dx) { return DDX_TextRadians(1, dx, kEdit, radians); });
    EXPECT_EQ(radians, 0.0);
}

TEST_F(UnitExchangeTest, PaperLengths) {
    // The drawing unit and the paper unit differ on purpose: world lengths are in inches and the
    // field shows millimetres.
    Units(LU_DECIMAL, "in", "mm");
    double world = 1.0;
    // Scale 0 fails at once; scale 2 with an inch world unit shows 1 as 50.8 millimetres on paper.
    EXPECT_EQ(Load([&](ui::DataExchange* dx) { return DDX_TextPaperWorld(0, dx, kEdit, world, drawing, 0.0, 0); }),
              Outcome::Refused);
    EXPECT_EQ(Load([&](ui::DataExchange* dx) { return DDX_TextPaperWorld(1, dx, kEdit, world, drawing, 2.0, 0); }),
              Outcome::Done);
    EXPECT_EQ(Text(kEdit), PaperText(50.8));
    // The way back divides by the unit and the scale: 101.6 / 25.4 / 2 = 2 inches in the world.
    SetText(kEdit, PaperText(101.6));
    EXPECT_EQ(Save([&](ui::DataExchange* dx) { return DDX_TextPaperWorld(1, dx, kEdit, world, drawing, 2.0, 0); }),
              Outcome::Done);
    EXPECT_NEAR(world, 2.0, 1e-9);

    // From here on a bare number means inches. The next function still keeps its value in
    // millimetres, so 25.4 shows as one inch and a typed 2 comes back as 50.8.
    TableSetStringVar(vars, kLuPaper1, "in");
    double millimetres = 25.4;
    Load([&](ui::DataExchange* dx) { return DDX_TextPaperMM(1, dx, kEdit, millimetres, drawing, 0); });
    EXPECT_EQ(Text(kEdit), PaperText(25.4));
    SetText(kEdit, "2"); // a bare number is in the first paper unit
    Save([&](ui::DataExchange* dx) { return DDX_TextPaperMM(1, dx, kEdit, millimetres, drawing, 0); });
    EXPECT_NEAR(millimetres, 50.8, 1e-9);
    // A unit typed with the number wins over the paper unit. DDX_TextPaper keeps inches, so 10 mm
    // becomes 10 / 25.4, about 0.394.
    SetText(kEdit, "10 mm");
    double inches = 0;
    Save([&](ui::DataExchange* dx) { return DDX_TextPaper(1, dx, kEdit, inches, drawing, 0); });
    EXPECT_NEAR(inches, 10 / 25.4, 1e-9);
    // A failed read leaves the inches of the step before; only the allowed blank below, with the
    // last argument 1, sets them to 0.
    SetText(kEdit, "ten");
    EXPECT_EQ(Save([&](ui::DataExchange* dx) { return DDX_TextPaper(1, dx, kEdit, inches, drawing, 0); }),
              Outcome::Failed);
    EXPECT_NEAR(inches, 10 / 25.4, 1e-9);
    SetText(kEdit, "");
    EXPECT_EQ(Save([&](ui::DataExchange* dx) { return DDX_TextPaper(1, dx, kEdit, inches, drawing, 1); }),
              Outcome::Done);
    EXPECT_EQ(inches, 0.0);
}

TEST_F(UnitExchangeTest, BlankFieldsSaveAsZero) {
    // Both start at 9, so the zeros must come from the save. Spaces and tabs count as blank.
    unsigned count = 9;
    double number = 9;
    SetText(kEdit, " \t");
    EXPECT_EQ(Save([&](ui::DataExchange* dx) { return DDX_TextBlank(1, dx, kEdit, count); }), Outcome::Done);
    EXPECT_EQ(Save([&](ui::DataExchange* dx) { return DDX_TextBlank(1, dx, kEdit, number); }), Outcome::Done);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(number, 0.0);
    SetText(kEdit, "12");
    Save([&](ui::DataExchange* dx) { return DDX_TextBlank(1, dx, kEdit, count); });
    EXPECT_EQ(count, 12u);
    // Digits followed by other text are refused as a whole, not read as 12 up to the space. The 12
    // that the load shows next is the one saved before.
    SetText(kEdit, "12 apples");
    EXPECT_EQ(Save([&](ui::DataExchange* dx) { return DDX_TextBlank(1, dx, kEdit, count); }), Outcome::Failed);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Please enter a positive integer."}));
    Load([&](ui::DataExchange* dx) { return DDX_TextBlank(1, dx, kEdit, count); });
    EXPECT_EQ(Text(kEdit), "12");
    // A disabled field is loaded as empty, even though the number is 0 and could be shown.
    Item(kEdit)->setEnabled(false);
    Load([&](ui::DataExchange* dx) { return DDX_TextBlank(1, dx, kEdit, number); });
    EXPECT_EQ(Text(kEdit), "");
}

TEST_F(UnitExchangeTest, VariablesOfVariableTables) {
    TableSetNumericVar(vars, kFilletRad, 2.5);
    // The last two arguments are the lowest and highest value allowed. Loading 2.5 lies within 0
    // to 10; the 12 typed next does not.
    Load([&](ui::DataExchange* dx) { return DDX_TextVarNumeric(1, dx, kEdit, vars, kFilletRad, 0, 10); });
    EXPECT_EQ(Text(kEdit), "2.5");
    SetText(kEdit, "12");
    EXPECT_EQ(Save([&](ui::DataExchange* dx) { return DDX_TextVarNumeric(1, dx, kEdit, vars, kFilletRad, 0, 10); }),
              Outcome::Failed);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Please enter a number between 0 and 10."}));
    // The variable is written only once the value has passed its range, so 2.5 is still there
    // after the message.
    double stored = 0;
    TableGetNumericVar(vars, kFilletRad, &stored);
    EXPECT_EQ(stored, 2.5);
    EXPECT_EQ(Save([&](ui::DataExchange* dx) { return DDX_TextVarNumeric(1, dx, kEdit, vars, kFilletRad, 0, 0); }),
              Outcome::Done); // no range
    TableGetNumericVar(vars, kFilletRad, &stored);
    EXPECT_EQ(stored, 12.0);

    SetText(kEdit, "7");
    // The range is 1 to 5, so 7 fails and the 4 below is stored.
    EXPECT_EQ(Save([&](ui::DataExchange* dx) { return DDX_TextVarInt(1, dx, kEdit, vars, kCopyRows, 1, 5); }),
              Outcome::Failed);
    SetText(kEdit, "4");
    EXPECT_EQ(Save([&](ui::DataExchange* dx) { return DDX_TextVarInt(1, dx, kEdit, vars, kCopyRows, 1, 5); }),
              Outcome::Done);
    int32_t rows = 0;
    TableGetIntVar(vars, kCopyRows, &rows);
    EXPECT_EQ(rows, 4);
    // Reading the messages also empties the list. This drops the one for the 7, or the check for a
    // single message further down would find two.
    Messages();

    SetText(kOtherEdit, "my menu");
    Save([&](ui::DataExchange* dx) { return DDX_TextVarString(1, dx, kOtherEdit, vars, kMenu); });
    char text[64] = "";
    TableGetStringVar(vars, kMenu, text, sizeof text);
    EXPECT_STREQ(text, "my menu");
    // Emptied first, so the text seen after the load can only have come from the variable.
    SetText(kOtherEdit, "");
    Load([&](ui::DataExchange* dx) { return DDX_TextVarString(1, dx, kOtherEdit, vars, kMenu); });
    EXPECT_EQ(Text(kOtherEdit), "my menu");

    // A variable held in inches, shown in the paper unit.
    TableSetStringVar(vars, kLuPaper1, "mm");
    // 0.5 inch is 12.7 mm, which is what the field must show.
    TableSetNumericVar(vars, kTraceWid, 0.5);
    Load([&](ui::DataExchange* dx) {
        return DDX_TextVarDeviceInches(1, dx, kEdit, vars, vars, kTraceWid, 0, 1, kIdpParseRealRange);
    });
    EXPECT_EQ(Text(kEdit), PaperText(12.7));
    // The range of 0 to 1 applies to the inches that are stored, not to the millimetres typed:
    // 50.8 mm is 2 inches and fails, while 12.7 mm would fail if it were taken as typed but passes
    // as 0.5.
    SetText(kEdit, "50.8");
    EXPECT_EQ(Save([&](ui::DataExchange* dx) {
                  return DDX_TextVarDeviceInches(1, dx, kEdit, vars, vars, kTraceWid, 0, 1, kIdpParseRealRange);
              }),
              Outcome::Failed);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Please enter a number between 0 and 1."}));
    SetText(kEdit, "12.7");
    Save([&](ui::DataExchange* dx) {
        return DDX_TextVarDeviceInches(1, dx, kEdit, vars, vars, kTraceWid, 0, 1, kIdpParseRealRange);
    });
    TableGetNumericVar(vars, kTraceWid, &stored);
    EXPECT_NEAR(stored, 0.5, 1e-12);
    SetText(kEdit, "wide");
    EXPECT_EQ(Save([&](ui::DataExchange* dx) {
                  return DDX_TextVarDeviceInches(1, dx, kEdit, vars, vars, kTraceWid, 0, 0, 0);
              }),
              Outcome::Failed);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Please enter a number."}));
}

TEST_F(UnitExchangeTest, RadioMapsAndVariablesAsButtons) {
    // Entry 0 is the value for no button chosen, and button n, counted from 0, stands for entry n
    // + 1. So 20, at entry 2, checks the middle button, and 7 checks none.
    int map[] = {7, 10, 20, 30};
    // Returns the positions of the checked buttons, counted from 0. A list, not one number, also
    // shows none checked or more than one.
    auto checked = [&] {
        std::vector<int> ids;
        for (int id = kRadio; id < kRadio + 3; ++id) {
            if (static_cast<QRadioButton*>(Item(id))->isChecked())
                ids.push_back(id - kRadio);
        }
        return ids;
    };
    int value = 20;
    Load([&](ui::DataExchange* dx) { return DDX_RadioMap(1, dx, kRadio, value, map, 4); });
    EXPECT_EQ(checked(), std::vector<int>{1});
    value = 7;
    Load([&](ui::DataExchange* dx) { return DDX_RadioMap(1, dx, kRadio, value, map, 4); });
    EXPECT_TRUE(checked().empty());
    Save([&](ui::DataExchange* dx) { return DDX_RadioMap(1, dx, kRadio, value, map, 4); });
    EXPECT_EQ(value, 7);
    // Checks the third button, which is entry 3 of the map: 30.
    dialog.CheckRadioButton(kRadio, kRadio + 2, kRadio + 2);
    Save([&](ui::DataExchange* dx) { return DDX_RadioMap(1, dx, kRadio, value, map, 4); });
    EXPECT_EQ(value, 30);
    // A button beyond the map is no value: the field says so with a beep.
    int shortMap[] = {0, 1};
    EXPECT_EQ(Save([&](ui::DataExchange* dx) { return DDX_RadioMap(1, dx, kRadio, value, shortMap, 2); }),
              Outcome::Failed);
    EXPECT_EQ(Beeps(), 1);

    // The same rule with the value kept in a table variable: 200 is entry 2 and checks the middle
    // button, and the first button stores entry 1, which is 100.
    long longMap[] = {-1, 100, 200, 300};
    TableSetIntVar(vars, kCopyRows, 200);
    Load([&](ui::DataExchange* dx) { return DDX_RadioVarIntMap(1, dx, kRadio, vars, kCopyRows, longMap, 4); });
    EXPECT_EQ(checked(), std::vector<int>{1});
    dialog.CheckRadioButton(kRadio, kRadio + 2, kRadio);
    Save([&](ui::DataExchange* dx) { return DDX_RadioVarIntMap(1, dx, kRadio, vars, kCopyRows, longMap, 4); });
    int32_t stored = 0;
    TableGetIntVar(vars, kCopyRows, &stored);
    EXPECT_EQ(stored, 100);

    // Without a map the variable is the button's position itself, so 2 is the third button and the
    // first one stores 0.
    TableSetIntVar(vars, kCopyRows, 2);
    Load([&](ui::DataExchange* dx) { return DDX_RadioVarInt(1, dx, kRadio, vars, kCopyRows); });
    EXPECT_EQ(checked(), std::vector<int>{2});
    dialog.CheckRadioButton(kRadio, kRadio + 2, kRadio);
    Save([&](ui::DataExchange* dx) { return DDX_RadioVarInt(1, dx, kRadio, vars, kCopyRows); });
    TableGetIntVar(vars, kCopyRows, &stored);
    EXPECT_EQ(stored, 0);

    TableSetIntVar(vars, kCopyRows, 2);
    // The check box state is stored as it is: 2 is the third state and 1 is checked.
    Load([&](ui::DataExchange* dx) { return DDX_CheckVarInt(1, dx, kThreeState, vars, kCopyRows); });
    EXPECT_EQ(dialog.IsDlgButtonChecked(kThreeState), 2);
    dialog.CheckDlgButton(kThreeState, 1);
    Save([&](ui::DataExchange* dx) { return DDX_CheckVarInt(1, dx, kThreeState, vars, kCopyRows); });
    TableGetIntVar(vars, kCopyRows, &stored);
    EXPECT_EQ(stored, 1);
}

TEST_F(UnitExchangeTest, TableIdsColoursAndNames) {
    // An item starts with its id as eight hexadecimal digits, then a tab and the name. The id is
    // found by that number, so 0xB selects "Eleven" at position 1.
    for (const char* item : {"0000000A\tTen", "0000000B\tEleven", "0000000C\tTwelve"}) {
        List()->AddString(item);
        Combo(kDropList)->AddString(item);
    }
    unsigned id = 0xB;
    Load([&](ui::DataExchange* dx) { return DDX_LBTableIndex(1, dx, kList, id); });
    EXPECT_EQ(List()->GetCurSel(), 1);
    List()->SetCurSel(2);
    Save([&](ui::DataExchange* dx) { return DDX_LBTableIndex(1, dx, kList, id); });
    EXPECT_EQ(id, 0xCu);
    List()->SetCurSel(-1);
    Save([&](ui::DataExchange* dx) { return DDX_LBTableIndex(1, dx, kList, id); });
    EXPECT_EQ(id, 0xCu); // nothing selected: unchanged
    id = 0xA;
    Load([&](ui::DataExchange* dx) { return DDX_CBTableIndex(1, dx, kDropList, id); });
    EXPECT_EQ(Combo(kDropList)->GetCurSel(), 0);
    Combo(kDropList)->SetCurSel(1);
    Save([&](ui::DataExchange* dx) { return DDX_CBTableIndex(1, dx, kDropList, id); });
    EXPECT_EQ(id, 0xBu);
    // No item has this id, so the load clears the selection instead of leaving the earlier one in
    // place.
    id = 0x99;
    Load([&](ui::DataExchange* dx) { return DDX_CBTableIndex(1, dx, kDropList, id); });
    EXPECT_EQ(Combo(kDropList)->GetCurSel(), -1);

    // Colours: two items of one colour select the later one.
    Combo(kDropList)->ResetContent();
    for (const char* item : {"000000FF\tRed", "0000FF00\tGreen", "000000FF\tAlso red"})
        Combo(kDropList)->AddString(item);
    unsigned long colour = 0xFF;
    Load([&](ui::DataExchange* dx) { return DDX_CBTableColor(1, dx, kDropList, colour); });
    EXPECT_EQ(Combo(kDropList)->GetCurSel(), 2);
    Combo(kDropList)->SetCurSel(1);
    Save([&](ui::DataExchange* dx) { return DDX_CBTableColor(1, dx, kDropList, colour); });
    EXPECT_EQ(colour, 0xFF00u);

    // By name through an attribute combo bound to a table.
    Table* table = TableNew("_LookupTest_", 0, 0);
    TableEntryNew(table, "Walls", nullptr);
    TableEntryNew(table, "Doors", nullptr);
    // A local control takes the place of the dialog's own combo, so the window has to be destroyed
    // before this function ends.
    CComboControl names(32015, nullptr, ui::kCbsDropDown | ui::kCbsHasStrings);
    ASSERT_EQ(dialog.ReplaceDlgItem(kCombo, &names, false), &names);
    names.AddString("Walls");
    names.AddString("Doors");
    names.BindTable(table, 0);
    // Entries count from 1 and combo positions from 0: entry 2 is "Doors" at position 1, and
    // position 0 saves as entry 1.
    unsigned entry = 2;
    Load([&](ui::DataExchange* dx) { return DDX_CBTableLookupIndex(1, dx, kCombo, entry); });
    EXPECT_EQ(names.GetCurSel(), 1);
    // An index with no entry in the table leaves nothing selected.
    entry = 0xFFFF;
    Load([&](ui::DataExchange* dx) { return DDX_CBTableLookupIndex(1, dx, kCombo, entry); });
    EXPECT_EQ(names.GetCurSel(), -1);
    names.SetCurSel(0);
    Save([&](ui::DataExchange* dx) { return DDX_CBTableLookupIndex(1, dx, kCombo, entry); });
    EXPECT_EQ(entry, 1u);
    names.ResetContent(); // the name is no item: it becomes the text
    entry = 2;
    Load([&](ui::DataExchange* dx) { return DDX_CBTableLookupIndex(1, dx, kCombo, entry); });
    EXPECT_EQ(Text(kCombo), "Doors");
    // A combo that is no attribute combo: the exchange fails, with a beep.
    EXPECT_EQ(Save([&](ui::DataExchange* dx) { return DDX_CBTableLookupIndex(0, dx, kDropList, entry); }),
              Outcome::Refused);
    EXPECT_EQ(Beeps(), 0);
    EXPECT_EQ(Save([&](ui::DataExchange* dx) { return DDX_CBTableLookupIndex(1, dx, kDropList, entry); }),
              Outcome::Failed);
    EXPECT_EQ(Beeps(), 1);
    // Must happen here: the fixture destroys the dialog only after the test body, when `names` is
    // gone and the table it is bound to has been disposed of.
    dialog.DestroyWindow();
    TableDispose(&table);
}

TEST_F(UnitExchangeTest, ScalesStayInFallingOrder) {
    Units(LU_DECIMAL, "mm", "mm");
    for (const char* item : {"1 : 1", "1 : 2", "1 : 10"})
        Combo()->AddString(item);
    std::string text;
    // Off by one ten-millionth, this still matches the second item. The load then sets both text
    // and scale to that item's exact values.
    double scale = 0.5 + 1e-7; // equal to 1 : 2 at 16 mantissa bits
    ASSERT_EQ(Load([&](ui::DataExchange* dx) { return DDX_CBScale(1, dx, kCombo, text, vars, &scale); }),
              Outcome::Done);
    EXPECT_EQ(Combo()->GetCurSel(), 1);
    EXPECT_EQ(text, "1 : 2");
    EXPECT_EQ(scale, 0.5);
    // A text that is not empty counts before the scale, which is still 0.5 here. 1 : 4 is no item
    // yet, so it is inserted between 0.5 and 0.1, at position 2, and the scale becomes 0.25.
    text = "1 : 4";
    Load([&](ui::DataExchange* dx) { return DDX_CBScale(1, dx, kCombo, text, vars, &scale); });
    EXPECT_EQ(Combo()->GetLBText(2), "1 : 4");
    EXPECT_EQ(Combo()->GetCurSel(), 2);
    EXPECT_EQ(scale, 0.25);
    text = "1 : 100";
    // The scale pointer may be null when a text is given. The smallest scale goes last: three
    // items and two insertions make five, so it is at position 4.
    Load([&](ui::DataExchange* dx) { return DDX_CBScale(1, dx, kCombo, text, vars, nullptr); });
    EXPECT_EQ(Combo()->GetCount(), 5);
    EXPECT_EQ(Combo()->GetCurSel(), 4);
    // A text that is no scale: message 123.
    Combo()->SetCurSel(-1);
    Combo()->setEditText(QStringLiteral("large"));
    EXPECT_EQ(Save([&](ui::DataExchange* dx) { return DDX_CBScale(1, dx, kCombo, text, vars, &scale); }),
              Outcome::Failed);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Please enter a valid scale (i.e., '1 in = 1 ft' or '1 : 1')."}));
    EXPECT_EQ(Save([&](ui::DataExchange* dx) { return DDX_CBScale(0, dx, kCombo, text, vars, &scale); }),
              Outcome::Refused);
    // Nothing to show and no value: refused.
    text.clear();
    EXPECT_EQ(Load([&](ui::DataExchange* dx) { return DDX_CBScale(0, dx, kCombo, text, vars, nullptr); }),
              Outcome::Refused);

    // The drawing's scale string.
    Combo()->ResetContent();
    // The exchange goes through the drawing's own scale string here, with no text or number of the
    // test's between. It shows as text although the combo has no items.
    ASSERT_EQ(DrawingSetScaleString(drawing, "1 : 50"), 1);
    Load([&](ui::DataExchange* dx) { return DDX_CBVarScale(1, dx, kCombo, drawing); });
    EXPECT_EQ(Text(kCombo), "1 : 50");
    Combo()->SetCurSel(-1);
    Combo()->setEditText(QStringLiteral("1 : 20"));
    EXPECT_EQ(Save([&](ui::DataExchange* dx) { return DDX_CBVarScale(1, dx, kCombo, drawing); }), Outcome::Done);
    EXPECT_EQ(DrawingGetScaleValue(drawing, "1 : 20"), 0.05);
    char stored[64] = "";
    DrawingGetScaleString(drawing, stored, sizeof stored);
    EXPECT_STREQ(stored, "1 : 20");
}

TEST_F(UnitExchangeTest, ComboVariablesByIndexAndText) {
    for (const char* item : {"a", "b", "c", "d", "e", "f"})
        Combo(kDropList)->AddString(item);
    TableSetIntVar(vars, kCopyRows, 3);
    // The arguments after the variable are lowest value, highest value and default. The position
    // is the value less the lowest, so 3 with lowest 1 gives position 2.
    Load([&](ui::DataExchange* dx) { return DDX_CBVarIndex(1, dx, kDropList, vars, kCopyRows, 1, 4, 0); });
    EXPECT_EQ(Combo(kDropList)->GetCurSel(), 2);
    Combo(kDropList)->SetCurSel(5); // index 5 is above the maximum: the default
    Save([&](ui::DataExchange* dx) { return DDX_CBVarIndex(1, dx, kDropList, vars, kCopyRows, 0, 4, 0); });
    // Starts at -1 so that the stored default, 0, can be told from a read that did nothing.
    int32_t stored = -1;
    TableGetIntVar(vars, kCopyRows, &stored);
    EXPECT_EQ(stored, 0);
    // 40 is above the highest value, 4. A load does not put in the default as a save does; it
    // selects nothing.
    TableSetIntVar(vars, kCopyRows, 40);
    Load([&](ui::DataExchange* dx) { return DDX_CBVarIndex(1, dx, kDropList, vars, kCopyRows, 0, 4, 0); });
    EXPECT_EQ(Combo(kDropList)->GetCurSel(), -1);

    // This form goes by the item's text: "c" selects position 2, and choosing position 4 stores
    // "e", not the number.
    TableSetStringVar(vars, kMenu, "c");
    Load([&](ui::DataExchange* dx) { return DDX_CBVarString(1, dx, kDropList, vars, kMenu); });
    EXPECT_EQ(Combo(kDropList)->GetCurSel(), 2);
    Combo(kDropList)->SetCurSel(4);
    Save([&](ui::DataExchange* dx) { return DDX_CBVarString(1, dx, kDropList, vars, kMenu); });
    char text[16] = "";
    TableGetStringVar(vars, kMenu, text, sizeof text);
    EXPECT_STREQ(text, "e");
}

TEST_F(UnitExchangeTest, TextStylesAndEffects) {
    // The first word has a bit for each attribute that differs among the graphics, the second
    // holds the values. Loading also fills the empty list with four styles, whose positions match
    // the value: 2 is bold, 3 bold italic.
    unsigned short style[2] = {0, 2}; // bold
    Load([&](ui::DataExchange* dx) { return DDX_CBFontStyle(1, dx, kDropList, style); });
    ASSERT_EQ(Combo(kDropList)->GetCount(), 4);
    EXPECT_EQ(Combo(kDropList)->GetLBText(3), "Bold Italic");
    EXPECT_EQ(Combo(kDropList)->GetCurSel(), 2);
    style[0] = 1; // the graphics differ
    Load([&](ui::DataExchange* dx) { return DDX_CBFontStyle(1, dx, kDropList, style); });
    EXPECT_EQ(Combo(kDropList)->GetCurSel(), -1);
    Save([&](ui::DataExchange* dx) { return DDX_CBFontStyle(1, dx, kDropList, style); });
    EXPECT_EQ(style[0], 1); // nothing chosen: still mixed
    // Choosing a style settles the mixed state: the mask is cleared and the value becomes the
    // position, 1.
    Combo(kDropList)->SetCurSel(1);
    Save([&](ui::DataExchange* dx) { return DDX_CBFontStyle(1, dx, kDropList, style); });
    EXPECT_EQ(style[0], 0);
    EXPECT_EQ(style[1], 1);

    // Effects: strikethrough mixed, hidden set, capitals clear.
    unsigned short effects[2] = {0x0004, 0x0008 | 0x0004};
    Load([&](ui::DataExchange* dx) { return DDX_ChkBoxEffects(1, dx, effects); });
    EXPECT_EQ(dialog.IsDlgButtonChecked(103), 2);
    EXPECT_EQ(dialog.IsDlgButtonChecked(104), 1);
    EXPECT_EQ(dialog.IsDlgButtonChecked(105), 0);
    // A box left in the third state keeps the mask and the value bit.
    Save([&](ui::DataExchange* dx) { return DDX_ChkBoxEffects(1, dx, effects); });
    EXPECT_EQ(effects[0], 0x0004);
    EXPECT_EQ(effects[1], 0x0008 | 0x0004);
    // Chosen, it is no longer mixed; a third state where nothing was mixed means unchecked.
    dialog.CheckDlgButton(103, 1);
    dialog.CheckDlgButton(105, 2);
    // The mask still marks only 0x0004 as mixed. Box 103 is now checked, which clears that mask
    // bit and sets its value bit; box 105 was never mixed, so its third state saves as unchecked
    // and 0x0040 goes from the value.
    effects[1] = 0x0008 | 0x0040;
    Save([&](ui::DataExchange* dx) { return DDX_ChkBoxEffects(1, dx, effects); });
    EXPECT_EQ(effects[0], 0);
    EXPECT_EQ(effects[1], 0x0004 | 0x0008);
    EXPECT_EQ(dialog.IsDlgButtonChecked(105), 0);
}

TEST_F(UnitExchangeTest, FontSizesThroughTheSizePicker) {
    // Sizes are shown in the second paper unit, set to points here, and the picker is put into
    // paper mode to match.
    TableSetStringVar(vars, kLuPaper2, "pt");
    TableSetIntVar(vars, kGdSpace, 1);
    CFontSizeControl picker(nullptr, ui::kCbsDropDown | ui::kCbsHasStrings);
    ASSERT_EQ(dialog.ReplaceDlgItem(kCombo, &picker, false), &picker);
    picker.SetDrawing(drawing, kUnitModePaper);
    char expected[256] = "";
    // The last argument, 1, selects the paper side of the units; the picker must show exactly this
    // text.
    DrawingStdNumericToText(drawing, 3.5, expected, sizeof expected, 1);
    double size = 3.5;
    Load([&](ui::DataExchange* dx) { return DDX_CBFontSize(1, dx, kCombo, size); });
    EXPECT_EQ(picker.GetCount(), 1);
    EXPECT_EQ(Text(kCombo), expected);
    // The count stays at 1 and the text is not replaced, since no single size could be shown for
    // mixed graphics.
    size = HUGE_VAL; // indeterminate: the control stays as it is
    Load([&](ui::DataExchange* dx) { return DDX_CBFontSize(1, dx, kCombo, size); });
    EXPECT_EQ(picker.GetCount(), 1);
    // What is typed counts once typed: the selection goes.
    picker.setFocus();
    // Selecting everything makes the first key replace the old size, so the text is "12" and not
    // an addition to it. Real key presses are needed to see that typing drops the selection.
    picker.lineEdit()->selectAll();
    QTest::keyClicks(picker.lineEdit(), QStringLiteral("12"));
    EXPECT_EQ(picker.GetCurSel(), -1);
    Save([&](ui::DataExchange* dx) { return DDX_CBFontSize(1, dx, kCombo, size); });
    double typed = 0;
    // The picker's own conversion gives the value to expect, so the test does not depend on how
    // many millimetres a point is.
    picker.ReConvertFontSize("12", typed);
    EXPECT_GT(typed, 0);
    EXPECT_EQ(size, typed);
    // A text that is no size is not refused by the exchange; it gives 0, and the check that
    // follows it has to catch that.
    picker.setEditText(QStringLiteral("big"));
    Save([&](ui::DataExchange* dx) { return DDX_CBFontSize(1, dx, kCombo, size); });
    EXPECT_EQ(size, 0.0); // which DDV_FontSize then refuses
    EXPECT_EQ(Save([&](ui::DataExchange* dx) { return DDV_FontSize(1, dx, size); }), Outcome::Failed);
    Messages();
    // A combo that is no size picker.
    EXPECT_EQ(Save([&](ui::DataExchange* dx) { return DDX_CBFontSize(0, dx, kDropList, size); }), Outcome::Refused);
    // As with any local control put into the dialog, the window must go before `picker` does.
    dialog.DestroyWindow();
}

// The whole point of the quiet failures: a typed value that the drawing cannot read keeps the
// dialog open, with a beep and the field focused, instead of closing and dropping it.
TEST_F(UnitExchangeTest, AnUnreadableLengthKeepsTheDialogOpen) {
    Units(LU_DECIMAL, "mm", "mm");
    class LengthDialog : public ui::Dialog {
    public:
        explicit LengthDialog(Drawing* d) : ui::Dialog(&kExchangeTemplate), drawing(d) {}
        // Runs in both directions, when the dialog opens and on OK. The check comes second because
        // it tests the length that the line before has just read.
        void DoDataExchange(ui::DataExchange* dx) override {
            DDX_TextLinear(1, dx, kEdit, length, drawing, 0, 0, 0);
            DDV_PositiveValue(1, dx, length);
        }
        Drawing* drawing;
        double length = 10;
    } lengths(drawing);
    // Set up before DoModal, which does not return until the dialog ends; the steps in here play
    // the user while it is open.
    runner.ExpectDialog([&](ui::Dialog& d) {
        EXPECT_EQ(d.GetDlgItemText(kEdit), EngineLength(10));
        ui::testing::Type(d, kEdit, "twelve");
        // Moves the focus off the field, so that its return after the failed OK can be seen.
        d.GetDlgItem(kOtherEdit)->setFocus();
        d.SendMessage(ui::kWmCommand, ui::MakeWParam(ui::kIdOk, 0), 0);
        EXPECT_FALSE(d.IsEnded());
        EXPECT_EQ(Beeps(), 1);
        EXPECT_EQ(d.focusWidget(), d.GetDlgItem(kEdit));
        // A readable text in the same field lets the second OK through, which shows that the
        // failure left the dialog usable.
        ui::testing::Type(d, kEdit, "12");
        d.SendMessage(ui::kWmCommand, ui::MakeWParam(ui::kIdOk, 0), 0);
    });
    // The dialog ends with OK, and 12 has replaced the initial 10.
    EXPECT_EQ(lengths.DoModal(), static_cast<int>(ui::kIdOk));
    EXPECT_DOUBLE_EQ(lengths.length, 12);
}

} // namespace
} // namespace kdprop::test
