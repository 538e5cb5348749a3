/*
 * Lists the sheet sizes of a paper table and converts them between paper and drawing units. sizes_
 * runs parallel to the base class's entries and holds millimetres, so a change of layout scale
 * needs no refill: GetEntrySize divides by the layout's scale product and SetCustomSize multiplies
 * by it. A scale product of nearly zero counts as no scale, and the numbers then pass unchanged.
 * Typed text is already a paper size and is stored without scaling.
 */
#include "Print/PaperListSheet.h"

#include <cmath>

#include "kddb/App.h"
#include "kddb/Paper.h"
#include "kddb/Table.h"
#include "Model/PageLayout.h"

namespace {

constexpr double kTiny = 1e-7;
constexpr double kToleranceMm = 4.0;

bool Near(double a, double b, double tolerance) {
    return std::fabs(a - b) <= tolerance;
}

} // namespace

void CSheetSizeCombo::Fill(Table* paperTable, Table* variables) {
    ClearItems();
    // One slot more than the table has entries, for the custom entry. With 3 table entries there
    // are 4 slots; the loop fills at most 3, and a custom entry appended at index 3 lands in the
    // last.
    sizes_.assign(static_cast<size_t>(paperTable != nullptr ? TableCount(paperTable) : 0) + 1, {0, 0});
    size_t next = 0;
    if (paperTable != nullptr) {
        TableEntryCursor cursor = 0;
        for (TableEntryID id = TableEntryFirst(paperTable, &cursor); id != 0 && next + 1 < sizes_.size();
             id = TableEntryNext(paperTable, &cursor)) {
            const char* name = static_cast<const char*>(TableEntryGetData(paperTable, id));
            if (name == nullptr || *name == '\0')
                break;
            const std::string text = std::string(name).substr(0, 255);
            double width = 0, height = 0;
            if (PaperGetSizeFromEntry(AppGetCurrentApp(), variables, text.c_str(), &width, &height) == 0)
                break;
            sizes_[next++] = {width, height};
            AddItem(text);
        }
    }
    count = GetCount();
}

std::pair<double, double> CSheetSizeCombo::GetEntrySize(const CPageLayout& layout, int index) const {
    if (index < 0 || index >= GetCount() || index >= static_cast<int>(sizes_.size()))
        return {0, 0};
    const std::pair<double, double> mm = sizes_[static_cast<size_t>(index)];
    const double f = layout.ScaleProduct();
    // The scale product is millimetres on paper per drawing unit: at 0.01, a 200 mm side is 20000
    // units.
    return std::fabs(f) > kTiny ? std::pair<double, double>{mm.first / f, mm.second / f} : mm;
}

int CSheetSizeCombo::FindSize(const CPageLayout& layout, double width, double height) const {
    const double f = layout.ScaleProduct();
    // The tolerance is scaled like the sizes, so it stays 4 mm on paper: at a scale product of
    // 0.01 it is 400 drawing units.
    const double tolerance = std::fabs(f) > kTiny ? kToleranceMm / f : kToleranceMm;
    for (int i = 0; i < GetCount(); ++i) {
        const auto [w, h] = GetEntrySize(layout, i);
        if ((Near(w, width, tolerance) && Near(h, height, tolerance)) ||
            (Near(w, height, tolerance) && Near(h, width, tolerance)))
            return i;
    }
    return -1;
}

void CSheetSizeCombo::SetCustomPair(int index, double widthMm, double heightMm) {
    const size_t at = static_cast<size_t>(index);
    if (sizes_.size() <= at)
        sizes_.resize(at + 1, {0, 0});
    sizes_[at] = {widthMm, heightMm};
}

int CSheetSizeCombo::SetCustomSize(const CPageLayout& layout, Table* variables, double width, double height) {
    // Smaller side first, in both the text and the stored pair. The orientation is lost here,
    // which FindSize allows for by comparing either way round.
    double first = std::fmin(width, height);
    double second = std::fmax(width, height);
    const double f = layout.ScaleProduct();
    if (std::fabs(f) > kTiny) {
        first *= f;
        second *= f;
    }
    char text[257] = {};
    if (PaperMakeEntryFromSize(variables, first, second, text, sizeof text) == 0)
        return -1;
    const int index = PutCustomText(text);
    SetCustomPair(index, first, second);
    return index;
}

int CSheetSizeCombo::SetCustomEntry(Table* variables, const std::string& text) {
    double width = 0, height = 0;
    // Text that cannot be read as a size leaves the list and any earlier custom entry as they
    // were.
    if (PaperGetSizeFromEntry(AppGetCurrentApp(), variables, text.c_str(), &width, &height) == 0)
        return -1;
    const int index = PutCustomText(text);
    SetCustomPair(index, width, height);
    return index;
}
