// Document summary information: the property set in the stream "\005SummaryInformation" of a compound
// file, with its texts, counts, dates and thumbnail, behind a flat interface; and the drawing of a
// thumbnail into a device context.
//
// A summary set is a CPropertySet with one section of the summary format. Texts are 8-bit
// Windows-1252 as the file holds them. Thumbnails are clipboard data: a packed DIB (format 8) or a
// metafile picture (format 3); every thumbnail that is handed out has been checked against the bytes
// that hold it, so a damaged file never makes a reader look past its data.
#pragma once

#include "kdprop/PropertySet.h"

#include "platform/GlobalMemory.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

namespace platform {
class Bitmap;
class CompoundFile;
class DeviceContext;
class Storage;
class Stream;
struct Rect;
} // namespace platform

// Results of the storage-level calls: kSumInfoOk, kSumInfoFail, or a storage error passed through.
using SumInfoResult = int32_t;
inline constexpr SumInfoResult kSumInfoOk = 0;
inline constexpr SumInfoResult kSumInfoFail = static_cast<int32_t>(0x80004005u);

// {F29F85E0-4FF9-1068-AB91-08002B27B3D9}
inline constexpr platform::Guid kSummaryInformationFormat = {
    0xF29F85E0, 0x4FF9, 0x1068, {0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9}};
inline constexpr char kSummaryInformationStream[] = "\005SummaryInformation";
// The OS version word of the sets we make: 32-bit Windows, version 4.0.
inline constexpr uint32_t kSummaryOsVersion = 0x00020004;
// The ANSI code page of the texts.
inline constexpr uint16_t kAnsiCodePage = 1252;

// Property identifiers of the summary section.
enum : uint32_t {
    kPidCodePage = 1,
    kPidTitle = 2,
    kPidSubject = 3,
    kPidAuthor = 4,
    kPidKeywords = 5,
    kPidComments = 6,
    kPidTemplate = 7,
    kPidLastAuthor = 8,
    kPidRevNumber = 9,
    kPidEditTime = 10, // a duration, not a date
    kPidLastPrinted = 11,
    kPidCreated = 12,
    kPidLastSaved = 13,
    kPidPageCount = 14,
    kPidWordCount = 15,
    kPidCharCount = 16,
    kPidThumbnail = 17,
    kPidAppName = 18,
    kPidSecurity = 19,
};

// Clipboard formats of thumbnails, and the tag of a Windows clipboard format.
inline constexpr uint32_t kCfMetaFilePict = 3;
inline constexpr uint32_t kCfDib = 8;
inline constexpr int32_t kClipFormatTag = -1;

// ---- sets ----
// A new set with the code page property (0: the ANSI code page); null when memory runs out.
KDPROP_API CPropertySet* OleStdInitSummaryInfo(uint16_t codePage);
// Clears and deletes *set and nulls the pointer; nothing for null.
KDPROP_API void OleStdFreeSummaryInfo(CPropertySet** set);
// Removes title, subject, author, keywords, comments, template, revision, application name and thumbnail.
KDPROP_API void OleStdClearSummaryInfo(CPropertySet* set);
// 1 when read; 0 when the stream holds no sound set, which leaves the set cleared (its summary
// section holds the code page alone).
KDPROP_API int OleStdReadSummaryInfo(platform::Stream& stream, CPropertySet* set);
KDPROP_API int OleStdWriteSummaryInfo(platform::Stream& stream, CPropertySet* set);

// ---- texts and numbers ----
// The text in the set's memory (NUL-terminated); null when absent, not VT_LPSTR or not terminated.
KDPROP_API const char* OleStdGetStringProperty(const CPropertySet* set, uint32_t id);
// 1; a null or empty text removes the property; 0 without the section or when the property has
// another type.
KDPROP_API int OleStdSetStringProperty(CPropertySet* set, uint32_t id, const char* text);
KDPROP_API int32_t OleStdGetIntProperty(const CPropertySet* set, uint32_t id);
KDPROP_API int OleStdSetIntProperty(CPropertySet* set, uint32_t id, int32_t value);
KDPROP_API int32_t OleStdGetSecurityProperty(const CPropertySet* set);
KDPROP_API int OleStdSetSecurityProperty(CPropertySet* set, int32_t value);
// Answers the character count; each output (may be null) from the page, word and character counts.
KDPROP_API int32_t OleStdGetDocProperty(const CPropertySet* set, int32_t* pages, int32_t* words,
                                        int32_t* characters);
KDPROP_API int OleStdSetDocProperty(CPropertySet* set, int32_t pages, int32_t words, int32_t characters);

// ---- thumbnails ----
// kClipFormatTag with a new moveable block holding a copy of the data (the caller frees it), its
// clipboard format and size; 0 when there is none, it is not tagged, or its data is not a sound
// thumbnail of its format (DIBs and metafile pictures are checked; other formats pass as they are).
KDPROP_API int32_t OleStdGetThumbNailProperty(const CPropertySet* set, uint32_t* clipFormat,
                                              platform::GlobalHandle* memory, uint32_t* size);
