// Numbers as text: reading and writing doubles with the system's decimal separator, independent of
// the process locale, and the helpers the unit texts share.
#include "Frame.h"
#include "UnitsInternal.h"
#include "kddb/UnitText.h"

#include "platform/HostServices.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kddb {

namespace {

// Turns text into doubles and doubles into text, and signals refused input with a beep. Reading
// ends in ReadCNumber, which knows only the point; StringToDouble first swaps any other separator
// in a copy. Writing takes a digit string and a point position from DigitString, and
// DoubleToString lays them out as plain or exponent text. Refuse and RefusalScope share two
// counters of their own, so that several refusals inside nested scopes sound once.
int refusalDepth = 0;
// Set by Refuse inside a scope, cleared when the outermost scope opens and again before its beep.
bool refusalPending = false;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The digits of |value| and the position of the decimal point, as the C library's digit
// conversions give them, rounded half away from zero on the exact binary value. Scientific:
// digits + 1 significant digits; otherwise the digits up to `digits` places after the point. Values
// of more than 17 integer digits get their shortest exact digits.
void DigitString(double value, int digits, bool scientific, std::string& out, int& point) {
    // Room for 771 digits, the point, the exponent and the terminator.
    char text[800];
    double magnitude = std::fabs(value);
    out.clear();
    point = 0;
    // The exact decimal expansion: a double has at most 767 significant digits.
    std::to_chars_result result =
        std::to_chars(text, text + sizeof text - 1, magnitude, std::chars_format::scientific, 770);
    *result.ptr = '\0';
    std::string exact;
    const char* p = text;
    for (; p < result.ptr && *p != 'e'; ++p) {
        if (IsDigit(*p)) {
            exact += *p;
        }
    }
    // The value reads as 0.DIGITS times ten to the power of point: 123.45 prints as 1.2345e+02, so
    // point is 3.
    point = std::atoi(p + 1) + 1;
    // Zero in plain style leaves the digits empty, which DoubleToString writes as "0".
    if (magnitude == 0) {
        if (scientific) {
            out.assign(digits + 1, '0');
            point = 1;
        }
        return;
    }
    if (!scientific && point > 17) {
        result = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific);
        for (p = text; p < result.ptr && *p != 'e'; ++p) {
            if (IsDigit(*p)) {
                out += *p;
            }
        }
        return;
    }
    // The number of digits to keep. It is negative when the value is below a tenth of the last
    // place, as 0.004 is with one digit (point -2, keep -1), and then nothing remains.
    int keep = scientific ? digits + 1 : point + digits;
    if (keep < 0) {
        return;
    }
    out = exact.substr(0, keep);
    // The expansion is exact, so the first dropped digit alone decides the rounding. For 9.96 with
    // one digit, "99" is followed by 6: both nines turn to zeros, a 1 goes in front and point
    // grows from 1 to 2, giving 10.0. With keep 0, as for 0.06 with one digit, the string is empty
    // and the 1 is all there is.
    if (exact[keep] >= '5') {
        int i = keep - 1;
        while (i >= 0 && out[i] == '9') {
            out[i] = '0';
            --i;
        }
        if (i >= 0) {
            ++out[i];
        } else {
            out.insert(0, 1, '1');
            ++point;
            // The inserted 1 made the string one digit too long for the fixed count of significant
            // digits.
            if (scientific) {
                out.pop_back();
            }
        }
    }
    if (!scientific) {
        std::size_t zeros = 0;
        while (zeros < out.size() && out[zeros] == '0') {
            ++zeros;
        }
        out.erase(0, zeros);
        point -= static_cast<int>(zeros);
    }
}

} // namespace

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

const char* SkipBlanks(const char* text) {
    while (IsBlank(*text)) {
        ++text;
    }
    return text;
}

// A zero character asks for the system's separator, and a point stands in when the system's is
// empty.
char SeparatorOf(char separator) {
    if (separator) {
        return separator;
    }
    char system = DecimalSeparator()[0];
    return system ? system : '.';
}

