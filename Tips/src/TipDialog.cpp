/*
 * Shows hints from a text file whose first line is their count and whose following lines hold one
 * hint each. Opening the dialog fits the pane to the picture and the screen and picks a hint by
 * the clock; Next Tip goes on by one and wraps. The file is opened anew for each read, so between
 * reads only its path, the index and the current text are kept. LoadFirstTip comes before
 * LoadNextTip because it may redirect the path to the program folder. Painting draws the current
 * text, whether a hint or a message, and OK returns the box's state as the dialog's result.
 */
#include "TipDialog.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/HostServices.h"
#include "platform/Paths.h"
#include "platform/UiResources.h"
#include "platform/UiText.h"
#include "platform/WinApp.h"
#include "TipResources.h"

namespace {

constexpr int kPictureHeight = 32;
constexpr int kLongestLine = 255;

// Reads one line of at most 255 characters without its line break; false at the end of the file.
bool ReadLine(std::FILE* file, std::string& line) {
    // Room for 255 characters, the line feed and the terminating zero that fgets adds.
    char buffer[kLongestLine + 2];
    if (std::fgets(buffer, sizeof buffer, file) == nullptr)
        return false;
    line = buffer;
    // Carriage returns are stripped as well, so files with Windows line ends give the same text.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return true;
}

// Accepts both kinds of separator: "C:\Tips\A.TXT" and "/tips/A.TXT" both give "A.TXT", and a bare
// name comes back whole.
std::string FileNameOf(const std::string& path) {
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

// Plain replacement instead of printf formatting, so a percent sign in the path is not
// interpreted. A text without %s is returned unchanged.
std::string MissingFileText(const std::string& path) {
    std::string text = ui::LoadResString(tips::kIdsMissingFile);
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, path);
    return text;
}

} // namespace

int TipFontHeight(int screenWidth) {
    return screenWidth < 721 ? 8 : screenWidth < 961 ? 10 : 12;
}

// Takes the right edge, not the width: a QRect's right is its last column, so a screen 800 pixels
// wide that starts at 0 gives 799.
int TipMargin(int screenRight) {
    return screenRight >= 799 ? 16 : 6;
}

