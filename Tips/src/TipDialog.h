// The Tip of the Day dialog (4660): one hint of the tips file at a time under a picture, Next Tip
// to go through them, Help, and the box that decides whether the editor shows it at start.
#pragma once

#include <QFont>
#include <QImage>

#include <string>

#include "platform/Dialog.h"

class CTipDialog : public ui::Dialog {
public:
    // The paths of the tips file and the help file; `showAtStartup` sets the box at first.
    CTipDialog(QWidget* parent, std::string tipsPath, std::string helpPath, bool showAtStartup);

    bool OnInitDialog() override;
    // Ends with 1 when the box is ticked, else 0 (Cancel ends with 2).
    void OnOK() override;

    // The tip shown and its index in the file.
    const std::string& TipText() const { return tipText_; }
    int TipIndex() const { return index_; }
    const std::string& TipsPath() const { return tipsPath_; }
    int Margin() const { return margin_; }
    // The font of the tip: the height of the screen's size in pixels.
    QFont TipFont() const;
    // The first tip: index from the time of day (seconds, modulo the count); false when the file
    // is missing.
    bool LoadFirstTip(long seconds);
    // The next tip, back to the first after the last one.
    bool LoadNextTip();

protected:
    const ui::CommandMap* GetCommandMap() const override;
    void paintEvent(QPaintEvent* event) override;

private:
    void OnNextTip();
    void OnHelp();
    bool ReadTip(int wanted, bool countOnly, int& count);
    QRect PaneRect() const;
    QRect TextArea() const;

    std::string tipsPath_;
    std::string helpPath_;
    bool showAtStartup_;
    std::string tipText_;
    int index_ = 0;
    int margin_ = 6;
    int fontHeight_ = 8;
};

// The picture over the tip (240 × 32 pixels).
const QImage& TipPicture();
// The height in pixels of the tips' font for a screen of that width: 8 under 721 pixels, 10 under
// 961, else 12.
int TipFontHeight(int screenWidth);
// The margin around the picture and the text: 16 on screens whose right edge is at 799 or more.
int TipMargin(int screenRight);
