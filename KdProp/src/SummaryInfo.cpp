/*
 * Reads and writes summary information: texts, numbers, dates and a thumbnail, held as typed
 * properties in one section of a property set. Getters go through TypedProperty and setters
 * through WritableSection, so they neither read nor replace a property of another type. Numbers,
 * dates and the thumbnail header pass as little-endian raw bytes. The outer functions create a
 * set, fill it and move it to or from a stream in a storage; setters have an effect only once the
 * set has its summary section.
 */
#include "kdprop/SummaryInfo.h"

#include "platform/Clock.h"
#include "platform/CompoundFile.h"
#include "platform/DosDate.h"
#include "platform/Stream.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr uint64_t kTicksPerSecond = 10000000;
// The editing time counts years of 360 days and months of 30 days both ways, so that it round trips.
constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kSecondsPerMonth = 30 * kSecondsPerDay;
constexpr int64_t kSecondsPerYear = 12 * kSecondsPerMonth;

uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Le32(const uint8_t* p) {
    // Each byte is widened before the shift; as an int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint64_t Le64(const uint8_t* p) {
    return Le32(p) | (static_cast<uint64_t>(Le32(p + 4)) << 32);
}

// Stores the low bytes of the value, lowest first, whatever the host's byte order: 1252 in two
// bytes becomes E4 04.
void PutLe(uint8_t* p, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        p[i] = static_cast<uint8_t>(value >> (8 * i));
}

CPropertySection* SummarySection(const CPropertySet* set) {
    return set ? set->GetSection(kSummaryInformationFormat) : nullptr;
}

// The property of that ID when it has the type; null otherwise.
const CProperty* TypedProperty(const CPropertySet* set, uint32_t id, uint32_t type) {
    CPropertySection* section = SummarySection(set);
    CProperty* property = section ? section->GetProperty(id) : nullptr;
    return property && property->GetType() == type ? property : nullptr;
}

// Whether a setter may write the property: the section is there and the property is absent, empty
// or of the type.
CPropertySection* WritableSection(CPropertySet* set, uint32_t id, uint32_t type) {
    CPropertySection* section = SummarySection(set);
    if (!section)
        return nullptr;
    CProperty* property = section->GetProperty(id);
    if (property && property->GetType() != type && property->GetType() != kVtEmpty)
        return nullptr;
    return section;
}

// Sets the property to the raw value, adding it when absent; 1 on success.
int SetTyped(CPropertySet* set, uint32_t id, uint32_t type, const void* raw) {
    CPropertySection* section = WritableSection(set, id, type);
    if (!section)
        return 0;
    if (CProperty* property = section->GetProperty(id))
        return property->Set(raw, type);
    // The new property gets its value before it joins the section, so a failed Set leaves nothing
    // behind.
    auto property = std::make_unique<CProperty>();
    property->SetID(id);
    if (!property->Set(raw, type))
        return 0;
    section->AddProperty(std::move(property));
    return 1;
}

int SetI4(CPropertySet* set, uint32_t id, int32_t value) {
    uint8_t raw[4];
    PutLe(raw, static_cast<uint32_t>(value), 4);
    return SetTyped(set, id, kVtI4, raw);
}

// Empties the set down to a summary section holding the code page.
void ResetSummarySet(CPropertySet* set, uint16_t codePage) {
    // The old sections go first. The summary section must be there before the code page is set,
    // because SetTyped does not create sections.
    set->RemoveAll();
    set->SetFormatVersion(0);
    set->SetOSVersion(kSummaryOsVersion);
    set->SetClassID(platform::Guid{});
    set->AddSection(kSummaryInformationFormat);
    uint8_t raw[2];
    PutLe(raw, codePage, 2);
    SetTyped(set, kPidCodePage, kVtI2, raw);
}

bool IsSoundThumbnail(uint32_t clipFormat, const uint8_t* data, size_t size) {
    switch (clipFormat) {
    case kCfDib:
        return IsSoundPackedDib(data, size);
    case kCfMetaFilePict:
        return IsSoundMetaFilePict(data, size);
    default: // kept and handed out as it is, never drawn
        return true;
    }
}

} // namespace

// ---- sets ----