// Painted once, at the first call, and kept. Drawing text needs a running QGuiApplication, so it
// must not be called before there is one.
const QImage& TipPicture() {
    static const QImage picture = [] {
        QImage image(240, kPictureHeight, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(0, 0, 240, 0);
        sky.setColorAt(0, QColor(0, 64, 128));
        sky.setColorAt(1, QColor(96, 160, 208));
        painter.fillRect(image.rect(), sky);
        // A light bulb.
        painter.setPen(QPen(QColor(80, 60, 0), 1));
        painter.setBrush(QColor(255, 230, 90));
        painter.drawEllipse(QRectF(9, 3, 16, 16));
        painter.setBrush(QColor(180, 180, 180));
        painter.drawRect(QRectF(13, 19, 8, 7));
        painter.setPen(QPen(QColor(255, 240, 160), 1.5));
        // Five rays at 200, 235, 270, 305 and 340 degrees. As y grows downward, these angles point
        // upward, and 270 is straight up. They start 11 pixels from the bulb's centre, 3 outside
        // its radius of 8.
        for (int i = 0; i < 5; ++i) {
            const double angle = (200 + i * 35) * 3.14159265358979 / 180;
            const QPointF centre(17, 11);
            painter.drawLine(centre + QPointF(11 * std::cos(angle), 11 * std::sin(angle)),
                             centre + QPointF(15 * std::cos(angle), 15 * std::sin(angle)));
        }
        QFont font(QStringLiteral("Liberation Serif"));
        font.setPixelSize(18);
        font.setBold(true);
        font.setItalic(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(36, 0, 200, kPictureHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Did you know..."));
        return image;
    }();
    return picture;
}

CTipDialog::CTipDialog(QWidget* parent, std::string tipsPath, std::string helpPath, bool showAtStartup)
    : ui::Dialog(tips::kIddTip, parent), tipsPath_(std::move(tipsPath)), helpPath_(std::move(helpPath)),
      showAtStartup_(showAtStartup) {}

QRect CTipDialog::PaneRect() const {
    QWidget* pane = GetDlgItem(tips::kIdTipPane);
    return pane != nullptr ? pane->geometry() : QRect();
}

QRect CTipDialog::TextArea() const {
    const QRect pane = PaneRect();
    return QRect(QPoint(pane.left() + margin_, pane.top() + margin_ + kPictureHeight),
                 QPoint(pane.right() - margin_, pane.bottom() - margin_));
}

bool CTipDialog::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen, 800 by 600 is assumed, which gives a margin of 16 and a font of 10 pixels.
    const QRect desktop = screen != nullptr ? screen->geometry() : QRect(0, 0, 800, 600);
    margin_ = TipMargin(desktop.right());
    fontHeight_ = TipFontHeight(desktop.width());
    if (QWidget* pane = GetDlgItem(tips::kIdTipPane)) {
        // Makes the pane exactly as wide as the picture and two margins: with a margin of 16 it
        // becomes 240 + 32 = 272 pixels, whatever the template's width came to.
        const int delta = TipPicture().width() + 2 * margin_ - pane->width();
        pane->resize(pane->width() + delta, pane->height());
        for (const int id : {1, tips::kIdNextTip, tips::kIdHelp}) {
            if (QWidget* button = GetDlgItem(id))
                button->move(button->x() + delta, button->y());
        }
        // The dialog has the fixed size of its template: widen that.
        setFixedSize(width() + delta, height());
    }
    // Has to follow the widening, since rect() must already have the final size for the dialog to
    // be centred.
    move(desktop.center() - rect().center());
    const bool loaded = LoadFirstTip(static_cast<long>(std::time(nullptr)));
    if (QWidget* next = GetDlgItem(tips::kIdNextTip))
        next->setEnabled(loaded);
    CheckDlgButton(tips::kIdShowAtStartup, showAtStartup_ ? 1 : 0);
    return true;
}

// Returns 1 or 0, so that ShowTip can compare it with the old setting; Cancel's 2 stays distinct
// from both.
void CTipDialog::OnOK() {
    EndDialog(IsDlgButtonChecked(tips::kIdShowAtStartup) != 0 ? 1 : 0);
}

// Returns false only when the file can't be opened. A first line that is missing or not a number
// gives a count of 0, and tipText_ is then left alone.
bool CTipDialog::ReadTip(int wanted, bool countOnly, int& count) {
    std::FILE* file = std::fopen(platform::ResolvePath(tipsPath_).c_str(), "r");
    if (file == nullptr)
        return false;
    std::string line;
    count = ReadLine(file, line) ? std::atoi(line.c_str()) : 0;
    if (!countOnly && count >= 1) {
        // The count line is already read, so wanted = 1 takes two more lines and keeps the second.
        for (int i = 0; i <= wanted && ReadLine(file, line); ++i)
            tipText_ = line; // when the file ends early the last line read stands
    }
    std::fclose(file);
    return true;
}

bool CTipDialog::LoadFirstTip(long seconds) {
    int count = 0;
    if (!ReadTip(0, true, count)) {
        // Stored in the member, so later reads and the missing-file message use the program
        // folder's path.
        tipsPath_ = platform::JoinPath(platform::ProgramFolder(), FileNameOf(tipsPath_));
        if (!ReadTip(0, true, count)) {
            tipText_ = MissingFileText(tipsPath_);
            return false;
        }
    }
    // Still a success, so Next Tip stays enabled. It also keeps zero out of the division below.
    if (count < 1) {
        tipText_ = ui::LoadResString(tips::kIdsOnlyTip);
        return true;
    }
    index_ = static_cast<int>(seconds % count);
    ReadTip(index_, false, count);
    return true;
}

bool CTipDialog::LoadNextTip() {
    int count = 0;
    if (!ReadTip(0, true, count)) {
        tipText_ = MissingFileText(tipsPath_);
        return false;
    }
    if (count < 1) {
        tipText_ = ui::LoadResString(tips::kIdsOnlyTip);
        return true;
    }
    // The count was just read again, so a file that has become shorter wraps too. With 3 tips,
    // index 2 goes to 0.
    index_ = index_ + 1 >= count ? 0 : index_ + 1;
    ReadTip(index_, false, count);
    return true;
}

void CTipDialog::OnNextTip() {
    LoadNextTip();
    // The picture and the frame don't change with the tip, so only the text area is repainted.
    update(TextArea());
}

void CTipDialog::OnHelp() {
    platform::Host().MessageBox(ui::LoadResString(tips::kIdsNoHelp), ui::AppTitle(),
                                platform::kMbOk | platform::kMbIconInformation);
}

// The pane control only supplies the rectangle; the dialog draws the picture and the tip there
// itself.
void CTipDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    const QRect pane = PaneRect();
    if (pane.isEmpty())
        return;
    painter.fillRect(QRect(pane.topLeft(), QSize(pane.width() - 1, pane.height() - 1)), Qt::white);
    const QRect area = TextArea();
    painter.fillRect(area, Qt::white);
    const QImage& picture = TipPicture();
    painter.drawImage(QPoint(area.left(), area.top() - kPictureHeight), picture,
                      QRect(0, 0, std::min(picture.width(), area.width()), picture.height()));
    painter.setFont(TipFont());
    painter.setPen(Qt::black);
    const QString text = ui::ToQString(tipText_);
    // Measured with the font, width and flags used for drawing, so the lines break alike; 10000
    // just leaves the height open.
    const QRect measured =
        painter.boundingRect(QRect(0, 0, area.width(), 10000), Qt::TextWordWrap | Qt::AlignHCenter, text);
    // Centred below the picture; a tip taller than the text area starts at its top, never over the
    // picture.
    const int top = std::max(area.top(), (pane.top() + pane.bottom() + kPictureHeight - measured.height()) / 2);
    // In a pane from 10 to 209 with a margin of 16, a text 50 pixels high gets top = (10 + 209 +
    // 32 - 50) / 2 = 100. One of 200 pixels would get 25 and starts at the area's top, 58,
    // instead.
    const QRect block(pane.left() + (pane.width() - measured.width()) / 2, top, measured.width(), measured.height());
    painter.drawText(block, Qt::TextWordWrap | Qt::AlignHCenter, text);
}

QFont CTipDialog::TipFont() const {
    QFont tipFont = font();
    tipFont.setPixelSize(fontHeight_);
    return tipFont;
}

// Command 57586 runs the same handler as the Help button. Naming the base map as parent keeps the
// base dialog's commands.
const ui::CommandMap* CTipDialog::GetCommandMap() const {
    static const ui::CommandEntry kEntries[] = {
        ui::OnCommand<&CTipDialog::OnNextTip>(tips::kIdNextTip),
        ui::OnCommand<&CTipDialog::OnHelp>(tips::kIdHelp),
        ui::OnCommand<&CTipDialog::OnHelp>(57586),
    };
    static const ui::CommandMap kMap{ui::Dialog::GetCommandMap(), kEntries};
    return &kMap;
}
