// The drawing document's files: opening native compound files and foreign files, saving them
// through a temporary file renamed over the target, backups, and the messages of failures.
//
// The document keeps its compound file in memory (the one it was opened from, or a temporary one).
// A store builds a new compound file: "Contents", the summary information and "VersionInfo" first,
// then every other element of the old file, carried over unchanged. Only when all of it is written
// does the image go to disk, as a temporary file in the target's folder renamed over the target; a
// failure on the way leaves the target as it was and the document modified.
#include <cstring>
#include <filesystem>
#include <system_error>

#include "Common/AppServices.h"
#include "Common/PathUtilities.h"
#include "Document/DocSupport.h"
#include "Document/KD25Doc.h"
#include "Document/VersionInfo.h"
#include "Resources/ResourceIds.h"
#include "kddb/FileFilter.h"
#include "kddb/Graphic.h"
#include "kddb/KddbRecords.h"
#include "kddb/Table.h"
#include "kdprop/SummaryInfo.h"
#include "platform/Archive.h"
#include "platform/CompoundFile.h"
#include "platform/HostServices.h"
#include "platform/Paths.h"
#include "platform/UiResources.h"
#include "platform/UiText.h"

namespace {

using kdoc::kLoadBuffer;
using kdoc::kMessageSize;
// GraphicFileSave gets one of these two modes, chosen by selectionOnly_.
constexpr uint32_t kSaveWhole = 1;
constexpr uint32_t kSaveSelection = 4;
constexpr const char* kContents = kdoc::kContentsStream;
constexpr char kVersionInfo[] = "VersionInfo";

// One value for the whole program: a fault set here applies to every document's saves until it is
// set back to None.
SaveFault saveFault = SaveFault::None;

// Throws the way a real write error does, so the fault runs through the same catch and clean-up in
// OnSaveDocument.
void FailIf(SaveFault point) {
    if (saveFault == point)
        throw std::runtime_error("There is not enough space on the disk");
}

// A path buffer the engine may write into.
struct PathBuffer {
    // Copies at most 1023 bytes, so a longer path is cut; the zeroed last byte always ends the
    // text.
    explicit PathBuffer(const std::string& path) {
        std::memset(text, 0, sizeof text);
        std::strncpy(text, path.c_str(), sizeof text - 1);
    }
    char text[1024];
};

// Copies a stream of the old file into the new one.
void CopyStream(platform::Storage& from, platform::Storage& to, const platform::ElementInfo& info) {
    std::unique_ptr<platform::Stream> in;
    std::unique_ptr<platform::Stream> out;
    if (from.OpenStream(info.storedName, &in) != platform::kStorageOk ||
        to.CreateStream(info.storedName, true, &out) != platform::kStorageOk)
        throw std::runtime_error("An element of the drawing's file could not be copied");
    // Copied in pieces of 16384 bytes: a stream of 40000 bytes takes reads of 16384, 16384 and
    // 7232, and a last read of zero bytes ends the loop.
    std::vector<char> buffer(16384);
    for (;;) {
        uint32_t got = 0;
        const platform::StorageResult read =
            in->Read(buffer.data(), static_cast<uint32_t>(buffer.size()), &got);
        // Only a negative result is an error here; the end of the stream is told by the count of
        // bytes read.
        if (read < 0)
            throw std::runtime_error("An element of the drawing's file could not be read");
        if (got == 0)
            break;
        uint32_t done = 0;
        // A write that reports success but takes fewer bytes than given also counts as a failure,
        // since the copy would be short.
        if (out->Write(buffer.data(), got, &done) != platform::kStorageOk || done != got)
            throw std::runtime_error("There is not enough space on the disk");
    }
}

// Every element of the old root that the new one does not hold yet.
void CarryOver(platform::Storage& from, platform::Storage& to) {
    to.SetClass(from.GetClass());
    for (const platform::ElementInfo& info : from.EnumElements()) {
        // What the new file already holds wins over the old element of the same name. This is why
        // CarryOver must run after the new streams are written; run earlier, it would bring in the
        // old "Contents".
        if (to.HasElement(info.storedName))
            continue;
        if (info.type == platform::ElementType::Stream) {
            CopyStream(from, to, info);
            continue;
        }
        std::unique_ptr<platform::Storage> source;
        std::unique_ptr<platform::Storage> target;
        if (from.OpenStorage(info.storedName, &source) != platform::kStorageOk ||
            to.CreateStorage(info.storedName, true, &target) != platform::kStorageOk ||
            source->CopyTo(*target) != platform::kStorageOk)
            throw std::runtime_error("A storage of the drawing's file could not be copied");
    }
}

// Gives 0 when there are no services or the setting cannot be read, which the callers take as
// switched off.
int SysInt(const AppServices* services, uint16_t id) {
    int32_t value = 0;
    return services != nullptr && services->GetSysInt(id, &value) ? value : 0;
}

} // namespace

