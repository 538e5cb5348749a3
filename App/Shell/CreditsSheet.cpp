/*
 * Builds a frameless property sheet from a table of five pages and plays a small looping picture
 * in its corner. The constructor makes and adds the pages, and OnCreate then trims the buttons,
 * enlarges the sheet and starts the timer. Each tick draws one frame of the strip into the box
 * that OnCreate made. DestroyWindow stops the ticks before it deletes that box.
 */
#include "Shell/CreditsSheet.h"

#include <QApplication>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

#include "Resources/WindowResourceIds.h"
#include "Setup/AnimationFrame.h"
#include "platform/Controls.h"
#include "platform/UiIds.h"
#include "platform/UiResources.h"
#include "platform/UiText.h"

namespace {

constexpr int kAnimationBox = 18;
constexpr unsigned kAnimationTimer = 4;
constexpr unsigned kAnimationPeriod = 200;
constexpr int kFrames = 10;
constexpr uint32_t kAnimationStyle = 0x50000008; // a visible child with a grey frame

struct CreditsPage {
    unsigned templateId;
    unsigned captionId;
};

constexpr CreditsPage kPages[] = {
    {kdw::kIddCreditsEngineering, kdw::kIdsCreditsEngineering},
    {kdw::kIddCreditsQuality, kdw::kIdsCreditsQuality},
    {kdw::kIddCreditsInitials, kdw::kIdsCreditsInitials},
    {kdw::kIddCreditsZooKeepers, kdw::kIdsCreditsZooKeepers},
    {kdw::kIddCreditsHallOfFame, kdw::kIdsCreditsHallOfFame},
};

} // namespace

CCreditsSheet::CCreditsSheet(QWidget* parent) : ui::PropertySheet(kdw::kIdsCreditsCaption, parent, 0) {
    for (const CreditsPage& page : kPages) {
        // The sheet is handed a bare pointer while ownedPages_ keeps the page; a page stays at its
        // address when the vector grows.
        ownedPages_.push_back(std::make_unique<ui::PropertyPage>(page.templateId, page.captionId));
        AddPage(ownedPages_.back().get());
    }
}

CCreditsSheet::~CCreditsSheet() {
    KillTimer(kAnimationTimer);
}

int CCreditsSheet::OnCreate() {
    if (ui::PropertySheet::OnCreate() == -1)
        return -1;
    // No caption and no system menu: the sheet is only its pages and its button.
    setWindowFlags(
        (windowFlags() & ~(Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)) |
        Qt::FramelessWindowHint);
    for (const unsigned id : {ui::kIdCancel, ui::kIdApplyNow, ui::kIdHelp}) {
        QPushButton* button = Button(id);
        if (button == nullptr)
            continue;
        // The pointer must leave buttons_ before the delete, or the list would keep a dangling
        // entry.
        buttons_.erase(std::remove(buttons_.begin(), buttons_.end(), button), buttons_.end());
        delete button;
    }
    setFixedSize(width() + 1, height() + 10);
    if (QPushButton* ok = Button(ui::kIdOk)) {
        ok->setText(ui::ToQString(ui::LoadResString(kdw::kIdsCreditsAppreciate)));
        // width() already includes the added pixel, so the button ends 10 pixels short of the new
        // right edge.
        ok->move(width() - 10 - ok->width(), ok->y());
    }
    const ui::DialogItem box{kAnimationBox, "STATIC", "", kAnimationStyle, 0, 0, 0, 0};
    animation_ = ui::CreateControl(this, box);
    if (animation_ != nullptr) {
        // QRect takes inclusive corners, hence the -1: x runs from 10 to 41, and the box is 32 by
        // 18 pixels.
        animation_->setGeometry(QRect(QPoint(10, height() - 32), QPoint(42 - 1, height() - 14 - 1)));
        animation_->show();
        frame_ = 0;
        SetTimer(kAnimationTimer, kAnimationPeriod);
    }
    return 0;
}

void CCreditsSheet::OnTimer(unsigned id) {
    if (id != kAnimationTimer) {
        ui::PropertySheet::OnTimer(id);
        return;
    }
    DrawAnimationFrame(animation_, kdw::kIdbAnimationStrip, frame_);
    // The counter moves on after drawing, so it names the next frame; 9 is followed by 0.
    frame_ = (frame_ + 1) % kFrames;
}

void CCreditsSheet::DestroyWindow() {
    KillTimer(kAnimationTimer);
    delete animation_;
    animation_ = nullptr;
    ui::PropertySheet::DestroyWindow();
}