CPropertySet* OleStdInitSummaryInfo(uint16_t codePage) {
    CPropertySet* set = new (std::nothrow) CPropertySet;
    if (!set)
        return nullptr;
    try {
        ResetSummarySet(set, codePage ? codePage : kAnsiCodePage);
    } catch (const std::bad_alloc&) {
        delete set;
        return nullptr;
    }
    return set;
}

void OleStdFreeSummaryInfo(CPropertySet** set) {
    if (!set || !*set)
        return;
    OleStdClearSummaryInfo(*set);
    delete *set;
    *set = nullptr;
}

void OleStdClearSummaryInfo(CPropertySet* set) {
    CPropertySection* section = SummarySection(set);
    if (!section)
        return;
    // Only the properties listed here go; dates, counts and the code page stay.
    for (uint32_t id : {kPidTitle, kPidSubject, kPidAuthor, kPidKeywords, kPidComments, kPidTemplate,
                        kPidRevNumber, kPidAppName, kPidThumbnail})
        section->Remove(id);
}

int OleStdReadSummaryInfo(platform::Stream& stream, CPropertySet* set) {
    if (!set)
        return 0;
    // Saved before the read, because ReadFromStream drops the old sections at its start and the
    // reset after a failure needs the code page again.
    uint16_t codePage = kAnsiCodePage;
    if (const CProperty* p = TypedProperty(set, kPidCodePage, kVtI2); p && p->GetRawValue().size() >= 2)
        codePage = Le16(p->GetRawValue().data());
    OleStdClearSummaryInfo(set);
    // Success does not promise a summary section: the stream may hold other sections only, and
    // then the getters find nothing and the setters return 0.
    if (set->ReadFromStream(stream))
        return 1;
    // The reader leaves a failed set without sections; give it back its empty summary section.
    ResetSummarySet(set, codePage);
    return 0;
}

int OleStdWriteSummaryInfo(platform::Stream& stream, CPropertySet* set) {
    return set && set->WriteToStream(stream) ? 1 : 0;
}

// ---- texts and numbers ----

const char* OleStdGetStringProperty(const CPropertySet* set, uint32_t id) {
    const CProperty* property = TypedProperty(set, id, kVtLpstr);
    if (!property)
        return nullptr;
    uint32_t size = 0;
    const void* text = property->Get(&size);
    // A text from a file need not end in a NUL within its length: such a text is not handed out.
    if (!text || size == 0 || !std::memchr(text, 0, size))
        return nullptr;
    return static_cast<const char*>(text);
}

int OleStdSetStringProperty(CPropertySet* set, uint32_t id, const char* text) {
    CPropertySection* section = WritableSection(set, id, kVtLpstr);
    if (!section)
        return 0;
    // Null and empty texts delete the property, which counts as success. The type check above
    // comes first, so a property of another type is not deleted this way.
    if (!text || !*text) {
        section->Remove(id);
        return 1;
    }
    return SetTyped(set, id, kVtLpstr, text);
}

int32_t OleStdGetIntProperty(const CPropertySet* set, uint32_t id) {
    const CProperty* property = TypedProperty(set, id, kVtI4);
    // A missing property, a wrong type and too short a value all give 0, which the caller cannot
    // tell from a stored 0.
    if (!property || property->GetRawValue().size() < 4)
        return 0;
    return static_cast<int32_t>(Le32(property->GetRawValue().data()));
}

int OleStdSetIntProperty(CPropertySet* set, uint32_t id, int32_t value) {
    return SetI4(set, id, value);
}

int32_t OleStdGetSecurityProperty(const CPropertySet* set) {
    return OleStdGetIntProperty(set, kPidSecurity);
}

int OleStdSetSecurityProperty(CPropertySet* set, int32_t value) {
    return SetI4(set, kPidSecurity, value);
}

int32_t OleStdGetDocProperty(const CPropertySet* set, int32_t* pages, int32_t* words, int32_t* characters) {
    int32_t count = OleStdGetIntProperty(set, kPidCharCount);
    if (pages)
        *pages = OleStdGetIntProperty(set, kPidPageCount);
    if (words)
        *words = OleStdGetIntProperty(set, kPidWordCount);
    if (characters)
        *characters = count;
    return count;
}

int OleStdSetDocProperty(CPropertySet* set, int32_t pages, int32_t words, int32_t characters) {
    int done = SetI4(set, kPidPageCount, pages);
    // All three counts are tried even after a failure; the result is the bitwise and of the three.
    done &= SetI4(set, kPidWordCount, words);
    done &= SetI4(set, kPidCharCount, characters);
    return done;
}

