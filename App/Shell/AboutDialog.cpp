/*
 * Fills the About box from system queries and opens the credits on a hidden gesture. OnInitDialog
 * gathers the raw numbers and hands them to the static text methods, which pick or format string
 * resources. A failed query becomes a value its text method can show: 0 for memory and processor,
 * -1 for the disk.
 */
#include "Shell/AboutDialog.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QPainter>
#include <QPixmap>

#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <cstdio>
#include <cstring>

#include "platform/UiIds.h"
#include "platform/UiResources.h"
#include "platform/WinApp.h"
#include "Resources/ResourceIds.h"
#include "Shell/CreditsSheet.h"

namespace {

constexpr int kPictureItem = 16;
constexpr int kPictureSize = 64;

// The shift by 10 gives whole kilobytes and drops the remainder: 1,049,000 bytes show as 1024. The
// string resource serves as the printf format, so its one conversion must take an unsigned long;
// text past 63 characters is cut.
std::string KilobytesText(unsigned formatId, uint64_t bytes) {
    char text[64];
    std::snprintf(text, sizeof text, ui::LoadResString(formatId).c_str(), static_cast<unsigned long>(bytes >> 10));
    return text;
}

// The program's picture: a drafting square over a sheet.
QPixmap AboutPicture() {
    QPixmap picture(kPictureSize, kPictureSize);
    picture.fill(QColor(0, 0, 128));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRect(10, 8, 40, 48), Qt::white);
    painter.setPen(QPen(QColor(0, 128, 128), 1));
    for (int y = 16; y < 56; y += 8)
        painter.drawLine(12, y, 48, y);
    painter.setPen(QPen(QColor(255, 255, 0), 3));
    painter.drawLine(18, 50, 54, 14);
    painter.drawLine(18, 50, 54, 50);
    return picture;
}

} // namespace

CAboutDialog::CAboutDialog(QWidget* parent) : ui::Dialog(kdw::kIddAbout, parent) {}

std::string CAboutDialog::MemoryText(uint64_t freeBytes) {
    return KilobytesText(kdw::kIdsMemoryFree, freeBytes);
}

std::string CAboutDialog::ProcessorText(int processorType) {
    switch (processorType) {
    case 386:
        return ui::LoadResString(kdw::kIds80386);
    case 486:
        return ui::LoadResString(kdw::kIdsIntel486);
    case 586:
        return ui::LoadResString(kdw::kIdsPentium);
    case 21064:
        return ui::LoadResString(kdw::kIdsAlpha);
    default:
        return ui::LoadResString(kdw::kIdsUnknown);
    }
}

std::string CAboutDialog::CoprocessorText(int processorType) {
    return ui::LoadResString(processorType == 486 || processorType == 586 ? kdw::kIdsDetected : kdw::kIdsUnknown);
}

std::string CAboutDialog::DiskText(int64_t freeBytes) {
    if (freeBytes < 0)
        return ui::LoadResString(kdw::kIdsUnavailable);
    return KilobytesText(kdw::kIdsDiskFree, static_cast<uint64_t>(freeBytes));
}

// Translates the machine name from uname: i686 counts as 586, and x86_64 becomes 8664, for which
// ProcessorText has no case and answers with the unknown text. A failed call or another name gives
// 0, with the same result.
int CAboutDialog::ProcessorType() {
    utsname name{};
    if (uname(&name) != 0)
        return 0;
    const std::string machine = name.machine;
    if (machine == "i386")
        return 386;
    if (machine == "i486")
        return 486;
    if (machine == "i586" || machine == "i686")
        return 586;
    if (machine == "x86_64")
        return 8664;
    return 0;
}

bool CAboutDialog::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    if (auto* picture = dynamic_cast<QPushButton*>(GetDlgItem(kPictureItem))) {
        picture->resize(kPictureSize, kPictureSize);
        picture->setIcon(AboutPicture());
        picture->setIconSize(QSize(kPictureSize, kPictureSize));
        picture->setFlat(true);
        picture->setFocusPolicy(Qt::NoFocus);
    }
    struct sysinfo memory {};
    uint64_t freeBytes = 0;
    // Both counts are in units of mem_unit bytes, so the sum is scaled; widening to 64 bits first
    // prevents an overflow where unsigned long has 32.
    if (sysinfo(&memory) == 0)
        freeBytes = (static_cast<uint64_t>(memory.freeram) + memory.freeswap) * memory.mem_unit;
    SetDlgItemText(12, MemoryText(freeBytes));
    const int processor = ProcessorType();
    SetDlgItemText(13, ProcessorText(processor));
    SetDlgItemText(14, CoprocessorText(processor));
    struct statvfs disk {};
    // Counts the blocks open to unprivileged users on the file system of the current directory, in
    // units of f_frsize.
    const int64_t diskBytes =
        statvfs(".", &disk) == 0 ? static_cast<int64_t>(disk.f_bavail) * static_cast<int64_t>(disk.f_frsize) : -1;
    SetDlgItemText(15, DiskText(diskBytes));
    return true;
}

void CAboutDialog::mouseReleaseEvent(QMouseEvent* event) {
    ui::Dialog::mouseReleaseEvent(event);
    constexpr unsigned kVkF12 = ui::kVkF1 + 11;
    // GetKeyState reports a key that is down in its high bit, 0x8000; Ctrl comes from the mouse
    // event itself.
    if (event->button() != Qt::LeftButton || (event->modifiers() & Qt::ControlModifier) == 0 ||
        (ui::GetKeyState(kVkF12) & 0x8000) == 0)
        return;
    CCreditsSheet credits(this);
    credits.DoModal();
}
