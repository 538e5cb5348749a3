// Small helpers of the drawing document's files: variable ids, file tests, path comparison, the
// engine's file-dialog filters and the failure that has been reported already.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "kddb/KddbTypes.h"

namespace kdoc {

// System variables.
inline constexpr uint16_t kPromptSumInfo = 20743;
inline constexpr uint16_t kPromptTemplate = 20744;
inline constexpr uint16_t kAutoSaveOption = 20745;
inline constexpr uint16_t kAutoSave = 20746;
inline constexpr uint16_t kBackup = 20747;
inline constexpr uint16_t kUserName = 20750;
inline constexpr uint16_t kTemplateDefault = 20752;
inline constexpr uint16_t kTemplatePath = 20753;
inline constexpr uint16_t kBackupPath = 20755;
inline constexpr uint16_t kOpenReadOnly = 20762;
inline constexpr uint16_t kOpenFilePreview = 20768;
// Drawing variables.
inline constexpr uint16_t kThumbnail = 20644;
inline constexpr uint16_t kTextSize = 20665;

// The engine's message buffer of file operations, the load archive's buffer and the stream of a
// compound file that holds the drawing data.
inline constexpr int32_t kMessageSize = 256;
inline constexpr uint32_t kLoadBuffer = 512;
inline constexpr char kContentsStream[] = "Contents";

// File-dialog flags.
inline constexpr unsigned kOfnReadOnly = 0x1;
inline constexpr unsigned kOfnHideReadOnly = 0x4;
inline constexpr unsigned kOfnPathMustExist = 0x800;
inline constexpr unsigned kOfnFileMustExist = 0x1000;
inline constexpr unsigned kOfnSelection = 0x80000000u;

// A failure the user has been told of already: it ends the operation without a further message.
class ReportedFailure : public std::runtime_error {
public:
    ReportedFailure() : std::runtime_error("reported") {}
};

bool FileExists(const std::string& path);
// The file exists and cannot be written.
bool IsReadOnlyFile(const std::string& path);
// The same file by name, without regard to case.
bool SamePath(const std::string& a, const std::string& b);
// The text of a storage result for "Failed to open %1: %2.".
std::string StorageErrorText(int32_t result);
// The filter lists of the file dialogs ("name|pattern|...|"), from the engine App's filters.
std::string OpenFilter(App* app);
std::string SaveFilter(App* app);
// Copies the file's bytes to the target through a temporary file beside it, renamed over the
// target when every byte was read and written; false (and no target changed) otherwise.
bool CopyFileSafely(const std::string& source, const std::string& target, bool failHalfWay);
// The name of a new temporary file beside the target, ending in the target's own extension.
std::string TemporaryPathBeside(const std::string& target);
// Removes the file when it exists.
void RemoveFile(const std::string& path);
// Flushes the file to the disk.
bool SyncFile(const std::string& path);

} // namespace kdoc
