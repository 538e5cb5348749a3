// The "External Text Alignment" dialog (31865): the nine places of a text's insertion point, three
// rows of three. It opens on a position 1-9 (any other checks no button) and answers the position
// chosen, the one it opened on when none was clicked, or 0 for Cancel.
#pragma once

#include "platform/Dialog.h"

class CExternalAlignDialog : public ui::Dialog {
public:
    explicit CExternalAlignDialog(int position, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    const ui::CommandMap* GetCommandMap() const override;

private:
    void OnPosition(unsigned id);

    int position_;
};

// Runs the dialog: the position chosen (1-9, or the initial one), 0 when cancelled.
int RunExternalAlignDialog(int position, QWidget* parent = nullptr);
