// The "Point" page of the entity property sheet: the size, the symbol and the pen colour of the
// edited points, with a preview symbol.
#pragma once

#include "kdprop/GraphicPropertyPage.h"

class CPointPage : public CGraphicPropertyPage {
public:
    static constexpr unsigned kDialogId = 10040;

    CPointPage();
    ~CPointPage() override;

    // Takes the point's size and type (merge: a differing value becomes indeterminate).
    void Take(Graphic* point, bool merge);

    void DoDataExchange(ui::DataExchange* dx) override;
    bool OnInitDialog() override;
    Graphic* CreatePreviewGraphic() override;
    void SetPreviewProperties(int all) override;

private:
    double size_ = 0.0;
    unsigned short type_ = 0;
    unsigned long colour_ = 0xFFFFFFFDul;
};
