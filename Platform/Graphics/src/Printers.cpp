/*
 * Supplies the process-wide printer service: an installed one if set, else a built-in that answers
 * for a single PDF device from fixed tables. Callers take its default names and mode, merge their
 * wishes into a full mode, then build an information context from that. Paper sizes stay in tenths
 * of a millimetre, portrait way up, until this last step turns them into pixels.
 */
#include "platform/Printers.h"

#include <utility>

namespace platform {

namespace {

// Not owned: nothing here deletes it, so an installed service must outlive its use. Null selects
// the built-in one.
PrinterService* g_installed = nullptr;

constexpr int kPdfDpi = 300;

const std::vector<PrinterPaper>& PdfPapers() {
    static const std::vector<PrinterPaper> papers = {
        {1, "Letter", 2159, 2794}, {3, "Tabloid", 2794, 4318}, {5, "Legal", 2159, 3556},
        {8, "A3", 2970, 4200},     {9, "A4", 2100, 2970},      {11, "A5", 1480, 2100},
        {13, "B5 (JIS)", 1820, 2570},
    };
    return papers;
}

const PrinterPaper* FindPdfPaper(int id) {
    for (const PrinterPaper& paper : PdfPapers())
        if (paper.id == id)
            return &paper;
    return nullptr;
}

} // namespace

PrinterService& Printers() {
    static PdfPrinterService pdf;
    return g_installed != nullptr ? *g_installed : pdf;
}

void SetPrinterService(PrinterService* service) {
    g_installed = service;
}

bool PdfPrinterService::GetDefaultPrinter(PrinterMode* mode, PrinterNames* names) {
    if (mode != nullptr) {
        PrinterMode defaults;
        defaults.deviceName = kDevice;
        defaults.fields = kDmOrientation | kDmPaperSize | kDmPaperLength | kDmPaperWidth;
        defaults.orientation = kDmOrientPortrait;
        defaults.paperSize = 1;
        defaults.paperWidth = 2159;
        defaults.paperLength = 2794;
        *mode = defaults;
    }
    if (names != nullptr)
        *names = PrinterNames{"PDF", kDevice, "FILE:"};
    return true;
}

bool PdfPrinterService::OpenPrinter(const std::string& device) {
    return device == kDevice;
}

bool PdfPrinterService::GetCapabilities(const PrinterNames& names, PrinterCapabilities* caps) {
    if (names.device != kDevice || caps == nullptr)
        return false;
    *caps = PrinterCapabilities{};
    caps->papers = PdfPapers();
    caps->minWidth = 100;
    caps->minHeight = 100;
    caps->maxWidth = 50000;
    caps->maxHeight = 50000;
    return true;
}

// Fields not flagged in the input fall back to Letter portrait, not to an earlier setting. The
// result is built in a local and written only on success, so a failed merge leaves the output
// untouched.
bool PdfPrinterService::MergeMode(const PrinterNames& names, const PrinterMode& in, PrinterMode* out) {
    if (names.device != kDevice || out == nullptr)
        return false;
    PrinterMode merged;
    GetDefaultPrinter(&merged, nullptr);
    if ((in.fields & kDmOrientation) != 0)
        merged.orientation = in.orientation == kDmOrientLandscape ? kDmOrientLandscape : kDmOrientPortrait;
    // A paper id wins over explicit dimensions, which count only when length and width are both
    // flagged; one alone is ignored.
    if ((in.fields & kDmPaperSize) != 0) {
        const PrinterPaper* paper = FindPdfPaper(in.paperSize);
        if (paper == nullptr)
            return false;
        merged.paperSize = paper->id;
        merged.paperWidth = paper->width;
        merged.paperLength = paper->height;
    } else if ((in.fields & (kDmPaperLength | kDmPaperWidth)) == (kDmPaperLength | kDmPaperWidth)) {
        if (in.paperWidth < 100 || in.paperLength < 100 || in.paperWidth > 50000 || in.paperLength > 50000)
            return false;
        merged.paperSize = kDmPaperUser;
        merged.paperWidth = in.paperWidth;
        merged.paperLength = in.paperLength;
    }
    *out = merged;
    return true;
}

std::unique_ptr<DeviceContext> PdfPrinterService::CreateInformationContext(const PrinterNames& names,
                                                                          const PrinterMode& mode) {
    if (names.device != kDevice)
        return nullptr;
    int width = mode.paperWidth;
    int length = mode.paperLength;
    // A listed id overrides the mode's own dimensions; an unlisted one leaves them in force.
    if ((mode.fields & kDmPaperSize) != 0)
        if (const PrinterPaper* paper = FindPdfPaper(mode.paperSize)) {
            width = paper->width;
            length = paper->height;
        }
    // Swapped after the lookup, which yields portrait sizes.
    if (mode.orientation == kDmOrientLandscape)
        std::swap(width, length);
    DeviceMetrics metrics;
    metrics.technology = DeviceTechnology::RasterPrinter;
    metrics.pixelsPerInchX = kPdfDpi;
    metrics.pixelsPerInchY = kPdfDpi;
    // An inch is 254 tenths of a millimetre, and adding 0.5 rounds to nearest: Letter's 2159 gives
    // 8.5 * 300 = 2550 pixels. The millimetre fields truncate instead, 2159 to 215.
    metrics.widthPixels = static_cast<int>(width / 254.0 * kPdfDpi + 0.5);
    metrics.heightPixels = static_cast<int>(length / 254.0 * kPdfDpi + 0.5);
    metrics.widthMm = width / 10;
    metrics.heightMm = length / 10;
    return std::make_unique<InformationContext>(metrics);
}

} // namespace platform
