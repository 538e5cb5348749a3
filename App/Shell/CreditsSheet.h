// The About box's hidden sheet of credits ("Best People"): five pages without a caption, one button
// ("Appreciate") and a small animation in the bottom left corner.
#pragma once

#include <memory>
#include <vector>

#include "platform/PropertySheet.h"

class CCreditsSheet : public ui::PropertySheet {
public:
    explicit CCreditsSheet(QWidget* parent);
    ~CCreditsSheet() override;

    // The animation box (id 18) and the frame it shows next (0 to 9).
    QWidget* AnimationBox() const { return animation_; }
    int FrameCounter() const { return frame_; }

    void OnTimer(unsigned id) override;

protected:
    int OnCreate() override;
    void DestroyWindow() override;

private:
    std::vector<std::unique_ptr<ui::PropertyPage>> ownedPages_;
    QWidget* animation_ = nullptr;
    int frame_ = 0;
};