void CKD25Doc::SetSaveFaultForTesting(SaveFault fault) {
    saveFault = fault;
}

// ---- the transfer guard ----

void CKD25Doc::BeginTransfer() {
    // Transfers nest, and only the outermost one switches the dropping of colliding variables on.
    // insert_ therefore has to be set before the first BeginTransfer.
    if (transferNesting_++ == 0 && insert_) {
        if (Table* variables = GetVariableTable())
            TableSetDropCollisions(variables, 1);
    }
}

void CKD25Doc::EndTransfer(bool success) {
    // A call without a matching BeginTransfer is ignored, and an inner end only counts down. In a
    // save, OnSaveDocument raises the count to 1 and Serialize to 2; the end in Serialize brings
    // it back to 1 and does nothing more, so the outcome of the whole save is judged by the end in
    // OnSaveDocument.
    if (transferNesting_ == 0 || --transferNesting_ != 0)
        return;
    if (insert_) {
        if (Table* variables = GetVariableTable())
            TableSetDropCollisions(variables, 0);
    }
    // Only a transfer that makes the document's file hold the drawing ends its changes: a copy, a
    // selection or an autosave copy leaves them for the next save.
    if (success && !insert_ && !autosaving_ && !itemTransfer_ && !keepsChanges_)
        SetModified(false);
    // A user's saved copy sets keepsChanges_ and so leaves autosave armed. An autosave sets it
    // too, but passes by the second test: its changes are now in the autosave file, although the
    // document stays modified for EndTransfer.
    if (success && (!keepsChanges_ || autosaving_)) {
        autosaveArmed_ = false;
        autosaveDue_ = 0;
    }
    // These flags describe a single transfer and are cleared whether it succeeded or not. A caller
    // that needs one afterwards has to copy it beforehand, as DoSave does with selectionOnly_.
    selectionOnly_ = false;
    itemTransfer_ = false;
    insert_ = false;
    symbolSave_ = false;
    keepsChanges_ = false;
}

// ---- messages ----

void CKD25Doc::ReportFileError(const std::string& message, const std::string& path, unsigned messageId) {
    // The path fills the first placeholder of the message and the error text the second.
    const std::string text = ui::FormatPlaceholders(ui::LoadResString(messageId), {path, message});
    platform::Host().MessageBox(text, "", platform::kMbOk | platform::kMbIconExclamation);
}

// ---- opening ----

bool CKD25Doc::OnOpenDocument(const std::string& path) {
    // Must be settled before OpenFile, which does not try to open a compound file for writing once
    // readOnly_ is set.
    if (services_ != nullptr && services_->TakeOpenReadOnlyRequest())
        readOnly_ = true;
    loading_ = true;
    const bool ok = OpenFile(path, false, false) != 0;
    loading_ = false;
    if (!ok)
        return false;
    // OpenFile applies the drawing's settings after its transfer has ended, so the flag is cleared
    // once more here for a freshly opened document.
    SetModified(false);
    return true;
}

bool CKD25Doc::InsertFile(const std::string& path) {
    insert_ = true;
    return OpenFile(path, true, false) != 0;
}

