// Parsers of typed distances: fractions, mixed numbers, feet-and-inch texts, and the number
// scanners the angle parsers share.
#include "UnitsInternal.h"
#include "kddb/UnitText.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace kddb {

namespace {

constexpr double kInchMm = 25.4;
constexpr double kFootMm = 304.8;
constexpr int kNoForm = -1;
constexpr int kRefused = -2;

int DigitCount(const char* text) {
    int n = 0;
    while (text[n] >= '0' && text[n] <= '9') {
        ++n;
    }
    return n;
}

// A decimal number text of n characters with the system separator, converted; kRefused on overflow.
int ConvertDecimal(const char* text, int n, double& value) {
    std::string copy(text, n);
    std::size_t mark = copy.find(SeparatorOf(0));
    if (mark != std::string::npos) {
        copy[mark] = '.';
    }
    bool range = false;
    double read = ReadCNumber(copy.c_str(), nullptr, &range);
    if (range) {
        Refuse();
        return kRefused;
    }
    value = read;
    return n;
}

// An integer of a fraction: below 32767.
int ScanSmallInteger(const char* text, int& value) {
    int n = DigitCount(text);
    if (n == 0) {
        return kNoForm;
    }
    long long read = 0;
    std::from_chars_result result = std::from_chars(text, text + n, read);
    if (result.ec != std::errc() || read >= 32767) {
        Refuse();
        return kRefused;
    }
    value = static_cast<int>(read);
    return n;
}

// digits '/' digits
int ScanFraction(const char* text, double& value) {
    int numerator = 0, denominator = 0;
    int n = ScanSmallInteger(text, numerator);
    if (n < 0) {
        return n;
    }
    if (text[n] != '/') {
        return kNoForm;
    }
    int m = ScanSmallInteger(text + n + 1, denominator);
    if (m < 0) {
        return m;
    }
    if (denominator == 0) {
        Refuse();
        return kRefused;
    }
    value = static_cast<double>(numerator) / denominator;
    return n + 1 + m;
}

// The end of an exponent ('E' or 'e', an optional sign, digits) at text + m; m when there is none
// or it has no digits.
int ExponentEnd(const char* text, int m) {
    if (text[m] != 'E' && text[m] != 'e') {
        return m;
    }
    int e = m + 1;
    if (text[e] == '+' || text[e] == '-') {
        ++e;
    }
    int digits = DigitCount(text + e);
    return digits == 0 ? m : e + digits;
}

// digits with an optional separator and digits, and an optional exponent (the number formatter
// writes the inches of a tiny remainder so)
int ScanDecimal(const char* text, double& value) {
    int n = DigitCount(text);
    if (n == 0) {
        return kNoForm;
    }
    if (text[n] == SeparatorOf(0)) {
        ++n;
        n += DigitCount(text + n);
    }
    return ConvertDecimal(text, ExponentEnd(text, n), value);
}

enum class Mark { None, Inch, Foot };

// The unit token at the text, when it is an inch or a foot mark; length 0 for none.
Mark ScanMark(const char* text, int& length) {
    length = UnitNameLength(text);
    double millimetres = 0;
    if (length > 0 && LinearUnitLookup(CurrentLinearUnits(), text, nullptr, &millimetres, nullptr)) {
        if (millimetres == kInchMm) {
            return Mark::Inch;
        }
        if (millimetres == kFootMm) {
            return Mark::Foot;
        }
    }
    length = 0;
    return Mark::None;
}

const char* SkipSign(const char* text, double& sign) {
    sign = 1.0;
    if (*text == '+' || *text == '-') {
        sign = *text == '-' ? -1.0 : 1.0;
        ++text;
    }
    return text;
}

using Scanner = int (*)(const char*, double&);

// The feet-and-inch forms in inches: feet digits, a foot mark, a blank or a dash, inches, an
// optional inch mark; or one number with a foot or an inch mark. Nothing but blanks may follow.
int FeetAndInches(const char* text, double* value, Scanner inchesScanner) {
    if (!text || !value) {
        return -1;
    }
    RefusalScope scope;
    double sign = 1.0;
    const char* p = SkipSign(text, sign);
    double millimetres = 0;
    bool found = false;
    double feet = 0;
    int n = ScanDigits(p, feet);
    if (n == kRefused) {
        return -1;
    }
    if (n > 0) {
        int length = 0;
        const char* q = SkipBlanks(p + n);
        if (ScanMark(q, length) == Mark::Foot) {
            q += length;
            bool blank = IsBlank(*q);
            q = SkipBlanks(q);
            bool dash = *q == '-';
            if (dash) {
                q = SkipBlanks(q + 1);
            }
            double inches = 0;
            int m = blank || dash ? inchesScanner(q, inches) : kNoForm;
            if (m == kRefused) {
                return -1;
            }
            if (m > 0) {
                q = SkipBlanks(q + m);
                if (ScanMark(q, length) == Mark::Inch) {
                    q = SkipBlanks(q + length);
                }
                if (!*q) {
                    millimetres = feet * kFootMm + inches * kInchMm;
                    found = true;
                }
            }
        }
    }
    if (!found) {
        double number = 0;
        int m = inchesScanner(p, number);
        if (m < 0) {
            return -1;
        }
        int length = 0;
        const char* q = SkipBlanks(p + m);
        Mark mark = ScanMark(q, length);
        if (mark == Mark::None) {
            return -1;
        }
        q = SkipBlanks(q + length);
        if (*q) {
            return -1;
        }
        millimetres = number * (mark == Mark::Foot ? kFootMm : kInchMm);
    }
    *value = sign * millimetres / kInchMm;
    return static_cast<int>(std::strlen(text));
}

} // namespace