// ---- thumbnails ----

int32_t OleStdGetThumbNailProperty(const CPropertySet* set, uint32_t* clipFormat,
                                   platform::GlobalHandle* memory, uint32_t* size) {
    // Cleared first, so that a failure leaves the caller with a null handle and not an old one.
    if (memory)
        *memory = 0;
    const CProperty* property = TypedProperty(set, kPidThumbnail, kVtCf);
    if (!property || !memory)
        return 0;
    uint32_t stored = 0;
    // The bytes start with the tag, the format follows at 4 and the data at 8, so a stored size of
    // 48 means 40 bytes of data. A size of 8 or less holds no data.
    const uint8_t* value = static_cast<const uint8_t*>(property->Get(&stored));
    // The stored size covers the tag and the format; the property reader has bounded it by the section.
    if (!value || stored <= 8 || static_cast<int32_t>(Le32(value)) != kClipFormatTag)
        return 0;
    uint32_t format = Le32(value + 4);
    const uint8_t* data = value + 8;
    uint32_t dataSize = stored - 8;
    if (!IsSoundThumbnail(format, data, dataSize))
        return 0;
    platform::GlobalHandle block =
        platform::GlobalMemAlloc(platform::kGmemMoveable | platform::kGmemZeroInit, dataSize);
    // A moveable block has no address until it is locked. If locking fails the block is freed
    // here; on success it passes to the caller, who has to free it.
    void* target = block ? platform::GlobalMemLock(block) : nullptr;
    if (!target) {
        if (block)
            platform::GlobalMemFree(block);
        return 0;
    }
    std::memcpy(target, data, dataSize);
    platform::GlobalMemUnlock(block);
    *memory = block;
    if (clipFormat)
        *clipFormat = format;
    if (size)
        *size = dataSize;
    return kClipFormatTag;
}

int OleStdSetThumbNailProperty(CPropertySet* set, uint32_t clipFormat, platform::GlobalHandle memory,
                               uint32_t size) {
    CPropertySection* section = WritableSection(set, kPidThumbnail, kVtCf);
    if (!section)
        return 0;
    if (memory == 0 && size == 0) {
        section->Remove(kPidThumbnail);
        return 1;
    }
    // Keeps size + 8 and size + 12 within 32 bits.
    if (size > UINT32_MAX - 12)
        return 0;
    const uint8_t* data = static_cast<const uint8_t*>(platform::GlobalMemLock(memory));
    if (!data)
        return 0;
    int done = 0;
    // The block must hold at least the size the caller states, or the copy would read past its
    // end.
    if (platform::GlobalMemSize(memory) >= size) {
        try {
            // The raw form: the counted length, then tag, format and data.
            std::vector<uint8_t> raw(12 + size_t{size});
            // The length counts the tag and the format but not itself: 100 bytes of data give a
            // length of 108 and a raw value of 112 bytes.
            PutLe(raw.data(), size + 8, 4);
            PutLe(raw.data() + 4, static_cast<uint32_t>(kClipFormatTag), 4);
            PutLe(raw.data() + 8, clipFormat, 4);
            std::memcpy(raw.data() + 12, data, size);
            done = SetTyped(set, kPidThumbnail, kVtCf, raw.data());
        } catch (const std::bad_alloc&) {
            // Caught here so that the memory is still unlocked below.
            done = 0;
        }
    }
    platform::GlobalMemUnlock(memory);
    return done;
}

