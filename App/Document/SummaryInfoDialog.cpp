/*
 * Shows and edits a document's summary texts and its choice of preview picture. The constructor
 * copies the values out of the document, DoDataExchange moves them between the members and the
 * controls, and OnOK writes them back, so a cancelled dialog leaves the document as it was. The
 * preview kind is written back only after one of its buttons was clicked.
 */
#include "Document/SummaryInfoDialog.h"

#include <QAbstractButton>

#include "Common/PathUtilities.h"
#include "Document/KD25Doc.h"
#include "Resources/ResourceIds.h"
#include "kdprop/SummaryInfo.h"

namespace {

constexpr int kFileNameField = 101;
constexpr int kFolderField = 102;
constexpr int kFirstText = 103; // title, subject, author, keywords, comments
constexpr int kNone = 108;
// The radio buttons run from 108 to 110, and a button's id minus kNone is the thumbnail kind: 110
// gives 2.
constexpr int kMetafile = 110;

} // namespace

CSummaryInfoDialog::CSummaryInfoDialog(CKD25Doc& document, const std::string& path, QWidget* parent)
    : ui::Dialog(kdw::kIddSummaryInfo, parent), document_(document) {
    if (!path.empty()) {
        folder_ = GetFolderPart(path);
        fileName_ = GetFileNamePart(path);
    }
    kind_ = document_.GetThumbnailKind();
    // The five property ids follow kPidTitle in the order of the edit fields, so one index serves
    // both; a null text becomes empty.
    for (int i = 0; i < 5; ++i) {
        const char* text =
            OleStdGetStringProperty(document_.GetSummaryInfo(), kPidTitle + static_cast<uint32_t>(i));
        texts_[i] = text != nullptr ? text : "";
    }
}

bool CSummaryInfoDialog::OnInitDialog() {
    const bool metafile = document_.CanMakeMetafileThumbnail();
    if (QWidget* choice = GetDlgItem(kMetafile))
        choice->setEnabled(metafile);
    // Kind 2 is the button just disabled, so the choice falls back to 1 before the base class sets
    // the dialog up. thumbnailChanged_ stays false, so OK alone does not store this fallback.
    if (kind_ == 2 && !metafile)
        kind_ = 1;
    return ui::Dialog::OnInitDialog();
}

void CSummaryInfoDialog::DoDataExchange(ui::DataExchange* dx) {
    if (!dx->IsSaving()) {
        SetDlgItemText(kFileNameField, fileName_);
        SetDlgItemText(kFolderField, folder_);
    }
    for (int i = 0; i < 5; ++i) {
        dx->PrepareEditCtrl(kFirstText + i);
        if (dx->IsSaving())
            texts_[i] = GetDlgItemText(kFirstText + i);
        else
            SetDlgItemText(kFirstText + i, texts_[i]);
    }
    if (dx->IsSaving()) {
        // With no button checked, kind_ keeps its value.
        for (int id = kNone; id <= kMetafile; ++id) {
            if (IsDlgButtonChecked(id))
                kind_ = id - kNone;
        }
    } else {
        CheckRadioButton(kNone, kMetafile, kNone + kind_);
    }
}

void CSummaryInfoDialog::OnThumbnailChoice() {
    thumbnailChanged_ = true;
}

void CSummaryInfoDialog::OnOK() {
    // A failed exchange keeps the dialog open and writes nothing to the document.
    if (!UpdateData(true))
        return;
    if (thumbnailChanged_)
        document_.SetThumbnailKind(kind_);
    for (int i = 0; i < 5; ++i)
        OleStdSetStringProperty(document_.GetSummaryInfo(), kPidTitle + static_cast<uint32_t>(i),
                                texts_[i].c_str());
    EndDialog(ui::kIdOk);
}

const ui::CommandMap* CSummaryInfoDialog::GetCommandMap() const {
    static const ui::CommandEntry kEntries[] = {
        ui::OnCommandRange<&CSummaryInfoDialog::OnThumbnailChoice>(kNone, kMetafile),
    };
    static const ui::CommandMap kMap{ui::Dialog::GetCommandMap(), kEntries};
    return &kMap;
}
