// Paper sizes: the App's table of described sizes and the parser that finds the width and height
// in a description; a drawing's own paper size and margins.
#include "Frame.h"
#include "kddb/Paper.h"

#include "Records.h"
#include "UnitsInternal.h"
#include "kddb/App.h"
#include "kddb/Kddb.h"
#include "kddb/Table.h"
#include "kddb/UnitText.h"
#include "kddb/Units.h"
#include "kddb/Variables.h"

#include <cstring>
#include <string>
#include <vector>

using kddb::CopyCut;

namespace {

// Reads a width and height from text such as 210 x 297 mm, writes such text from two numbers, and
// stores a drawing's paper size and margins. Descriptions are the data of entries in the App's
// paper table. PaperGetSizeFromEntry splits one at its last x, has ParseSide find a length in each
// half and lets a half without a unit borrow the other's. ParseLength decides what counts as a
// number and whether a unit came with it. The drawing routines stand apart from the parser and use
// numbered variables in the drawing's own table.
constexpr uint16_t kLuPaper1 = 20532;
constexpr uint16_t kPaperH = 20590;
constexpr uint16_t kPaperW = 20591;
constexpr uint16_t kMargins[4] = {20586, 20587, 20588, 20589}; // left, top, right, bottom
constexpr const char kInchSign[] = "\"";


// What a length text gave: its number, the millimetres per unit it carried (0 when none) and
// whether it was accepted at all.
struct Length {
    bool accepted = false;
    double value = 0.0;
    double factor = 0.0;
};

// A number with or without a unit; with the unit check the text must also carry a unit factor of
// its own (feet and inch marks) or end in a unit name the App knows, which gives the factor.
Length ParseLength(App* app, const std::string& text, bool unitCheck) {
    Length length;
    const char* end = nullptr;
    double value = 0.0;
    double factor = 0.0;
    if (!LinearTextToUnit(-1, text.c_str(), &value, &factor, &end, 1)) {
        return length;
    }
    // A factor already found in the number is enough. Otherwise the rest must be a single unit
    // name with nothing but blanks after it, and the App must know that unit.
    if (unitCheck && factor <= 0.0) {
        const char* rest = kddb::SkipBlanks(end ? end : "");
        int32_t nameLength = kddb::UnitNameLength(rest);
        if (nameLength <= 0 || *kddb::SkipBlanks(rest + nameLength) ||
            !AppGetLUnitValue(app, rest, nullptr, &factor, nullptr)) {
            return length;
        }
    }
    length.accepted = true;
    // The value stays in the unit of the text; multiplying by the factor is left to the caller.
    length.value = value;
    length.factor = factor;
    return length;
}

// value and factor count only when parsed is set. namedUnit tells a unit written in the text from
// the default one, which the other side may override.
struct Side {
    bool parsed = false;
    bool namedUnit = false;
    double value = 0.0;
    double factor = 0.0;
};

// Both ends are included, and first must be a valid index. Single blanks take the place of the
// original separators.
std::string Join(const std::vector<std::string>& tokens, std::size_t first, std::size_t last) {
    std::string text = tokens[first];
    for (std::size_t i = first + 1; i <= last; ++i) {
        text += ' ';
        text += tokens[i];
    }
    return text;
}

// One side of a description: the length at its end, with the unit it names or the default unit.
Side ParseSide(App* app, const std::string& side, const std::string& defaultUnit) {
    std::vector<std::string> tokens;
    std::string token;
    for (char c : side) {
        // Brackets separate tokens just as blanks do, so the number in (210 can be read.
        if (c == ' ' || c == '\t' || c == '(' || c == ')') {
            if (!token.empty()) {
                tokens.push_back(token);
                token.clear();
            }
        } else {
            token += c;
        }
    }
    if (!token.empty()) {
        tokens.push_back(token);
    }
    Side result;
    std::size_t at = tokens.size();
    // Searches from the end for the last token that reads as a number, passing over words that
    // follow it, such as a unit name.
    while (at > 0 && !ParseLength(app, tokens[at - 1], false).accepted) {
        --at;
    }
    if (at == 0) {
        return result;
    }
    std::size_t last = at - 1;
    std::size_t first = last;
    // Extends the number to the left while the joined text still reads as one length, so that a
    // value written in several tokens is taken whole.
    while (first > 0 && ParseLength(app, Join(tokens, first - 1, last), false).accepted) {
        --first;
    }
    std::string text = Join(tokens, first, last);
    Length length = ParseLength(app, text, true);
    // A unit set apart by a blank is the token after the number. For 297 mm the number alone fails
    // the unit check, and the joined text is tried next.
    if (!length.accepted && last + 1 < tokens.size()) {
        length = ParseLength(app, Join(tokens, first, last + 1), true);
    }
    if (length.accepted) {
        result.namedUnit = true;
    } else {
        // The default unit is put behind the number as text, so it goes through the same check.
        // namedUnit stays false on this path.
        length = ParseLength(app, text + " " + defaultUnit, true);
        if (!length.accepted) {
            return result;
        }
    }
    result.parsed = true;
    result.value = length.value;
    result.factor = length.factor;
    return result;
}

} // namespace

