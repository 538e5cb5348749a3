/*
 * Runs the dialog data exchange and validation functions against a test dialog in both directions:
 * loading writes variables into controls, saving reads controls back into variables. The fixture's
 * Load and Save wrap one exchange call in a lambda and reduce its result to an outcome, and the
 * host records the message boxes shown. With a flag of 1 a bad entry is reported to the user and
 * counts as Failed; with 0 it is Refused without a message. Several tests carry control state from
 * one step to the next, so their steps cannot be reordered freely. The last test covers the
 * helpers that parse control items and fill combos and lists from tables and strings.
 */
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>

#include <cmath>
#include <limits>

#include "ExchangeFixture.h"
#include "kdprop/ComboControl.h"
#include "kdprop/DataExchange.h"

#include "kddb/Table.h"

#include "platform/Resources.h"
#include "platform/UiResources.h"

namespace kdprop::test {
namespace {

// The texts expected when an entry cannot be read. In the integer cases int and long use the
// first, BYTE the third, and WORD and UINT the last.
const std::string kParseInt = "Please enter an integer.";
const std::string kParseReal = "Please enter a number.";
const std::string kParseByte = "Please enter an integer between 0 and 255.";
const std::string kParseUInt = "Please enter a positive integer.";

using DataExchangeTest = ExchangeTest;

// One integer exchange of the given variable type, starting from 7; answers the value afterwards.
int64_t SaveInteger(const std::string& type, int flag, ui::DataExchange* dx, int* result) {
    // The generic lambda declares its variable with the type of the start value, and that type
    // picks the DDX_Text overload under test.
    auto run = [&](auto start) {
        auto value = start;
        *result = DDX_Text(flag, dx, kEdit, value);
        // 64 bits hold both the lowest int and the highest UINT of the cases, so one signed type
        // serves for comparing them.
        return static_cast<int64_t>(value);
    };
    if (type == "BYTE")
        return run(static_cast<unsigned char>(7));
    if (type == "int")
        return run(7);
    if (type == "WORD")
        return run(static_cast<unsigned short>(7));
    if (type == "UINT")
        return run(7u);
    if (type == "long")
        return run(7L);
    // Reached for "DWORD", and for any name not matched above.
    return run(7UL);
}

// Each case puts a text in the edit field, saves it into a variable that starts at 7, and checks
// the outcome, the value and the message. A 7 afterwards therefore means the variable was left
// alone.
TEST_F(DataExchangeTest, IntegerTextsAreReadAsTheSaveFormatsReadThem) {
    struct Case {
        const char* type;
        const char* text;
        int flag;
        Outcome outcome;
        int64_t value;
        std::string message;
    };
    // The text has 33 characters, and the first 31 are the thirty zeros and the 4. The "2x" is cut
    // off, so the value is 4 and the x causes no failure. The table keeps a bare pointer into this
    // string, so it must outlive the cases.
    const std::string long31 = std::string(30, '0') + "42x"; // judged on "000...04"
    // Blanks around a number are accepted but not inside it, and zero is accepted as "0" but not
    // with a sign. In the unsigned types -1 wraps to the highest value, so BYTE gives 255, while a
    // positive entry that is too large is refused.
    const Case cases[] = {
        {"int", " 42 \t", 1, Outcome::Done, 42, ""},
        {"int", "0", 1, Outcome::Done, 0, ""},
        {"int", "-17", 1, Outcome::Done, -17, ""},
        {"int", "+17", 1, Outcome::Done, 17, ""},
        {"int", "42x", 1, Outcome::Failed, 7, kParseInt},
        {"int", "x", 1, Outcome::Failed, 7, kParseInt},
        {"int", "-0", 1, Outcome::Failed, 7, kParseInt},
        {"int", "+0", 1, Outcome::Failed, 7, kParseInt},
        {"int", "", 1, Outcome::Failed, 7, kParseInt},
        {"int", "4 2", 1, Outcome::Failed, 7, kParseInt},
        {"int", "42x", 0, Outcome::Refused, 7, ""},
        {"int", long31.c_str(), 1, Outcome::Done, 4, ""},
        {"int", "-2147483648", 1, Outcome::Done, INT32_MIN, ""},
        {"int", "2147483648", 1, Outcome::Failed, 7, kParseInt}, // beyond 32 bits: refused, not wrapped
        {"long", "-5", 1, Outcome::Done, -5, ""},
        {"long", "99999999999", 1, Outcome::Failed, 7, kParseInt},
        {"BYTE", "255", 1, Outcome::Done, 255, ""},
        {"BYTE", "300", 1, Outcome::Failed, 7, kParseByte},
        {"BYTE", "300", 0, Outcome::Refused, 7, ""},
        {"BYTE", "-1", 1, Outcome::Done, 255, ""}, // a negative entry wraps
        {"BYTE", "abc", 1, Outcome::Failed, 7, kParseByte},
        {"WORD", "65535", 1, Outcome::Done, 65535, ""},
        {"WORD", "-1", 1, Outcome::Done, 65535, ""},
        {"WORD", "70000", 1, Outcome::Failed, 7, kParseUInt}, // not its low 16 bits
        {"UINT", "4294967295", 1, Outcome::Done, 4294967295, ""},
        {"UINT", "-1", 1, Outcome::Done, 4294967295, ""},
        {"UINT", "4294967296", 1, Outcome::Failed, 7, kParseUInt},
        {"DWORD", " 8 ", 1, Outcome::Done, 8, ""},
        {"DWORD", "8.5", 0, Outcome::Refused, 7, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " \"" + c.text + "\" flag " + std::to_string(c.flag));
        SetText(kEdit, c.text);
        int64_t value = 0;
        const Outcome outcome = Save([&](ui::DataExchange* dx) {
            int result = 0;
            value = SaveInteger(c.type, c.flag, dx, &result);
            return result;
        });
        EXPECT_STREQ(Name(outcome), Name(c.outcome));
        // SaveInteger hands the value back only by returning, so it is compared just for the
        // outcomes other than Failed.
        if (outcome != Outcome::Failed) {
            EXPECT_EQ(value, c.value);
        }
        const std::vector<std::string> messages = Messages();
        // An empty message in the table means that no box may appear at all, not a box with an
        // empty text.
        EXPECT_EQ(messages, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
        if (outcome == Outcome::Failed) {
            // The focus is back on the field, its text selected.
            EXPECT_EQ(dialog.focusWidget(), Item(kEdit));
            auto* edit = static_cast<QLineEdit*>(Item(kEdit));
            // With the whole text selected, the user's next typing replaces the bad entry.
            EXPECT_EQ(edit->selectedText(), edit->text());
        }
    }
}

TEST_F(DataExchangeTest, IntegersAreWrittenInTheirFormats) {
    unsigned char byte = 255;
    unsigned short word = 65535;
    int negative = -3;
    unsigned long big = 4294967295UL;
    // An unsigned char is written as a number, so 255 becomes three digits and not one character.
    Load([&](ui::DataExchange* dx) { return DDX_Text(1, dx, kEdit, byte); });
    EXPECT_EQ(Text(kEdit), "255");
    Load([&](ui::DataExchange* dx) { return DDX_Text(1, dx, kEdit, word); });
    EXPECT_EQ(Text(kEdit), "65535");
    Load([&](ui::DataExchange* dx) { return DDX_Text(1, dx, kEdit, negative); });
    EXPECT_EQ(Text(kEdit), "-3");
    Load([&](ui::DataExchange* dx) { return DDX_Text(1, dx, kEdit, big); });
    EXPECT_EQ(Text(kEdit), "4294967295");
    std::string text = "free text";
    Load([&](ui::DataExchange* dx) { return DDX_Text(0, dx, kOtherEdit, text); });
    EXPECT_EQ(Text(kOtherEdit), "free text");
    SetText(kOtherEdit, "  changed  ");
    // Strings are saved exactly as typed. The blanks that integer and real entries may carry are
    // part of the text here.
    EXPECT_EQ(Save([&](ui::DataExchange* dx) { return DDX_Text(1, dx, kOtherEdit, text); }), Outcome::Done);
    EXPECT_EQ(text, "  changed  ");
}

TEST_F(DataExchangeTest, RealNumbersBothWays) {
    struct LoadCase {
        double value;
        const char* text; // null: the exponent form
    };
    // The plain form has room for six significant digits: 0.1234567 is rounded to 0.123457 and
    // 100000 still fits. 100000.5 would need seven and goes to the exponent form, as does
    // 0.000001. An infinite value is shown as asterisks.
    for (const LoadCase& c : {LoadCase{0.1234567, "0.123457"}, LoadCase{0.000001, nullptr}, LoadCase{100000, "100000"},
                              LoadCase{100000.5, nullptr}, LoadCase{-2.5, "-2.5"}, LoadCase{0, "0"},
                              LoadCase{HUGE_VAL, "*****"}}) {
        // The exchange takes a variable it may write to, so the constant case value is copied
        // first.
        double value = c.value;
        Load([&](ui::DataExchange* dx) { return DDX_Text(1, dx, kEdit, value); });
        if (c.text != nullptr)
            EXPECT_EQ(Text(kEdit), c.text) << c.value;
        else
            EXPECT_NE(Text(kEdit).find('E'), std::string::npos) << c.value << ": " << Text(kEdit);
        if (c.value != HUGE_VAL) {
            // For finite values the float overload must show the same text as the double one,
            // although the float itself is less exact.
            float single = static_cast<float>(c.value);
            Load([&](ui::DataExchange* dx) { return DDX_Text(1, dx, kOtherEdit, single); });
            EXPECT_EQ(Text(kOtherEdit), Text(kEdit)) << c.value;
        }
    }

    struct SaveCase {
        const char* text;
        int flag;
        Outcome outcome;
        double value; // for the double
    };
    // Asterisks count as a successful save that changes nothing, so a field loaded from an
    // infinite value can be saved again. 1e999 is too large for a double and is refused like any
    // other unreadable text.
    const SaveCase cases[] = {
        {"1.5", 1, Outcome::Done, 1.5},
        {" 2.5 ", 1, Outcome::Done, 2.5},
        {"0.1", 1, Outcome::Done, 0.1},             // the double nearest 0.1
        {"1234567.1", 1, Outcome::Done, 1234567.1}, // kept at full precision
        {"*****", 1, Outcome::Done, 7.0},           // the indeterminate text leaves the variable
        {"abc", 1, Outcome::Failed, 7.0},
        {"abc", 0, Outcome::Refused, 7.0},
        {"", 1, Outcome::Failed, 7.0},
        {"1.5x", 1, Outcome::Failed, 7.0},
        {"1e999", 1, Outcome::Failed, 7.0}, // no infinite number sneaks in as "indeterminate"
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.text);
        SetText(kEdit, c.text);
        double value = 7.0;
        EXPECT_STREQ(Name(Save([&](ui::DataExchange* dx) { return DDX_Text(c.flag, dx, kEdit, value); })),
                     Name(c.outcome));
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(Messages(), c.outcome == Outcome::Failed ? std::vector<std::string>{kParseReal}
                                                           : std::vector<std::string>{});
    }
    // A float keeps single precision; the asterisks are no number for it.
    float single = 7.0f;
    SetText(kEdit, "0.1");
    EXPECT_EQ(Save([&](ui::DataExchange* dx) { return DDX_Text(1, dx, kEdit, single); }), Outcome::Done);
    // Compared with 0.1f because the nearest float to 0.1 differs from the nearest double.
    EXPECT_EQ(single, 0.1f);
    SetText(kEdit, "*****");
    EXPECT_EQ(Save([&](ui::DataExchange* dx) { return DDX_Text(0, dx, kEdit, single); }), Outcome::Refused);
    // The parse failure message has the OK button alone and no icon.
    SetText(kEdit, "x");
    double value = 0;
    Save([&](ui::DataExchange* dx) { return DDX_Text(1, dx, kEdit, value); });
    ASSERT_EQ(host().CallsNamed("MessageBox").size(), 1u);
    // The third recorded argument of a message box is its style, kept as decimal text.
    EXPECT_EQ(host().CallsNamed("MessageBox")[0].args.at(2), std::to_string(platform::kMbOk));
}

// One dialog runs through the control types in turn. Selections and checks made in one step are
// the starting point of the next, and no step may show a message.
TEST_F(DataExchangeTest, ChecksRadiosListsCombosAndScrollBars) {
    // Check boxes: an out-of-range value is first set to 0; 0xFFFF is the third state of a word.
    int state = 5;
    EXPECT_EQ(Load([&](ui::DataExchange* dx) { return DDX_Check(0, dx, kThreeState, state); }), Outcome::Done);
    // Loading corrects the variable too, so the caller's 5 becomes 0 along with the box.
    EXPECT_EQ(state, 0);
    EXPECT_EQ(dialog.IsDlgButtonChecked(kThreeState), 0);
    state = 2;
    Load([&](ui::DataExchange* dx) { return DDX_Check(1, dx, kThreeState, state); });
    EXPECT_EQ(dialog.IsDlgButtonChecked(kThreeState), 2);
    unsigned short word = 0;
    Save([&](ui::DataExchange* dx) { return DDX_Check(1, dx, kThreeState, word); });
    // The same third state is 2 in an int but 0xFFFF in a word. The box still has it from the load
    // just before.
    EXPECT_EQ(word, 0xFFFF);
    word = 3;
    Load([&](ui::DataExchange* dx) { return DDX_Check(1, dx, kTwoState, word); });
    // For a word, 3 is out of range like 5 was for the int, and is set to 0 as well.
    EXPECT_EQ(word, 0);
    word = 1;
    Load([&](ui::DataExchange* dx) { return DDX_Check(1, dx, kTwoState, word); });
    EXPECT_EQ(dialog.IsDlgButtonChecked(kTwoState), 1);

    // Radio groups end before the next control with the group style.
    int index = 99;
    Save([&](ui::DataExchange* dx) { return DDX_Radio(0, dx, kRadio, index); });
    // No button is checked yet, which is index -1. The word form below gives 0xFFFF, the same -1
    // in 16 bits.
    EXPECT_EQ(index, -1);
    unsigned short wordIndex = 0;
    Save([&](ui::DataExchange* dx) { return DDX_Radio(0, dx, kRadio, wordIndex); });
    EXPECT_EQ(wordIndex, 0xFFFF);
    index = 1;
    Load([&](ui::DataExchange* dx) { return DDX_Radio(1, dx, kRadio, index); });
    // The index counts from the first button of the group, so 1 is the button after kRadio.
    EXPECT_TRUE(static_cast<QRadioButton*>(Item(kRadio + 1))->isChecked());
    // Checks a button beyond the group, which the next save must pass over: the answer has to
    // remain 1. Starting from -5 proves that the save really wrote the index.
    dialog.CheckDlgButton(kAfterRadios, 1);
    index = -5;
    Save([&](ui::DataExchange* dx) { return DDX_Radio(1, dx, kRadio, index); });
    EXPECT_EQ(index, 1);
    index = 2;
    Load([&](ui::DataExchange* dx) { return DDX_Radio(1, dx, kRadio, index); });
    // Loading a new index also clears the button chosen before, so the group keeps one checked
    // button.
    EXPECT_FALSE(static_cast<QRadioButton*>(Item(kRadio + 1))->isChecked());
    EXPECT_TRUE(static_cast<QRadioButton*>(Item(kRadio + 2))->isChecked());

    // Lists: a prefix selects without regard to case; the exact form wants the whole text.
    for (const char* fruit : {"apple", "Banana", "cherry"})
        List()->AddString(fruit);
    std::string text = "ban";
    Load([&](ui::DataExchange* dx) { return DDX_LBString(0, dx, kList, text); });
    // "ban" is a prefix of "Banana" when case is ignored, and that item has index 1.
    EXPECT_EQ(List()->GetCurSel(), 1);
    text = "zzz";
    Load([&](ui::DataExchange* dx) { return DDX_LBString(0, dx, kList, text); });
    // A text without a match leaves the selection where it was.
    EXPECT_EQ(List()->GetCurSel(), 1);
    Save([&](ui::DataExchange* dx) { return DDX_LBString(0, dx, kList, text); });
    // Saving reads the item still selected, so the unmatched "zzz" is replaced by "Banana".
    EXPECT_EQ(text, "Banana");
    text = "cher";
    Load([&](ui::DataExchange* dx) { return DDX_LBStringExact(0, dx, kList, text); });
    // "cher" would select "cherry" as a prefix, but the exact form finds no whole match and leaves
    // the selection at 1.
    EXPECT_EQ(List()->GetCurSel(), 1);
    text = "CHERRY";
    Load([&](ui::DataExchange* dx) { return DDX_LBStringExact(0, dx, kList, text); });
    // Exact refers to the length of the match, not to case: "CHERRY" selects "cherry".
    EXPECT_EQ(List()->GetCurSel(), 2);
    index = -1;
    // Loading -1 removes the selection, and saving the text without one gives an empty string.
    Load([&](ui::DataExchange* dx) { return DDX_LBIndex(0, dx, kList, index); });
    Save([&](ui::DataExchange* dx) { return DDX_LBString(0, dx, kList, text); });
    EXPECT_EQ(text, "");
    index = 0;
    Load([&](ui::DataExchange* dx) { return DDX_LBIndex(0, dx, kList, index); });
    index = 9;
    Save([&](ui::DataExchange* dx) { return DDX_LBIndex(0, dx, kList, index); });
    // Item 0 is still selected, so saving overwrites the 9.
    EXPECT_EQ(index, 0);

    // Combos: an unknown text becomes the edit text; a drop-down list can only lose its selection.
    for (int id : {kCombo, kDropList}) {
        for (const char* fruit : {"apple", "Banana", "cherry"})
            Combo(id)->AddString(fruit);
    }
    text = "BANANA";
    Load([&](ui::DataExchange* dx) { return DDX_CBString(0, dx, kCombo, text); });
    EXPECT_EQ(Combo()->GetCurSel(), 1);
    text = "kiwi";
    Load([&](ui::DataExchange* dx) { return DDX_CBString(0, dx, kCombo, text); });
    EXPECT_EQ(Combo()->GetCurSel(), -1);
    // Emptied first, so that "kiwi" can only come from the combo's edit text.
    text.clear();
    Save([&](ui::DataExchange* dx) { return DDX_CBString(0, dx, kCombo, text); });
    EXPECT_EQ(text, "kiwi");
    text = "apple";
    Load([&](ui::DataExchange* dx) { return DDX_CBStringExact(0, dx, kCombo, text); });
    EXPECT_EQ(Combo()->GetCurSel(), 0);
    text = "app";
    Load([&](ui::DataExchange* dx) { return DDX_CBStringExact(0, dx, kCombo, text); });
    // "app" is no whole match, and the exact form leaves the selection alone, unlike DDX_CBString,
    // which dropped it for "kiwi".
    EXPECT_EQ(Combo()->GetCurSel(), 0);
    index = 2;
    // Selects an item first, so that losing the selection in the next step can be seen.
    Load([&](ui::DataExchange* dx) { return DDX_CBIndex(0, dx, kDropList, index); });
    text = "kiwi";
    Load([&](ui::DataExchange* dx) { return DDX_CBString(0, dx, kDropList, text); });
    EXPECT_EQ(Combo(kDropList)->GetCurSel(), -1);
    Save([&](ui::DataExchange* dx) { return DDX_CBIndex(0, dx, kDropList, index); });
    EXPECT_EQ(index, -1);

    int position = 30;
    Load([&](ui::DataExchange* dx) { return DDX_Scroll(0, dx, kScroll, position); });
    EXPECT_EQ(static_cast<QScrollBar*>(Item(kScroll))->value(), 30);
    static_cast<QScrollBar*>(Item(kScroll))->setValue(55);
    Save([&](ui::DataExchange* dx) { return DDX_Scroll(0, dx, kScroll, position); });
    // The save picks up the position set on the scroll bar itself, not the 30 loaded earlier.
    EXPECT_EQ(position, 55);
    EXPECT_TRUE(Messages().empty());
}

// The program's own list box takes the place of the dialog's control, so looking up the identifier
// then finds that object.
TEST_F(DataExchangeTest, AControlObjectIsAttachedToItsDialogControl) {
    ui::ListBox mine(nullptr, ui::kLbsNotify);
    EXPECT_EQ(Load([&](ui::DataExchange* dx) { return DDX_Control(0, dx, kList, mine); }), Outcome::Done);
    EXPECT_EQ(Item(kList), &mine);
    // Attaching the same object a second time is allowed and changes nothing in the outcome.
    EXPECT_EQ(Load([&](ui::DataExchange* dx) { return DDX_Control(0, dx, kList, mine); }), Outcome::Done);
    ui::ListBox other(nullptr, 0);
    // The dialog has no control 999, and the missing control is reported by an exception, not by
    // an outcome.
    EXPECT_THROW(Load([&](ui::DataExchange* dx) { return DDX_Control(0, dx, 999, other); }), ui::NotSupportedError);
    // The dialog's window is destroyed while the local list boxes still exist, since one of them
    // is now its control.
    dialog.DestroyWindow();
}

// Each case runs a check three times: saving with a message, saving quietly, and loading. Loading
// has to succeed even for values out of range.
TEST_F(DataExchangeTest, RangeChecksRunOnlyWhenSaving) {
    struct Case {
        const char* what;
        std::function<int(int flag, ui::DataExchange*)> check;
        Outcome outcome; // saving with the flag
        std::string message;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The values stand on or close to the limits where possible: ten characters pass and eleven
    // fail, and a font size of 1e-7 passes while 0 fails. NaN compares false with both limits, so
    // a check that merely looks for too small or too large would let it through; here it has to
    // fail.
    const Case cases[] = {
        {"int inside", [](int f, ui::DataExchange* dx) { return DDV_MinMaxInt(f, dx, 5, 1, 10); }, Outcome::Done, ""},
        {"int above", [](int f, ui::DataExchange* dx) { return DDV_MinMaxInt(f, dx, 11, 1, 10); }, Outcome::Failed,
         "Please enter an integer between 1 and 10."},
        {"byte", [](int f, ui::DataExchange* dx) { return DDV_MinMaxByte(f, dx, 200, 0, 100); }, Outcome::Failed,
         "Please enter an integer between 0 and 100."},
        {"word", [](int f, ui::DataExchange* dx) { return DDV_MinMaxUI2(f, dx, 2, 3, 65535); }, Outcome::Failed,
         "Please enter an integer between 3 and 65535."},
        {"long", [](int f, ui::DataExchange* dx) { return DDV_MinMaxLong(f, dx, -5, -3, 3); }, Outcome::Failed,
         "Please enter an integer between -3 and 3."},
        {"uint", [](int f, ui::DataExchange* dx) { return DDV_MinMaxUInt(f, dx, 4000000000u, 0, 4100000000u); },
         Outcome::Done, ""},
        {"dword", [](int f, ui::DataExchange* dx) { return DDV_MinMaxDWord(f, dx, 0, 1, 4294967295UL); },
         Outcome::Failed, "Please enter an integer between 1 and 4294967295."},
        {"float", [](int f, ui::DataExchange* dx) { return DDV_MinMaxFloat(f, dx, 2.5f, 0.0f, 1.5f); },
         Outcome::Failed, "Please enter a number between 0 and 1.5."},
        {"double inside", [](int f, ui::DataExchange* dx) { return DDV_MinMaxDouble(f, dx, 0.5, 0.25, 0.75); },
         Outcome::Done, ""},
        {"double above", [](int f, ui::DataExchange* dx) { return DDV_MinMaxDouble(f, dx, 1.0, 0.25, 0.125 + 0.625); },
         Outcome::Failed, "Please enter a number between 0.25 and 0.75."},
        {"double NaN", [nan](int f, ui::DataExchange* dx) { return DDV_MinMaxDouble(f, dx, nan, 0, 1); },
         Outcome::Failed, "Please enter a number between 0 and 1."},
        {"ten characters", [](int f, ui::DataExchange* dx) { return DDV_MaxChars(f, dx, "0123456789", 10); },
         Outcome::Done, ""},
        {"eleven characters", [](int f, ui::DataExchange* dx) { return DDV_MaxChars(f, dx, "0123456789A", 10); },
         Outcome::Failed, "Please enter no more than 10 characters."},
        {"angle", [](int f, ui::DataExchange* dx) { return DDV_Radians(f, dx, 1e39); }, Outcome::Failed,
         "Please enter a valid angle."},
        {"angle NaN", [nan](int f, ui::DataExchange* dx) { return DDV_Radians(f, dx, nan); }, Outcome::Failed,
         "Please enter a valid angle."},
        {"angle limit", [](int f, ui::DataExchange* dx) { return DDV_Radians(f, dx, -1e38); }, Outcome::Done, ""},
        {"font size", [](int f, ui::DataExchange* dx) { return DDV_FontSize(f, dx, 0.0); }, Outcome::Failed,
         "Please enter a valid font size."},
        {"small font size", [](int f, ui::DataExchange* dx) { return DDV_FontSize(f, dx, 1e-7); }, Outcome::Done, ""},
        {"zero", [](int f, ui::DataExchange* dx) { return DDV_PositiveValue(f, dx, 0.0); }, Outcome::Failed,
         "Please enter a positive number."},
        {"positive", [](int f, ui::DataExchange* dx) { return DDV_PositiveValue(f, dx, 1e-9); }, Outcome::Done, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_STREQ(Name(Save([&](ui::DataExchange* dx) { return c.check(1, dx); })), Name(c.outcome));
        const auto calls = host().CallsNamed("MessageBox");
        if (c.message.empty()) {
            EXPECT_TRUE(calls.empty());
        } else {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].args[0], c.message);
            // Range messages carry the exclamation icon, whereas the parse messages have the OK
            // button alone.
            EXPECT_EQ(calls[0].args[2], std::to_string(platform::kMbOk | platform::kMbIconExclamation));
        }
        // Drops the recorded box, so the check at the end of the loop covers just the two quiet
        // runs.
        host().ClearCalls();
        // Without the flag a failed check becomes a refusal; a passing one stays Done.
        const Outcome quiet = c.outcome == Outcome::Failed ? Outcome::Refused : Outcome::Done;
        EXPECT_STREQ(Name(Save([&](ui::DataExchange* dx) { return c.check(0, dx); })), Name(quiet));
        EXPECT_STREQ(Name(Load([&](ui::DataExchange* dx) { return c.check(1, dx); })), Name(Outcome::Done));
        EXPECT_TRUE(Messages().empty());
    }
}

TEST_F(DataExchangeTest, ControlItemsAndTheTableFills) {
    struct Case {
        const char* text;
        unsigned long value;
        const char* after;
    };
    // The digits before the tab are read as hexadecimal, so 2A is 2 * 16 + 10 = 42, and the buffer
    // is left with the text after the tab. Reading stops at the first other character, which makes
    // "12zz" 0x12. Without a tab the value is 0 and the text stays whole.
    for (const Case c : {Case{"0000002A\tLayer 1", 42, "Layer 1"}, Case{"  ff\tX", 255, "X"},
                         Case{"FFFFFFFF\t", 0xFFFFFFFF, ""}, Case{"no tab here", 0, "no tab here"},
                         Case{"12zz\tY", 0x12, "Y"}}) {
        // ParseControlItem changes its argument in place, so each case is copied into a writable
        // buffer.
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%s", c.text);
        EXPECT_EQ(ParseControlItem(buffer), c.value) << c.text;
        EXPECT_STREQ(buffer, c.after);
    }

    Table* table = TableNew("_ExchangeTest_", 0, 0);
    ASSERT_NE(table, nullptr);
    static char dataOne[] = "data one";
    TableEntryNew(table, "First", dataOne);
    TableEntryNew(table, "Second", nullptr);
    TableEntryNew(table, "Third", nullptr);
    // With 0 the entry names are listed, so the two entries without data count as well.
    EXPECT_EQ(FillComboTable(Combo(), table, 0), 3);
    EXPECT_EQ(Combo()->GetLBText(2), "Third");
    Combo()->ResetContent();
    // With 1 the entries' data is listed instead. "Second" and "Third" have none and are left out.
    EXPECT_EQ(FillComboTable(Combo(), table, 1), 1);
    EXPECT_EQ(Combo()->GetLBText(0), "data one");
    // The list box takes bits: 0x1 for the name and 0x2 for the data, joined by a tab when both
    // are set. An entry without data is still added for its name.
    EXPECT_EQ(FillListBoxTable(List(), table, 0x1 | 0x2), 3);
    EXPECT_EQ(List()->GetText(0), "First\tdata one");
    List()->ResetContent();
    // With the data bit alone, entries without data add no line, leaving one of the three.
    EXPECT_EQ(FillListBoxTable(List(), table, 0x2), 1);
    EXPECT_EQ(List()->GetText(0), "data one");

    // Parts of a string between line breaks, the empty ones left out.
    static const platform::StringResource kParts[] = {{7001, "a\n\nb"}};
    platform::RegisterStringResources("KdPropExchangeTest", kParts, 1);
    // The string is looked up in the program module, so the name must be the one it was registered
    // under.
    ui::SetProgramModule("KdPropExchangeTest");
    Combo(kDropList)->ResetContent();
    // "a\n\nb" has three parts, but the middle one is empty, so two items are added and "b" gets
    // index 1.
    EXPECT_EQ(FillComboStringTable(Combo(kDropList), 7001, 3), 2);
    EXPECT_EQ(Combo(kDropList)->GetLBText(1), "b");
    ui::SetProgramModule("");

    // A name looked up in the table bound to an attribute combo.
    CComboControl attribute(32015);
    EXPECT_EQ(LookupControlItem(&attribute, "Second"), 0u); // no table yet
    attribute.BindTable(table, 0);
    // Positions count from one, because 0 means not found: "Second" has index 1 in the table and
    // gives 2.
    EXPECT_EQ(LookupControlItem(&attribute, "Second"), 2u);
    EXPECT_EQ(LookupControlItem(&attribute, "Fourth"), 0u);
    EXPECT_EQ(LookupControlItem(Item(kCombo), "Second"), 0u); // no attribute combo
    // Disposed of last, since the lookups above go through the combo bound to this table.
    TableDispose(&table);
}

} // namespace
} // namespace kdprop::test
