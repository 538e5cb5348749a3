// The framework's file dialog: a dialog template with the standard controls (file name, type list,
// file list, folder list, read-only box, current folder) that lets the user walk the folders and
// pick a file of one of the types of its filter. Programs derive from it to add controls of their
// own to the template and to follow the selection; it runs through the ModalRunner like every dialog.
//
// The filter is a list of "description|pattern|" pairs (several patterns joined by ';'); the type
// index is 1-based. The flags are those of the platform's open-file prompt (kOfn...).
#pragma once

#include <string>
#include <vector>

#include "platform/Dialog.h"

namespace ui {

class ComboBox;
class ListBox;

// The standard controls.
inline constexpr int kFileNameBox = 1152;
inline constexpr int kFileTypeList = 1136;
inline constexpr int kFileTypeLabel = 1089;
inline constexpr int kFileList = 1120;
inline constexpr int kFolderList = 1121;
inline constexpr int kDriveList = 1137;
inline constexpr int kNetworkButton = 1037;
inline constexpr int kReadOnlyBox = 1040;
inline constexpr int kCurrentFolderText = 1088;

// Flags.
inline constexpr unsigned kOfnReadOnly = 0x1;
inline constexpr unsigned kOfnOverwritePrompt = 0x2;
inline constexpr unsigned kOfnHideReadOnly = 0x4;
inline constexpr unsigned kOfnEnableTemplate = 0x40;
inline constexpr unsigned kOfnPathMustExist = 0x800;
inline constexpr unsigned kOfnFileMustExist = 0x1000;
inline constexpr unsigned kOfnExplorer = 0x80000;

// The framework's file prompts.
inline constexpr unsigned kIdpFileNotFound = 0xF120;  // "%1\nFile not found.\n..."
inline constexpr unsigned kIdpFileExists = 0xF121;    // "%1 already exists.\nDo you want to replace it?"
inline constexpr unsigned kIdpFolderNotFound = 0xF122;

struct FileType {
    std::string description;
    std::string pattern;
};

// The pairs of a "description|pattern|..." list; an incomplete last pair is dropped.
std::vector<FileType> ParseFileFilter(const std::string& filter);
// Whether the file name matches one of the ';'-separated patterns ('*' and '?', case blind).
bool MatchesFilePattern(const std::string& name, const std::string& patterns);

class FileDialog : public Dialog {
public:
    FileDialog(unsigned templateId, bool open, const std::string& defaultExtension, const std::string& fileName,
               unsigned flags, const std::string& filter, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;

    bool IsOpen() const { return open_; }
    unsigned Flags() const { return flags_; }
    void SetFlags(unsigned flags) { flags_ = flags; }
    const std::vector<FileType>& Types() const { return types_; }
    void SetFilter(const std::string& filter);
    // 1-based; 0 lets the dialog start on the first type.
    int FilterIndex() const { return filterIndex_; }
    void SetFilterIndex(int index) { filterIndex_ = index; }
    const std::string& DefaultExtension() const { return defaultExtension_; }
    void SetDefaultExtension(const std::string& extension) { defaultExtension_ = extension; }
    // The name the dialog starts with, and after OK the file name chosen.
    const std::string& FileNameBuffer() const { return fileName_; }
    void SetFileNameBuffer(const std::string& name) { fileName_ = name; }
    const std::string& InitialFolder() const { return initialFolder_; }
    void SetInitialFolder(const std::string& folder) { initialFolder_ = folder; }
    void SetTitle(const std::string& title) { title_ = title; }
    // When set, OK stores the pattern of the type in use here (the platform's custom filter).
    void SetCustomFilter(std::string* pattern) { customFilter_ = pattern; }

    // After OK: the whole path and its file name.
    const std::string& GetPathName() const { return path_; }
    std::string GetFileName() const;

    // The folder shown now (no trailing separator except for the root) and a move to another one;
    // false when it does not exist.
    const std::string& CurrentFolder() const { return folder_; }
    bool ChangeFolder(const std::string& folder);
    // The pattern the file list follows now.
    const std::string& CurrentPattern() const { return pattern_; }

protected:
    // The selection of the file list changed (index -1: none); the name box has followed it already.
    virtual void OnLBSelChangedNotify(int listId, int index, int code);
    // The type list's selection changed: the file list follows the new type first.
    virtual void OnTypeListChange();
    // The name box changed.
    virtual void OnNameChange();
    // The last word on the chosen file: true refuses it (the dialog stays open).
    virtual bool OnFileNameOK();
    // Fills the file and folder lists again for the current folder and pattern.
    void RefreshLists();
    // What the dialog answers as the chosen path after it has ended.
    void SetResultPath(const std::string& path) { path_ = path; }
    const CommandMap* GetCommandMap() const override;

private:
    void OnFileListSelect();
    void OnFileListDoubleClick();
    void OnFolderListDoubleClick();
    void OnTypeSelect();
    void OnNameEdit();
    std::string ResolvePath(const std::string& name) const;

    bool open_;
    unsigned flags_;
    std::string defaultExtension_;
    std::string fileName_;
    std::string initialFolder_;
    std::string title_;
    std::vector<FileType> types_;
    int filterIndex_ = 0;
    std::string* customFilter_ = nullptr;
    std::string folder_;
    std::string pattern_ = "*.*";
    std::string path_;
    bool filling_ = false;
};

} // namespace ui
