// The DXF filter's import and export option dialogs and its setup entry.
#include "OptionDialogs.h"

#include "DxfFilter.h"

#include "platform/Controls.h"
#include "platform/UiIds.h"
#include "platform/UiText.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>

namespace dxf {

namespace {

constexpr unsigned kChild = ui::kWsChild | ui::kWsVisible;
constexpr unsigned kTab = ui::kWsTabStop;
constexpr uint32_t kDialogStyle = ui::kWsPopup | ui::kWsCaption | ui::kWsSysMenu;

// The import dialog's controls.
enum : int {
    kColourList = 1006,
    // The sixteen ids must stay consecutive and in the order of basicColours: both the command
    // handler and the painting subtract 1008 to get the index, so 1010 is entry 2.
    kFirstBasic = 1008, // to 1023
    kRedEdit = 1024,
    kGreenEdit = 1025,
    kBlueEdit = 1026,
    kRedBar = 1027,
    kGreenBar = 1028,
    kBlueBar = 1029,
    kSetDefaults = 1030,
    kSwatch = 1031,
    // Not the standard OK id, so the button needs its own entry in the command map and has to be
    // made the default button by hand.
    kImportOk = 1032,
    kModelSpace = 1033,
    kSystemVariables = 1034,
    kBlocks = 1035,
    kLayers = 1036,
    kLineStyles = 1037,
    kUnits = 1038,
    kIgnoreUnknown = 1044,
};

// The colour edits are read-only: a colour changes through the bars or the basic colour buttons,
// and the edits just show the result. The owner-drawn buttons and the swatch get their colour in
// eventFilter.
constexpr ui::DialogItem kImportItems[] = {
    {-1, "STATIC", "DXF colour:", kChild, 7, 7, 44, 8},
    {kColourList, "LISTBOX", "", kChild | kTab | ui::kWsBorder | ui::kWsVScroll | ui::kLbsNotify, 7, 18, 44, 104},
    {-1, "STATIC", "System Basic Color", kChild, 58, 7, 110, 8},
    {kFirstBasic + 0, "BUTTON", "", kChild | ui::kBsOwnerDraw, 58, 18, 12, 12},
    {kFirstBasic + 1, "BUTTON", "", kChild | ui::kBsOwnerDraw, 72, 18, 12, 12},
    {kFirstBasic + 2, "BUTTON", "", kChild | ui::kBsOwnerDraw, 86, 18, 12, 12},
    {kFirstBasic + 3, "BUTTON", "", kChild | ui::kBsOwnerDraw, 100, 18, 12, 12},
    {kFirstBasic + 4, "BUTTON", "", kChild | ui::kBsOwnerDraw, 114, 18, 12, 12},
    {kFirstBasic + 5, "BUTTON", "", kChild | ui::kBsOwnerDraw, 128, 18, 12, 12},
    {kFirstBasic + 6, "BUTTON", "", kChild | ui::kBsOwnerDraw, 142, 18, 12, 12},
    {kFirstBasic + 7, "BUTTON", "", kChild | ui::kBsOwnerDraw, 156, 18, 12, 12},
    {kFirstBasic + 8, "BUTTON", "", kChild | ui::kBsOwnerDraw, 58, 32, 12, 12},
    {kFirstBasic + 9, "BUTTON", "", kChild | ui::kBsOwnerDraw, 72, 32, 12, 12},
    {kFirstBasic + 10, "BUTTON", "", kChild | ui::kBsOwnerDraw, 86, 32, 12, 12},
    {kFirstBasic + 11, "BUTTON", "", kChild | ui::kBsOwnerDraw, 100, 32, 12, 12},
    {kFirstBasic + 12, "BUTTON", "", kChild | ui::kBsOwnerDraw, 114, 32, 12, 12},
    {kFirstBasic + 13, "BUTTON", "", kChild | ui::kBsOwnerDraw, 128, 32, 12, 12},
    {kFirstBasic + 14, "BUTTON", "", kChild | ui::kBsOwnerDraw, 142, 32, 12, 12},
    {kFirstBasic + 15, "BUTTON", "", kChild | ui::kBsOwnerDraw, 156, 32, 12, 12},
    {kSwatch, "STATIC", "", kChild | ui::kSsBlackFrame, 58, 50, 110, 20},
    {-1, "STATIC", "Red:", kChild, 58, 78, 24, 8},
    {kRedEdit, "EDIT", "", kChild | ui::kWsBorder | ui::kEsReadOnly, 84, 76, 24, 12},
    {kRedBar, "SCROLLBAR", "", kChild | kTab, 112, 77, 56, 10},
    {-1, "STATIC", "Green:", kChild, 58, 94, 24, 8},
    {kGreenEdit, "EDIT", "", kChild | ui::kWsBorder | ui::kEsReadOnly, 84, 92, 24, 12},
    {kGreenBar, "SCROLLBAR", "", kChild | kTab, 112, 93, 56, 10},
    {-1, "STATIC", "Blue:", kChild, 58, 110, 24, 8},
    {kBlueEdit, "EDIT", "", kChild | ui::kWsBorder | ui::kEsReadOnly, 84, 108, 24, 12},
    {kBlueBar, "SCROLLBAR", "", kChild | kTab, 112, 109, 56, 10},
    {-1, "STATIC", "Model Space", kChild, 178, 7, 100, 8},
    {kModelSpace, "BUTTON", " Create", kChild | kTab | ui::kBsAutoCheckBox, 178, 18, 100, 10},
    {-1, "STATIC", "Overwrite", kChild, 178, 34, 100, 8},
    {kSystemVariables, "BUTTON", " System Variables", kChild | kTab | ui::kBsAutoCheckBox, 178, 45, 100, 10},
    {kBlocks, "BUTTON", " Blocks", kChild | kTab | ui::kBsAutoCheckBox, 178, 57, 100, 10},
    {kLayers, "BUTTON", " Layers", kChild | kTab | ui::kBsAutoCheckBox, 178, 69, 100, 10},
    {kLineStyles, "BUTTON", " Line Styles", kChild | kTab | ui::kBsAutoCheckBox, 178, 81, 100, 10},
    {kIgnoreUnknown, "BUTTON", "  Ignore Unknown Objects", kChild | kTab | ui::kBsAutoCheckBox, 178, 95, 110, 10},
    {-1, "STATIC", "Units:", kChild, 178, 111, 30, 8},
    {kUnits, "COMBOBOX", "", kChild | kTab | ui::kCbsDropDownList | ui::kWsVScroll, 208, 109, 80, 80},
    {kSetDefaults, "BUTTON", "Set Defaults", kChild | kTab, 7, 130, 60, 14},
    {kImportOk, "BUTTON", "OK", kChild | kTab | ui::kBsDefPushButton, 174, 130, 55, 14},
    {static_cast<int>(ui::kIdCancel), "BUTTON", "Cancel", kChild | kTab, 234, 130, 55, 14},
};
constexpr ui::DialogTemplate kImportTemplate{kImportDialogId, "IDD_DLGIMPORT", kDialogStyle, 0, 0, 296, 151,
                                             "DXF File Import", "MS Sans Serif", 8, kImportItems};

// The export dialog's controls.
enum : int {
    kDecimals = 1000,
    kUp = 1001,
    kDown = 1002,
    kUnblock = 1003,
    kBlockList = 1004,
    kExportDefaults = 1005,
    kDimensions = 1039,
    kDoubleLines = 1040,
    kCurves = 1041,
    kHatchPatterns = 1042,
    kGroups = 1043,
};

// The five block boxes start disabled and nothing in this dialog enables them. They show the
// stored flags, and OnOK gathers them again like the others, so they keep their values unless
// Setting Default loads new ones.
constexpr ui::DialogItem kExportItems[] = {
    {kUnblock, "BUTTON", "  Unblock", kChild | kTab | ui::kBsAutoCheckBox, 7, 7, 100, 10},
    {-1, "STATIC", "Make blocks out of complex graphics", kChild, 7, 22, 130, 8},
    {kGroups, "BUTTON", "  Group", kChild | ui::kWsDisabled | ui::kBsAutoCheckBox, 12, 33, 100, 10},
    {kDimensions, "BUTTON", "  Dimensions", kChild | ui::kWsDisabled | ui::kBsAutoCheckBox, 12, 45, 100, 10},
    {kDoubleLines, "BUTTON", "  Double lines", kChild | ui::kWsDisabled | ui::kBsAutoCheckBox, 12, 57, 100, 10},
    {kCurves, "BUTTON", "  Curve", kChild | ui::kWsDisabled | ui::kBsAutoCheckBox, 12, 69, 100, 10},
    {kHatchPatterns, "BUTTON", "  Hatch patterns", kChild | ui::kWsDisabled | ui::kBsAutoCheckBox, 12, 81, 100, 10},
    {-1, "STATIC", "Decimal places accuracy:", kChild, 7, 99, 90, 8},
    {kDecimals, "EDIT", "", kChild | ui::kWsBorder | ui::kEsReadOnly, 98, 97, 22, 12},
    {kUp, "BUTTON", "+", kChild | ui::kBsOwnerDraw, 122, 97, 12, 6},
    {kDown, "BUTTON", "-", kChild | ui::kBsOwnerDraw, 122, 103, 12, 6},
    {-1, "STATIC", "Select blocks:", kChild, 145, 7, 90, 8},
    {kBlockList, "LISTBOX", "", kChild | kTab | ui::kWsBorder | ui::kWsVScroll | ui::kLbsNotify, 145, 18, 100, 91},
    {kExportDefaults, "BUTTON", "Setting Default", kChild | kTab, 7, 118, 70, 14},
    {static_cast<int>(ui::kIdOk), "BUTTON", "OK", kChild | kTab | ui::kBsDefPushButton, 130, 118, 55, 14},
    {static_cast<int>(ui::kIdCancel), "BUTTON", "Cancel", kChild | kTab, 190, 118, 55, 14},
};
constexpr ui::DialogTemplate kExportTemplate{kExportDialogId, "IDD_DIALOG1", kDialogStyle, 0, 0, 252, 139,
                                             "DXF file export", "MS Sans Serif", 8, kExportItems};

// The export flags by check box, in flag order.
constexpr struct {
    // ShowOptions and OnOK both walk this table. OnOK starts from zero flags, so a flag without a
    // row here would be lost on every save.
    int box;
    uint16_t flag;
} kExportBoxes[] = {
    {kUnblock, kExportUnblock},           {kGroups, kExportBlockGroups},
    {kDimensions, kExportBlockDimensions}, {kDoubleLines, kExportBlockDoubleLines},
    {kCurves, kExportBlockCurves},         {kHatchPatterns, kExportBlockHatchPatterns},
};

// The import option bits by check box.
constexpr struct {
    // Read in both directions, by ShowOptionWord and OnSave. OnSave rebuilds the word from zero,
    // so a new option bit needs a row here or saving clears it.
    int box;
    uint16_t bit;
} kImportBoxes[] = {
    {kModelSpace, kImportModelSpace}, {kSystemVariables, kImportOverwriteSysVars},
    {kBlocks, kImportOverwriteBlocks}, {kLayers, kImportOverwriteLayers},
    {kLineStyles, kImportOverwriteLineStyles}, {kIgnoreUnknown, kImportIgnoreUnknownObjects},
};

// The top-left corner 20 pixels right of and 40 below the parent's client area's.
void PlaceBelowParent(QWidget* dialog) {
    // Without a parent the dialog stays where it is. The corner is mapped to screen coordinates
    // because a top-level window is moved in those.
    if (QWidget* parent = dialog->parentWidget()) {
        dialog->move(parent->mapToGlobal(QPoint(0, 0)) + QPoint(20, 40));
    }
}

// Red is in the lowest byte, then green, then blue: 255 is pure red and 65280 pure green. Qt's
// packed colours have red and blue the other way round, so the parts are taken out one by one; the
// top byte is ignored.
QColor AsQColor(uint32_t colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

} // namespace

// Import.

ImportOptionsDialog::ImportOptionsDialog(App* app, ImportOptions& options, std::string settingsFile, QWidget* parent)
    : ui::Dialog(&kImportTemplate, parent), app_(app), options_(options), settingsFile_(std::move(settingsFile)) {}

// The map is built on the first call and chained to that of the base class, which handles ids
// without an entry here, such as Cancel.
const ui::CommandMap* ImportOptionsDialog::GetCommandMap() const {
    static const ui::CommandEntry kEntries[] = {
        ui::OnCommand<&ImportOptionsDialog::OnSelectColour>(kColourList, ui::kLbnSelChange),
        ui::OnCommandRange<&ImportOptionsDialog::OnBasicColour>(kFirstBasic, kFirstBasic + 15),
        ui::OnCommand<&ImportOptionsDialog::OnSetDefaults>(kSetDefaults),
        ui::OnCommand<&ImportOptionsDialog::OnUnit>(kUnits, ui::kCbnSelChange),
        ui::OnCommand<&ImportOptionsDialog::OnSave>(kImportOk),
    };
    static const ui::CommandMap kMap{ui::Dialog::GetCommandMap(), kEntries};
    return &kMap;
}

// Fills the controls from options_, then shows colour 1. The bars must be stored in bars_ and
// selected_ must be set before ShowColour, which moves the bars and has the swatch repainted from
// the selected entry.
bool ImportOptionsDialog::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    PlaceBelowParent(this);
    SetDefID(kImportOk);
    auto* list = static_cast<ui::ListBox*>(GetDlgItem(kColourList));
    // Row 0 holds colour 1, so a row number is also the index into colourTable, while ShowColour
    // takes the number shown in the list.
    for (int n = 1; n <= 255; ++n) {
        char text[16];
        std::snprintf(text, sizeof text, "  %d", n);
        list->AddString(text);
    }
    list->SetCurSel(0);
    const int barIds[] = {kRedBar, kGreenBar, kBlueBar};
    for (std::size_t i = 0; i < 3; ++i) {
        auto* bar = static_cast<QScrollBar*>(GetDlgItem(barIds[i]));
        bar->setRange(0, 255);
        bar->setSingleStep(1);
        bar->setPageStep(10);
        // The signal also fires when the program moves a bar, not just for the user; showing_ lets
        // OnBar tell the two apart.
        QObject::connect(bar, &QScrollBar::valueChanged, this, [this](int value) { OnBar(value); });
        bars_[i] = bar;
    }
    // Qt hands the events of these controls to eventFilter first, which is where they get painted.
    for (int id = kFirstBasic; id <= kFirstBasic + 15; ++id) {
        GetDlgItem(id)->installEventFilter(this);
    }
    GetDlgItem(kSwatch)->installEventFilter(this);
    ShowOptionWord();
    auto* units = static_cast<ui::ComboBox*>(GetDlgItem(kUnits));
    for (const std::string& unit : options_.unitList) {
        units->AddString(unit);
    }
    // The entries have to be in the box before one can be selected by its index.
    units->SetCurSel(options_.unitChoice);
    selected_ = 0;
    ShowColour(1);
    return true;
}

void ImportOptionsDialog::ShowOptionWord() {
    for (const auto& box : kImportBoxes) {
        CheckDlgButton(box.box, (options_.optionWord & box.bit) ? 1 : 0);
    }
}

// Takes the number from 1, not the index: 5 reads entry 4, and 0 would wrap to a huge index. A
// value of 65280 shows as 0, 255 and 0.
void ImportOptionsDialog::ShowColour(int number) {
    const uint32_t colour = options_.colourTable[static_cast<std::size_t>(number - 1)];
    const int parts[] = {static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                         static_cast<int>((colour >> 16) & 0xFF)};
    const int edits[] = {kRedEdit, kGreenEdit, kBlueEdit};
    // Each setValue may call OnBar at once. Without this mark OnBar would store a mixture after
    // the first bar moved, with the new red but the green and blue of the colour shown before.
    showing_ = true;
    for (std::size_t i = 0; i < 3; ++i) {
        SetDlgItemText(edits[i], std::to_string(parts[i]));
        bars_[i]->setValue(parts[i]);
    }
    showing_ = false;
    // Asks for a repaint, which reads the entry at selected_ and not the number given here.
    // Callers therefore set selected_ first.
    GetDlgItem(kSwatch)->update();
}

void ImportOptionsDialog::OnSelectColour() {
    // The row that became current (the selection follows it after the notification).
    const int entry = static_cast<ui::ListBox*>(GetDlgItem(kColourList))->currentRow();
    // The current row is -1 when the list has none, and that must not become an index.
    if (entry < 0) {
        return;
    }
    selected_ = entry;
    ShowColour(entry + 1);
}

// The command map passes just the ids 1008 to 1023, so k stays within 0 to 15. The value is
// copied, so later changes with the bars leave the basic colour as it is.
void ImportOptionsDialog::OnBasicColour(unsigned id) {
    const std::size_t k = id - kFirstBasic;
    options_.colourTable[static_cast<std::size_t>(selected_)] = options_.basicColours[k];
    ShowColour(selected_ + 1);
}

// The value alone does not tell which bar moved, so the colour is put together again from all
// three. With the bars at 0, 17 and 255 that is 0 + 256 * 17 + 65536 * 255 = 16716032.
void ImportOptionsDialog::OnBar(int /*value*/) {
    if (showing_) {
        return;
    }
    const auto part = [this](std::size_t i) { return static_cast<uint32_t>(std::clamp(bars_[i]->value(), 0, 255)); };
    options_.colourTable[static_cast<std::size_t>(selected_)] = part(0) + 256 * part(1) + 65536 * part(2);
    // Brings the edits and the swatch up to date; the bars already stand at these values.
    ShowColour(selected_ + 1);
}

// Changes the options in memory and the controls; the file is written no earlier than OnSave, so
// Cancel still keeps the old settings there.
void ImportOptionsDialog::OnSetDefaults() {
    LoadImportOptions(app_, options_, true);
    static_cast<ui::ListBox*>(GetDlgItem(kColourList))->SetCurSel(0);
    selected_ = 0;
    ShowColour(1);
    options_.optionWord = kImportDefaultOptions;
    options_.unitChoice = 0;
    ShowOptionWord();
    static_cast<ui::ComboBox*>(GetDlgItem(kUnits))->SetCurSel(0);
    // The buttons take their colours from basicColours while painting, so they must be repainted
    // in case the load has changed them.
    for (int id = kFirstBasic; id <= kFirstBasic + 15; ++id) {
        GetDlgItem(id)->update();
    }
}

// Stored at once, since OnSave reads just the check boxes. The colours likewise reach options_ as
// they are edited.
void ImportOptionsDialog::OnUnit() {
    options_.unitChoice = static_cast<ui::ComboBox*>(GetDlgItem(kUnits))->GetCurSel();
}

// Collects the check boxes, writes the options and ends with 1, the result by which DxfSetup knows
// that the user accepted.
void ImportOptionsDialog::OnSave() {
    options_.optionWord = 0;
    for (const auto& box : kImportBoxes) {
        if (IsDlgButtonChecked(box.box)) {
            options_.optionWord |= box.bit;
        }
    }
    SaveImportOptions(settingsFile_, options_);
    options_.unitList.clear();
    EndDialog(1);
}

// Leaves the file alone and ends with 0. Edits already made to options_ are not taken back here;
// DxfSetup loads the options again before it next shows the dialog.
void ImportOptionsDialog::OnCancel() {
    options_.unitList.clear();
    EndDialog(0);
}

void ImportOptionsDialog::Fill(QWidget* widget, uint32_t colour) {
    QPainter painter(widget);
    // Leaves a border one pixel wide unpainted: a control of 20 by 12 pixels gets a fill of 18 by
    // 10.
    painter.fillRect(widget->rect().adjusted(1, 1, -1, -1), AsQColor(colour));
}

// Replaces the painting of the basic colour buttons and the swatch. Returning true stops the
// event, so the control's own painting does not run; other events and other controls go on to the
// base class.
bool ImportOptionsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint) {
        auto* widget = static_cast<QWidget*>(watched);
        const int id = ui::ControlId(widget);
        if (id >= kFirstBasic && id <= kFirstBasic + 15) {
            Fill(widget, options_.basicColours[static_cast<std::size_t>(id - kFirstBasic)]);
            return true;
        }
        if (id == kSwatch) {
            Fill(widget, options_.colourTable[static_cast<std::size_t>(selected_)]);
            return true;
        }
    }
    return ui::Dialog::eventFilter(watched, event);
}

