// A drawing's scale and scale strings, the scale chosen from a scale system, and the number and angle
// text of the drawing's coordinate space.
#include "kddb/DrawingScale.h"

#include "AppRecord.h"
#include "Frame.h"
#include "Records.h"
#include "UnitsInternal.h"
#include "kddb/App.h"
#include "kddb/Drawing.h"
#include "kddb/Extents.h"
#include "kddb/Kddb.h"
#include "kddb/Paper.h"
#include "kddb/Table.h"
#include "kddb/UnitText.h"
#include "kddb/Units.h"
#include "kddb/Variables.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr uint16_t kLimMin = 20485;
constexpr uint16_t kLimMax = 20486;
constexpr uint16_t kLuName = 20531;
constexpr uint16_t kLuPaper1 = 20532;
constexpr uint16_t kPScaleSys = 20535;
constexpr uint16_t kPScale = 20640;
// Lengths, ratios and scale factors at or below this count as zero, so they are neither divided by
// nor accepted as a scale.
constexpr double kTiny = 1e-7;
constexpr const char kIndeterminate[] = "Indeterminate";
constexpr int32_t kNameSize = 128;

// A null drawing gives null variables, so callers need to test only the one pointer that comes
// back.
Table* VariablesOf(Drawing* drawing) {
    return drawing ? drawing->variables : nullptr;
}

// The cast is needed because std::isdigit is undefined for negative values, which a signed char
// above 127 would give.
bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Replaces each `from` that follows or precedes a digit by `to`.
std::string ReplaceSeparator(const std::string& text, const std::string& from, const std::string& to) {
    std::string result;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, from.size(), from) == 0) {
            // The neighbours are looked up in the source text, not in the result, so earlier
            // replacements cannot affect the test. With "." to ",", "1.5" becomes "1,5" and ".5"
            // becomes ",5", while the dot in "a.b" stays.
            bool before = i > 0 && IsDigit(text[i - 1]);
            bool after = i + from.size() < text.size() && IsDigit(text[i + from.size()]);
            if (before || after) {
                result += to;
                i += from.size();
                continue;
            }
        }
        result += text[i++];
    }
    return result;
}

// Scale strings are stored with "." as decimal separator and shown with the system's.
std::string ScaleTextSeparator(const std::string& text, bool toStored) {
    std::string separator = kddb::DecimalSeparator();
    if (separator.empty() || separator == ".") {
        return text;
    }
    // Both directions go through the digit test, so a separator used as punctuation in a scale
    // string is left alone.
    return toStored ? ReplaceSeparator(text, separator, ".") : ReplaceSeparator(text, ".", separator);
}