// Loads a file into root_, either in place of the present drawing or, with insert, in addition to
// it. Returns 1 on success and 0 on failure, with file errors already shown to the user. A native
// compound file is read through LoadFromStorage, a foreign one directly by the engine from its
// path.
int CKD25Doc::OpenFile(const std::string& path, bool insert, bool asTemplate) {
    if (!path.empty()) {
        // The test comes before DeleteContents, so a file that cannot be examined leaves the
        // present drawing in place. kStorageFalse is no error: it means that the file exists in
        // some other format.
        const platform::StorageResult test = platform::TestStorageFile(platform::NormalizePath(path));
        if (test == platform::kStorageOk) {
            compound_ = true;
        } else if (test == platform::kStorageFalse) {
            compound_ = false;
        } else {
            ReportFileError(kdoc::StorageErrorText(test), path, kdw::kIdsFailedToOpen);
            // BeginTransfer has not run yet, so no EndTransfer will clear the flag that InsertFile
            // set.
            insert_ = false;
            return 0;
        }
    } else {
        compound_ = rootFile_ != nullptr;
    }
    if (!insert) {
        DeleteContents();
        IsModified();
    }
    insert_ = insert;
    BeginTransfer();
    // EndTransfer clears this after a successful plain load. After an insertion it stays set,
    // since the drawing then differs from its file.
    SetModified(true);
    // In these three cases the file read is only a source and must not become the document's own
    // storage, so it is neither kept in rootFile_ nor allowed to make the document read-only.
    const bool keepStorage = insert || asTemplate || recovered_;
    bool ok = false;
    if (!compound_) {
        platform::Host().BeginWaitCursor();
        PathBuffer buffer(platform::NormalizePath(path));
        char message[kMessageSize] = {};
        ok = GraphicFileOpen(root_, drawing_, GetEngineApp(), buffer.text, nullptr, message, kMessageSize,
                             1) != 0;
        platform::Host().EndWaitCursor();
        if (!ok) {
            ReportFileError(message, path, kdw::kIdsFailedToOpen);
            if (!insert)
                DeleteContents();
        } else if (!keepStorage) {
            if (kdoc::IsReadOnlyFile(path))
                readOnly_ = true;
            // A foreign file has no storage of its own: saves go through a temporary one.
            std::unique_ptr<platform::CompoundFile> file;
            platform::CompoundFile::CreateInMemory(&file);
            rootFile_ = std::move(file);
        }
    } else {
        std::unique_ptr<platform::CompoundFile> file;
        const std::string name = platform::NormalizePath(path);
        platform::StorageResult result = platform::kStorageError;
        // Writing access is tried only for a file the document will keep. If that fails, the
        // read-only attempt below still opens the drawing, and the document becomes read-only when
        // it keeps the file.
        if (!keepStorage && !readOnly_)
            result = platform::CompoundFile::Open(name, false, &file);
        if (result != platform::kStorageOk) {
            result = platform::CompoundFile::Open(name, true, &file);
            if (result == platform::kStorageOk && !keepStorage)
                readOnly_ = true;
        }
        try {
            if (result != platform::kStorageOk) {
                ReportFileError(kdoc::StorageErrorText(result), path, kdw::kIdsFailedToOpen);
                // ReportedFailure stands for an error the user has already seen; its handler below
                // cleans up without a second message.
                throw kdoc::ReportedFailure();
            }
            LoadFromStorage(file.get(), path);
            ok = true;
            // rootFile_ takes the file only after the load has succeeded.
            if (!keepStorage) {
                rootFile_ = std::move(file);
            } else if (recovered_) {
                // A recovered drawing starts with an empty storage, so a later save carries over
                // no elements from the file it was recovered from.
                std::unique_ptr<platform::CompoundFile> temporary;
                platform::CompoundFile::CreateInMemory(&temporary);
                rootFile_ = std::move(temporary);
            }
        } catch (const kdoc::ReportedFailure&) {
            if (!insert)
                DeleteContents();
        } catch (const std::exception& error) {
            if (!insert)
                DeleteContents();
            ReportFileError(error.what(), path, kdw::kIdsFailedToOpen);
        }
    }
    // The transfer ends before the settings are applied, and settings that cannot be applied turn
    // the open into a failure.
    EndTransfer(ok);
    if (ok && !insert && !ApplyDrawingSettings())
        ok = false;
    return ok ? 1 : 0;
}

