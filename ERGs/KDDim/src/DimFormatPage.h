// The "Format" page of the dimensions on the entity property sheet: arrowheads, text font and
// height, text position and associativity of the edited dimensions (or of the dimension defaults),
// the values of several dimensions merged into indeterminate ones, and a preview drawn from a small
// sample dimension of the page's method.
#pragma once

#include "kdprop/GraphicPropertyPage.h"

#include <string>

class CDimensionFormatPage : public CGraphicPropertyPage {
public:
    static constexpr unsigned kDialogId = 10000;

    CDimensionFormatPage();
    ~CDimensionFormatPage() override;

    // Takes the dimension's values; merging, a value that differs from the page's becomes
    // indeterminate (HUGE_VAL, 0xFFFF).
    void Take(Graphic* dimension, bool merge);

    void DoDataExchange(ui::DataExchange* dx) override;
    bool OnInitDialog() override;
    Graphic* CreatePreviewGraphic() override;
    void SetPreviewProperties(int all) override;

    double TextHeight() const { return textHeight_; }
    double TextHeightLimit() const { return textHeightLimit_; }

private:
    void ComputeLimits();
    void EnableControls(unsigned short position, unsigned short first, unsigned short second);
    int ExchangeArrow(int flag, ui::DataExchange* dx, int id, unsigned short& style);

    uint16_t methodId_ = 0;
    double textHeight_ = 0.18;
    double textHeightLimit_ = 0;
    std::string font_ = "Times New Roman";
    unsigned short tih_ = 1;
    unsigned short toh_ = 1;
    unsigned short tad_ = 0;
    double tvp_ = 0;
    double tvpLower_ = 0, tvpUpper_ = 0;
    unsigned short tix_ = 0;
    unsigned short lastInside_ = 0;
    unsigned short blk1_ = 1;
    unsigned short blk2_ = 1;
    double asz_ = 0.18;
    double aszLimit_ = 0;
    double dle_ = 0;
    double dleLimit_ = 0;
    unsigned short aso_ = 1;
    unsigned short lastAssociative_ = 0;
    int limitsStale_ = 1;
};
