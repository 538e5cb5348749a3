/*
 * Writes data items of a resource script as comma-separated text in indented lines, and splits a
 * text into tokens. Each item writer builds its text and hands it to WriteString, where Format
 * first puts the separator or a new line. A failed write is not reported at once but clears good_,
 * so the caller can check once at the end.
 */
#include "kdprop/PropertySet.h"

#include <cstring>
#include <string>

namespace {

// Items wrap to a new line once the column passes this.
constexpr int32_t kWrapColumn = 70;
constexpr int32_t kIndent = 4;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

} // namespace

CRCFile::CRCFile() : column_(kWrapColumn + 1) {}

CRCFile::CRCFile(std::FILE* file) : file_(file), column_(kWrapColumn + 1) {}

CRCFile::CRCFile(const char* fileName, const char* mode)
    : file_(std::fopen(fileName, mode)), owned_(true), column_(kWrapColumn + 1) {}

CRCFile::~CRCFile() {
    Close();
}

// Closes only a file that this object opened; one passed in stays open for its owner.
void CRCFile::Close() {
    if (file_ && owned_)
        std::fclose(file_);
    file_ = nullptr;
    owned_ = false;
}

void CRCFile::WriteRaw(const char* text) {
    if (!file_ || std::fputs(text, file_) < 0)
        good_ = false;
}

void CRCFile::NewLine() {
    column_ = kWrapColumn + 1;
}

// The column starts past the limit, so the first item opens a line. Words of 6 characters then end
// at columns 10, 18 and so on up to 66 and 74, so nine fit before the next one wraps.
void CRCFile::Format() {
    if (column_ > kWrapColumn) {
        WriteRaw(notFirst_ ? ",\n    " : "\n    ");
        column_ = kIndent;
    } else if (notFirst_) {
        WriteRaw(", ");
        column_ += 2;
    }
}

void CRCFile::WriteString(const char* text) {
    Format();
    // Taken after Format, so it points at the item itself and not at its separator, as
    // OverwriteWord needs.
    lastItemPosition_ = file_ ? std::ftell(file_) : -1;
    WriteRaw(text);
    column_ += static_cast<int32_t>(std::strlen(text));
    notFirst_ = true;
}

void CRCFile::WriteComment(const char* text) {
    // The comma goes before the comment, so the item after it must bring none; that is why
    // notFirst_ is cleared below.
    WriteRaw(notFirst_ ? ",\n// " : "\n// ");
    WriteRaw(text);
    WriteRaw("\n    ");
    column_ = kIndent;
    notFirst_ = false;
}

void CRCFile::WriteCString(const char* text, uint32_t length) {
    std::string item = "\"";
    bool endedByNul = false;
    char escape[8];
    for (uint32_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0) {
            endedByNul = true;
            break;
        }
        switch (c) {
        case '\\':
            item += "\\\\";
            break;
        case '"':
            item += "\"\"";
            break;
        case '\r':
            item += "\\r";
            break;
        case '\n':
            item += "\\n";
            break;
        case '\t':
            item += "\\t";
            break;
        case '\b':
            item += "\\b";
            break;
        default:
            if (c < 32) {
                std::snprintf(escape, sizeof escape, "\\x%02X", c);
                item += escape;
            } else {
                item += static_cast<char>(c);
            }
            break;
        }
    }
    // A NUL within the length ends the text and is written out: Hi with length 3 gives "Hi\0",
    // with length 2 "Hi".
    item += endedByNul ? "\\0\"" : "\"";
    WriteString(item.c_str());
}

void CRCFile::WriteByte(unsigned char value) {
    if (value == 0) {
        WriteNULByte();
        return;
    }
    char item[16];
    std::snprintf(item, sizeof item, "\"\\x%02X\"", value);
    WriteString(item);
}

void CRCFile::WriteWord(unsigned short value) {
    char item[16];
    std::snprintf(item, sizeof item, "0x%04X", value);
    WriteString(item);
}

void CRCFile::WriteDWord(uint32_t value) {
    // Low word first: 0x12345678 becomes 0x5678, 0x1234.
    WriteWord(static_cast<unsigned short>(value & 0xFFFF));
    WriteWord(static_cast<unsigned short>(value >> 16));
}

void CRCFile::WriteBytes(const unsigned char* bytes, int count) {
    int i = 0;
    for (; i + 1 < count; i += 2)
        WriteWord(static_cast<unsigned short>(bytes[i] | bytes[i + 1] << 8));
    // An odd last byte is written alone, without padding: 01 02 03 gives 0x0201 and "\x03".
    if (i < count)
        WriteByte(bytes[i]);
}

void CRCFile::WriteNULByte() {
    WriteString("\"\\0\"");
}

void CRCFile::OverwriteWord(long position, unsigned short value) {
    if (!file_ || position < 0) {
        good_ = false;
        return;
    }
    long end = std::ftell(file_);
    char item[16];
    // Has the same six characters as an item from WriteWord, since the text is replaced in place
    // and nothing behind it may shift.
    std::snprintf(item, sizeof item, "0x%04X", value);
    if (end < 0 || std::fseek(file_, position, SEEK_SET) != 0 || std::fputs(item, file_) < 0 ||
        std::fseek(file_, end, SEEK_SET) != 0)
        good_ = false;
}

int CountTokens(const char* text) {
    if (!text)
        return 0;
    // GetToken writes NULs into its text, so the count runs on a copy.
    std::string copy(text);
    char* cursor = copy.data();
    while (IsBlank(*cursor))
        ++cursor;
    if (*cursor == '\0')
        return 0;
    int count = 0;
    while (cursor) {
        GetToken(&cursor);
        ++count;
    }
    return count;
}

// Cuts the next token out in place and moves the cursor to the following one, or to null at the
// end. Skipping blanks before the first token is up to the caller. The text a,,b gives a, an empty
// token and b; a comma at the end gives no further token.
char* GetToken(char** cursor) {
    if (!cursor || !*cursor)
        return nullptr;
    char* p = *cursor;
    char* token = p;
    if (*p == '"') {
        token = ++p;
        // A doubled quote does not end the token and stays doubled in it.
        while (*p && !(*p == '"' && p[1] != '"'))
            p += (*p == '"') ? 2 : 1;
    } else {
        while (*p && *p != ',' && !IsBlank(*p))
            ++p;
    }
    char* end = p;
    char* next = (*p == '"') ? p + 1 : p;
    while (IsBlank(*next))
        ++next;
    if (*next == ',')
        ++next;
    while (IsBlank(*next))
        ++next;
    *end = '\0';
    *cursor = *next ? next : nullptr;
    return token;
}