KDDB_API Table* PaperGetHandle(App* app) {
    return AppGetTable(app, "_Paper_");
}

KDDB_API int32_t PaperGetName(App* app, TableEntryID id, char* buffer, int32_t length) {
    if (!buffer || length < 1) {
        return 0;
    }
    Table* paper = PaperGetHandle(app);
    const char* text = paper && id ? static_cast<const char*>(TableEntryGetData(paper, id)) : nullptr;
    // An unknown table or entry gives an empty text, so the buffer is still handed to CopyCut.
    return CopyCut(text ? text : "", buffer, length);
}

KDDB_API int32_t PaperGetSize(App* app, TableEntryID id, double* width, double* height) {
    Table* paper = PaperGetHandle(app);
    const char* text = paper && id ? static_cast<const char*>(TableEntryGetData(paper, id)) : nullptr;
    return PaperGetSizeFromEntry(app, nullptr, text, width, height);
}

// Width and height are cleared first, so every refusal leaves them at zero. On success they are in
// millimetres, the unit of the factors.
KDDB_API int32_t PaperGetSizeFromEntry(App* app, Table* variables, const char* description, double* width,
                                       double* height) {
    if (width) {
        *width = 0.0;
    }
    if (height) {
        *height = 0.0;
    }
    std::size_t length = description ? std::strlen(description) : 0;
    // Five characters are the least that can hold a separator with something on both sides, as in
    // 8 x 9.
    if (length <= 4) {
        return 0;
    }
    std::size_t separator = std::string::npos;
    // The search begins at length - 3, the last place where three characters fit, and moves back,
    // so the last separator wins and an earlier one may belong to the name. For 8 x 9 it starts at
    // index 2 and finds the separator at 1.
    for (std::size_t i = length - 3 + 1; i-- > 0;) {
        if (description[i] == ' ' && (description[i + 1] == 'x' || description[i + 1] == 'X') &&
            description[i + 2] == ' ') {
            separator = i;
            break;
        }
    }
    if (separator == std::string::npos) {
        return 0;
    }
    std::string left(description, separator);
    std::string right(description + separator + 3);

    std::string defaultUnit;
    bool tableUnit = false;
    if (variables) {
        char unit[64] = "";
        UnitsGetDefaultUnit(variables, kLuPaper1, unit, sizeof unit);
        defaultUnit = unit;
        tableUnit = !defaultUnit.empty();
    }
    if (defaultUnit.empty()) {
        // Inches serve only to let a bare number parse; tableUnit stays false, so they do not
        // count as a known unit.
        defaultUnit = kInchSign;
    }
    Side a = ParseSide(app, left, defaultUnit);
    Side b = ParseSide(app, right, defaultUnit);
    // Some unit must come from the table or from the text itself. A bare 8 x 11 without a table
    // unit is refused although both sides parse.
    if (!a.parsed || !b.parsed || !(tableUnit || a.namedUnit || b.namedUnit)) {
        return 0;
    }
    // A unit named on one side holds for both: in 210 x 297 mm the first side was read with the
    // default unit and now takes the factor of the second. When both sides name a unit, each keeps
    // its own.
    if (a.namedUnit && !b.namedUnit) {
        b.factor = a.factor;
    } else if (b.namedUnit && !a.namedUnit) {
        a.factor = b.factor;
    }
    if (width) {
        *width = a.value * a.factor;
    }
    if (height) {
        *height = b.value * b.factor;
    }
    return 1;
}

