// The "Double Line" page of the entity property sheet: the separation, the reference side and the
// end caps of the edited double lines, with a preview.
#pragma once

#include "kdprop/GraphicPropertyPage.h"

class CDoubleLinePage : public CGraphicPropertyPage {
public:
    static constexpr unsigned kDialogId = 10020;

    CDoubleLinePage();
    ~CDoubleLinePage() override;

    // Takes the line's separation, alignment and caps (merge: a differing value becomes
    // indeterminate).
    void Take(Graphic* line, bool merge);

    void DoDataExchange(ui::DataExchange* dx) override;
    bool OnSetActive() override;
    Graphic* CreatePreviewGraphic() override;
    void SetPreviewProperties(int all) override;

private:
    double separation_ = 10.0;
    unsigned short alignment_ = 0;
    unsigned short startCap_ = 0;
    unsigned short endCap_ = 0;
    unsigned short shownStartCap_ = 0;
    unsigned short shownEndCap_ = 0;
};