// Reads the drawing first and the summary information second; an exception from Serialize skips
// the summary. Failure is told by exceptions, not by a return value.
void CKD25Doc::LoadFromStorage(platform::CompoundFile* file, const std::string& path) {
    std::unique_ptr<platform::Stream> stream;
    if (file == nullptr || file->Root().OpenStream(kContents, &stream) != platform::kStorageOk) {
        platform::Host().MessageBox(ui::LoadResString(kdw::kIdsInvalidFile), "",
                                    platform::kMbOk | platform::kMbIconExclamation);
        throw kdoc::ReportedFailure();
    }
    platform::Archive archive(*stream, platform::Archive::Mode::Load, kLoadBuffer);
    archive.SetDocument(this);
    Serialize(archive, path);
    if (!itemTransfer_)
        ReadSummaryInfo(file->Root());
}

// Loads or stores according to the archive's mode, inside a transfer that is usually nested in the
// caller's. Every failure leaves by an exception, after the nesting count has been brought back.
void CKD25Doc::Serialize(platform::Archive& archive, const std::string& path) {
    BeginTransfer();
    try {
        char message[kMessageSize] = {};
        if (archive.IsStoring()) {
            PathBuffer buffer(platform::NormalizePath(path));
            const uint32_t mode = selectionOnly_ ? kSaveSelection : kSaveWhole;
            if (GraphicFileSave(root_, drawing_, GetEngineApp(), mode, buffer.text, &archive, message,
                                kMessageSize, 1) == 0) {
                ReportFileError(message, path, kdw::kIdsFailedToSave);
                throw kdoc::ReportedFailure();
            }
            // Closing inside the try block means that an error raised while closing also ends the
            // transfer as failed. On success the message buffer holds text that is kept as
            // lastFilter_, which WriteCompound later passes to the version information.
            archive.Close();
            lastFilter_ = message;
        } else {
            // The native filter reads every compound drawing, whatever its file is called.
            if (GraphicFileOpen(root_, drawing_, GetEngineApp(), nullptr, &archive, message, kMessageSize,
                                1) == 0) {
                ReportFileError(message, path, kdw::kIdsFailedToOpen);
                throw kdoc::ReportedFailure();
            }
        }
    } catch (...) {
        EndTransfer(false);
        throw;
    }
    EndTransfer(true);
}

// ---- saving ----

bool CKD25Doc::DoFileSave() {
    return DoSave(GetPathName(), true);
}

// With replace the document takes over the target as its own file; without it only a copy is
// written and the document keeps its name. A save without a path asks the user for one. Returns
// false if the user cancels, the target is refused or the store fails.
bool CKD25Doc::DoSave(const std::string& path, bool replace) {
    const bool hasPath = !path.empty();
    bool prompt = !hasPath;
    std::string target = path;
    // A read-only document or file, or a recovered drawing whose file still exists, is not written
    // over without asking: the save turns into Save As. An autosave skips this, as it must not
    // open a dialog.
    if (!autosaving_ &&
        (readOnly_ || kdoc::IsReadOnlyFile(path) || (recovered_ && hasPath && kdoc::FileExists(path)))) {
        replace = true;
        prompt = true;
    }
    if (prompt) {
        std::string proposal = GetPathName();
        if (replace && proposal.empty()) {
            // Proposes up to eight characters of the title, cut at the first character unsuited to
            // a name: "Floor plan 2" becomes "Floor pl" and then "Floor", followed by the
            // template's extension.
            proposal = GetTitle().substr(0, 8);
            proposal = proposal.substr(0, proposal.find_first_of(" #%;/\\"));
            if (GetDocTemplate() != nullptr)
                proposal += GetDocTemplate()->GetDocString(ui::DocTemplate::kFilterExt);
        }
        unsigned flags = kdoc::kOfnPathMustExist | kdoc::kOfnHideReadOnly;
        // The choice to save only the selection is offered when something is selected. The dialog
        // hands the user's answer back in the same flag.
        if (root_ != nullptr && GraphicCount(root_, 0, GF_SELECTED) > 0)
            flags |= kdoc::kOfnSelection;
        const unsigned title = replace ? kdw::kIdsSaveAsTitle : kdw::kIdsSaveCopyAsTitle;
        if (services_ == nullptr || !services_->PromptForDrawingFile(proposal, title, false, flags))
            return false;
        target = proposal;
        selectionOnly_ = (flags & kdoc::kOfnSelection) != 0;
    }
    if (!autosaving_ && !CheckSaveTarget(target))
        return false;
    platform::Host().BeginWaitCursor();
    summaryPrompt_ = prompt;
    // Copied now, because the end of the transfer inside OnSaveDocument clears selectionOnly_
    // before the test below.
    const bool selection = selectionOnly_;
    // saveReplaces_ is in effect an extra argument to OnSaveDocument. It goes back to true
    // afterwards, so a call that does not come through DoSave counts as a full save.
    saveReplaces_ = replace && !selection;
    const bool ok = OnSaveDocument(target);
    saveReplaces_ = true;
    platform::Host().EndWaitCursor();
    if (!ok)
        return false; // the file on disk is as it was
    // The name changes only after the file is written; a saved selection never renames the
    // document, as the file holds just a part of it.
    if (replace && !selection)
        SetPathName(target, true);
    return true;
}