// Checks that the header, the colour table and the pixels of a packed bitmap fit into size bytes.
// Header and table together give the offset of the pixels; what lies behind it must hold all rows
// or, for compressed data, the length the header states.
bool IsSoundPackedDib(const uint8_t* data, size_t size) {
    if (!data || size < 4)
        return false;
    const uint32_t headerSize = Le32(data);
    int64_t width = 0;
    // Kept in 64 bits so that a stored height of -2147483648 can be negated.
    int64_t height = 0;
    uint32_t planes = 0;
    uint32_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t imageSize = 0;
    uint32_t colorsUsed = 0;
    uint64_t entrySize = 4;
    bool topDown = false;
    // The short header has unsigned 16-bit dimensions, no compression field and colour entries of
    // 3 bytes instead of 4.
    if (headerSize == 12) {
        if (size < 12)
            return false;
        width = Le16(data + 4);
        height = Le16(data + 6);
        planes = Le16(data + 8);
        bitCount = Le16(data + 10);
        entrySize = 3;
    } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 ||
               headerSize == 124) {
        if (size < headerSize)
            return false;
        width = static_cast<int32_t>(Le32(data + 4));
        height = static_cast<int32_t>(Le32(data + 8));
        planes = Le16(data + 12);
        bitCount = Le16(data + 14);
        compression = Le32(data + 16);
        imageSize = Le32(data + 20);
        colorsUsed = Le32(data + 32);
        if (height < 0) {
            height = -height;
            topDown = true;
        }
    } else {
        return false;
    }
    if (width <= 0 || height <= 0 || planes != 1)
        return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return false;
    // Up to 8 bits, a pixel is an index into the table, so an 8-bit image may have at most 256
    // colours, and a count of 0 means the full table. Deeper pixels need no table but may bring
    // one, which still moves the pixels back.
    const uint64_t depthColors = bitCount <= 8 ? uint64_t{1} << bitCount : 0;
    const uint64_t colors = colorsUsed ? colorsUsed : depthColors;
    if (bitCount <= 8 && colors > depthColors)
        return false;
    // An 8-bit image with a 40-byte header and a full table has its pixels at 40 + 256 * 4 = 1064.
    uint64_t bitsOffset = headerSize + colors * entrySize;
    if (compression == 3 && headerSize == 40)
        bitsOffset += 12; // the three colour masks
    if (bitsOffset > size)
        return false;
    const uint64_t remaining = size - bitsOffset;
    switch (compression) {
    case 0:
    case 3: {
        if (compression == 3 && bitCount != 16 && bitCount != 32)
            return false;
        // Rows are padded to 4 bytes: 10 pixels of 24 bits make 240 bits, and (240 + 31) / 32 * 4
        // gives 32 bytes.
        const uint64_t stride = (static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4;
        // The division avoids multiplying height by stride, which could overflow. The stride is at
        // least 4, because the width is at least 1.
        return static_cast<uint64_t>(height) <= remaining / stride;
    }
    case 1:
    case 2:
        // Run-length data goes with 8 bits for 1 and 4 bits for 2, and with rows from the bottom
        // up. Its length does not follow from the dimensions, so the header must state it.
        if (topDown || bitCount != (compression == 1 ? 8u : 4u))
            return false;
        return imageSize != 0 && imageSize <= remaining;
    default:
        return false;
    }
}

bool IsSoundMetaFilePict(const uint8_t* data, size_t size) {
    if (!data || size < 8)
        return false;
    // The 32-bit picture header has the high words of its mapping mode and x extent 0.
    const bool wide = static_cast<int16_t>(Le16(data + 2)) <= 0 && Le16(data + 6) == 0;
    // With mapping mode 8 and x extent 1000, the wide form has 0 in the words at 2 and 6, while
    // the short form has the 1000 at 2. The metafile starts behind the header, at 16 or at 8.
    const size_t headerSize = wide ? 16 : 8;
    constexpr size_t kMetaHeaderBytes = 18;
    if (size < headerSize + kMetaHeaderBytes)
        return false;
    const uint8_t* meta = data + headerSize;
    const uint16_t type = Le16(meta);
    const uint16_t headerWords = Le16(meta + 2);
    const uint16_t version = Le16(meta + 4);
    // The metafile states its size in 16-bit words. Doubling it in 64 bits keeps the product from
    // wrapping, so the comparison with the bytes at hand holds.
    const uint64_t bytes = uint64_t{Le32(meta + 6)} * 2;
    if (type != 1 || headerWords != 9 || (version != 0x100 && version != 0x300))
        return false;
    return bytes >= kMetaHeaderBytes && bytes <= size - headerSize;
}

// ---- dates ----

