// For the tests of the page layout and the paper lists: a printer service whose papers, merged
// settings and refusals the test sets. It is the process's printer service while it lives.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Printers.h"

namespace kdwtest {

// A printer whose papers, merge result and page metrics the test sets.
class FakePrinters : public platform::PrinterService {
public:
    FakePrinters() {
        caps.papers = {{1, "Letter", 2159, 2794}, {9, "A4", 2100, 2970}, {300, "Roll 300", 3000, 5000}};
        caps.orientationAngle = 270;
        caps.minWidth = 500;
        caps.minHeight = 600;
        caps.maxWidth = 9000;
        caps.maxHeight = 9500;
        defaultMode.deviceName = "Fake";
        defaultMode.fields = platform::kDmOrientation | platform::kDmPaperSize | platform::kDmPaperLength |
                             platform::kDmPaperWidth;
        defaultMode.paperSize = 9;
        defaultMode.paperWidth = 2100;
        defaultMode.paperLength = 2970;
        platform::SetPrinterService(this);
    }
    ~FakePrinters() override { platform::SetPrinterService(nullptr); }

    bool GetDefaultPrinter(platform::PrinterMode* mode, platform::PrinterNames* out) override {
        *mode = defaultMode;
        *out = names;
        return true;
    }
    bool OpenPrinter(const std::string& device) override { return device == names.device; }
    bool GetCapabilities(const platform::PrinterNames& which, platform::PrinterCapabilities* out) override {
        if (which.device != names.device)
            return false;
        *out = caps;
        return true;
    }
    bool MergeMode(const platform::PrinterNames& which, const platform::PrinterMode& in,
                   platform::PrinterMode* out) override {
        merged.push_back(in);
        if (which.device != names.device || refuseMerge)
            return false;
        *out = in;
        out->fields |= platform::kDmPaperLength | platform::kDmPaperWidth;
        out->paperSize = 77; // the driver's own answer; the layout forces its id back
        return true;
    }
    std::unique_ptr<platform::DeviceContext> CreateInformationContext(const platform::PrinterNames&,
                                                                      const platform::PrinterMode&) override {
        return nullptr;
    }

    platform::PrinterCapabilities caps;
    platform::PrinterMode defaultMode;
    platform::PrinterNames names{"FAKEDRV", "Fake", "LPT1:"};
    std::vector<platform::PrinterMode> merged;
    bool refuseMerge = false;
};

} // namespace kdwtest
