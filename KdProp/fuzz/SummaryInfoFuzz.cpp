// Fuzz target of the summary-information reader: the input is read as a summary stream and every
// getter runs over what was read; a thumbnail handed out must be sound for its format, the set must
// write and read back, and a refused stream must leave a usable set. The input is also checked as a
// bare packed DIB and metafile picture.
#include "kdprop/SummaryInfo.h"

#include "platform/GlobalMemory.h"
#include "platform/MemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IsSoundPackedDib(data, size);
    IsSoundMetaFilePict(data, size);

    platform::MemoryStream stream(data, size);
    CPropertySet* set = OleStdInitSummaryInfo(0);
    if (!set)
        return 0;
    if (OleStdReadSummaryInfo(stream, set)) {
        volatile size_t sink = 0;
        for (uint32_t id = kPidTitle; id <= kPidSecurity; ++id) {
            if (const char* text = OleStdGetStringProperty(set, id))
                sink = sink + std::strlen(text);
            sink = sink + static_cast<size_t>(OleStdGetIntProperty(set, id));
            int year = 0, month = 0, day = 0, seconds = 0;
            OleStdGetDateProperty(set, id, &year, &month, &day, &seconds);
            sink = sink + static_cast<size_t>(year + month + day + seconds);
        }
        uint32_t format = 0, thumbSize = 0;
        platform::GlobalHandle block = 0;
        if (OleStdGetThumbNailProperty(set, &format, &block, &thumbSize) == kClipFormatTag) {
            const uint8_t* bytes = static_cast<const uint8_t*>(platform::GlobalMemLock(block));
            if (!bytes || platform::GlobalMemSize(block) != thumbSize)
                std::abort();
            if ((format == kCfDib && !IsSoundPackedDib(bytes, thumbSize)) ||
                (format == kCfMetaFilePict && !IsSoundMetaFilePict(bytes, thumbSize)))
                std::abort();
            platform::GlobalMemUnlock(block);
            platform::GlobalMemFree(block);
        }
        platform::MemoryStream written;
        if (!OleStdWriteSummaryInfo(written, set))
            std::abort();
        written.Seek(0, platform::SeekOrigin::Begin, nullptr);
        CPropertySet* again = OleStdInitSummaryInfo(0);
        if (!again || !OleStdReadSummaryInfo(written, again))
            std::abort();
        OleStdFreeSummaryInfo(&again);
    } else if (!OleStdSetStringProperty(set, kPidTitle, "title") ||
               std::strcmp(OleStdGetStringProperty(set, kPidTitle), "title") != 0) {
        std::abort();
    }
    OleStdFreeSummaryInfo(&set);
    return 0;
}