// 1; memory and size both 0 remove the thumbnail; 0 when the block cannot be locked or is smaller
// than size, the section is missing or the property has another type. The block stays the caller's.
KDPROP_API int OleStdSetThumbNailProperty(CPropertySet* set, uint32_t clipFormat,
                                          platform::GlobalHandle memory, uint32_t size);
// Whether the bytes hold a whole packed DIB: a known header, a colour table and bits that all fit.
KDPROP_API bool IsSoundPackedDib(const uint8_t* data, size_t size);
// Whether the bytes hold a metafile picture (16- or 32-bit header) whose memory metafile fits.
KDPROP_API bool IsSoundMetaFilePict(const uint8_t* data, size_t size);

// ---- dates ----
// Dates (all but the editing time) go through DOS date and time: years 1980-2107, two seconds.
// The editing time is a duration of years of 360 days, months of 30 days, days and seconds.
// Outputs (may be null) are all 0 when the property is absent, not VT_FILETIME or no DOS date.
KDPROP_API void OleStdGetDateProperty(const CPropertySet* set, uint32_t id, int* year, int* month, int* day,
                                      int* secondsOfDay);
// 1; all six zero remove the property; 0 without the section or when the property has another type.
KDPROP_API int OleStdSetDateProperty(CPropertySet* set, uint32_t id, int year, int month, int day, int hour,
                                     int minute, int second);
// The current local time.
KDPROP_API void TimeStamp(std::tm* time);
KDPROP_API int SetSumInfoDate(CPropertySet* set, uint32_t id, const std::tm* time);
KDPROP_API int SetSumInfoString(CPropertySet* set, uint32_t id, const char* text);

// ---- whole sets in storages ----
// Frees *set and makes a new one (ANSI code page) created now.
KDPROP_API SumInfoResult CreateSummaryInfo(CPropertySet** set);
// Title, subject, author and last author, keywords, comments, application name, revision; security 0.
KDPROP_API SumInfoResult SetSummaryInfoFields1(CPropertySet* set, const char* title, const char* subject,
                                               const char* author, const char* keywords, const char* comments,
                                               const char* appName, const char* revision);
KDPROP_API SumInfoResult SetSummaryInfoThumbnail(CPropertySet* set, uint32_t clipFormat,
                                                 platform::GlobalHandle memory, uint32_t size);
KDPROP_API SumInfoResult LoadSummaryInfo(platform::Storage* storage, CPropertySet* set);
// Writes the stream (replacing one that is there); the caller commits the storage.
KDPROP_API SumInfoResult SaveSummaryInfo(platform::Storage* storage, CPropertySet* set);
// Opens the file read-only and reads its summary set into *set (a new set when *set is null). On
// failure *file is reset and *set freed and nulled; on success the caller keeps both.
KDPROP_API SumInfoResult GetFileSummaryInfo(const std::string& path,
                                            std::unique_ptr<platform::CompoundFile>* file,
                                            CPropertySet** set);

// ---- drawing ----
// A thumbnail as clipboard data: size is the stored size (the data's size + 8), tag kClipFormatTag.
struct ThumbnailRecord {
    uint32_t size = 0;
    int32_t tag = 0;
    uint32_t clipFormat = 0;
    const uint8_t* data = nullptr;
};

// The rectangle the picture takes in the target when its aspect is kept: centred, as large as fits.
KDPROP_API platform::Rect FitPictureRect(const platform::Rect& target, int64_t width, int64_t height);
// Draws a sound packed DIB stretched into the rectangle (fitted when keepAspect); answers the scan
// lines drawn, 0 when nothing was drawn.
KDPROP_API int DrawDIB(const uint8_t* dib, size_t size, platform::DeviceContext* dc,
                       const platform::Rect& rect, bool keepAspect);
// Plays a sound metafile picture (16- or 32-bit header, the metafile bits after it) into the rectangle
// (fitted to its extents when keepAspect): its x and y extents map onto the rectangle, and palette
// realising records are skipped. 1 played; 0 for a null picture or context, an empty rectangle,
// extents that are not positive, or bits that do not check (nothing is drawn then).
KDPROP_API int DrawMetaFilePict(const uint8_t* picture, size_t size, platform::DeviceContext* dc,
                                const platform::Rect& rect, bool keepAspect);
// A colour bitmap of width x height, white, with the picture fitted into it keeping its aspect; null
// for a null picture or when the bitmap cannot be made.
KDPROP_API std::shared_ptr<platform::Bitmap> CreateBitmapFromMetaFilePict(const uint8_t* picture, size_t size,
                                                                         int width, int height);
// A DIB or metafile picture thumbnail keeping its aspect; 1 drawn, 0 not.
KDPROP_API int DrawThumbnail(const ThumbnailRecord& record, platform::DeviceContext* dc,
                             const platform::Rect& rect);
