// Angles as text in the five angular unit systems, and typed angles read back: plain numbers with
// unit letters, degrees-minutes-seconds and surveyor's bearings.
#include "UnitsInternal.h"
#include "kddb/UnitText.h"
#include "kddb/Units.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

namespace kddb {

namespace {

// Turns angle values into text and typed text back into angle values. Going out, the value is
// split into sign and magnitude and formatted for one unit system, while bearings take the signed
// value because the quadrant carries the direction. Coming back, readers for bearings,
// degrees-minutes-seconds and plain numbers are tried in that order when the system is left open,
// and each hands on the number of characters it used or a negative count. A factor in degrees per
// unit travels beside the value, so the table-based functions at the end can tell an explicit unit
// from one the table must supply.
constexpr double kLargestValue = 1.7014117e38;

// Accepts the whole word or just its first letter and answers the characters to skip: for "deg",
// the text "deg30" gives 3 and "d30" gives 1. 0 means no marker, which is also the answer at the
// end of the text.
int Marker(const char* text, const char* word) {
    if (std::strncmp(text, word, std::strlen(word)) == 0) {
        return static_cast<int>(std::strlen(word));
    }
    return *text == word[0] ? 1 : 0;
}

// Degrees, minutes and seconds of a magnitude. The value is rounded at half a unit of the last
// digit shown; minutes and seconds are then cut, never rounded up to 60.
std::string DmsText(double value, int precision) {
    int decimals = precision >= 4 ? (precision - 4 < 10 ? precision - 4 : 10) : 0;
    double scale = std::pow(10.0, decimals);
    // Precisions 0 to 3 all add half a second, so precision 1 cuts the minutes rather than
    // rounding them: 10.995 becomes 10d59m. From precision 4 on, half a unit of the last decimal
    // of the seconds is added.
    double half = precision >= 4 ? 0.5 / scale / 3600.0 : 1.0 / 7200.0;
    double v = value + half;
    double degrees = std::floor(v);
    // Splitting after the half was added lets the carry run upwards. With precision 3, 29.99999
    // grows to about 30.00013 and prints 30d0m0s, not 29d59m60s.
    double minuteValue = (v - degrees) * 60.0;
    double minutes = std::floor(minuteValue);
    double seconds = (minuteValue - minutes) * 60.0;
    std::string degreeText = DoubleText(0, degrees, 0, false, false);
    std::string minuteText = std::to_string(static_cast<int>(minutes));
    switch (precision) {
    case 0:
        return DoubleText(0, std::floor(v + 0.5), 0, false, false) + 'd';
    case 1:
        return degreeText + 'd' + minuteText + 'm';
    case 2:
    case 3:
        return degreeText + 'd' + minuteText + 'm' + std::to_string(static_cast<int>(seconds)) + 's';
    default:
        return degreeText + 'd' + minuteText + 'm' +
               DoubleText(0, std::floor(seconds * scale) / scale, decimals, false, true) + 's';
    }
}

// Folds the angle into one turn, then measures it from the nearer end of the east-west line. 120
// lies in the second quadrant and gives N, 180 - 120 = 60, W; a nonzero direction makes that S 60
// W. ReadBearing undoes this, so the quadrant rules of the two must change together.
std::string BearingText(double value, int32_t direction, int precision) {
    // fmod keeps the sign of its first argument, so -30 stays -30 here and needs the added turn to
    // become 330.
    double h = std::fmod(value, 360.0);
    if (h < 0) {
        h += 360.0;
    }
    // A tiny negative remainder plus 360 can round to exactly 360, which would otherwise land in
    // the last quadrant instead of at 0.
    if (h >= 360.0) {
        h = 0;
    }
    char first = 'N', second = 'E';
    double angle = h;
    if (h <= 90.0) {
        first = 'N', second = 'E', angle = h;
    } else if (h < 180.0) {
        first = 'N', second = 'W', angle = 180.0 - h;
    } else if (h <= 270.0) {
        first = 'S', second = 'W', angle = h - 180.0;
    } else {
        first = 'S', second = 'E', angle = 360.0 - h;
    }
    if (direction) {
        first = first == 'N' ? 'S' : 'N';
    }
    return std::string(1, first) + ' ' + DmsText(angle, precision) + ' ' + second;
}

// Form 1: degrees, marker, minutes, marker, seconds, optional marker; form 2: degrees, marker,
// minutes, optional marker; form 3: degrees and their marker alone (what precision 0 writes). The
// characters used, or -1.
int DmsForm(const char* text, int form, double& value) {
    // The result is written only when the form matches, so a caller can try one form after another
    // on the same variable. Text left over after the form is not an error here; the caller
    // decides. "12d30m36s" in form 1 gives 12 + (30 + 36 / 60) / 60 = 12.51 and uses 9 characters.
    double degrees = 0, minutes = 0, seconds = 0;
    int n = form == 3 ? ScanNumber(text, degrees) : ScanDigits(text, degrees);
    if (n < 0) {
        return -1;
    }
    const char* q = text + n;
    int mark = Marker(q, "deg");
    if (!mark) {
        return -1;
    }
    q += mark;
    if (form == 3) {
        value = degrees;
    } else if (form == 1) {
        n = ScanDigits(q, minutes);
        if (n < 0) {
            return -1;
        }
        q += n;
        mark = Marker(q, "min");
        if (!mark) {
            return -1;
        }
        q += mark;
        n = ScanNumber(q, seconds);
        if (n < 0) {
            return -1;
        }
        q += n;
        q += Marker(q, "sec");
        value = degrees + (minutes + seconds / 60.0) / 60.0;
    } else {
        n = ScanNumber(q, minutes);
        if (n < 0) {
            return -1;
        }
        q += n;
        q += Marker(q, "min");
        value = degrees + minutes / 60.0;
    }
    return static_cast<int>(q - text);
}

// Degrees in one unit of the letter, in either case. 0 marks a letter that names no unit, and the
// end of the text falls there too.
double UnitLetterFactor(char letter) {
    switch (letter) {
    case 'd':
    case 'D':
        return 1.0;
    case 'g':
    case 'G':
        return 0.9;
    case 'm':
    case 'M':
        return 1.0 / 60.0;
    case 'r':
    case 'R':
        return 57.29577951308232;
    case 's':
    case 'S':
        return 1.0 / 3600.0;
    default:
        return 0.0;
    }
}

} // namespace

} // namespace kddb

