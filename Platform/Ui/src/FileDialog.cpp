/*
 * Drives a file dialog that browses one folder at a time and hands back a full path. The current
 * folder and the current pattern decide what the lists show, so a change to either is followed by
 * a refill. Picking a file only fills the name box; confirming reads that box and treats the text
 * as a pattern, a folder to enter or a file to accept. While controls are being filled, a shared
 * flag keeps their change notifications from being taken for user actions.
 */
#include "platform/FileDialog.h"

#include <QWidget>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/Controls.h"
#include "platform/HostServices.h"
#include "platform/ModalRunner.h"
#include "platform/UiResources.h"
#include "platform/UiText.h"

namespace ui {

namespace {

namespace fs = std::filesystem;

bool HasWildcard(const std::string& text) {
    return text.find_first_of("*?") != std::string::npos;
}

// Ignores case. On a mismatch the last '*' swallows one more character and matching resumes behind
// it. For "a.b.c" against "*.c", the '.' after "a" fits but "b" does not fit "c", so the star
// grows until it holds "a.b".
bool MatchOne(const char* name, const char* pattern) {
    // Iterative glob with one backtrack point for the last '*'.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name != '\0') {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' ||
                   std::tolower(static_cast<unsigned char>(*pattern)) == std::tolower(static_cast<unsigned char>(*name))) {
            ++pattern;
            ++name;
        } else if (star != nullptr) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*')
        ++pattern;
    // "*.*" takes names without a dot too, as the platform's prompt does.
    return *pattern == '\0' || std::string(pattern) == ".*";
}

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Empty if there is no slash, so callers can tell a bare name from a path. "/a" gives "/" rather
// than an empty string.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Works on the text alone and does not resolve links. "/a/b/.." becomes "/a/" and then "/a"; a
// lone "/" is kept.
std::string Normalised(const std::string& path) {
    std::string text = fs::path(path).lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

bool IsFolder(const std::string& path) {
    // With an error code the check gives false on failure instead of throwing.
    std::error_code error;
    return fs::is_directory(path, error);
}

bool Exists(const std::string& path) {
    std::error_code error;
    return fs::exists(path, error);
}

} // namespace

// Reads pairs of description and pattern. "Text|*.txt|All|*.*||" gives two types: after the second
// pair the search starts on the final bar, finds no bar behind it and stops. An empty description
// or an unfinished pair also ends the list, keeping the pairs read so far.
std::vector<FileType> ParseFileFilter(const std::string& filter) {
    std::vector<FileType> types;
    size_t at = 0;
    while (at < filter.size()) {
        const size_t bar = filter.find('|', at);
        if (bar == std::string::npos)
            break;
        const size_t end = filter.find('|', bar + 1);
        if (end == std::string::npos || bar == at)
            break;
        types.push_back({filter.substr(at, bar - at), filter.substr(bar + 1, end - bar - 1)});
        at = end + 1;
    }
    return types;
}

// Patterns are separated by semicolons and may have blanks around them, as in "*.h; *.cpp". One
// match is enough; an empty list matches nothing.
bool MatchesFilePattern(const std::string& name, const std::string& patterns) {
    size_t at = 0;
    while (at <= patterns.size()) {
        size_t end = patterns.find(';', at);
        if (end == std::string::npos)
            end = patterns.size();
        const std::string one = Trim(patterns.substr(at, end - at));
        if (!one.empty() && MatchOne(name.c_str(), one.c_str()))
            return true;
        at = end + 1;
    }
    return false;
}

FileDialog::FileDialog(unsigned templateId, bool open, const std::string& defaultExtension,
                       const std::string& fileName, unsigned flags, const std::string& filter, QWidget* parent)
    : Dialog(templateId, parent), open_(open), flags_(flags), defaultExtension_(defaultExtension),
      fileName_(fileName), types_(ParseFileFilter(filter)) {}

void FileDialog::SetFilter(const std::string& filter) {
    types_ = ParseFileFilter(filter);
}

std::string FileDialog::GetFileName() const {
    return NameOf(path_);
}

bool FileDialog::OnInitDialog() {
    if (!title_.empty())
        setWindowTitle(QString::fromStdString(title_));
    if (auto* types = dynamic_cast<ComboBox*>(GetDlgItem(kFileTypeList))) {
        filling_ = true;
        for (const FileType& type : types_)
            types->AddString(type.description);
        // filterIndex_ counts from 1 while the combo box counts from 0. A value out of range, such
        // as 0 or 4 with three types, falls back to the first type.
        const int index = filterIndex_ >= 1 && filterIndex_ <= static_cast<int>(types_.size()) ? filterIndex_ : 1;
        if (!types_.empty()) {
            types->SetCurSel(index - 1);
            pattern_ = types_[static_cast<size_t>(index - 1)].pattern;
            filterIndex_ = index;
        }
        filling_ = false;
    }
    if (auto* drives = dynamic_cast<ComboBox*>(GetDlgItem(kDriveList))) {
        drives->AddString("/");
        drives->SetCurSel(0);
    }
    std::string name = fileName_;
    std::string start = initialFolder_;
    // A folder inside the file name is used only if no initial folder was given; the name is cut
    // to its last part either way. "/tmp/a.txt" alone starts in "/tmp" with "a.txt" in the box.
    if (!FolderOf(name).empty()) {
        if (start.empty())
            start = FolderOf(name);
        name = NameOf(name);
    }
    std::error_code error;
    // A missing or invalid start folder falls back to the process's current directory.
    if (start.empty() || !IsFolder(start))
        start = fs::current_path(error).string();
    folder_ = Normalised(fs::absolute(start, error).string());
    SetDlgItemText(kFileNameBox, HasWildcard(name) || name.empty() ? (name.empty() ? pattern_ : name) : name);
    // A name such as "*.log" overrides the pattern of the selected type, so this has to come after
    // the type was chosen and before the lists are filled.
    if (HasWildcard(name))
        pattern_ = name;
    CheckDlgButton(kReadOnlyBox, (flags_ & kOfnReadOnly) != 0 ? 1 : 0);
    if ((flags_ & kOfnHideReadOnly) != 0) {
        if (QWidget* box = GetDlgItem(kReadOnlyBox))
            box->hide();
    }
    RefreshLists();
    return Dialog::OnInitDialog();
}

// folder_ changes only once the target is known to be a folder; on false, the folder and lists
// stay as they were.
bool FileDialog::ChangeFolder(const std::string& folder) {
    std::error_code error;
    const std::string absolute = Normalised(fs::absolute(folder, error).string());
    if (!IsFolder(absolute))
        return false;
    folder_ = absolute;
    RefreshLists();
    return true;
}

void FileDialog::RefreshLists() {
    filling_ = true;
    SetDlgItemText(kCurrentFolderText, folder_);
    std::vector<std::string> folders;
    std::vector<std::string> files;
    std::error_code error;
    // The error-code forms keep an unreadable folder from throwing: the loop ends and the lists
    // show what was read up to then.
    for (fs::directory_iterator it(folder_, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // Names starting with a dot are left out of both lists.
        if (name.empty() || name[0] == '.')
            continue;
        std::error_code statusError;
        if (it->is_directory(statusError))
            folders.push_back(name);
        else if (MatchesFilePattern(name, pattern_))
            files.push_back(name);
    }
    auto caseBlind = [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
        });
    };
    std::sort(folders.begin(), folders.end(), caseBlind);
    std::sort(files.begin(), files.end(), caseBlind);
    if (auto* list = dynamic_cast<ListBox*>(GetDlgItem(kFolderList))) {
        list->ResetContent();
        // The root has no parent to offer.
        if (folder_ != "/")
            list->AddString("..");
        for (const std::string& name : folders)
            list->AddString(name);
    }
    if (auto* list = dynamic_cast<ListBox*>(GetDlgItem(kFileList))) {
        list->ResetContent();
        for (const std::string& name : files)
            list->AddString(name);
    }
    filling_ = false;
}