// Export.

ExportOptionsDialog::ExportOptionsDialog(App* app, Drawing* drawing, ExportOptions& options, std::string settingsFile,
                                         QWidget* parent)
    : ui::Dialog(&kExportTemplate, parent), app_(app), drawing_(drawing), options_(options),
      settingsFile_(std::move(settingsFile)) {}

// OK and Cancel have the standard ids in this dialog, so they need no entries and reach OnOK and
// OnCancel through the base map.
const ui::CommandMap* ExportOptionsDialog::GetCommandMap() const {
    static const ui::CommandEntry kEntries[] = {
        ui::OnCommand<&ExportOptionsDialog::OnUp>(kUp),
        ui::OnCommand<&ExportOptionsDialog::OnDown>(kDown),
        ui::OnCommand<&ExportOptionsDialog::OnBlock>(kBlockList, ui::kLbnSelChange),
        ui::OnCommand<&ExportOptionsDialog::OnDefaults>(kExportDefaults),
    };
    static const ui::CommandMap kMap{ui::Dialog::GetCommandMap(), kEntries};
    return &kMap;
}

bool ExportOptionsDialog::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    PlaceBelowParent(this);
    auto* list = static_cast<ui::ListBox*>(GetDlgItem(kBlockList));
    // Filled before ShowOptions, which selects the row blockChoice and needs it to exist.
    for (const std::string& block : options_.blockList) {
        list->AddString(block);
    }
    ShowOptions();
    return true;
}

