// Lengths as text in the five linear unit systems, and typed lengths read back, with unit names
// from the App's linear-units table.
#include "kddb/UnitText.h"
#include "UnitsInternal.h"
#include "kddb/Units.h"

#include <cmath>
#include <string>

namespace kddb {

namespace {

// Turns lengths into text and typed text back into lengths. Going out, a value is scaled through
// millimetres to the target unit, or to inches where foot and inch marks are used, then formatted
// as a magnitude with the sign put in front last. Coming in, the text is matched against the
// accepted forms, giving a number and a factor; a factor of 0 tells the caller that the unit must
// still be looked up. Named units come from the current linear-units table, so that table has to
// be set before they can be resolved.
constexpr double kInchMm = 25.4;
constexpr double kLargestValue = 1.7014117e38;

// A whole number (0 or more) as text.
std::string WholeText(double whole) {
    return DoubleText(0, whole, 0, false, false);
}

// The minus goes in only if a nonzero digit is left, so a small negative value rounded to zeros
// does not show as "-0".
void ApplySign(std::string& text, bool negative) {
    if (negative && text.find_first_of("123456789") != std::string::npos) {
        text.insert(0, 1, '-');
    }
}

// Takes inches, 0 or more: 30.5 splits into 2 feet and 6.5 inches and gives 2'-6.5". Below one
// foot the feet part is left out.
std::string EngineeringText(double value, int precision) {
    double feet = std::floor(value / 12.0);
    double inches = value;
    if (feet != 0) {
        inches = value - feet * 12.0;
        // Just below a multiple of 12 the division can round up to the next foot, which leaves a
        // tiny negative remainder.
        if (inches < 0) {
            inches = 0;
        }
    }
    std::string inchText = DoubleText(0, inches, precision, false, true);
    // Rounding happens in the text, so the carry is tested there: 23.99999 at two places is 1 foot
    // and "12", which becomes 2'-0". The test relies on trailing zeros being trimmed.
    if (inchText == "12") {
        inchText = "0";
        feet += 1;
    }
    std::string text = feet != 0 ? WholeText(feet) + "'-" : std::string();
    return text + inchText + '"';
}

std::string FractionText(double value, int precision, bool architectural) {
    // Precision is a power of two here: 4 means sixteenths, and 15 is the cap. It must not be
    // negative, which LinearUnitToText ensures.
    int denominator = precision == 0 ? 1 : 1 << (precision < 15 ? precision : 15);
    double whole = std::floor(value);
    int numerator = static_cast<int>(std::floor((value - whole) * denominator + 0.5));
    // A fraction that rounds up to a whole is carried: 2.99 in eighths gives numerator 8, so the
    // result is 3 and not 2 8/8.
    if (numerator >= denominator) {
        numerator = 0;
        whole += 1;
    }
    // Halving is enough to reduce the fraction because the denominator is a power of two: 10/16
    // becomes 5/8.
    while (numerator != 0 && numerator % 2 == 0 && denominator % 2 == 0) {
        numerator /= 2;
        denominator /= 2;
    }
    // Uses the reduced fraction. A zero whole part is dropped when a fraction follows, so 0.5
    // reads 1/2 while 0 still reads 0.
    auto mixed = [&](double part) {
        std::string text;
        if (part != 0 || numerator == 0) {
            text = WholeText(part);
        }
        if (numerator != 0) {
            if (!text.empty()) {
                text += ' ';
            }
            text += std::to_string(numerator) + '/' + std::to_string(denominator);
        }
        return text;
    };
    if (!architectural) {
        return mixed(whole);
    }
    double feet = std::floor(whole / 12.0);
    double inches = whole - feet * 12.0;
    // With very large values the quotient and product round, so the remainder can leave the range
    // 0 to 12; this test and the next correct it.
    if (inches >= 12.0) {
        feet += 1;
        inches -= 12.0;
    }
    if (inches < 0) {
        inches = 0;
    }
    std::string text = feet != 0 ? WholeText(feet) + "'-" : std::string();
    return text + mixed(inches) + '"';
}

// A number that ends the text or is followed by a unit name.
bool PlainNumber(const char* text, bool unitAllowed, double& value, int& used) {
    const char* end = nullptr;
    double number = StringToDouble(0, text, &end);
    // On failure value and used stay as they were, which lets the caller detect it by its own used
    // of -1.
    if (std::fabs(number) > kLargestValue) {
        Refuse();
        return false;
    }
    // A zero result counts only when the text starts with the digit 0, so ".0" is not accepted.
    if (end == text || (number == 0 && *text != '0')) {
        return false;
    }
    const char* rest = SkipBlanks(end);
    if (*rest) {
        double millimetres = 0;
        // The unit is merely checked here. The count in used covers the number alone, so the
        // caller can find the unit name after it.
        if (!unitAllowed || !UnitNameLength(rest) ||
            !LinearUnitLookup(CurrentLinearUnits(), rest, nullptr, &millimetres, nullptr)) {
            return false;
        }
    }
    value = number;
    used = static_cast<int>(end - text);
    return true;
}

} // namespace

} // namespace kddb