void OleStdGetDateProperty(const CPropertySet* set, uint32_t id, int* year, int* month, int* day,
                           int* secondsOfDay) {
    // All four results stay 0 when the property is missing, has another type, is too short or
    // cannot be converted.
    int y = 0, m = 0, d = 0, s = 0;
    const CProperty* property = TypedProperty(set, id, kVtFiletime);
    if (property && property->GetRawValue().size() >= 8) {
        const uint64_t value = Le64(property->GetRawValue().data());
        if (id == kPidEditTime) {
            // An editing time is a span and not a date, so months and days count from 0. 400 days
            // and 1 hour give y = 1, m = 1, d = 10 and s = 3600, as 360 + 30 + 10 = 400.
            const uint64_t seconds = value / kTicksPerSecond;
            s = static_cast<int>(seconds % kSecondsPerDay);
            d = static_cast<int>(seconds / kSecondsPerDay % 30);
            m = static_cast<int>(seconds / kSecondsPerMonth % 12);
            y = static_cast<int>(seconds / kSecondsPerYear);
        } else {
            platform::DateTime time;
            uint16_t dosDate = 0, dosTime = 0;
            if (platform::FileTimeToDateTime(value, &time) &&
                platform::DosDateTimePack(time, &dosDate, &dosTime)) {
                // The packed date holds the years since 1980 in the upper 7 bits, then 4 bits of
                // month and 5 of day. Seconds are kept in steps of two, so 13:45:31 comes back as
                // 49530, which is 13:45:30.
                y = 1980 + (dosDate >> 9);
                m = (dosDate >> 5) & 0x0F;
                d = dosDate & 0x1F;
                s = ((dosTime >> 11) * 60 + ((dosTime >> 5) & 0x3F)) * 60 + 2 * (dosTime & 0x1F);
            }
        }
    }
    if (year)
        *year = y;
    if (month)
        *month = m;
    if (day)
        *day = d;
    if (secondsOfDay)
        *secondsOfDay = s;
}

int OleStdSetDateProperty(CPropertySet* set, uint32_t id, int year, int month, int day, int hour, int minute,
                          int second) {
    CPropertySection* section = WritableSection(set, id, kVtFiletime);
    if (!section)
        return 0;
    bool remove = year == 0 && month == 0 && day == 0 && hour == 0 && minute == 0 && second == 0;
    uint64_t value = 0;
    if (!remove && id == kPidEditTime) {
        // The 64-bit constants keep the products and the sum out of int, which a span of 70 years
        // would overflow.
        const int64_t seconds = year * kSecondsPerYear + month * kSecondsPerMonth + day * kSecondsPerDay +
                                int64_t{hour} * 3600 + int64_t{minute} * 60 + second;
        value = static_cast<uint64_t>(seconds) * kTicksPerSecond;
    } else if (!remove) {
        // Year 2024, month 3 and day 15 pack to 44 << 9 | 3 << 5 | 15 = 0x586F. Years before 1980
        // are taken as 1980.
        const unsigned dosDate = (static_cast<unsigned>(std::max(year - 1980, 0)) & 0x7F) << 9 |
                                 (static_cast<unsigned>(month) & 0x0F) << 5 |
                                 (static_cast<unsigned>(day) & 0x1F);
        const unsigned dosTime = (static_cast<unsigned>(hour) & 0x1F) << 11 |
                                 (static_cast<unsigned>(minute) & 0x3F) << 5 |
                                 (static_cast<unsigned>(second / 2) & 0x1F);
        platform::DateTime time;
        // A date that either conversion refuses is treated like six zeros: the property is removed
        // and the result is 1.
        remove = !platform::DosDateTimeUnpack(static_cast<uint16_t>(dosDate), static_cast<uint16_t>(dosTime),
                                              &time) ||
                 !platform::FileTimeFromDateTime(time, &value);
    }
    if (remove) {
        section->Remove(id);
        return 1;
    }
    uint8_t raw[8];
    PutLe(raw, value, 8);
    return SetTyped(set, id, kVtFiletime, raw);
}

void TimeStamp(std::tm* time) {
    if (!time)
        return;
    const platform::DateTime now = platform::CurrentLocalTime();
    *time = std::tm{};
    // A tm counts years from 1900 and months from 0; SetSumInfoDate takes both offsets back.
    time->tm_year = now.year - 1900;
    time->tm_mon = now.month - 1;
    time->tm_mday = now.day;
    time->tm_hour = now.hour;
    time->tm_min = now.minute;
    time->tm_sec = now.second;
    time->tm_wday = platform::DayOfWeek(now.year, now.month, now.day);
    // The day of the year counts from 0: the first of March in a leap year gives 31 + 29 + 0 = 60.
    for (int month = 1; month < now.month; ++month)
        time->tm_yday += platform::DaysInMonth(now.year, month);
    time->tm_yday += now.day - 1;
    time->tm_isdst = -1;
}

