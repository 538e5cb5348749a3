// A dialog with one control of each kind the exchange routines serve, and the helpers that run one
// exchange in either direction and tell what came of it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kdprop/PropLibrary.h"

#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/HostServices.h"
#include "platform/UiIds.h"
#include "platform/UiTesting.h"

namespace kdprop::test {

// Tests address the controls by these ids. The radio ids run without a gap into kAfterRadios (30,
// 31, 32, then 33), so the numbers alone don't show where the group ends; the group style in the
// item table does.
inline constexpr int kEdit = 10;
inline constexpr int kOtherEdit = 11;
inline constexpr int kThreeState = 20;
inline constexpr int kTwoState = 21;
inline constexpr int kRadio = 30; // 30, 31, 32
inline constexpr int kAfterRadios = 33;
inline constexpr int kList = 40;
inline constexpr int kCombo = 41;     // with an edit field
inline constexpr int kDropList = 42;  // without one
inline constexpr int kScroll = 50;

inline constexpr unsigned kVisible = ui::kWsChild | ui::kWsVisible;
inline constexpr unsigned kTab = kVisible | ui::kWsTabStop;

// Item order matters. A radio group runs from a button with kWsGroup up to the next item that has
// it, so B and C must go without the style and "Next group" must keep it, or the group would no
// longer be exactly three buttons.
inline const ui::DialogItem kExchangeItems[] = {
    {kEdit, "EDIT", "", kTab | ui::kWsBorder, 4, 4, 80, 12},
    {kOtherEdit, "EDIT", "", kTab | ui::kWsBorder, 4, 20, 80, 12},
    {kThreeState, "BUTTON", "Three", kTab | ui::kBsAuto3State, 4, 36, 60, 10},
    {kTwoState, "BUTTON", "Two", kTab | ui::kBsAutoCheckBox, 70, 36, 60, 10},
    {kRadio, "BUTTON", "A", kTab | ui::kWsGroup | ui::kBsAutoRadioButton, 4, 50, 30, 10},
    {kRadio + 1, "BUTTON", "B", kVisible | ui::kBsAutoRadioButton, 40, 50, 30, 10},
    {kRadio + 2, "BUTTON", "C", kVisible | ui::kBsAutoRadioButton, 76, 50, 30, 10},
    {kAfterRadios, "BUTTON", "Next group", kTab | ui::kWsGroup | ui::kBsAutoRadioButton, 112, 50, 40, 10},
    {kList, "LISTBOX", "", kTab | ui::kLbsNotify | ui::kWsVScroll, 4, 64, 80, 40},
    {kCombo, "COMBOBOX", "", kTab | ui::kCbsDropDown | ui::kWsVScroll, 90, 64, 80, 60},
    {kDropList, "COMBOBOX", "", kTab | ui::kCbsDropDownList | ui::kWsVScroll, 90, 80, 80, 60},
    {kScroll, "SCROLLBAR", "", kVisible, 4, 110, 80, 10},
    {103, "BUTTON", "Strike", kTab | ui::kBsAuto3State, 180, 4, 50, 10},
    {104, "BUTTON", "Hidden", kTab | ui::kBsAuto3State, 180, 16, 50, 10},
    {105, "BUTTON", "Caps", kTab | ui::kBsAuto3State, 180, 28, 50, 10},
    {106, "BUTTON", "Under", kTab | ui::kBsAuto3State, 180, 40, 50, 10},
    {107, "BUTTON", "Box", kTab | ui::kBsAuto3State, 180, 52, 50, 10},
};

// The style leaves out kWsVisible, so the dialog starts hidden and SetUp has to show it.
inline const ui::DialogTemplate kExchangeTemplate{5000, nullptr, ui::kWsPopup | ui::kWsCaption, 0, 0, 240, 130,
                                                  "Exchange", "MS Sans Serif", 8, kExchangeItems};

// The outcome of one exchange: done (1), refused quietly (0), or failed (the exchange abandoned).
enum class Outcome { Done, Refused, Failed };

inline const char* Name(Outcome outcome) {
    return outcome == Outcome::Done ? "done" : outcome == Outcome::Refused ? "refused" : "failed";
}

class ExchangeTest : public ui::testing::WindowTest {
protected:
    // The host is shared by all tests, so it is reset before the dialog is made. If Create fails,
    // the assertion leaves SetUp before show() and the test body does not run.
    void SetUp() override {
        WindowTest::SetUp();
        PropPageInit();
        host().Reset();
        ASSERT_TRUE(dialog.Create());
        dialog.show();
    }
    static platform::HeadlessHost& host() { return platform::DefaultHeadlessHost(); }

    // Any nonzero result counts as Done. Only ExchangeFailure becomes an outcome; another
    // exception passes through to the test. The exchange object dies on return, so the callback
    // must not keep its pointer.
    Outcome Run(bool save, const std::function<int(ui::DataExchange*)>& exchange) {
        ui::DataExchange dx(dialog, save);
        try {
            return exchange(&dx) != 0 ? Outcome::Done : Outcome::Refused;
        } catch (const ui::ExchangeFailure&) {
            return Outcome::Failed;
        }
    }
    Outcome Save(const std::function<int(ui::DataExchange*)>& exchange) { return Run(true, exchange); }
    Outcome Load(const std::function<int(ui::DataExchange*)>& exchange) { return Run(false, exchange); }

    // The texts of the message boxes shown, and forgets them.
    std::vector<std::string> Messages() {
        // The texts are copied before the calls are cleared. ClearCalls takes no name, so a test
        // that wants the beeps as well should ask Beeps() first.
        std::vector<std::string> texts;
        for (const platform::HostCall& call : host().CallsNamed("MessageBox"))
            texts.push_back(call.args.at(0));
        host().ClearCalls();
        return texts;
    }
    // Reading the count does not reset it, so it grows from one exchange to the next.
    int Beeps() const { return static_cast<int>(host().CallsNamed("Beep").size()); }

    void SetText(int id, const std::string& text) { dialog.SetDlgItemText(id, text); }
    std::string Text(int id) { return dialog.GetDlgItemText(id); }
    QWidget* Item(int id) { return dialog.GetDlgItem(id); }
    ui::ListBox* List() { return static_cast<ui::ListBox*>(Item(kList)); }
    // The cast is unchecked: pass only kCombo or kDropList.
    ui::ComboBox* Combo(int id = kCombo) { return static_cast<ui::ComboBox*>(Item(id)); }

    ui::Dialog dialog{&kExchangeTemplate};
};

} // namespace kdprop::test