// Refuses a target that is read-only, that another open document uses, or that is this document's
// own file while it is read-only. The user is told the reason before false is returned.
bool CKD25Doc::CheckSaveTarget(const std::string& path) {
    if (kdoc::IsReadOnlyFile(path)) {
        platform::Host().MessageBox(
            ui::FormatPlaceholders(ui::LoadResString(kdw::kIdsCantSaveReadOnly), {path}), "",
            platform::kMbOk);
        return false;
    }
    if (services_ == nullptr)
        return true;
    for (ui::Document* document : services_->OpenDocuments()) {
        if (!kdoc::SamePath(document->GetPathName(), path))
            continue;
        if (document != this) {
            platform::Host().MessageBox(
                ui::FormatPlaceholders(ui::LoadResString(kdw::kIdsAnotherDocumentHasName), {path}), "",
                platform::kMbOk | platform::kMbIconExclamation);
            return false;
        }
        if (readOnly_) {
            platform::Host().MessageBox(
                ui::FormatPlaceholders(ui::LoadResString(kdw::kIdsReadOnlyDocumentHasName), {path}), "",
                platform::kMbOk | platform::kMbIconExclamation);
            return false;
        }
    }
    return true;
}

bool CKD25Doc::OnSaveDocument(const std::string& path) {
    // The former value is put back at each exit, so a save started by DoAutosave does not clear
    // the busy mark that DoAutosave still relies on.
    const bool busy = saveBusy_;
    saveBusy_ = true;
    // True only when the target becomes the document's own file: not for a copy, a selection or an
    // autosave.
    const bool rename = saveReplaces_ && !autosaving_ && !selectionOnly_;
    // The engine decides from the path whether the target is native; an empty path counts as
    // native.
    const bool compound =
        path.empty() || AppIsStorageFile(GetEngineApp(), platform::NormalizePath(path).c_str()) != 0;
    if (!embedded_ && !autosaving_ && !sending_) {
        const int backup = SysInt(services_, kdoc::kBackup);
        // With the setting at 2 a backup is made before every save over an existing file, with
        // other nonzero values only while lastSavedSet_ is still false. MakeBackup stands last in
        // the condition, so it runs only when a backup is wanted.
        if (!path.empty() && kdoc::FileExists(path) && backup != 0 && (!lastSavedSet_ || backup == 2) &&
            !MakeBackup(path)) {
            const std::string question =
                ui::FormatPlaceholders(ui::LoadResString(kdw::kIdsBackupFailed), {path});
            if (platform::Host().MessageBox(
                    question, "", platform::kMbYesNo | platform::kMbIconExclamation) != platform::kIdYes) {
                // The transfer has not begun, so EndTransfer will not reset these flags; left set,
                // they would affect the next save.
                saveBusy_ = busy;
                summaryPrompt_ = false;
                selectionOnly_ = false;
                return false;
            }
        }
        if (compound && (summaryPrompt_ || summary_ == nullptr) &&
            SysInt(services_, kdoc::kPromptSumInfo) != 0 && !RunSummaryInfoDialog(path)) {
            saveBusy_ = busy;
            summaryPrompt_ = false;
            selectionOnly_ = false;
            return false;
        }
    }
    summaryPrompt_ = false;
    platform::Host().BeginWaitCursor();
    // Set before the transfer so that its end knows whether the changes count as saved. For a copy
    // the document stays modified.
    keepsChanges_ = !rename;
    BeginTransfer();
    TimeStamp(&lastSaved_);
    lastSavedSet_ = true;
    bool ok = false;
    try {
        const bool normalStore = !embedded_ && !autosaving_ && !sending_ && !itemTransfer_;
        storePath_ = path;
        ok = compound ? WriteCompound(path, normalStore, rename) : WriteForeign(path);
        storePath_.clear();
        if (ok && rename)
            compound_ = compound;
    } catch (const kdoc::ReportedFailure&) {
        ok = false;
    } catch (const std::exception& error) {
        ReportFileError(error.what(), path, kdw::kIdsFailedToSave);
        ok = false;
    }
    // Repeated for the paths that left the try block by an exception; storePath_ is set only while
    // a store is running.
    storePath_.clear();
    // The transfer ends only after the file is on disk. Serialize alone succeeding is not enough,
    // so a failed write to the target keeps the document modified.
    EndTransfer(ok);
    platform::Host().EndWaitCursor();
    saveBusy_ = busy;
    // The document now has a writable file of its own that holds everything, so the recovered and
    // read-only states end and the autosave copy is no longer needed.
    if (ok && rename) {
        recovered_ = false;
        readOnly_ = false;
        DeleteAutosaveFile();
    }
    return ok;
}

