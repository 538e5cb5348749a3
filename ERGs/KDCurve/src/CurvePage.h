// The "Curve" page of the entity property sheet: the segments between control points, the frame
// and the kind of curve of the edited curves, with a preview curve.
#pragma once

#include "kdprop/GraphicPropertyPage.h"

class CCurvePage : public CGraphicPropertyPage {
public:
    static constexpr unsigned kDialogId = 10010;

    CCurvePage();
    ~CCurvePage() override;

    // Takes the curve's values (merge: a differing value becomes indeterminate).
    void Take(Graphic* curve, bool merge);

    void DoDataExchange(ui::DataExchange* dx) override;
    bool OnInitDialog() override;
    bool OnSetActive() override;
    Graphic* CreatePreviewGraphic() override;
    void SetPreviewProperties(int all) override;

private:
    unsigned short segments_ = 0;
    unsigned short frame_ = 0;
    unsigned short type_ = 0;
    unsigned short shownFrame_ = 0;
};