using namespace kddb;

// Engineering and architectural values must arrive in inches. An unknown system or a value that is
// not finite gives empty text.
KDDB_API int32_t LinearUnitToText(double value, int32_t system, char* buffer, int32_t length,
                                  int32_t precision) {
    if (precision < 0) {
        precision = 0;
    }
    std::string text;
    double magnitude = std::fabs(value);
    if (std::isfinite(value)) {
        switch (system) {
        case LU_SCIENTIFIC:
            text = DoubleText(0, magnitude, precision, true, false);
            break;
        case LU_DECIMAL:
            text = DoubleText(0, magnitude, precision, false, true);
            break;
        case LU_ENGINEERING:
            text = EngineeringText(magnitude, precision);
            break;
        case LU_ARCHITECTURAL:
        case LU_FRACTIONAL:
            text = FractionText(magnitude, precision, system == LU_ARCHITECTURAL);
            break;
        default:
            break;
        }
    }
    ApplySign(text, value < 0);
    return CopyText(text, buffer, length);
}

// System -1 tries the forms in turn. The factor is 25.4 for feet and inches and 0 when the number
// carries no such unit; on failure end is left untouched.
KDDB_API int32_t LinearTextToUnit(int32_t system, const char* text, double* value, double* factor,
                                  const char** end, int32_t unitAllowed) {
    RefusalScope scope;
    if (value) {
        *value = 0;
    }
    if (factor) {
        *factor = 0;
    }
    if (!text) {
        return 0;
    }
    const char* p = SkipBlanks(text);
    double number = 0;
    double unitFactor = 0;
    int used = -1;
    // The factor is set only on success, so a failed attempt leaves it 0 for the forms tried next.
    auto feetAndInches = [&](int32_t (*parser)(const char*, double*, int32_t)) {
        used = parser(p, &number, 0);
        if (used >= 0) {
            unitFactor = kInchMm;
        }
    };
    switch (system) {
    case LU_SCIENTIFIC:
    case LU_DECIMAL:
        PlainNumber(p, unitAllowed != 0, number, used);
        break;
    case LU_ENGINEERING:
        feetAndInches(OnEngDist);
        break;
    case LU_ARCHITECTURAL:
        feetAndInches(OnArchDist);
        break;
    case LU_FRACTIONAL:
        used = OnFractDist(p, &number, 0);
        break;
    // The first form that accepts the text wins. The plain number comes last and is the one
    // attempt that may be followed by a unit name.
    case -1:
        feetAndInches(OnArchDist);
        if (used < 0) {
            feetAndInches(OnEngDist);
        }
        if (used < 0) {
            used = OnFractDist(p, &number, 0);
        }
        if (used < 0) {
            PlainNumber(p, unitAllowed != 0, number, used);
        }
        break;
    default:
        break;
    }
    if (used < 0) {
        return 0;
    }
    if (value) {
        *value = number;
    }
    if (factor) {
        *factor = unitFactor;
    }
    if (end) {
        *end = SkipBlanks(p + used);
    }
    return 1;
}