// Builds the whole file in memory and touches the target only in the last step. It reports failure
// by throwing; OnSaveDocument shows the message.
bool CKD25Doc::WriteCompound(const std::string& target, bool normalStore, bool keepImage) {
    std::unique_ptr<platform::CompoundFile> image;
    if (platform::CompoundFile::CreateInMemory(&image) != platform::kStorageOk)
        throw std::runtime_error(kdoc::StorageErrorText(platform::kStorageNoMemory));
    platform::Storage& root = image->Root();
    {
        // The inner block closes the archive and then its stream before anything else is written
        // to the storage.
        std::unique_ptr<platform::Stream> stream;
        if (root.CreateStream(kContents, true, &stream) != platform::kStorageOk)
            throw std::runtime_error(kdoc::StorageErrorText(platform::kStorageError));
        platform::Archive archive(*stream, platform::Archive::Mode::Store);
        archive.SetDocument(this);
        Serialize(archive, target);
        FailIf(SaveFault::ContentsStream);
    }
    // Autosaves, embedded and sent drawings skip this, so any summary and version information they
    // have is what CarryOver brings from the old file.
    if (normalStore) {
        WriteSummaryInfo(root);
        FailIf(SaveFault::SummaryStream);
        std::unique_ptr<platform::Stream> stream;
        if (root.CreateStream(kVersionInfo, true, &stream) != platform::kStorageOk)
            throw std::runtime_error(kdoc::StorageErrorText(platform::kStorageError));
        // lastFilter_ was set by Serialize above, so this stream has to follow the contents.
        WriteVersionInfoStream(*stream, GetEngineApp(), lastFilter_.empty() ? nullptr : lastFilter_.c_str());
        FailIf(SaveFault::VersionInfoStream);
    }
    if (rootFile_ != nullptr)
        CarryOver(rootFile_->Root(), root);
    FailIf(SaveFault::Commit);
    const platform::StorageResult written = image->SaveCopyAs(platform::NormalizePath(target));
    if (written != platform::kStorageOk)
        throw std::runtime_error(kdoc::StorageErrorText(written));
    // Only a save that replaces the document's file makes the new image the source for the next
    // CarryOver. After a copy or an autosave the old storage stays in use.
    if (keepImage)
        rootFile_ = std::move(image);
    return true;
}