std::string TrimBlanks(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && kddb::IsBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && kddb::IsBlank(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

// The x factor stands for the whole scale, since DrawingSetScale writes the same number to x, y
// and z. The result is 0.0 when there is no drawing or its factors cannot be read, so a caller
// that divides must test for it.
double ScaleFactor(Drawing* drawing) {
    Vertex factors{};
    return DrawingGetScale(drawing, &factors) ? factors.x : 0.0;
}

// The millimetres of a unit variable's unit, or the fallback when the unit is unknown.
double UnitMillimetres(Table* variables, uint16_t variable, double fallback) {
    double value = 1.0;
    return UnitsGetLUnitValue(variables, variable, &value) ? value : fallback;
}

} // namespace

KDDB_API int32_t DrawingGetScale(Drawing* drawing, Vertex* factors) {
    Table* variables = VariablesOf(drawing);
    return variables && factors ? UnitsGetLinearFactors(variables, factors) : 0;
}

KDDB_API int32_t DrawingSetScale(Drawing* drawing, double factor) {
    Table* variables = VariablesOf(drawing);
    if (!variables) {
        return 0;
    }
    Vertex factors{};
    factors.x = factors.y = factors.z = factor;
    return UnitsSetLinearFactors(variables, &factors);
}

KDDB_API int32_t DrawingGetScaleSystem(Drawing* drawing, char* buffer, int32_t size) {
    Table* variables = VariablesOf(drawing);
    if (!buffer || size < 1) {
        return 0;
    }
    // Emptied before the remaining checks, so that a caller who ignores the result of 0 still
    // finds a terminated string.
    buffer[0] = '\0';
    if (!variables || !TableGetStringVar(variables, kPScaleSys, buffer, size)) {
        return 0;
    }
    return static_cast<int32_t>(std::strlen(buffer));
}

KDDB_API int32_t DrawingSetScaleSystem(Drawing* drawing, const char* name) {
    Table* variables = VariablesOf(drawing);
    return variables && name ? TableSetStringVar(variables, kPScaleSys, name) : 0;
}

// Reads "paper = drawing" or "paper : drawing" and returns paper divided by drawing, so "1:50"
// gives 1 / 50 = 0.02. The result 0.0 means the text is no usable scale; DrawingGetScaleString,
// DrawingSetScaleString and DrawingSetScaleFromSystem all rely on that.
KDDB_API double UnitsGetScaleValue(Table* variables, const char* text) {
    if (!variables || !text || !*text) {
        return 0.0;
    }
    std::string copy = kddb::SkipBlanks(text);
    // The first ":" or "=" splits the text. Its position is used again below to choose the paper
    // unit, so copy must stay unchanged until then.
    std::size_t separator = copy.find_first_of(":=");
    if (separator == std::string::npos) {
        return 0.0;
    }
    std::string paperPart = TrimBlanks(copy.substr(0, separator));
    std::string drawingPart = TrimBlanks(copy.substr(separator + 1));
    // A remark in round or square brackets after the drawing length is dropped, so "1:50 (site)"
    // is read as 1 and 50. Brackets in the paper part are not removed.
    std::size_t comment = drawingPart.find_first_of("([");
    if (comment != std::string::npos) {
        drawingPart = TrimBlanks(drawingPart.substr(0, comment));
    }
    // With "=" each side has its own unit. With ":" both sides are read in the drawing unit, so
    // the unit cancels out in the quotient.
    uint16_t paperUnit = copy[separator] == '=' ? kLuPaper1 : kLuName;
    double paper = 0.0;
    double drawn = 0.0;
    if (!UnitsTextToNumericEx(variables, paperUnit, 0, paperPart.c_str(), &paper) ||
        !UnitsTextToNumericEx(variables, kLuName, 0, drawingPart.c_str(), &drawn)) {
        return 0.0;
    }
    // Requiring both lengths to be positive rules out a division by zero and keeps 0.0 free as the
    // failure value.
    return paper > 0.0 && drawn > 0.0 ? paper / drawn : 0.0;
}

KDDB_API double DrawingGetScaleValue(Drawing* drawing, const char* text) {
    return UnitsGetScaleValue(VariablesOf(drawing), text);
}

KDDB_API int32_t UnitsMakeScaleString(Table* variables, double factor, char* buffer, int32_t size) {
    if (!buffer || size < 1) {
        return 0;
    }
    buffer[0] = '\0';
    // Written as a negated comparison so that NaN is refused along with zero, negative and tiny
    // factors.
    if (!variables || !(factor > kTiny)) {
        return 0;
    }
    // p and d are the millimetres in one paper unit and one drawing unit. They bring the two sides
    // of the string to a common measure, because the factor itself is a ratio of equal units.
    double p = UnitMillimetres(variables, kLuPaper1, 1.0);
    double d = UnitMillimetres(variables, kLuName, 1.0);
    bool units = true;
    double left = 1.0;
    double right = 1.0;
    uint16_t system = UnitsGetLinearSystem(variables);
    if (system == LU_ARCHITECTURAL) {
        left = factor * d / p;
        if (left < 1.0) {
            right = 1.0 / left;
            left = 1.0;
        }
    } else {
        // The smaller side of the string is made 1. With equal units a factor of 0.02 gives right
        // = 50 and the pair 1 and 50; a factor of 2 gives right = 0.5, which is turned round into
        // 2 and 1.
        right = p / (factor * d);
        if (right < 1.0) {
            left = 1.0 / right;
            right = 1.0;
        }
        // Units are left out only when both sides measure the same, because a plain ratio would
        // otherwise be wrong by p / d. The engineering system keeps them even then.
        if (system != LU_ENGINEERING && DoubleVsDouble(&d, &p) == 0) {
            units = false;
        }
    }
    char leftText[kNameSize];
    char rightText[kNameSize];
    uint16_t leftUnit = units ? kLuPaper1 : kLuName;
    if (!UnitsNumericToTextEx(variables, leftUnit, leftUnit, left, leftText, sizeof leftText, nullptr,
                              units) ||
        !UnitsNumericToTextEx(variables, kLuName, kLuName, right, rightText, sizeof rightText, nullptr,
                              units)) {
        return 0;
    }
    // The sign carries meaning: UnitsGetScaleValue reads the left side in the paper unit after "="
    // and in the drawing unit after ":". It must therefore match the unit chosen for leftText.
    std::string text = std::string(leftText) + (units ? " = " : " : ") + rightText;
    return kddb::CopyText(text, buffer, size);
}

KDDB_API int32_t DrawingMakeScaleString(Drawing* drawing, double factor, char* buffer, int32_t size) {
    return UnitsMakeScaleString(VariablesOf(drawing), factor, buffer, size);
}

// Reading the string can also change the drawing, since stored string and factors are brought into
// line here. A readable string wins over the factors; an unreadable one is rebuilt from them.
KDDB_API int32_t DrawingGetScaleString(Drawing* drawing, char* buffer, int32_t size) {
    if (!buffer || size < 1) {
        return 0;
    }
    buffer[0] = '\0';
    Table* variables = VariablesOf(drawing);
    if (!variables) {
        return 0;
    }
    double factor = ScaleFactor(drawing);
    TableGetStringVar(variables, kPScale, buffer, size);
    // The converted text is a separate std::string, so the buffer can be both source and target.
    // From here on it holds the system's separator, which the reading below expects.
    kddb::CopyText(ScaleTextSeparator(buffer, false), buffer, size);
    double value = DrawingGetScaleValue(drawing, buffer);
    if (value == 0.0) {
        DrawingMakeScaleString(drawing, factor, buffer, size);
        // Storing the new string also sets the factors from its text when it reads as a scale, so
        // they may take on the rounding of the text.
        DrawingSetScaleString(drawing, buffer);
    } else if (DoubleVsDouble(&value, &factor) != 0) {
        DrawingSetScale(drawing, value);
    }
    return static_cast<int32_t>(std::strlen(buffer));
}

// The result 1 means that the string was stored, not that it could be read as a scale. The text is
// expected with the system's decimal separator and is converted only for storage.
KDDB_API int32_t DrawingSetScaleString(Drawing* drawing, const char* text) {
    Table* variables = VariablesOf(drawing);
    if (!variables || !text) {
        return 0;
    }
    if (!TableSetStringVar(variables, kPScale, ScaleTextSeparator(text, true).c_str())) {
        return 0;
    }
    // An unreadable string leaves the factors as they are: a zero scale would make every paper length
    // of the drawing meaningless. The string is made anew from the factors when it is next read.
    double value = DrawingGetScaleValue(drawing, text);
    if (value > 0.0) {
        DrawingSetScale(drawing, value);
    }
    return 1;
}

// Fits the drawing's limits onto the paper, then takes a scale from the system that does not
// exceed the fit. A null paper means the drawing's own paper size; a given one must be in drawing
// units, as the conversion at the end shows.
KDDB_API void DrawingSetScaleFromSystem(Drawing* drawing, TableEntryID scaleSystem, const Extents* paper) {
    Table* variables = VariablesOf(drawing);
    if (!variables) {
        return;
    }
    Vertex low{};
    Vertex high{};
    TableGetVertexVar(variables, kLimMin, &low);
    TableGetVertexVar(variables, kLimMax, &high);
    double u = UnitMillimetres(variables, kLuName, 25.4);

    double pw = 0.0;
    double ph = 0.0;
    bool paperValid = false;
    if (paper) {
        paperValid = ExtentsValid(paper) != 0;
        if (paperValid) {
            pw = static_cast<double>(paper->x2) - paper->x1;
            ph = static_cast<double>(paper->y2) - paper->y1;
        }
    } else {
        int32_t width = 0;
        int32_t height = 0;
        DrawingGetPaperSize(drawing, &width, &height);
        // Without a stored width the paper is taken as 215.9 by 279.4 mm, which is 8.5 by 11 in.
        if (width == 0) {
            width = 2159;
            height = 2794;
        }
        // Tenths of a millimetre become drawing units: with u = 25.4, a height of 2794 gives 2794
        // / 25.4 * 0.1 = 11.
        pw = width / u * 0.1;
        ph = height / u * 0.1;
        paperValid = std::isfinite(pw) && std::isfinite(ph);
    }
    double dw = std::fabs(high.x - low.x);
    double dh = std::fabs(high.y - low.y);
    if (!paperValid || !std::isfinite(dw) || !std::isfinite(dh)) {
        // All zeros make both ratios below fall back to 1.0, so the target is 1, and the paper
        // size is not written at the end.
        pw = ph = dw = dh = 0.0;
    }
    // Turns the paper so that its long side lies along the long side of the drawing: 8.5 by 11
    // becomes 11 by 8.5 for limits of 100 by 50. The turned size is also what is stored at the
    // end.
    if ((dw > dh && ph > pw) || (dh > dw && pw > ph)) {
        std::swap(pw, ph);
    }
    auto ratio = [](double paperLength, double drawingLength) {
        double s = std::fabs(drawingLength) > kTiny ? paperLength / drawingLength : 1.0;
        return std::fabs(s) <= kTiny || s < 0.0 ? 1.0 : s;
    };
    // The smaller ratio lets both directions fit. Paper of 11 by 8.5 and limits of 100 by 50 give
    // 0.11 and 0.17, so the target is 0.11.
    double target = std::min(ratio(pw, dw), ratio(ph, dh));

    App* app = kddb::DrawingApp(drawing);
    if (!app) {
        app = AppGetCurrentApp();
    }
    Table* systems = AppGetScaleSystems(app);
    if (!systems) {
        return;
    }
    TableEntryID id = scaleSystem;
    // With no system given, the one named in the drawing is used. A drawing that names none is
    // left entirely as it is.
    if (id == 0) {
        char name[kNameSize] = "";
        if (TableGetStringVar(variables, kPScaleSys, name, sizeof name) <= 0 || !name[0]) {
            return;
        }
        TableEntryCursor cursor = 0;
        id = TableEntryGetIDFirst(systems, &cursor, name);
        if (!id) {
            // The named system is not in the table, so the first one takes its place and its name
            // is stored in the drawing. The search starts again from a zero cursor.
            cursor = 0;
            id = TableEntryFirst(systems, &cursor);
            if (!id) {
                return;
            }
            TableEntryGetName(systems, id, name, sizeof name);
            TableSetStringVar(variables, kPScaleSys, name);
        }
    }

    bool chosen = false;
    if (Table* list = AppGetScaleSystem(app, id, nullptr, nullptr, nullptr, nullptr)) {
        TableEntryCursor cursor = 0;
        // The first entry at or below the target ends the search, so the result is the largest
        // fitting scale only if the list runs from large to small.
        for (TableEntryID entry = TableEntryFirst(list, &cursor); entry && !chosen;
             entry = TableEntryNext(list, &cursor)) {
            const auto* stored = static_cast<const char*>(TableEntryGetData(list, entry));
            if (!stored) {
                continue;
            }
            // DrawingGetScaleValue and DrawingSetScaleString both expect the system's separator,
            // while the entries are stored with ".".
            std::string shown = ScaleTextSeparator(stored, false);
            double value = DrawingGetScaleValue(drawing, shown.c_str());
            // An entry that cannot be read is no scale at all, not the smallest one.
            if (value > 0.0 && (DoubleVsDouble(&value, &target) == 0 || value < target)) {
                DrawingSetScaleString(drawing, shown.c_str());
                chosen = true;
            }
        }
    }
    // When no entry is small enough, or the system has no list, the factors get the exact fit
    // instead.
    if (!chosen) {
        DrawingSetScale(drawing, target);
    }

    // Back from drawing units to tenths of a millimetre: 11 * 25.4 * 10 = 2794.
    double width = pw * u * 10.0;
    double height = ph * u * 10.0;
    // A size outside these bounds, 3.2 m at the upper end, leaves the stored paper size unchanged.
    if (width > kTiny && width < 32000.0 && height > kTiny && height < 32000.0) {
        // Rounded, not cut: 12 in is 3048 tenths of a millimetre even when the product falls just short.
        DrawingSetPaperSize(drawing, static_cast<int32_t>(std::lround(width)),
                            static_cast<int32_t>(std::lround(height)));
    }
}

KDDB_API int32_t DrawingStdNumericToText(Drawing* drawing, double value, char* buffer, int32_t size,
                                         int32_t secondPaperUnit) {
    uint16_t unit = DrawingGetCoordSpaceUnit(drawing, secondPaperUnit);
    // Any unit other than the drawing unit marks a paper space, and only there does the scale
    // enter the number.
    return DrawingStdNumericToTextEx(drawing, value, buffer, size, unit == kLuName ? 0 : 1, unit);
}

KDDB_API int32_t DrawingStdNumericToTextEx(Drawing* drawing, double value, char* buffer, int32_t size,
                                           uint16_t paper, uint16_t unitVariable) {
    if (!buffer || size < 1) {
        return 0;
    }
    buffer[0] = '\0';
    if (!drawing) {
        return 0;
    }
    double huge = HUGE_VAL;
    // HUGE_VAL marks a value that is not determined. It is written as a fixed word, and
    // DrawingStdTextToNumericEx turns that word back into HUGE_VAL.
    if (DoubleVsDouble(&value, &huge) == 0) {
        kddb::CopyCut(kIndeterminate, buffer, size);
        return 1;
    }
    Table* variables = VariablesOf(drawing);
    if (!variables) {
        return 0;
    }
    if (paper == 1) {
        // A drawing length times the scale is its length on paper: 5000 at 0.02 is shown as 100.
        value *= ScaleFactor(drawing);
    }
    return UnitsNumericToTextEx(variables, kLuName, unitVariable, value, buffer, size, nullptr, 1);
}

KDDB_API int32_t DrawingStdTextToNumeric(Drawing* drawing, const char* text, double* value,
                                         int32_t secondPaperUnit) {
    uint16_t unit = DrawingGetCoordSpaceUnit(drawing, secondPaperUnit);
    return DrawingStdTextToNumericEx(drawing, text, value, unit == kLuName ? 0 : 1, unit);
}

KDDB_API int32_t DrawingStdTextToNumericEx(Drawing* drawing, const char* text, double* value, uint16_t paper,
                                           uint16_t unitVariable) {
    if (!value) {
        return 0;
    }
    *value = 0.0;
    if (!drawing || !text || !*text) {
        return 0;
    }
    // The word must match exactly, including case. The result is 0 although the value is set, so a
    // caller who wants to tell this from unreadable text has to look at the value.
    if (std::strcmp(text, kIndeterminate) == 0) {
        *value = HUGE_VAL;
        return 0;
    }
    Table* variables = VariablesOf(drawing);
    if (!variables) {
        return 0;
    }
    double read = 0.0;
    if (!UnitsTextToNumericEx(variables, unitVariable, kLuName, text, &read)) {
        return 0;
    }
    if (paper == 1) {
        double factor = ScaleFactor(drawing);
        // Without a scale a paper length has no drawing length. The value stays at the 0.0 set
        // above.
        if (factor == 0.0) {
            return 0;
        }
        // The reverse of the multiplication in DrawingStdNumericToTextEx: 100 on paper at 0.02 is
        // 5000 in the drawing.
        read /= factor;
    }
    *value = read;
    return 1;
}

// Angles are the same on paper and in the drawing, so neither angle function applies the scale.
KDDB_API int32_t DrawingStdAngleToText(Drawing* drawing, double angle, char* buffer, int32_t size,
                                       int32_t mode) {
    if (!buffer || size < 1) {
        return 0;
    }
    buffer[0] = '\0';
    Table* variables = VariablesOf(drawing);
    return variables ? UnitsAngleToTextEx(variables, angle, buffer, size, mode) : 0;
}

KDDB_API int32_t DrawingStdTextToAngle(Drawing* drawing, const char* text, double* angle, int32_t mode) {
    Table* variables = VariablesOf(drawing);
    // Unlike the reading of lengths, a refusal here leaves *angle as it was.
    if (!variables || !text || !angle) {
        return 0;
    }
    return UnitsTextToAngleEx(variables, text, angle, mode) ? 1 : 0;
}