using namespace kddb;

// An infinite or NaN value, or an unknown system, yields empty text. Except for bearings, the
// magnitude is formatted first and the sign added afterwards.
KDDB_API int32_t AngularUnitToText(double value, int32_t system, int32_t direction, char* buffer,
                                   int32_t length, int32_t precision) {
    if (precision < 0) {
        precision = 0;
    }
    std::string text;
    double magnitude = std::fabs(value);
    if (std::isfinite(value)) {
        switch (system) {
        case AU_DEGREES:
            text = DoubleText(0, magnitude, precision, false, true);
            break;
        case AU_GRADS:
            text = DoubleText(0, magnitude, precision, false, true) + 'g';
            break;
        case AU_RADIANS:
            text = DoubleText(0, magnitude, precision, false, true) + 'r';
            break;
        case AU_DMS:
            text = DmsText(magnitude, precision);
            break;
        case AU_BEARINGS:
            return CopyText(BearingText(value, direction, precision), buffer, length);
        default:
            break;
        }
    }
    // The minus goes in only if a nonzero digit was printed, so a small negative value that rounds
    // away does not show as minus zero.
    if (value < 0 && text.find_first_of("123456789") != std::string::npos) {
        text.insert(0, 1, '-');
    }
    return CopyText(text, buffer, length);
}

// Reads an optional sign and one of the three forms, and demands that the form reach the end of
// the text. No blanks are skipped, the count includes the sign, and the result stays untouched
// when -1 is returned.
KDDB_API int32_t OnDMSAngle(const char* text, double* value, int32_t) {
    if (!text || !value) {
        return -1;
    }
    RefusalScope scope;
    const char* p = text;
    double sign = 1.0;
    if (*p == '+' || *p == '-') {
        sign = *p == '-' ? -1.0 : 1.0;
        ++p;
    }
    double angle = 0;
    int n = -1;
    // Goes on to the next form when one fails or stops early: "12d30m" has no seconds for form 1,
    // but form 2 uses all 6 characters.
    for (int form = 1; form <= 3 && (n < 0 || p[n]); ++form) {
        n = DmsForm(p, form, angle);
    }
    if (n < 0 || p[n]) {
        return -1;
    }
    *value = sign * angle;
    return static_cast<int32_t>(p + n - text);
}

namespace {

// A surveyor's bearing read back as the angle the bearing formatter writes it for: the angle from
// the east-west line towards the north or south letter, which direction 1 (clockwise angles)
// exchanges. N a E gives a, N a W 180 - a, S a W 180 + a and S a E 360 - a.
int32_t ReadBearing(const char* text, int32_t direction, double* value) {
    if (!text || !value) {
        return -1;
    }
    RefusalScope scope;
    const char* p = SkipBlanks(text);
    char quadrant = *p;
    if (quadrant != 'N' && quadrant != 'S') {
        return -1;
    }
    // Direction 1 swaps the letters' meaning, as the formatter does: N 60d W reads as 180 - 60 =
    // 120 with direction 0 and as 180 + 60 = 240 with direction 1.
    bool north = (quadrant == 'N') != (direction == 1);
    p = SkipBlanks(p + 1);
    double angle = 0;
    int n = DmsForm(p, 1, angle);
    if (n < 0) {
        n = DmsForm(p, 2, angle);
    }
    if (n < 0) {
        n = ScanNumber(p, angle);
        // -2 rejects the whole bearing, while other negative answers mean no number follows and
        // lead to the letter-alone case below.
        if (n == -2) {
            return -1;
        }
        if (n >= 0) {
            n += Marker(p + n, "deg");
        }
    }
    if (n < 0) {
        // The letter alone: 0 taken as west.
        *value = 180.0;
        return static_cast<int32_t>(p - text);
    }
    const char* q = p + n;
    const char* r = SkipBlanks(q);
    // East is assumed when no side letter follows. Blanks before the side count as used only if
    // the letter is there, since q moves past them just in that case.
    char side = 'E';
    if (*r == 'E' || *r == 'W') {
        side = *r;
        q = r + 1;
    }
    if (north) {
        *value = side == 'E' ? angle : 180.0 - angle;
    } else {
        *value = side == 'E' ? 360.0 - angle : 180.0 + angle;
    }
    return static_cast<int32_t>(q - text);
}

} // namespace

