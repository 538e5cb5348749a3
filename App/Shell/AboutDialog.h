// The About box (command 57664): the product lines, the program's picture and four lines of system
// information: free memory, processor, coprocessor and free disk space. Behind it, the credits.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Dialog.h"

class CAboutDialog : public ui::Dialog {
public:
    explicit CAboutDialog(QWidget* parent = nullptr);
    bool OnInitDialog() override;

    // The texts of the system lines, for a processor type and the free memory and disk bytes (a
    // negative disk size: the query failed).
    static std::string MemoryText(uint64_t freeBytes);
    static std::string ProcessorText(int processorType);
    static std::string CoprocessorText(int processorType);
    static std::string DiskText(int64_t freeBytes);
    // The processor type of this machine as the system reports it (386, 486, 586, 21064, ...).
    static int ProcessorType();

protected:
    // A click on the box itself with Ctrl held while F12 is down opens the credits.
    void mouseReleaseEvent(QMouseEvent* event) override;
};
