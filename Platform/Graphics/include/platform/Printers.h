// The printers the program may print on: their settings (what a printer driver keeps in its mode
// record), the papers each offers, and an information context with the printer's page metrics.
// One service answers for the process; tests install a fake. Without an installed printer the
// service knows one printer, the PDF file printer, which is then the default.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/DeviceContext.h"

namespace platform {

// Bits of PrinterMode::fields: which of the mode's values the printer takes.
constexpr uint32_t kDmOrientation = 0x00000001;
constexpr uint32_t kDmPaperSize = 0x00000002;
constexpr uint32_t kDmPaperLength = 0x00000004;
constexpr uint32_t kDmPaperWidth = 0x00000008;

constexpr int kDmOrientPortrait = 1;
constexpr int kDmOrientLandscape = 2;

// The paper id of a paper given by its size.
constexpr int kDmPaperUser = 256;

// A printer's settings for one job.
struct PrinterMode {
    std::string deviceName;
    uint32_t fields = 0;
    int orientation = kDmOrientPortrait;
    int paperSize = 0;   // paper id (1-68 the standard papers, 256 a size of its own)
    int paperLength = 0; // 0.1 mm, the sheet upright
    int paperWidth = 0;  // 0.1 mm
};

// Which printer: its driver, device and port.
struct PrinterNames {
    std::string driver;
    std::string device;
    std::string port;
};

// One paper of a printer, upright, in tenths of a millimetre.
struct PrinterPaper {
    int id = 0;
    std::string name;
    int width = 0;
    int height = 0;
};

// What a printer's driver tells of its papers.
struct PrinterCapabilities {
    std::vector<PrinterPaper> papers;
    bool namesKnown = true;       // the driver names its papers
    bool sizesKnown = true;       // the driver gives the papers' sizes
    int orientationAngle = 90;    // how far landscape turns the page: 0, 90 or 270
    int minWidth = -1, minHeight = -1; // the smallest and largest size of its own, -1 unknown
    int maxWidth = -1, maxHeight = -1;
};

class PrinterService {
public:
    virtual ~PrinterService() = default;
    // The default printer with its default settings; false when there is no printer at all.
    virtual bool GetDefaultPrinter(PrinterMode* mode, PrinterNames* names) = 0;
    // Whether the printer of that device name exists (can be opened).
    virtual bool OpenPrinter(const std::string& device) = 0;
    // The papers and limits of the printer; false when it is unknown.
    virtual bool GetCapabilities(const PrinterNames& names, PrinterCapabilities* caps) = 0;
    // The printer's full settings with the values that `in` names merged in; false when the printer
    // is unknown or refuses them.
    virtual bool MergeMode(const PrinterNames& names, const PrinterMode& in, PrinterMode* out) = 0;
    // The page metrics of the printer with these settings (printable pixels, resolution, offsets of
    // the printable area); null when the printer is unknown.
    virtual std::unique_ptr<DeviceContext> CreateInformationContext(const PrinterNames& names,
                                                                    const PrinterMode& mode) = 0;
};

// The service in force: the installed one, or the PDF file printer.
PrinterService& Printers();
// Installs a service (not owned; it must outlive its use); null goes back to the PDF file printer.
void SetPrinterService(PrinterService* service);

// The PDF file printer: device "PDF", port "FILE:", the usual papers, 300 dpi, no unprintable border.
class PdfPrinterService : public PrinterService {
public:
    static constexpr const char* kDevice = "PDF";
    bool GetDefaultPrinter(PrinterMode* mode, PrinterNames* names) override;
    bool OpenPrinter(const std::string& device) override;
    bool GetCapabilities(const PrinterNames& names, PrinterCapabilities* caps) override;
    bool MergeMode(const PrinterNames& names, const PrinterMode& in, PrinterMode* out) override;
    std::unique_ptr<DeviceContext> CreateInformationContext(const PrinterNames& names,
                                                            const PrinterMode& mode) override;
};

} // namespace platform
