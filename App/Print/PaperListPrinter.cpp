/*
 * Builds the printer's paper list from its capabilities and looks entries up by size or paper id.
 * Entry texts sit in the base class, ids and sizes in two vectors here, and the same index must
 * mean the same paper in all three. Fill rebuilds them together, and the custom setters first
 * place the text through PutCustomText, then write id and size at the index it returns. Sizes are
 * whole tenths of a millimetre, so they are multiplied by 0.1 before the engine formats them.
 */
#include "Print/PaperListPrinter.h"

#include "kddb/App.h"
#include "kddb/Paper.h"
#include "Model/PrinterPaperCaps.h"
#include "platform/UiResources.h"
#include "Resources/ResourceIds.h"

namespace {

constexpr int kCustomPaper = platform::kDmPaperUser;

bool IsStandardPaper(int id) {
    return id >= 1 && id <= 68;
}

// The size as text in the drawing's paper unit ("8.5 in x 11 in"), cut to `room` characters.
std::string SizeText(Table* variables, double widthMm, double heightMm, int room) {
    // The extra element holds the terminating zero, so a room of 128 allows 128 characters of
    // text.
    std::vector<char> buffer(static_cast<size_t>(room) + 1, '\0');
    if (PaperMakeEntryFromSize(variables, widthMm, heightMm, buffer.data(), room + 1) == 0)
        return std::string();
    return buffer.data();
}

} // namespace

bool CPrinterPaperCombo::Fill(Table* variables, const platform::PrinterMode* mode,
                              const platform::PrinterNames* names) {
    ClearItems();
    paperIds_.clear();
    paperSizes_.clear();
    PrinterPaperCaps caps;
    if (caps.Load(mode, names)) {
        paperIds_ = caps.paperIds;
        paperSizes_ = caps.paperSizes;
        for (int i = 0; i < caps.count; ++i) {
            const size_t at = static_cast<size_t>(i);
            std::string text;
            bool custom = paperIds_[at] == kCustomPaper;
            if (IsStandardPaper(paperIds_[at])) {
                text = ui::LoadResString(kdw::kIdsPaperNameBase + paperIds_[at]);
            } else {
                text = caps.paperNames[at];
                // A paper with no standard id and no driver name becomes custom as well, and its
                // id is overwritten so that later lookups see it as such.
                custom = custom || text.empty();
                if (custom)
                    paperIds_[at] = kCustomPaper;
            }
            if (custom) {
                auto& size = paperSizes_[at];
                // A custom paper lacking either dimension takes the whole size of the first entry,
                // not just the missing half. The first entry has nothing to borrow from and keeps
                // what the driver gave.
                if ((size.first == 0 || size.second == 0) && i > 0)
                    size = paperSizes_[0];
                if (!text.empty())
                    text += ' ';
                // Name, space and size share 128 characters: a 20 character name plus the space
                // leaves 107 for the size.
                const int room = 128 - static_cast<int>(text.size());
                if (room > 0)
                    text += SizeText(variables, size.first * 0.1, size.second * 0.1, room);
            }
            AddItem(text);
        }
    }
    // An empty list still gets one entry, so index 0 has a text, an id and a size after every
    // fill.
    if (GetCount() == 0) {
        count = 0;
        if (paperIds_.empty())
            paperIds_.assign(1, static_cast<uint16_t>(kCustomPaper));
        if (paperSizes_.empty())
            paperSizes_.assign(1, {0, 0});
        AddItem(SizeText(variables, paperSizes_[0].first * 0.1, paperSizes_[0].second * 0.1, 128));
    }
    count = GetCount();
    return true;
}

int CPrinterPaperCombo::FindSize(int width, int height, bool* turned) const {
    if (turned != nullptr)
        *turned = false;
    const std::pair<int32_t, int32_t> upright{width, height};
    const std::pair<int32_t, int32_t> across{height, width};
    // The whole list is tried upright before any entry is tried turned, so an exact match further
    // down wins over a turned one higher up. Asking for 2970 x 2100 finds a 2100 x 2970 entry in
    // the second pass and sets turned; a square size always matches in the first pass.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < GetCount() && i < static_cast<int>(paperSizes_.size()); ++i)
            if (paperSizes_[static_cast<size_t>(i)] == (pass == 0 ? upright : across)) {
                if (turned != nullptr)
                    *turned = pass == 1;
                return i;
            }
    return -1;
}

int CPrinterPaperCombo::FindPaperId(int paperId) const {
    if (!IsStandardPaper(paperId) || GetCount() == 0)
        return -1;
    for (int i = 0; i < GetCount() && i < static_cast<int>(paperIds_.size()); ++i)
        if (paperIds_[static_cast<size_t>(i)] == paperId)
            return i;
    return -1;
}

int CPrinterPaperCombo::GetPaperId(int index) const {
    if (index < 0 || index >= static_cast<int>(paperIds_.size()))
        return 0;
    const int id = paperIds_[static_cast<size_t>(index)];
    return IsStandardPaper(id) ? id : 0;
}

std::pair<int32_t, int32_t> CPrinterPaperCombo::GetEntrySize(int index) const {
    if (index < 0 || index >= GetCount() || index >= static_cast<int>(paperSizes_.size()))
        return {0, 0};
    return paperSizes_[static_cast<size_t>(index)];
}

void CPrinterPaperCombo::SetCustomPaper(int index, int width, int height) {
    // Grows both vectors when the custom entry was just appended. Padding entries get id 0, which
    // GetPaperId also reports for papers without a standard id.
    const size_t at = static_cast<size_t>(index);
    if (paperIds_.size() <= at)
        paperIds_.resize(at + 1, 0);
    if (paperSizes_.size() <= at)
        paperSizes_.resize(at + 1, {0, 0});
    paperIds_[at] = static_cast<uint16_t>(kCustomPaper);
    paperSizes_[at] = {width, height};
}

int CPrinterPaperCombo::SetCustomSize(Table* variables, int width, int height) {
    // The text names the smaller side first, while SetCustomPaper below stores width and height in
    // the order given, so orientation survives in the size only.
    const int smaller = width < height ? width : height;
    const int larger = width < height ? height : width;
    const std::string text = SizeText(variables, smaller * 0.1, larger * 0.1, 255);
    if (text.empty())
        return -1;
    const int index = PutCustomText(text);
    SetCustomPaper(index, width, height);
    return index;
}

int CPrinterPaperCombo::SetCustomEntry(Table* variables, const std::string& text) {
    double width = 0;
    double height = 0;
    if (PaperGetSizeFromEntry(AppGetCurrentApp(), variables, text.c_str(), &width, &height) == 0)
        return -1;
    width *= 10;
    height *= 10;
    // Both sides must lie strictly between 0.1 mm and 3.2 m. The test is written as a negated
    // "inside" check, so a NaN fails it too, and it runs before the list is touched.
    if (!(width > 1 && width < 32000 && height > 1 && height < 32000))
        return -1;
    const int index = PutCustomText(text);
    // The casts drop any part of a tenth: 215.98 mm becomes 2159.8 and is stored as 2159.
    SetCustomPaper(index, static_cast<int>(width), static_cast<int>(height));
    return index;
}