KDDB_API int32_t PaperMakeEntryFromSize(Table* variables, double width, double height, char* buffer,
                                        int32_t length) {
    if (!buffer || length < 1) {
        return 0;
    }
    buffer[0] = '\0';
    char first[256];
    char second[256];
    if (!UnitsNumericToTextEx(variables, 0, kLuPaper1, width, first, sizeof first, nullptr, 1) ||
        !UnitsNumericToTextEx(variables, 0, kLuPaper1, height, second, sizeof second, nullptr, 1)) {
        return 0;
    }
    // One place is kept for the closing zero, and a text that does not fit is refused, not cut. A
    // buffer of 16 leaves room for 15, which 6 + 3 + 6 characters fill exactly. Testing the first
    // length on its own keeps the unsigned subtraction from wrapping.
    std::size_t room = static_cast<std::size_t>(length - 1);
    std::size_t firstLength = std::strlen(first);
    if (firstLength > room || room - firstLength < 4 || firstLength + 3 + std::strlen(second) > room) {
        return 0;
    }
    std::string text = std::string(first) + " x " + second;
    return CopyCut(text.c_str(), buffer, length);
}

KDDB_API void PaperDispose(App* app, TableEntryID id) {
    Table* paper = PaperGetHandle(app);
    if (!paper || !id) {
        return;
    }
    // The description is freed on its own and the entry's pointer cleared, so the entry no longer
    // names freed memory when it is deleted.
    KDDBDispose(TableEntryGetData(paper, id));
    TableEntrySetData(paper, id, nullptr);
    TableEntryDelete(paper, id);
}

KDDB_API int32_t DrawingGetPaperSize(Drawing* drawing, int32_t* width, int32_t* height) {
    int32_t w = 0;
    int32_t h = 0;
    // Both variables must be present for the read to succeed; if one is missing, both outputs are
    // 0.
    bool read = drawing && drawing->variables && TableGetIntVar(drawing->variables, kPaperW, &w) &&
                TableGetIntVar(drawing->variables, kPaperH, &h);
    if (width) {
        *width = read && w > 0 ? w : 0;
    }
    if (height) {
        *height = read && h > 0 ? h : 0;
    }
    // Stored sizes of zero or less are given as 0, yet the result is still 1 because the variables
    // were read.
    return read ? 1 : 0;
}

KDDB_API int32_t DrawingSetPaperSize(Drawing* drawing, int32_t width, int32_t height) {
    if (!drawing || !drawing->variables) {
        return 0;
    }
    // Both writes are tried before the results are combined, so a failed width does not keep the
    // height from being stored.
    bool w = TableSetIntVar(drawing->variables, kPaperW, width) != 0;
    bool h = TableSetIntVar(drawing->variables, kPaperH, height) != 0;
    return w && h ? 1 : 0;
}

KDDB_API int32_t DrawingGetPaperMargins(Drawing* drawing, double* left, double* top, double* right,
                                        double* bottom) {
    double* outs[4] = {left, top, right, bottom};
    // The outputs are cleared before the first test, so callers never see old values after a
    // failure.
    for (double* out : outs) {
        if (out) {
            *out = 0.0;
        }
    }
    if (!drawing || !drawing->variables) {
        return 0;
    }
    for (int i = 0; i < 4; ++i) {
        double value = 0.0;
        // Reading stops at the first missing margin: those before it keep the values read and the
        // rest stay 0. A null output is skipped, but its variable must still exist.
        if (!TableGetNumericVar(drawing->variables, kMargins[i], &value)) {
            return 0;
        }
        if (outs[i]) {
            *outs[i] = value > 0.0 ? value : 0.0;
        }
    }
    return 1;
}

KDDB_API int32_t DrawingSetPaperMargins(Drawing* drawing, double left, double top, double right,
                                        double bottom) {
    if (!drawing || !drawing->variables) {
        return 0;
    }
    const double values[4] = {left, top, right, bottom};
    int32_t written = 0;
    for (int i = 0; i < 4; ++i) {
        // All four margins are tried even after a failure, so a result of 0 can mean that some of
        // them were stored.
        written += TableSetNumericVar(drawing->variables, kMargins[i], values[i]) ? 1 : 0;
    }
    return written == 4 ? 1 : 0;
}