// A sourceVariable of 0 means the value is in millimetres. With a source unit of 25.4 mm and a
// target of 10 mm, 2 becomes 50.8 and then 5.08.
KDDB_API int32_t UnitsNumericToTextEx(Table* table, uint16_t sourceVariable, uint16_t targetVariable,
                                      double value, char* buffer, int32_t length, const char* unitName,
                                      int32_t withUnit) {
    if (!buffer || length < 1) {
        return 0;
    }
    buffer[0] = '\0';
    uint16_t system = UnitsGetLinearSystem(table);
    int32_t precision = 4;
    // Just the kVarLUName target follows the drawing's system and precision; others get four
    // places, in decimal unless the system is scientific.
    if (targetVariable == kVarLUName) {
        precision = UnitsGetLinearPrec(table);
    } else if (system != LU_SCIENTIFIC) {
        system = LU_DECIMAL;
    }
    // The marks of these systems are themselves units, so without a unit they give way to the
    // matching system without marks.
    if (!withUnit && system == LU_ENGINEERING) {
        system = LU_DECIMAL;
    } else if (!withUnit && system == LU_ARCHITECTURAL) {
        system = LU_FRACTIONAL;
    }
    bool marks = system == LU_ENGINEERING || system == LU_ARCHITECTURAL;
    // The unit shown and converted to: the given one, else the target variable's.
    std::string unit = unitName ? unitName : "";
    if (unit.empty()) {
        char name[64];
        UnitsGetDefaultUnit(table, targetVariable, name, sizeof name);
        unit = name;
    }
    double target = 1.0;
    // A failed lookup matters only where the value must be divided by the target; equal source and
    // target variables need no conversion.
    bool targetKnown = LinearUnitLookup(CurrentLinearUnits(), nullptr, unit.c_str(), &target, nullptr) != 0;
    if (sourceVariable == 0) {
        if (marks) {
            value /= kInchMm;
        } else if (!targetKnown) {
            return 0;
        } else {
            value /= target;
        }
    } else if (sourceVariable != targetVariable || marks) {
        double source = 1.0;
        UnitsGetLUnitValue(table, sourceVariable, &source);
        value *= source;
        if (marks) {
            value /= kInchMm;
        } else if (!targetKnown) {
            return 0;
        } else {
            value /= target;
        }
    }
    int32_t written = LinearUnitToText(value, system, buffer, length, precision);
    std::string text = buffer;
    // The name is added only if it fits whole: "5.08" with "mm" needs a length of at least 8,
    // terminator included.
    if (withUnit && !unit.empty() && text.find('"') == std::string::npos &&
        text.size() + 1 + unit.size() < static_cast<std::size_t>(length)) {
        text += ' ';
        text += unit;
        written = CopyText(text, buffer, length);
    }
    return written;
}

// The result is in millimetres, or in the target variable's unit when one is given. An entry of 30
// inches gives 762, or 76.2 for a 10 mm target. On failure value is not written.
KDDB_API int32_t UnitsTextToNumericEx(Table* table, uint16_t defaultVariable, uint16_t targetVariable,
                                      const char* text, double* value) {
    if (!text || !value) {
        return 0;
    }
    RefusalScope scope;
    double number = 0;
    double factor = 0;
    const char* end = text;
    if (!LinearTextToUnit(-1, text, &number, &factor, &end, 1) || end == text) {
        return 0;
    }
    if (factor == 0) {
        if (!table) {
            *value = number;
            return 1;
        }
        char name[64];
        UnitsGetDefaultUnit(table, defaultVariable, name, sizeof name);
        // A unit typed after the number goes before the default variable's unit.
        if (!LinearUnitLookup(CurrentLinearUnits(), end, name, &factor, nullptr)) {
            return 0;
        }
    }
    double millimetres = number * factor;
    if (targetVariable) {
        double target = 1.0;
        if (!UnitsGetLUnitValue(table, targetVariable, &target)) {
            return 0;
        }
        millimetres /= target;
    }
    *value = millimetres;
    return 1;
}
