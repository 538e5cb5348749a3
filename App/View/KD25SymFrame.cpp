/*
 * Sends the menu set-up and system command messages straight to DefWindowProc, past
 * CKD25Frame::WindowProc, and leaves the other messages to the drawing frame.
 */
#include "View/KD25SymFrame.h"

namespace {

constexpr unsigned kWmSysCommand = 0x0112;
constexpr unsigned kWmInitMenu = 0x0116;

} // namespace

CKD25SymFrame::CKD25SymFrame(AppServices* services) : CKD25Frame(services) {}
CKD25SymFrame::~CKD25SymFrame() = default;

intptr_t CKD25SymFrame::WindowProc(unsigned message, uintptr_t wparam, intptr_t lparam) {
    if (message == kWmInitMenu || message == kWmSysCommand)
        return DefWindowProc(message, wparam, lparam);
    return CKD25Frame::WindowProc(message, wparam, lparam);
}
