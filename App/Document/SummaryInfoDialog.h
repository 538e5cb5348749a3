// The Summary Info dialog (31808): the file's name and folder, the five texts of the summary
// information and the kind of preview picture a save stores.
#pragma once

#include <string>

#include "platform/Dialog.h"

class CKD25Doc;

class CSummaryInfoDialog : public ui::Dialog {
public:
    CSummaryInfoDialog(CKD25Doc& document, const std::string& path, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* dx) override;
    void OnOK() override;

    int ThumbnailKind() const { return kind_; }
    bool ThumbnailChanged() const { return thumbnailChanged_; }

protected:
    const ui::CommandMap* GetCommandMap() const override;

private:
    void OnThumbnailChoice();

    CKD25Doc& document_;
    std::string folder_;
    std::string fileName_;
    std::string texts_[5];
    int kind_ = 0;
    bool thumbnailChanged_ = false;
};
