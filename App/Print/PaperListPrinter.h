// The papers the current printer can print on, as the Paper page's printer paper list shows them:
// a name per paper (the standard names of ids 1 to 68, else the driver's, else the size as text),
// with each entry's paper id and upright size in tenths of a millimetre.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kddb/KddbTypes.h"
#include "platform/Printers.h"
#include "Print/PaperListItems.h"

class CPrinterPaperCombo : public CPaperListItems {
public:
    // Fills the list from the printer. A printer whose paper list cannot be read gives one entry, the
    // size text of 0 x 0, of id 256. True when the list has its ids and sizes.
    bool Fill(Table* variables, const platform::PrinterMode* mode, const platform::PrinterNames* names);
    // The first entry of exactly that size, else the first of the size turned (turned is then set); -1.
    int FindSize(int width, int height, bool* turned) const;
    // The first entry of a standard paper id (1 to 68); -1 for any other id.
    int FindPaperId(int paperId) const;
    // The entry's paper id when it is a standard one, else 0.
    int GetPaperId(int index) const;
    // The entry's size, (0, 0) outside the list.
    std::pair<int32_t, int32_t> GetEntrySize(int index) const;
    // The custom entry from a size (0.1 mm) or from typed text; its index or -1.
    int SetCustomSize(Table* variables, int width, int height);
    int SetCustomEntry(Table* variables, const std::string& text);

    int count = 0; // entries after the last fill

private:
    void SetCustomPaper(int index, int width, int height);
    std::vector<uint16_t> paperIds_;
    std::vector<std::pair<int32_t, int32_t>> paperSizes_;
};
