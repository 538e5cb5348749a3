// The summary information of the drawing document: made at the first save, read after a load,
// written after every normal store with its thumbnail, and edited in the Summary Info dialog.
#include <algorithm>

#include "Common/AppServices.h"
#include "Common/PathUtilities.h"
#include "Document/DocSupport.h"
#include "Document/KD25Doc.h"
#include "Document/SummaryInfoDialog.h"
#include "kddb/Graphic.h"
#include "kddb/Render.h"
#include "kddb/Variables.h"
#include "kdprop/SummaryInfo.h"
#include "platform/CompoundFile.h"
#include "platform/GlobalMemory.h"

namespace {

// Keeps the document's summary properties in one set, summary_, which is made new, loaded from
// storage or edited in the dialog. Writing creates the set if needed, brings its dates and
// thumbnail up to date, and only then saves it. The thumbnail kind comes from a drawing variable,
// but the write may replace it according to the kind of save and how much there is to draw.
// Drawings of any kind without a set can still be stored; the write then just reports false.
constexpr int kThumbnailNone = 0;
constexpr int kThumbnailBitmap = 1;
constexpr int kThumbnailMetafile = 2;
constexpr int32_t kPreviewLimit = 400;
constexpr int32_t kBitmapPixels = 128;
constexpr int32_t kMetafileExtent = 5080;

// A cleared stamp has both fields at 0. Since tm_year counts from 1900, the day is tested too: a
// real date in 1900 has year 0 but a day of at least 1.
bool IsStampSet(const std::tm& stamp) {
    return stamp.tm_year != 0 || stamp.tm_mday != 0;
}

} // namespace

void CKD25Doc::FreeSummaryInfo() {
    OleStdFreeSummaryInfo(&summary_);
}

bool CKD25Doc::InitSummaryInfo() {
    // Any earlier set is released first, so calling this again replaces its values and does not
    // leak it.
    FreeSummaryInfo();
    summary_ = OleStdInitSummaryInfo(0);
    if (summary_ == nullptr)
        return false;
    // While a save stores the drawing under its new name, that name is the document's title.
    const std::string title = !storePath_.empty() ? GetFileNamePart(storePath_)
                                                  : (GetPathName().empty() ? std::string() : GetTitle());
    SetSumInfoString(summary_, kPidTitle, title.c_str());
    if (!templatePath_.empty())
        SetSumInfoString(summary_, kPidTemplate, GetFileNamePart(templatePath_).substr(0, 256).c_str());
    char user[256] = {};
    if (services_ != nullptr)
        services_->GetSysString(kdoc::kUserName, user, sizeof user);
    SetSumInfoString(summary_, kPidAuthor, user);
    SetSumInfoString(summary_, kPidLastAuthor, user);
    OleStdSetSecurityProperty(summary_, 0);
    if (services_ != nullptr)
        SetSumInfoString(summary_, kPidAppName, services_->GetProductTitle().c_str());
    SetSumInfoDate(summary_, kPidCreated, &created_);
    return true;
}

// A missing variable or a value outside 0 to 2 counts as a metafile: a stored 3 gives 2.
int CKD25Doc::GetThumbnailKind() const {
    int32_t kind = kThumbnailMetafile;
    if (!GetIntVar(kdoc::kThumbnail, &kind) || kind < kThumbnailNone || kind > kThumbnailMetafile)
        kind = kThumbnailMetafile;
    return kind;
}

void CKD25Doc::SetThumbnailKind(int kind) {
    SetIntVar(kdoc::kThumbnail, std::clamp(kind, kThumbnailNone, kThumbnailMetafile));
}

bool CKD25Doc::CanMakeMetafileThumbnail(Graphic* item) const {
    Graphic* graphic = item != nullptr ? item : root_;
    // The limit is exclusive: a count of 399 still allows a metafile, 400 does not.
    return graphic != nullptr && GraphicPreviewCount(graphic, kPreviewLimit) < kPreviewLimit;
}

void CKD25Doc::UpdateSummaryInfo() {
    if (summary_ == nullptr)
        return;
    if (IsStampSet(lastPrinted_))
        SetSumInfoDate(summary_, kPidLastPrinted, &lastPrinted_);
    if (lastSavedSet_)
        SetSumInfoDate(summary_, kPidLastSaved, &lastSaved_);
    int kind = GetThumbnailKind();
    // The order of the two tests matters: a symbol save turns "none" into a metafile, and the next
    // test may still reduce that to a bitmap when the drawing has too much in it.
    if (kind == kThumbnailNone && symbolSave_)
        kind = kThumbnailMetafile;
    if (kind == kThumbnailMetafile && !CanMakeMetafileThumbnail())
        kind = kThumbnailBitmap;
    platform::GlobalHandle picture = 0;
    uint32_t size = 0;
    uint32_t format = 0;
    if (root_ != nullptr && kind == kThumbnailBitmap) {
        const KddbSize pixels{kBitmapPixels, kBitmapPixels};
        picture = GraphicMakeDIB(root_, drawing_, &pixels, 0, selectionOnly_ ? 1 : 0, &size);
        format = kCfDib;
    } else if (root_ != nullptr && kind == kThumbnailMetafile) {
        const KddbSize extent{kMetafileExtent, kMetafileExtent};
        picture = GraphicMakeMetaFilePictDirect(root_, drawing_, &extent, selectionOnly_ ? 1 : 0, &size);
        format = kCfMetaFilePict;
    }
    // Without a picture the format must go back to 0 as well, or the set would announce a
    // thumbnail that has no data.
    if (picture == 0) {
        format = 0;
        size = 0;
    }
    SetSummaryInfoThumbnail(summary_, format, picture, size);
    if (picture != 0)
        platform::GlobalMemFree(picture);
}

void CKD25Doc::ReadSummaryInfo(platform::Storage& storage) {
    if (summary_ == nullptr)
        summary_ = OleStdInitSummaryInfo(0);
    // A negative result means that loading failed; clearing the set keeps partly read or earlier
    // values from passing as this document's.
    if (summary_ != nullptr && LoadSummaryInfo(&storage, summary_) < 0)
        OleStdClearSummaryInfo(summary_);
}

bool CKD25Doc::WriteSummaryInfo(platform::Storage& storage) {
    // An embedded document gets no set of its own here, so without a loaded one the write ends
    // with false.
    if (summary_ == nullptr && !embedded_)
        InitSummaryInfo();
    if (summary_ == nullptr)
        return false;
    UpdateSummaryInfo();
    return SaveSummaryInfo(&storage, summary_) >= 0;
}

bool CKD25Doc::RunSummaryInfoDialog(const std::string& path) {
    // Remembers whether the set exists only for this dialog. Cancelling then removes it again,
    // while a set that was there before stays.
    const bool made = summary_ == nullptr;
    if (made && !InitSummaryInfo())
        return false;
    CSummaryInfoDialog dialog(*this, path);
    if (dialog.DoModal() == ui::kIdOk) {
        SetModified(true);
        summaryPrompt_ = false;
        return true;
    }
    if (made)
        FreeSummaryInfo();
    return false;
}

void CKD25Doc::OnSummaryInfo() {
    RunSummaryInfoDialog(GetPathName());
}
