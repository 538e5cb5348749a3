// The work behind the DXF filter's exports: check, read and explain, and the filter's texts.
#include "DxfFilter.h"

#include "DxfReader.h"
#include "ImportContext.h"
#include "LeftOutReport.h"

#include "platform/HostServices.h"
#include "platform/Paths.h"
#include "platform/Resources.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace dxf {

namespace {

constexpr unsigned kProgressFormat = 10;

// The ids 2 to 9 are the negated result codes that DxfExplain turns into texts, and 1 is its
// fallback. Renumbering an entry here means changing that switch too.
const platform::StringResource kTexts[] = {
    {1, "The DXF file could not be read."},
    {2, "The file cannot be opened."},
    {3, "There is no drawing to read the file into."},
    {4, "The drawing has no root graphic to read the file into."},
    {5, "The file is not a DXF file."},
    {6, "The file ends before its end-of-file marker."},
    {7, "The file holds a group, name or section that does not belong where it stands, or a record "
        "that cannot be converted. Files of releases after 12 open with Ignore Unknown Objects set in the "
        "DXF import options."},
    {8, "The file cannot be written."},
    {9, "There is not enough memory to read the file."},
    {kProgressFormat, "Reading %s"},
    {15, "Reading was cancelled."},
};

// The constructor of the global object registers the table during static initialization, so the
// texts are in place before an ordinary call loads one.
struct RegisterTexts {
    RegisterTexts() { platform::RegisterStringResources(kFilterModule, kTexts, sizeof kTexts / sizeof kTexts[0]); }
} g_registerTexts;

// Carries the line count from DxfRead to a later DxfExplain. There is one for the whole module, so
// it tells of the latest read only.
uint32_t g_lastLine = 0;

// The path is inserted by replacing the first "%s", not by printf, so a percent sign in a file
// name stays as it is. "a%d.dxf" gives "Reading a%d.dxf".
std::string ProgressText(const char* path) {
    std::string format = platform::LoadStringText(kFilterModule, kProgressFormat);
    std::size_t at = format.find("%s");
    if (at != std::string::npos) {
        format.replace(at, 2, path ? path : "");
    }
    return format;
}

} // namespace

uint32_t LastLineRead() {
    return g_lastLine;
}

int32_t DxfCheck(const char* /*path*/, void* archive) {
    return archive ? kResultArchive : 0;
}

// An archive is refused before the line count is reset, so the count of the previous read stays.
int32_t DxfRead(const char* path, void* archive, Graphic* root, Drawing* drawing, App* app) {
    if (archive) {
        return kResultArchive;
    }
    g_lastLine = 0;
    // Declared outside the try block so that it outlives the reader and the import context, which
    // keeps a pointer to it, and can still be shown after both are gone.
    LeftOutReport report;
    int32_t result = kResultMemory;
    try {
        std::string resolved = platform::ResolvePath(path ? path : "");
        DxfReader reader(resolved.c_str(), ProgressText(path).c_str());
        if (reader.Opened()) {
            std::unique_ptr<ImportSink> context;
            try {
                context = std::make_unique<ImportContext>(app, root, drawing, &report);
            } catch (const std::bad_alloc&) {
                context.reset();
            }
            reader.Attach(std::move(context));
        }
        // Memory running out during the read is caught here, inside the reader's lifetime, so that
        // the number of lines reached can still be fetched below. The outer handler covers the
        // setup, where the count stays 0.
        try {
            result = reader.Run();
        } catch (const std::bad_alloc&) {
            result = kResultMemory;
        }
        g_lastLine = reader.LinesRead();
    } catch (const std::bad_alloc&) {
        result = kResultMemory;
    }
    // Negative results are failures, and what was left out is not reported for them.
    if (result >= 0) {
        report.Show();
    }
    return result;
}

int32_t DxfExplain(int32_t code, char* buffer, int32_t size) {
    if (!buffer || size < 1) {
        return 0;
    }
    // Codes without a text of their own fall back to the general message 1; -5, for example,
    // selects text 5.
    unsigned id = 1;
    switch (code) {
    case -2:
    case -3:
    case -4:
    case -5:
    case -6:
    case -7:
    case -8:
    case -9:
        id = static_cast<unsigned>(-code);
        break;
    case kResultCancelled:
        id = 15;
        break;
    default:
        break;
    }
    int length = platform::LoadStringResource(kFilterModule, id, buffer, size);
    // The line number is appended in the space the message leaves, cut off if it does not fit. The
    // returned length counts the message alone, without this suffix.
    std::snprintf(buffer + length, static_cast<std::size_t>(size - length), "%s%ld", "   Line ",
                  static_cast<long>(g_lastLine));
    platform::Host().MessageBox(buffer, "Reading Complete", platform::kMbOk);
    return length;
}

} // namespace dxf