std::string FileDialog::ResolvePath(const std::string& name) const {
    if (!name.empty() && name[0] == '/')
        return Normalised(name);
    return Normalised(Join(folder_, name));
}

// Returns without closing in each case but the last, where the checks have passed and the base
// class ends the dialog.
void FileDialog::OnOK() {
    std::string name = Trim(GetDlgItemText(kFileNameBox));
    if (name.empty())
        return;
    if (HasWildcard(name)) {
        const std::string folder = FolderOf(name);
        if (!folder.empty() && !ChangeFolder(ResolvePath(folder))) {
            platform::Host().Beep(platform::kBeepSimple);
            return;
        }
        pattern_ = NameOf(name);
        SetDlgItemText(kFileNameBox, pattern_);
        // ChangeFolder may have filled the lists already, but with the old pattern, so they are
        // filled again.
        RefreshLists();
        return;
    }
    std::string path = ResolvePath(name);
    if (IsFolder(path)) {
        ChangeFolder(path);
        SetDlgItemText(kFileNameBox, pattern_);
        return;
    }
    const std::string leaf = NameOf(path);
    // A dot in first place does not count as the start of an extension. With default "txt",
    // "report" becomes "report.txt" and "report.doc" stays.
    const bool hasExtension = leaf.find('.') != std::string::npos && leaf.find('.') != 0;
    if (!hasExtension && !defaultExtension_.empty() && !HasWildcard(defaultExtension_) &&
        (!open_ || !Exists(path)))
        path += "." + defaultExtension_;
    const std::string caption = windowTitle().toStdString();
    // From here on the checks use the path with its extension added, so the overwrite question is
    // about the file that would be written.
    if (!IsFolder(FolderOf(path))) {
        MessageBox(FormatPlaceholders(LoadResString(kIdpFolderNotFound), {FolderOf(path)}), caption,
                   platform::kMbOk | platform::kMbIconExclamation);
        return;
    }
    if (open_ && (flags_ & kOfnFileMustExist) != 0 && !Exists(path)) {
        MessageBox(FormatPlaceholders(LoadResString(kIdpFileNotFound), {NameOf(path)}), caption,
                   platform::kMbOk | platform::kMbIconExclamation);
        return;
    }
    if (!open_ && (flags_ & kOfnOverwritePrompt) != 0 && Exists(path) &&
        MessageBox(FormatPlaceholders(LoadResString(kIdpFileExists), {path}), caption,
                   platform::kMbYesNo | platform::kMbIconExclamation) != platform::kIdYes)
        return;
    // Set before OnFileNameOK so that an override can read the choice through GetFileName.
    path_ = path;
    fileName_ = NameOf(path);
    // True means the name was refused: the dialog stays open and path_ is emptied.
    if (OnFileNameOK()) {
        path_.clear();
        return;
    }
    // The read-only flag works both ways: it set the box at the start and now carries the user's
    // choice back to the caller.
    if (GetDlgItem(kReadOnlyBox) != nullptr) {
        if (IsDlgButtonChecked(kReadOnlyBox) != 0)
            flags_ |= kOfnReadOnly;
        else
            flags_ &= ~kOfnReadOnly;
    }
    // The caller's string receives the last pattern used, typed or picked; it has to outlive the
    // dialog.
    if (customFilter_ != nullptr)
        *customFilter_ = pattern_;
    Dialog::OnOK();
}