KDDB_API int32_t OnSurvAngle(const char* text, double* value, int32_t) {
    return ReadBearing(text, 0, value);
}

// Clears value and factor before reading, so they are 0 on failure, while end is set only on
// success. System -1 tries every reader. A factor of 0 on success means the text named no unit and
// the caller has to apply its own.
KDDB_API int32_t AngularTextToUnit(int32_t system, const char* text, double* value, double* factor,
                                   const char** end, int32_t direction) {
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
    double angle = 0;
    double unitFactor = 0;
    int used = -1;
    bool any = system == -1;
    if (system == AU_BEARINGS || any) {
        used = ReadBearing(p, direction, &angle);
        unitFactor = 1.0;
    }
    if (used < 0 && (system == AU_DMS || any)) {
        used = OnDMSAngle(p, &angle, 0);
        unitFactor = 1.0;
    }
    if (used < 0 && (system == AU_DEGREES || system == AU_GRADS || system == AU_RADIANS || any)) {
        unitFactor = 0;
        const char* numberEnd = nullptr;
        double number = StringToDouble(0, p, &numberEnd);
        if (std::fabs(number) > kLargestValue) {
            Refuse();
            return 0;
        }
        // Zero is accepted only if the text begins with the digit 0.
        if (numberEnd == p || (number == 0 && *p != '0')) {
            return 0;
        }
        const char* q = numberEnd;
        // Unit letters are looked at only when the caller can receive the factor; otherwise the
        // letter stays unread and end points at it.
        if (factor) {
            const char* letter = SkipBlanks(numberEnd);
            double letterFactor = UnitLetterFactor(*letter);
            // The letter must stand alone: "2 r" is taken as radians, but in "2 rad" the letter is
            // followed by another, so the value is 2, the factor 0 and end points at "rad".
            if (letterFactor != 0 && (!letter[1] || IsBlank(letter[1]))) {
                unitFactor = letterFactor;
                q = letter + 1;
            }
        }
        angle = number;
        used = static_cast<int>(q - p);
    }
    if (used < 0) {
        return 0;
    }
    if (value) {
        *value = angle;
    }
    if (factor) {
        *factor = unitFactor;
    }
    if (end) {
        *end = SkipBlanks(p + used);
    }
    return 1;
}

KDDB_API int32_t UnitsAngleToText(Table* table, double angle, char* buffer, int32_t length) {
    return AngularUnitToText(angle, UnitsGetAngularSystem(table), UnitsGetAngularDirection(table), buffer,
                             length, UnitsGetAngularPrec(table));
}

KDDB_API int32_t UnitsAngleToTextEx(Table* table, double radians, char* buffer, int32_t length,
                                    int32_t relative) {
    return UnitsAngleToText(table, UnitsAngleIToU(table, radians, relative), buffer, length);
}

// Reads in the table's own system and passes no factor, so a unit letter does not convert the
// number. Unreadable text gives 0.0, the same as a typed zero; UnitsTextToAngleEx tells the two
// apart.
KDDB_API double UnitsTextToAngle(Table* table, const char* text) {
    double value = 0;
    if (!AngularTextToUnit(UnitsGetAngularSystem(table), text, &value, nullptr, nullptr,
                           UnitsGetAngularDirection(table))) {
        return 0.0;
    }
    return value;
}

KDDB_API int32_t UnitsTextToAngleEx(Table* table, const char* text, double* radians, int32_t relative) {
    if (!text || !radians) {
        return 0;
    }
    int32_t direction = UnitsGetAngularDirection(table);
    double value = 0, factor = 0;
    if (!AngularTextToUnit(-1, text, &value, &factor, nullptr, direction)) {
        return 0;
    }
    // A named unit bypasses the table's unit system but still follows its direction and offset
    // unless the angle is relative. "100g" is 90 degrees; with direction 1 and an offset of 90 it
    // becomes -90 + 90 = 0 radians. Without a unit, UnitsAngleUToI does the whole conversion.
    if (factor != 0) {
        double degrees = value * factor;
        if (!relative) {
            if (direction == 1) {
                degrees = -degrees;
            }
            degrees += UnitsGetAngularOffset(table);
        }
        *radians = degrees / 360.0 * 2.0 * std::numbers::pi;
    } else {
        *radians = UnitsAngleUToI(table, value, relative);
    }
    return 1;
}