// Reads a number after optional blanks and sign. Without any digit, end is set to text itself,
// before the blanks and sign, so callers can tell "nothing read" from a zero. The range flag is
// set only for numbers too large; those too small become 0 silently.
double ReadCNumber(const char* text, const char** end, bool* range) {
    if (range) {
        *range = false;
    }
    const char* p = SkipBlanks(text);
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // from_chars accepts neither blanks nor a plus sign, so it starts here and the sign is applied
    // at the end.
    const char* start = p;
    int intDigits = 0;    // integer digits after leading zeros
    int leadingZeros = 0; // zeros after the point before the first nonzero digit, when no integer digit
    bool anyDigit = false;
    bool nonzeroSeen = false;
    while (IsDigit(*p)) {
        anyDigit = true;
        if (*p != '0' || nonzeroSeen) {
            nonzeroSeen = true;
            ++intDigits;
        }
        ++p;
    }
    if (*p == '.') {
        ++p;
        while (IsDigit(*p)) {
            anyDigit = true;
            if (!nonzeroSeen) {
                if (*p == '0') {
                    ++leadingZeros;
                } else {
                    nonzeroSeen = true;
                }
            }
            ++p;
        }
    }
    if (!anyDigit) {
        if (end) {
            *end = text;
        }
        return 0.0;
    }
    long exponent = 0;
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        bool negativeExponent = false;
        if (*q == '+' || *q == '-') {
            negativeExponent = *q == '-';
            ++q;
        }
        // An exponent counts only if a digit follows; in "2em" reading stops before the e.
        if (IsDigit(*q)) {
            while (IsDigit(*q)) {
                // Further digits are still consumed but no longer added, so a very long exponent
                // can't overflow.
                if (exponent < 100000) {
                    exponent = exponent * 10 + (*q - '0');
                }
                ++q;
            }
            if (negativeExponent) {
                exponent = -exponent;
            }
            p = q;
        }
    }
    if (end) {
        *end = p;
    }
    double value = 0.0;
    std::from_chars_result result = std::from_chars(start, p, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Decide by the decimal magnitude whether the number is too large or too small.
        long magnitude = nonzeroSeen ? (intDigits > 0 ? intDigits + exponent : exponent - leadingZeros) : -1;
        // For 1e400 the magnitude is 1 + 400 = 401, so the result is infinite. For 0.001e-400 it
        // is -400 - 2 = -402, so the result is 0.
        if (magnitude > 0) {
            value = HUGE_VAL;
            if (range) {
                *range = true;
            }
        } else {
            value = 0.0;
        }
    } else if (result.ec != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

void Refuse() {
    if (refusalDepth > 0) {
        refusalPending = true;
    } else {
        platform::Host().Beep(platform::kBeepSimple);
    }
}

RefusalScope::RefusalScope() {
    if (refusalDepth++ == 0) {
        refusalPending = false;
    }
}

RefusalScope::~RefusalScope() {
    // Only the outermost scope beeps, and only if something was refused while it was open.
    if (--refusalDepth == 0 && refusalPending) {
        refusalPending = false;
        platform::Host().Beep(platform::kBeepSimple);
    }
}

// Cuts the text to fit and returns the characters copied without the terminator: "12345" into
// length 4 stores "123" and returns 3.
int32_t CopyText(const std::string& text, char* buffer, int32_t length) {
    if (!buffer || length < 1) {
        return 0;
    }
    std::size_t copied = text.size() < static_cast<std::size_t>(length - 1) ? text.size() : length - 1u;
    std::memcpy(buffer, text.data(), copied);
    buffer[copied] = '\0';
    return static_cast<int32_t>(copied);
}

std::string DoubleText(char separator, double value, int digits, bool scientific, bool trim) {
    char buffer[kDoubleTextSize];
    DoubleToString(separator, value, digits, buffer, nullptr, scientific, trim);
    return buffer;
}

} // namespace kddb

using namespace kddb;

