// The drawing sheet sizes of the engine's paper table as the Paper page's sheet size list shows
// them: the size of the printed part of the drawing measured on paper, kept in millimetres and given
// to callers in drawing units through the layout's scale.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "kddb/KddbTypes.h"
#include "Print/PaperListItems.h"

class CPageLayout;

class CSheetSizeCombo : public CPaperListItems {
public:
    // Fills the list from the paper table in its order; stops at the first entry it cannot read.
    void Fill(Table* paperTable, Table* variables);
    // The entry's size in drawing units, (0, 0) outside the list.
    std::pair<double, double> GetEntrySize(const CPageLayout& layout, int index) const;
    // The first entry within 4 mm on paper of the size (drawing units), either way round; -1.
    int FindSize(const CPageLayout& layout, double width, double height) const;
    // The custom entry from a size in drawing units or from typed text; its index or -1.
    int SetCustomSize(const CPageLayout& layout, Table* variables, double width, double height);
    int SetCustomEntry(Table* variables, const std::string& text);

    int count = 0; // entries after the last fill

private:
    void SetCustomPair(int index, double widthMm, double heightMm);
    std::vector<std::pair<double, double>> sizes_; // millimetres on paper
};