int SetSumInfoDate(CPropertySet* set, uint32_t id, const std::tm* time) {
    if (!time)
        return 0;
    return OleStdSetDateProperty(set, id, time->tm_year + 1900, time->tm_mon + 1, time->tm_mday,
                                 time->tm_hour, time->tm_min, time->tm_sec);
}

int SetSumInfoString(CPropertySet* set, uint32_t id, const char* text) {
    return OleStdSetStringProperty(set, id, text);
}

// ---- whole sets in storages ----

SumInfoResult CreateSummaryInfo(CPropertySet** set) {
    if (!set)
        return kSumInfoFail;
    // Frees the set the pointer already holds, so the caller has to pass in null or a live set,
    // never an uninitialised pointer.
    OleStdFreeSummaryInfo(set);
    *set = OleStdInitSummaryInfo(0);
    if (!*set)
        return kSumInfoFail;
    std::tm now;
    TimeStamp(&now);
    SetSumInfoDate(*set, kPidCreated, &now);
    return kSumInfoOk;
}

SumInfoResult SetSummaryInfoFields1(CPropertySet* set, const char* title, const char* subject,
                                    const char* author, const char* keywords, const char* comments,
                                    const char* appName, const char* revision) {
    // A null or empty text deletes its property. The results of the single calls are dropped, so
    // kSumInfoOk does not show that each value was stored.
    OleStdSetStringProperty(set, kPidTitle, title);
    OleStdSetStringProperty(set, kPidSubject, subject);
    OleStdSetStringProperty(set, kPidAuthor, author);
    OleStdSetStringProperty(set, kPidLastAuthor, author);
    OleStdSetStringProperty(set, kPidKeywords, keywords);
    OleStdSetStringProperty(set, kPidComments, comments);
    OleStdSetStringProperty(set, kPidAppName, appName);
    OleStdSetStringProperty(set, kPidRevNumber, revision);
    OleStdSetSecurityProperty(set, 0);
    return kSumInfoOk;
}

SumInfoResult SetSummaryInfoThumbnail(CPropertySet* set, uint32_t clipFormat, platform::GlobalHandle memory,
                                      uint32_t size) {
    return OleStdSetThumbNailProperty(set, clipFormat, memory, size) ? kSumInfoOk : kSumInfoFail;
}

SumInfoResult LoadSummaryInfo(platform::Storage* storage, CPropertySet* set) {
    if (!storage || !set)
        return kSumInfoFail;
    std::unique_ptr<platform::Stream> stream;
    // If the stream cannot be opened, the set stays as it was and the storage's own result is
    // passed on. A failed read instead leaves an empty summary section with the code page.
    if (platform::StorageResult result = storage->OpenStream(kSummaryInformationStream, &stream);
        result != platform::kStorageOk)
        return result;
    return OleStdReadSummaryInfo(*stream, set) ? kSumInfoOk : kSumInfoFail;
}

SumInfoResult SaveSummaryInfo(platform::Storage* storage, CPropertySet* set) {
    if (!storage || !set)
        return kSumInfoFail;
    std::unique_ptr<platform::Stream> stream;
    if (platform::StorageResult result = storage->CreateStream(kSummaryInformationStream, true, &stream);
        result != platform::kStorageOk)
        return result;
    return OleStdWriteSummaryInfo(*stream, set) ? kSumInfoOk : kSumInfoFail;
}

SumInfoResult GetFileSummaryInfo(const std::string& path, std::unique_ptr<platform::CompoundFile>* file,
                                 CPropertySet** set) {
    if (!file || !set)
        return kSumInfoFail;
    file->reset();
    // A file that cannot be opened leaves the caller's set untouched, unlike the failures further
    // down.
    if (platform::StorageResult result = platform::CompoundFile::Open(path, true, file);
        result != platform::kStorageOk) {
        file->reset();
        return result;
    }
    if (!*set)
        *set = OleStdInitSummaryInfo(0);
    SumInfoResult result = *set ? LoadSummaryInfo(&(*file)->Root(), *set) : kSumInfoFail;
    // A failure after the opening frees the set as well, even one the caller passed in, and leaves
    // both pointers null. On success the caller owns the file and the set.
    if (result != kSumInfoOk) {
        file->reset();
        OleStdFreeSummaryInfo(set);
    }
    return result;
}
