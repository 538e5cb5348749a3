// The option dialogs of the DXF filter: "DXF File Import" (the import option word, the unit and
// the 256-colour table of [ACAD_Import]) and "DXF file export" (decimals, Unblock and the block to
// write of [ACAD_Export]), and the filter's setup entry that shows one of them.
#pragma once

#include "ExchangeOptions.h"

#include "platform/Dialog.h"

#include <QWidget>

#include <array>
#include <string>

class QScrollBar;

namespace dxf {

// Template ids of the two dialogs (registered under the filter's module).
inline constexpr unsigned kImportDialogId = 101;
inline constexpr unsigned kExportDialogId = 102;

class ImportOptionsDialog : public ui::Dialog {
public:
    ImportOptionsDialog(App* app, ImportOptions& options, std::string settingsFile, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnCancel() override;
    // The list entry whose colour is edited (colour entry + 1).
    int Selected() const { return selected_; }

protected:
    const ui::CommandMap* GetCommandMap() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowColour(int entry);
    void OnSelectColour();
    void OnBasicColour(unsigned id);
    void OnBar(int value);
    void OnSetDefaults();
    void OnUnit();
    void OnSave();
    void ShowOptionWord();
    void Fill(QWidget* widget, uint32_t colour);

    App* app_;
    ImportOptions& options_;
    std::string settingsFile_;
    int selected_ = 0;
    bool showing_ = false;
    std::array<QScrollBar*, 3> bars_{};
};

class ExportOptionsDialog : public ui::Dialog {
public:
    ExportOptionsDialog(App* app, Drawing* drawing, ExportOptions& options, std::string settingsFile,
                        QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    const ui::CommandMap* GetCommandMap() const override;

private:
    void OnUp();
    void OnDown();
    void OnBlock();
    void OnDefaults();
    void ShowOptions();

    App* app_;
    Drawing* drawing_;
    ExportOptions& options_;
    std::string settingsFile_;
};

// The filter's setup entry: for reading the import dialog (1 after OK, 0 after Cancel), else the
// export dialog (0). 0 without a settings file. The export dialog lists the blocks of the drawing
// when one is given.
int32_t DxfSetup(App* app, int32_t readFlag, Drawing* drawing = nullptr);

} // namespace dxf
