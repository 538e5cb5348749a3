// The splash window of a start that is not quiet: the program's own picture (500 x 303 pixels) with
// a few lines of text drawn over it, each in a font fitted to its height, at its point and with its
// alignment; destroyed once the main window is shown.
#pragma once

#include <QFont>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

// A line of the splash window.
struct CSplashTextItem {
    std::string text;
    uint32_t alignment = 8; // TA_LEFT 0, TA_RIGHT 2, TA_CENTER 6; TA_TOP 0, TA_BOTTOM 8, TA_BASELINE 24
    bool hasFont = false;
    QFont font;
    uint32_t color = 0;
    int x = 0;
    int y = 0;
};

class CSplashWindow : public QWidget {
public:
    static constexpr int kWidth = 500;
    static constexpr int kHeight = 303;

    CSplashWindow(QWidget* parent = nullptr);
    ~CSplashWindow() override;

    // Appends the items of the text resource (3999), %1 to %9 replaced by the inserts; false when
    // there is no such resource.
    bool AddTextItems(unsigned resourceId, const std::vector<std::string>& inserts);
    const std::vector<std::unique_ptr<CSplashTextItem>>& Items() const { return items_; }
    // The alignment flags of a style-letter string, and the largest font of the face whose cell
    // (ascent + descent) fits the height; false below 4 pixels.
    static uint32_t AlignmentOf(const std::string& letters);
    static bool FitFont(const std::string& face, bool bold, bool italic, int height, QFont* font);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<std::unique_ptr<CSplashTextItem>> items_;
};

// The splash of the start: shown when the start is not quiet, the screen has at least 256 colours
// and [Debug] "ShowSplash" reads "1"; destroyed after the main window is shown.
void ShowStartupSplash(bool quietStart, const std::string& showSplashSetting);
void DestroyStartupSplash();
CSplashWindow* StartupSplash();
