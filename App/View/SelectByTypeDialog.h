// Select by Entity Type (dialog 31852): the kinds of graphics to select, the fixed ones and one per
// custom-entity kind of the App. The values are the select-by-kind command ids (38164-38173) and,
// for a custom kind, 38200 + its regen method id.
#pragma once

#include "kddb/KddbTypes.h"
#include "View/SelectionListDialog.h"

inline constexpr unsigned kSelectTypeLine = 38164;
inline constexpr unsigned kSelectTypeArc = 38166;
inline constexpr unsigned kSelectTypeCircle = 38167;
inline constexpr unsigned kSelectTypeText = 38169;
inline constexpr unsigned kSelectTypeGroup = 38171;
inline constexpr unsigned kSelectTypeInsert = 38172;
inline constexpr unsigned kSelectTypeObject = 38173;
inline constexpr unsigned kSelectTypeCustomBase = 38200;

class CSelectByTypeDialog : public CSelectionListDialog {
public:
    CSelectByTypeDialog(App* app, QWidget* parent = nullptr);

    // The next ticked value; 0 after the last one.
    uint32_t NextValue() { return List().NextValue(); }

protected:
    void FillList() override;

private:
    App* app_;
};
