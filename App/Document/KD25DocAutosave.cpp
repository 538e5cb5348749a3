// Autosave of the drawing document: while a drawing has unsaved changes a copy is written at the
// interval of `$AUTOSAVE` into its own file in the autosave folder, recorded in [AutoSave], and
// removed again when the drawing is saved or closed. An autosave always writes silently to its own
// file; one that fails leaves no partial file, keeps the previous copy and stays armed, so the next
// interval tries again.
#include <algorithm>
#include <ctime>
#include <functional>

#include "Common/AppServices.h"
#include "Document/DocSupport.h"
#include "Document/KD25Doc.h"
#include "kddb/Drawing.h"
#include "kddb/KddbRecords.h"

namespace {

constexpr double kMaxAutosaveMinutes = 120;

std::function<std::time_t()>& Clock() {
    static std::function<std::time_t()> clock = [] { return std::time(nullptr); };
    return clock;
}

} // namespace

void CKD25Doc::SetClockForTesting(std::function<std::time_t()> clock) {
    Clock() = clock ? std::move(clock) : [] { return std::time(nullptr); };
}

void CKD25Doc::ScheduleAutosave() {
    autosaveDue_ = 0;
    double minutes = 0;
    if (services_ == nullptr || !services_->GetSysNumeric(kdoc::kAutoSave, &minutes) || !(minutes > 0))
        return;
    minutes = std::min(minutes, kMaxAutosaveMinutes);
    autosaveDue_ = Clock()() + static_cast<std::time_t>(minutes * 60);
}

bool CKD25Doc::IsAutosaveDue() {
    return !embedded_ && IsModified() && autosaveArmed_ && autosaveDue_ != 0 && Clock()() > autosaveDue_;
}

int CKD25Doc::DoAutosave() {
    if (saveBusy_)
        return 0;
    if (services_ == nullptr)
        return 0;
    saveBusy_ = true;
    struct Done {
        CKD25Doc* doc;
        ~Done() {
            doc->autosaveDue_ = 0;
            doc->autosaving_ = false;
            doc->saveBusy_ = false;
        }
    } done{this};
    const std::string path = services_->GetAutoSavePath(nullptr);
    if (path.empty())
        return 0;
    autosaving_ = true;
    bool ok = false;
    try {
        ok = DoSave(path, false);
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) {
        // Nothing of the copy is left; the document stays armed for the next interval.
        kdoc::RemoveFile(path);
        autosaveArmed_ = true;
        return 0;
    }
    if (drawing_ != nullptr)
        DrawingGetFields(drawing_)->modified = 0;
    DeleteAutosaveFile();
    AutosaveLock lock;
    lock.Acquire(path);
    autosave_ = std::move(lock);
    autosavePath_ = path;
    services_->SetAutoSaveEntry(path, GetAutosaveEntryName().c_str());
    return 1;
}

std::string CKD25Doc::GetAutosaveEntryName() const {
    return GetPathName().empty() ? "*" + GetTitle() : GetPathName();
}

void CKD25Doc::AdoptAutosaveFile(AutosaveLock lock) {
    autosavePath_ = lock.AutosavePath();
    autosave_ = std::move(lock);
}

void CKD25Doc::DeleteAutosaveFile() {
    if (autosavePath_.empty())
        return;
    const std::string path = autosavePath_;
    if (services_ != nullptr)
        services_->SetAutoSaveEntry(path, nullptr);
    kdoc::RemoveFile(path);
    autosave_.Release();
    autosavePath_.clear();
}