int ScanDigits(const char* text, double& value) {
    int n = DigitCount(text);
    if (n == 0) {
        return kNoForm;
    }
    return ConvertDecimal(text, n, value);
}

// Whole digits and blanks, then a fraction read from the start (3/4), or an optional dash and a
// fraction that is added (3 1/4, 3-1/4). Trailing blanks are consumed.
int ScanMixed(const char* text, double& value) {
    double whole = 0;
    int n = ScanDigits(text, whole);
    if (n < 0) {
        return n;
    }
    const char* q = SkipBlanks(text + n);
    double fraction = 0;
    if (*q == '/') {
        int m = ScanFraction(text, fraction);
        if (m < 0) {
            return m;
        }
        value = fraction;
        return static_cast<int>(SkipBlanks(text + m) - text);
    }
    if (*q == '-') {
        q = SkipBlanks(q + 1);
        int m = ScanFraction(q, fraction);
        if (m < 0) {
            return m;
        }
        q += m;
    } else {
        int m = ScanFraction(q, fraction);
        if (m == kRefused) {
            return m;
        }
        if (m > 0) {
            q += m;
        }
    }
    value = whole + fraction;
    return static_cast<int>(SkipBlanks(q) - text);
}

// Digits; a decimal number with an optional exponent when the separator or 'E' follows (only the
// digits when the exponent is malformed); else a mixed number.
int ScanNumber(const char* text, double& value) {
    int n = DigitCount(text);
    if (n == 0) {
        return kNoForm;
    }
    char next = text[n];
    if (next != SeparatorOf(0) && next != 'E' && next != 'e') {
        return ScanMixed(text, value);
    }
    int m = n;
    if (text[m] == SeparatorOf(0)) {
        ++m;
        m += DigitCount(text + m);
    }
    if (text[m] == 'E' || text[m] == 'e') {
        int end = ExponentEnd(text, m);
        return ConvertDecimal(text, end == m ? n : end, value);
    }
    return ConvertDecimal(text, m, value);
}

} // namespace kddb

using namespace kddb;

KDDB_API int32_t OnFractDist(const char* text, double* value, int32_t) {
    if (!text || !value) {
        return -1;
    }
    RefusalScope scope;
    double sign = 1.0;
    const char* p = SkipSign(text, sign);
    double number = 0;
    int m = ScanMixed(p, number);
    if (m < 0) {
        return -1;
    }
    const char* q = SkipBlanks(p + m);
    if (*q) {
        int length = UnitNameLength(q);
        double millimetres = 0;
        if (length == 0 || !LinearUnitLookup(CurrentLinearUnits(), q, nullptr, &millimetres, nullptr) ||
            *SkipBlanks(q + length)) {
            return -1;
        }
    }
    *value = sign * number;
    return static_cast<int32_t>(q - text);
}

KDDB_API int32_t OnArchDist(const char* text, double* value, int32_t) {
    return FeetAndInches(text, value, ScanMixed);
}

KDDB_API int32_t OnEngDist(const char* text, double* value, int32_t) {
    return FeetAndInches(text, value, ScanDecimal);
}
