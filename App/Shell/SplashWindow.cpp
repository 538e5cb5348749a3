/*
 * Shows a frameless start window that paints its own picture and lays text lines over it.
 * AddTextItems turns resource records into items once, fixing the font, colour, position and
 * alignment bits, and paintEvent works from these items at each repaint. A single window pointer,
 * local to this code, is shared by the show, destroy and query functions, so at most one start
 * window exists at a time.
 */
#include "Shell/SplashWindow.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

#include "platform/UiText.h"
#include "Resources/Resources.h"

namespace {

constexpr unsigned kSplashTextResource = 3999;
constexpr int kSmallestFont = 4;

CSplashWindow* startupSplash = nullptr;

// %1 to %9 replaced by the inserts there are; other markers stay.
std::string Insert(const std::string& text, const std::vector<std::string>& inserts) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // With two inserts "%2" takes inserts[1]; with one insert it stays as written. Just one
        // digit is read, so "%10" is the first insert followed by a 0. Inserted text goes straight
        // to the output and is not searched for markers again.
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9' &&
            static_cast<size_t>(text[i + 1] - '1') < inserts.size()) {
            out += inserts[static_cast<size_t>(text[i + 1] - '1')];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

CSplashWindow::CSplashWindow(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    resize(kWidth, kHeight);
    if (const QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // Centred on the primary screen: 1920 pixels across gives (1920 - 500) >> 1 = 710 to the
        // left of the window. Without a screen the window stays where it is.
        move(area.left() + ((area.width() - kWidth) >> 1), area.top() + ((area.height() - kHeight) >> 1));
    }
}

CSplashWindow::~CSplashWindow() = default;

uint32_t CSplashWindow::AlignmentOf(const std::string& letters) {
    // Starts as left and bottom. Each rule clears its own field, 6 across or 24 down, before
    // setting it, so the two directions do not disturb each other: "rt" goes 8, 10, 2. The rules
    // run in table order whatever the order of the letters, so "cl" and "lc" both end centred.
    uint32_t alignment = 8;
    const struct {
        char letter;
        uint32_t clear, set;
    } rules[] = {{'l', 6, 0}, {'r', 6, 2}, {'c', 6, 6}, {'t', 24, 0}, {'b', 24, 8}, {'s', 24, 24}};
    for (const auto& rule : rules) {
        if (letters.find(rule.letter) != std::string::npos)
            alignment = (alignment & ~rule.clear) | rule.set;
    }
    return alignment;
}

bool CSplashWindow::FitFont(const std::string& face, bool bold, bool italic, int height, QFont* font) {
    // Counts down from the height, so the first size that fits is the largest one. When none fits,
    // the caller's font is left untouched.
    for (int size = height; size >= kSmallestFont; --size) {
        QFont candidate(QString::fromStdString(face));
        candidate.setPixelSize(size);
        candidate.setBold(bold);
        candidate.setItalic(italic);
        const QFontMetrics metrics(candidate);
        if (metrics.ascent() + metrics.descent() <= height) {
            *font = candidate;
            return true;
        }
    }
    return false;
}

bool CSplashWindow::AddTextItems(unsigned resourceId, const std::vector<std::string>& inserts) {
    const auto records = kdw::SplashTextItems(resourceId);
    if (records.empty())
        return false;
    for (const kdw::SplashTextRecord& record : records) {
        // An empty text ends the list, so records after it are not shown.
        if (record.text == nullptr || *record.text == '\0')
            break;
        auto item = std::make_unique<CSplashTextItem>();
        const std::string letters = record.letters != nullptr ? record.letters : "";
        item->alignment = AlignmentOf(letters);
        item->hasFont = FitFont(std::string(record.face).substr(0, 31), letters.find('B') != std::string::npos,
                                letters.find('I') != std::string::npos, record.height, &item->font);
        // Red lies in the low byte, then green, then blue; paintEvent takes them apart in the same
        // order.
        item->color = record.red | (record.green << 8) | (static_cast<uint32_t>(record.blue) << 16);
        item->x = record.x;
        item->y = record.y;
        item->text = Insert(record.text, inserts);
        items_.push_back(std::move(item));
    }
    return true;
}

void CSplashWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The program's own picture: a night-blue sheet with a drafting grid and a compass arc.
    QLinearGradient sky(0, 0, 0, kHeight);
    sky.setColorAt(0, QColor(0, 32, 96));
    sky.setColorAt(1, QColor(0, 8, 40));
    painter.fillRect(rect(), sky);
    painter.setPen(QPen(QColor(40, 80, 160), 1));
    for (int x = 0; x < kWidth; x += 25)
        painter.drawLine(x, 0, x, kHeight);
    for (int y = 0; y < kHeight; y += 25)
        painter.drawLine(0, y, kWidth, y);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 200, 0), 3));
    painter.drawArc(QRect(60, 40, 200, 200), 30 * 16, 120 * 16);
    painter.drawLine(160, 140, 260, 60);
    QFont title(QStringLiteral("Liberation Sans"));
    title.setPixelSize(44);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(QRect(200, 120, 280, 60), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Zandorin Edrion"));
    // The text items at their points and alignments.
    for (const auto& item : items_) {
        // An item without a fitted font is drawn in the font the painter still holds: that of an
        // earlier item or, failing that, the title's.
        if (item->hasFont)
            painter.setFont(item->font);
        painter.setPen(QColor(item->color & 0xFF, (item->color >> 8) & 0xFF, (item->color >> 16) & 0xFF));
        const QFontMetrics metrics(painter.font());
        const QString text = ui::ToQString(item->text);
        const int width = metrics.horizontalAdvance(text);
        int x = item->x;
        // The whole field is compared, not one bit: centre (6) contains the bit of right (2), so a
        // plain bit test would take centred text for right-aligned.
        if ((item->alignment & 6) == 6)
            x -= width / 2;
        else if ((item->alignment & 6) == 2)
            x -= width;
        int y = item->y; // the base line
        // drawText wants the base line. Bottom alignment lifts it by the descent, top alignment
        // lowers it by the ascent, and base-line alignment (24) takes the point as it is.
        if ((item->alignment & 24) == 8)
            y -= metrics.descent();
        else if ((item->alignment & 24) == 0)
            y += metrics.ascent();
        painter.drawText(x, y, text);
    }
}

void ShowStartupSplash(bool quietStart, const std::string& showSplashSetting) {
    if (quietStart || showSplashSetting != "1" || startupSplash != nullptr)
        return;
    const QScreen* screen = QApplication::primaryScreen();
    if (screen == nullptr || screen->depth() < 8)
        return;
    startupSplash = new CSplashWindow();
    // The result is not needed: without the text resource the picture is shown with its title
    // alone.
    startupSplash->AddTextItems(kSplashTextResource, {});
    startupSplash->show();
}

void DestroyStartupSplash() {
    // Deleting a null pointer does nothing, so this may be called when no splash was shown.
    // Clearing the pointer lets a later start show one again.
    delete startupSplash;
    startupSplash = nullptr;
}

CSplashWindow* StartupSplash() {
    return startupSplash;
}
