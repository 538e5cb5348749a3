// The built-in pages of the entity property sheet: General (layer, attribute text and, for the
// defaults of a property style, the style tree), Pen, Brush, Text and Block Insertion.
#pragma once

#include <cstdint>
#include <string>

#include "kdprop/GraphicPropertyPage.h"

// End codes of the sheet that the General page's style-tree buttons produce.
inline constexpr int kExitTreeAdded = 1000;   // a new tree was added
inline constexpr int kExitTreeSwitch = 1000;  // + id: edit that tree instead
inline constexpr int kExitTreeDelete = 2000;  // + id: delete that tree
inline constexpr int kExitTreeSwitchOk = 3000; // + id: edit that tree, the user was on the way to OK

class CGeneralPage : public CGraphicPropertyPage {
public:
    CGeneralPage();

    void DoDataExchange(ui::DataExchange* dx) override;
    bool OnInitDialog() override;
    bool OnKillActive() override;

    // New is enabled for a name no tree has; Delete for the name of a tree the user made.
    void UpdateStyleButtons(const std::string& text);
    void OnNewStyle();
    void OnDeleteStyle();
    void OnStyleKillFocus();

    unsigned LayerId() const { return layerId_; }
    unsigned TreeId() const { return treeId_; }
    const std::string& Info() const { return info_; }

protected:
    const ui::CommandMap* GetCommandMap() const override;

private:
    bool EditsDefaults() const;
    void OnStyleEditChange();
    void OnStyleCloseUp();
    // The id of the tree of that name (without regard to case), 0 when none.
    unsigned TreeNamed(const std::string& name) const;
    // The name of the tree whose block is the edited root.
    std::string EditedTreeName() const;

    unsigned layerId_ = 1;
    unsigned treeId_ = 0;
    std::string info_;
    int firstExchange_ = 1;
    int suppress_ = 0;
};

class CLinePage : public CGraphicPropertyPage {
public:
    CLinePage();

    void DoDataExchange(ui::DataExchange* dx) override;
    bool OnInitDialog() override;
    Graphic* CreatePreviewGraphic() override;
    void SetPreviewProperties(int all) override;
    // The style list's choice, with the style's name shown in the label above the list.
    int DDX_ConvertLStyle(int flag, ui::DataExchange* dx, unsigned& style);

    unsigned long PenColor() const { return penColor_; }
    double PenWidth() const { return penWidth_; }
    unsigned char ScaleSystem() const { return scaleSystem_; }

protected:
    const ui::CommandMap* GetCommandMap() const override;

private:
    void OnScaleSystemChange();
    // The width combo in the unit mode (0 World, else Device); a width that does not convert fails
    // the exchange without a message.
    int ExchangeWidth(int flag, ui::DataExchange* dx, double& width, int unitMode);
    void FillWidthList(ui::DataExchange* dx, int unitMode);
    bool WidthToText(double width, int unitMode, std::string& text);
    bool TextToWidth(const std::string& text, int unitMode, double& width);
    Table* LineStyles();

    Table* lineStyles_ = nullptr;
    unsigned long penColor_ = 0xFFFFFFFDul;
    double penWidth_ = 0.0;
    double penScale_ = 1.0;
    unsigned penStyle_ = 0xFFFE;
    unsigned char scaleSystem_ = 2;
    std::string styleLabel_;
    int penAlignment_ = 1;
    int lastAlignment_ = 0;
};

class CBrushPage : public CGraphicPropertyPage {
public:
    CBrushPage();

    void DoDataExchange(ui::DataExchange* dx) override;
    bool OnInitDialog() override;
    Graphic* CreatePreviewGraphic() override;
    void SetPreviewProperties(int all) override;
    int DDX_ConvertStyle(int flag, ui::DataExchange* dx, unsigned& style);

    double BrushAngle() const { return brushAngle_; }

private:
    // The hatch angle in the drawing's angle format; a text that does not read fails the exchange.
    int ExchangeAngle(int flag, ui::DataExchange* dx, double& angle);
    void EnableFor(unsigned style, uint16_t flags);
    Table* BrushStyles();

    Table* brushStyles_ = nullptr;
    unsigned long brushColor_ = 0xFFFFFFFBul;
    double brushAngle_ = 0.0;
    double brushScale_ = 1.0;
    unsigned brushStyle_ = 0;
    std::string styleLabel_;
    int hatchCross_ = 0;
    int lastCross_ = 0;
};

class CTextPage : public CGraphicPropertyPage {
public:
    CTextPage();

    void DoDataExchange(ui::DataExchange* dx) override;
    bool OnInitDialog() override;
    Graphic* CreatePreviewGraphic() override;
    void SetPreviewProperties(int all) override;

protected:
    const ui::CommandMap* GetCommandMap() const override;

private:
    void OnFaceChange();

    std::string textFont_;
    double textSize_ = 8.0;
    unsigned long penColor_ = 0xFFFFFFFDul;
    unsigned short textStyle_[2] = {0, 0};
    unsigned short textFormat_ = 0;
    int firstExchange_ = 1;
};

// The placement of an insertion taken apart: scale, rotation (radians) and position per axis.
struct InsertPlacement {
    double scale[3] = {1.0, 1.0, 1.0};
    double rotation[3] = {0.0, 0.0, 0.0};
    double position[3] = {0.0, 0.0, 0.0};
};
// false for an insertion with fewer than four vertices; a placement whose axes are not all longer
// than 1e-7 gives no rotation.
bool DecomposePlacement(Graphic* insertion, InsertPlacement& placement);
void ComposePlacement(Graphic* insertion, const InsertPlacement& placement);

class CInsertPage : public CGraphicPropertyPage {
public:
    CInsertPage();
    ~CInsertPage() override;

    void DoDataExchange(ui::DataExchange* dx) override;
    Graphic* CreatePreviewGraphic() override;
    void SetPreviewProperties(int all) override;

    // The nine values of the edited insertions (HUGE_VAL where they disagree); false without one.
    bool Load(int preview);
    // Writes every determinate value into each insertion (an insertion that takes none is left as
    // it is); false when none was.
    bool Apply(int preview);
    bool Apply(int preview, const InsertPlacement& values);
    const InsertPlacement& Values() const { return values_; }

private:
    // The nine fields in the order 101-103, 107-109, 104-106 (only the changed ones when asked).
    void ExchangeValues(ui::DataExchange* dx, bool changedOnly);
    InsertPlacement values_;
};