// Shared by the first display and by OnDefaults, so both show the flags, the decimals and the
// chosen block in the same way.
void ExportOptionsDialog::ShowOptions() {
    for (const auto& box : kExportBoxes) {
        CheckDlgButton(box.box, (options_.flags & box.flag) ? 1 : 0);
    }
    SetDlgItemText(kDecimals, std::to_string(options_.decimals));
    static_cast<ui::ListBox*>(GetDlgItem(kBlockList))->SetCurSel(options_.blockChoice);
}

void ExportOptionsDialog::OnUp() {
    // Up to 14: a stored value of 15 or more reads back as 6.
    if (options_.decimals < 14) {
        ++options_.decimals;
    }
    SetDlgItemText(kDecimals, std::to_string(options_.decimals));
}

// Stops at 1: a value of 2 becomes 1, and a further click changes nothing.
void ExportOptionsDialog::OnDown() {
    if (options_.decimals > 1) {
        --options_.decimals;
    }
    SetDlgItemText(kDecimals, std::to_string(options_.decimals));
}

void ExportOptionsDialog::OnBlock() {
    // Takes the current row for the same reason as OnSelectColour: at the time of the notification
    // the selection may still be the former one.
    options_.blockChoice = static_cast<ui::ListBox*>(GetDlgItem(kBlockList))->currentRow();
}