// Writes a foreign format to a temporary file beside the target and renames it into place. Unlike
// WriteCompound it shows its own errors and returns false.
bool CKD25Doc::WriteForeign(const std::string& target) {
    const std::string path = platform::NormalizePath(target);
    const std::string temp = kdoc::TemporaryPathBeside(path);
    PathBuffer buffer(temp);
    char message[kMessageSize] = {};
    const uint32_t mode = selectionOnly_ ? kSaveSelection : kSaveWhole;
    const bool written = GraphicFileSave(root_, drawing_, GetEngineApp(), mode, buffer.text, nullptr, message,
                                         kMessageSize, 1) != 0;
    std::error_code ignored;
    if (!written) {
        std::filesystem::remove(temp, ignored);
        ReportFileError(message, target, kdw::kIdsFailedToSave);
        return false;
    }
    // The rename waits until SyncFile has succeeded, so the target's name is not given to a file
    // whose sync failed.
    bool ok = saveFault != SaveFault::Commit && kdoc::SyncFile(temp);
    if (ok) {
        std::error_code error;
        std::filesystem::rename(temp, path, error);
        ok = !error;
    }
    if (!ok) {
        std::filesystem::remove(temp, ignored);
        ReportFileError(kdoc::StorageErrorText(platform::kStorageWriteFault), target, kdw::kIdsFailedToSave);
        return false;
    }
    // A foreign file cannot hold the extra elements of a compound file, so the document gets an
    // empty storage, as it does when a foreign file is opened.
    if (saveReplaces_ && !selectionOnly_ && !autosaving_) {
        std::unique_ptr<platform::CompoundFile> temporary;
        platform::CompoundFile::CreateInMemory(&temporary);
        rootFile_ = std::move(temporary);
    }
    return true;
}

// Copies the present file to a .bak file, in the backup folder if that is set and exists,
// otherwise beside the drawing. False means that no complete backup was made, and OnSaveDocument
// then asks whether to go on.
bool CKD25Doc::MakeBackup(const std::string& path) {
    const bool busy = saveBusy_;
    saveBusy_ = true;
    const std::string file = platform::NormalizePath(path);
    std::string folder;
    if (services_ != nullptr) {
        char text[260] = {};
        if (services_->GetSysString(kdoc::kBackupPath, text, sizeof text) != 0)
            folder = text;
    }
    if (!folder.empty())
        MakeAbsolutePath(folder);
    std::error_code error;
    std::string backup;
    if (folder.empty() || !std::filesystem::is_directory(platform::NormalizePath(folder), error))
        backup = file;
    else
        backup = JoinPath(platform::NormalizePath(folder), GetFileNamePart(file), false);
    SetPathExtension(backup, "bak");
    if (kdoc::SamePath(backup, file)) {
        saveBusy_ = busy;
        return true; // a backup file is never copied onto itself
    }
    // An earlier backup is set aside until the new one is complete: plan.bak is renamed to
    // plan.bk1, then deleted if the copy succeeds or renamed back if it fails.
    std::string previous = backup;
    SetPathExtension(previous, "bk1");
    const bool hadBackup = kdoc::FileExists(backup);
    if (hadBackup) {
        std::filesystem::remove(previous, error);
        std::filesystem::rename(backup, previous, error);
        // This tests the rename alone, which overwrites the result of the removal; a missing .bk1
        // file is therefore no obstacle.
        if (error) {
            saveBusy_ = busy;
            return false;
        }
    }
    const bool complete = kdoc::CopyFileSafely(file, backup, saveFault == SaveFault::Backup);
    if (complete) {
        std::filesystem::remove(previous, error);
    } else if (hadBackup) {
        std::filesystem::rename(previous, backup, error);
    }
    saveBusy_ = busy;
    return complete;
}

// A recovered drawing counts as unsaved even without changes, because its contents may exist
// nowhere but in the recovered copy.
bool CKD25Doc::SaveModified() {
    if (!ui::Document::IsModified() && !IsModified() && !recovered_)
        return true;
    const bool wasModified = IsModified();
    // The base class is given a set flag so that it treats the recovered drawing as changed; the
    // flag is taken back once it reports success.
    if (!wasModified)
        ui::Document::SetModifiedFlag(true);
    const bool ok = ui::Document::SaveModified();
    if (!wasModified && ok)
        ui::Document::SetModifiedFlag(false);
    return ok;
}