void FileDialog::OnLBSelChangedNotify(int, int, int) {}
void FileDialog::OnTypeListChange() {}
void FileDialog::OnNameChange() {}
bool FileDialog::OnFileNameOK() {
    return false;
}

void FileDialog::OnFileListSelect() {
    if (filling_)
        return;
    auto* list = dynamic_cast<ListBox*>(GetDlgItem(kFileList));
    const int index = list != nullptr ? list->GetCurSel() : -1;
    if (index >= 0)
        SetDlgItemText(kFileNameBox, list->GetText(index));
    // The hook runs even without a selection, with index -1.
    OnLBSelChangedNotify(kFileList, index, static_cast<int>(kLbnSelChange));
}

void FileDialog::OnFileListDoubleClick() {
    // OnOK reads the name box, not the list, so it relies on OnFileListSelect having copied the
    // name there.
    OnOK();
}

void FileDialog::OnFolderListDoubleClick() {
    auto* list = dynamic_cast<ListBox*>(GetDlgItem(kFolderList));
    const int index = list != nullptr ? list->GetCurSel() : -1;
    // From "/home/me", ".." leads to "/home" and "docs" to "/home/me/docs". Without a selection
    // the folder is just read again.
    if (index >= 0)
        ChangeFolder(list->GetText(index) == ".." ? FolderOf(folder_) : Join(folder_, list->GetText(index)));
    else
        RefreshLists();
}

void FileDialog::OnTypeSelect() {
    if (filling_)
        return;
    auto* types = dynamic_cast<ComboBox*>(GetDlgItem(kFileTypeList));
    const int index = types != nullptr ? types->GetCurSel() : -1;
    // Index 1 stores 2 in filterIndex_ and takes the second pattern. The bounds check keeps a box
    // with no selection from indexing types_.
    if (index >= 0 && index < static_cast<int>(types_.size())) {
        filterIndex_ = index + 1;
        pattern_ = types_[static_cast<size_t>(index)].pattern;
        RefreshLists();
    }
    OnTypeListChange();
}

void FileDialog::OnNameEdit() {
    if (!filling_)
        OnNameChange();
}

const CommandMap* FileDialog::GetCommandMap() const {
    // Built on the first call and shared by all dialogs of this class; the base map is linked in
    // so that its commands stay reachable.
    static const CommandEntry kEntries[] = {
        ::ui::OnCommand<&FileDialog::OnFileListSelect>(kFileList, kLbnSelChange),
        ::ui::OnCommand<&FileDialog::OnFileListDoubleClick>(kFileList, kLbnDblClk),
        ::ui::OnCommand<&FileDialog::OnFolderListDoubleClick>(kFolderList, kLbnDblClk),
        ::ui::OnCommand<&FileDialog::OnTypeSelect>(kFileTypeList, kCbnSelChange),
        ::ui::OnCommand<&FileDialog::OnNameEdit>(kFileNameBox, kEnChange),
    };
    static const CommandMap kMap{Dialog::GetCommandMap(), kEntries};
    return &kMap;
}

} // namespace ui