KDDB_API double StringToDouble(char separator, const char* text, const char** end) {
    if (!text) {
        if (end) {
            *end = nullptr;
        }
        return 0.0;
    }
    separator = SeparatorOf(separator);
    if (separator == '.') {
        return ReadCNumber(text, end, nullptr);
    }
    const char* start = SkipBlanks(text);
    char copy[92];
    std::size_t n = 0;
    while (n < sizeof copy - 1 && start[n] && !IsBlank(start[n])) {
        copy[n] = start[n];
        ++n;
    }
    copy[n] = '\0';
    // Only the first separator is replaced, one character for one, so offsets in the copy match
    // those in the text.
    if (char* mark = std::strchr(copy, separator)) {
        *mark = '.';
    }
    const char* copyEnd = copy;
    double value = ReadCNumber(copy, &copyEnd, nullptr);
    if (end) {
        *end = copyEnd == copy ? text : start + (copyEnd - copy);
    }
    return value;
}

// The buffer must hold kDoubleTextSize bytes. If sign is given it receives the sign and the text
// carries no minus; otherwise the minus goes in front.
KDDB_API char* DoubleToString(char separator, double value, int32_t digits, char* buffer, uint16_t* sign,
                              int32_t scientific, int32_t trim) {
    if (!buffer) {
        return buffer;
    }
    separator = SeparatorOf(separator);
    digits = digits < 0 ? 0 : (digits > 10 ? 10 : digits);
    bool negative = std::signbit(value);
    std::string text;
    bool infinite = std::isinf(value);
    if (std::isnan(value)) {
        text = "NAN";
        negative = false;
    } else if (infinite) {
        text = "INF";
    } else {
        std::string ds;
        int point = 0;
        DigitString(value, digits, scientific != 0, ds, point);
        // Zeros before the point may go as well: 100 shrinks to "1" with point 3, and the padding
        // below restores "100".
        if (trim) {
            while (!ds.empty() && ds.back() == '0') {
                ds.pop_back();
            }
        }
        // A value rounded away entirely loses its sign too: -0.001 with two digits is "0".
        if (ds.empty() && !scientific) {
            text = "0";
            // Plain layout covers up to nine integer digits: 123456789 has point 9 and stays
            // plain, while 1234567890 has point 10 and gets an exponent.
            negative = false;
        } else if (scientific || point < -4 || point > 9) {
            bool allZero = ds.find_first_not_of('0') == std::string::npos;
            int exponent = allZero ? 0 : point - 1;
            text = ds.empty() ? std::string("0") : ds.substr(0, 1);
            if (ds.size() > 1) {
                text += separator;
                text += ds.substr(1);
            }
            char exponentText[8];
            int magnitude = exponent < 0 ? -exponent : exponent;
            exponentText[0] = exponent < 0 ? '-' : '+';
            std::to_chars_result r = std::to_chars(exponentText + 1, exponentText + 7, magnitude);
            *r.ptr = '\0';
            text += 'E';
            text += exponentText[0];
            if (magnitude < 10) {
                text += '0';
            }
            text += exponentText + 1;
        } else if (point >= static_cast<int>(ds.size())) {
            // The three plain layouts: "15" with point 4 is 1500, "125" with point 2 is 12.5, and
            // "5" with point -1 is 0.05.
            text = ds + std::string(point - ds.size(), '0');
        } else if (point > 0) {
            text = ds.substr(0, point) + separator + ds.substr(point);
        } else {
            text = std::string("0") + separator + std::string(-point, '0') + ds;
        }
    }
    if (sign) {
        *sign = negative ? 1 : 0;
    } else if (negative && (infinite || text.find_first_of("123456789") != std::string::npos)) {
        text.insert(0, 1, '-');
    }
    CopyText(text, buffer, kDoubleTextSize);
    return buffer;
}

// Adds the minus in place, so the buffer needs one spare byte. Text without a nonzero digit, such
// as "0.00", stays as it is.
KDDB_API char* NegSign(char* text, int32_t negative) {
    if (text && negative && std::strpbrk(text, "123456789")) {
        std::memmove(text + 1, text, std::strlen(text) + 1);
        text[0] = '-';
    }
    return text;
}