void ExportOptionsDialog::OnDefaults() {
    // The block list is made anew; the list box keeps what it shows.
    LoadExportOptions(app_, drawing_, options_, true);
    // Shows the loaded values at once; they reach the settings file with OK.
    ShowOptions();
}

// The decimals and the block choice are already in options_, so just the flags are gathered here.
// The result is 0 as for Cancel, because DxfSetup does not look at it; what tells the two apart is
// the saved file.
void ExportOptionsDialog::OnOK() {
    options_.flags = 0;
    for (const auto& box : kExportBoxes) {
        if (IsDlgButtonChecked(box.box)) {
            options_.flags |= box.flag;
        }
    }
    SaveExportOptions(settingsFile_, options_);
    EndDialog(0);
}

void ExportOptionsDialog::OnCancel() {
    EndDialog(0);
}

// The setup entry.

int32_t DxfSetup(App* app, int32_t readFlag, Drawing* drawing) {
    // An empty name means that there is nowhere to load from or save to, so no dialog appears and
    // the result is 0, the same as for a cancelled import.
    const std::string settings = SettingsFileOf(app);
    if (settings.empty()) {
        return 0;
    }
    // May be null when no window of the application is active; the dialog then has no parent and
    // PlaceBelowParent leaves it in place.
    QWidget* owner = QApplication::activeWindow();
    if (readFlag) {
        // The dialog edits the module's own options through this reference, not a copy. They are
        // loaded from the settings first, so that it opens with the stored values.
        ImportOptions& options = ModuleImportOptions();
        LoadImportOptions(app, options, false);
        ImportOptionsDialog dialog(app, options, settings, owner);
        const int result = dialog.DoModal();
        // The handlers for OK and Cancel empty the list too; doing it here covers a dialog that
        // ended in another way. The units are needed just to fill the combo box.
        options.unitList.clear();
        return result == 1 ? 1 : 0;
    }
    ExportOptions& options = ModuleExportOptions();
    LoadExportOptions(app, drawing, options, false);
    ExportOptionsDialog dialog(app, drawing, options, settings, owner);
    dialog.DoModal();
    // The block names served to fill the list box, and the module's options outlive this call, so
    // the list is emptied once the dialog is gone.
    options.blockList.clear();
    return 0;
}

} // namespace dxf
