// Extended entity data: the items of a GK_EED graphic's table and the text and binary forms of
// their values.
#include "kddb/EED.h"

#include "EEDInternal.h"
#include "Frame.h"
#include "GeometryInternal.h"
#include "TableInternal.h"
#include "kddb/Kddb.h"
#include "kddb/Table.h"
#include "kddb/UnitText.h"
#include "kddb/Vertex.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace kddb;

namespace {

// The size EEDGetSize gives for a point item (the size of the point record in the formats).
constexpr uint32_t kPointSize = 48;
// The data size a holder reports for its item table (the size of a table handle in the formats).
constexpr uint32_t kItemTableDataSize = 4;
// A binary chunk holds at most 255 bytes (its length is one byte): 510 hexadecimal digits.
constexpr std::size_t kMaxChunkDigits = 510;

// Handles, integers, reals and characters are not allocated: their 32 bits sit in the pointer
// itself. On a 64-bit platform the upper half is cut off here, so this must not be used on a real
// pointer.
uint32_t WordOf(const void* value) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(value));
}

// A zero word becomes a null pointer. Null is thus a proper value for the packed forms, and the
// functions below cannot take it as a sign of failure.
void* ValueOfWord(uint32_t word) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(word));
}

// The bits are copied, not converted, which keeps every float exact and avoids reading one type
// through another's pointer.
float FloatOfWord(uint32_t word) {
    float f;
    std::memcpy(&f, &word, sizeof f);
    return f;
}

uint32_t WordOfFloat(float f) {
    uint32_t word;
    std::memcpy(&word, &f, sizeof word);
    return word;
}

// Copied byte by byte because the input comes from a record and need not be aligned for a 32-bit
// read.
uint32_t ReadWord(const void* input) {
    uint32_t word;
    std::memcpy(&word, input, sizeof word);
    return word;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool OnlyBlanks(const char* text) {
    while (*text && IsBlank(*text)) {
        ++text;
    }
    return *text == '\0';
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// A number of the whole text (blanks around it allowed); false for anything else.
bool ParseReal(const char* text, double& value) {
    const char* end = nullptr;
    // The separator is "." whatever the system uses, as in WriteReal, so text written on one
    // machine reads the same on another.
    value = StringToDouble('.', text, &end);
    return end && end != text && OnlyBlanks(end) && std::isfinite(value);
}

bool ParseInteger(const char* text, int32_t& value) {
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    long long parsed = std::strtoll(text, &end, 10);
    // The parsed type is wider than 32 bits, so a number such as 3000000000 is caught by the range
    // test instead of wrapping round.
    if (end == text || errno != 0 || !OnlyBlanks(end) || parsed < INT32_MIN || parsed > INT32_MAX) {
        return false;
    }
    value = static_cast<int32_t>(parsed);
    return true;
}

bool ParseHandle(const char* text, uint32_t& value) {
    while (IsBlank(*text)) {
        ++text;
    }
    uint32_t result = 0;
    int digits = 0;
    for (; HexDigit(*text) >= 0; ++text, ++digits) {
        // The digits are counted, leading zeros included, so nine digits are refused even when the
        // number itself would fit.
        if (digits == 8) {
            return false; // more than 32 bits
        }
        // Each digit shifts the earlier ones up by four bits: "1F" gives 1, then 16 + 15 = 31.
        result = (result << 4) | static_cast<uint32_t>(HexDigit(*text));
    }
    if (digits == 0 || !OnlyBlanks(text)) {
        return false;
    }
    value = result;
    return true;
}

// A binary chunk from hexadecimal digits, two to a byte, high nibble first; an odd last digit
// makes the last byte alone.
unsigned char* ChunkFromHex(const char* text) {
    std::size_t digits = std::strlen(text);
    if (digits > kMaxChunkDigits) {
        return nullptr;
    }
    // All digits are checked before the block is allocated, so a bad one needs no clean-up. Blanks
    // count as bad digits here, unlike in the number parsers.
    for (std::size_t i = 0; i < digits; ++i) {
        if (HexDigit(text[i]) < 0) {
            return nullptr;
        }
    }
    // Rounded up for an odd count: "ABC" has three digits, so n = 2 and the block holds 2, 0xAB,
    // 0x0C. Empty text gives a chunk of length 0, which is still a valid block.
    std::size_t n = (digits + 1) / 2;
    auto* block = static_cast<unsigned char*>(KDDBNew(static_cast<uint32_t>(n + 1)));
    if (!block) {
        return nullptr;
    }
    block[0] = static_cast<unsigned char>(n);
    for (std::size_t i = 0; i < n; ++i) {
        int high = HexDigit(text[2 * i]);
        block[i + 1] =
            static_cast<unsigned char>(2 * i + 1 < digits ? (high << 4) | HexDigit(text[2 * i + 1]) : high);
    }
    return block;
}

unsigned char* ChunkCopy(const unsigned char* chunk) {
    // The leading byte counts only the data after it, so the block is one byte longer.
    uint32_t size = uint32_t{chunk[0]} + 1;
    auto* block = static_cast<unsigned char*>(KDDBNew(size));
    if (block) {
        std::memcpy(block, chunk, size);
    }
    return block;
}

double* Coordinate(Vertex* vertex, uint16_t group) {
    // The tens digit of the group picks the axis: 1011 gives 1 for x, 1021 gives 2 for y, and 1031
    // falls to the default for z. The group must already be known to be a point group, since every
    // other number ends at z.
    switch ((group - 1000) / 10) {
    case 1:
        return &vertex->x;
    case 2:
        return &vertex->y;
    default:
        return &vertex->z;
    }
}

double CoordinateOf(const Vertex* vertex, uint16_t group) {
    // The const is cast away only to share the switch in Coordinate; the vertex is just read.
    return *Coordinate(const_cast<Vertex*>(vertex), group);
}

int32_t WriteText(const char* text, void* output, int32_t length) {
    return CopyCut(text, static_cast<char*>(output), length);
}

int32_t WriteBytes(const void* bytes, int32_t size, void* output, int32_t length) {
    // Binary values are written whole or not at all, because part of a number would be useless to
    // the reader.
    if (length < size) {
        return 0;
    }
    std::memcpy(output, bytes, static_cast<std::size_t>(size));
    return size;
}

int32_t WriteReal(double value, void* output, int32_t length) {
    char text[kDoubleTextSize + 1];
    DoubleToString('.', value, 10, text, nullptr, 0, 1);
    return WriteText(text, output, length);
}

} // namespace

namespace kddb {

// The form decides how a value is held. Text, Binary and Point values are allocated blocks that
// must be freed with EEDFreeValue; the other forms are words packed into the pointer. A new group
// must be given its form here before any other function can handle it.
EEDForm EEDFormOf(uint16_t group) {
    switch (group) {
    case 1000:
    case 1001:
    case 1003:
        return EEDForm::Text;
    case 1002:
        return EEDForm::Character;
    case 1004:
        return EEDForm::Binary;
    case 1005:
        return EEDForm::Handle;
    case 1040:
    case 1041:
    case 1042:
        return EEDForm::Real;
    case 1070:
    case 1071:
    case 1072:
        return EEDForm::Integer;
    default:
        break;
    }
    // Accepts 1010 to 1013, 1020 to 1023 and 1030 to 1033. The last digit keeps out numbers
    // between them, such as 1014.
    if (group >= 1010 && group <= 1033 && group % 10 <= 3) {
        return EEDForm::Point;
    }
    return EEDForm::None;
}

bool EEDIsMovingPoint(uint16_t group) {
    // Points whose group ends in 0 stay where they are when the graphic is transformed; those
    // ending in 1, 2 or 3 move with it.
    return EEDFormOf(group) == EEDForm::Point && group % 10 != 0;
}

bool EEDIsMovingReal(uint16_t group) {
    return group == 1041 || group == 1042;
}

// Success is reported apart from the value, because a handle, integer, real or character of zero
// is itself a null pointer. An allocated value belongs to the caller.
bool EEDParse(uint16_t group, const void* input, Vertex* vertex, int32_t mode, void** value) {
    *value = nullptr;
    if (!input) {
        return false;
    }
    const bool text = mode == EED_TEXT;
    const auto* chars = static_cast<const char*>(input);
    switch (EEDFormOf(group)) {
    case EEDForm::Text:
        *value = TextBlockNew(chars);
        return *value != nullptr;
    // Going through unsigned char keeps a character above 127 from being sign-extended into the
    // upper bits of the word.
    case EEDForm::Character:
        *value = ValueOfWord(static_cast<unsigned char>(chars[0]));
        return true;
    case EEDForm::Binary:
        *value = text ? ChunkFromHex(chars) : ChunkCopy(static_cast<const unsigned char*>(input));
        return *value != nullptr;
    case EEDForm::Handle: {
        uint32_t handle = 0;
        if (text && !ParseHandle(chars, handle)) {
            return false;
        }
        *value = ValueOfWord(text ? handle : ReadWord(input));
        return true;
    }
    case EEDForm::Point: {
        double coordinate = 0.0;
        if (text) {
            if (!ParseReal(chars, coordinate)) {
                return false;
            }
        } else {
            std::memcpy(&coordinate, input, sizeof coordinate);
        }
        // A point arrives one coordinate at a time. Passing the vertex from the first call to the
        // next ones, as with groups 1010, 1020 and 1030, fills a single point; without it a new
        // one starts with the other coordinates at 0. A failed parse returns before this, so the
        // given vertex is untouched.
        Vertex* point = vertex ? vertex : VertexNewEx(0.0, 0.0, 0.0);
        if (!point) {
            return false;
        }
        *Coordinate(point, group) = coordinate;
        *value = point;
        return true;
    }
    case EEDForm::Real: {
        if (!text) {
            *value = ValueOfWord(ReadWord(input));
            return true;
        }
        double real = 0.0;
        // A double beyond the float range, such as 1e39, is refused here, since the conversion
        // below could not represent it.
        if (!ParseReal(chars, real) || std::fabs(real) > FLT_MAX) {
            return false;
        }
        *value = ValueOfWord(WordOfFloat(static_cast<float>(real)));
        return true;
    }
    case EEDForm::Integer: {
        int32_t integer = 0;
        if (text && !ParseInteger(chars, integer)) {
            return false;
        }
        *value = ValueOfWord(text ? static_cast<uint32_t>(integer) : ReadWord(input));
        return true;
    }
    case EEDForm::None:
        break;
    }
    return false;
}

// As in EEDParse, the result tells success, since a copied packed value may be null. The copy has
// its own block for the allocated forms, so both values can be freed separately.
bool EEDCopyValue(uint16_t group, const void* value, const Matrix* matrix, void** copy) {
    *copy = nullptr;
    switch (EEDFormOf(group)) {
    case EEDForm::Text:
        *copy = TextBlockNew(static_cast<const char*>(value));
        return *copy != nullptr;
    case EEDForm::Binary:
        *copy = value ? ChunkCopy(static_cast<const unsigned char*>(value)) : nullptr;
        return *copy != nullptr;
    case EEDForm::Point:
        if (!value) {
            return false;
        }
        *copy = VertexCopy(static_cast<const Vertex*>(value), EEDIsMovingPoint(group) ? matrix : nullptr);
        return *copy != nullptr;
    case EEDForm::Real:
        // A moving real goes through the matrix as the point (x, 0, 0), and the new x is kept: a
        // matrix that doubles x turns 2.5 into 5.
        if (EEDIsMovingReal(group) && matrix) {
            double x = FloatOfWord(WordOf(value));
            double y = 0.0;
            double z = 0.0;
            TransformPoint(matrix, x, y, z);
            *copy = ValueOfWord(WordOfFloat(static_cast<float>(x)));
            return true;
        }
        *copy = const_cast<void*>(value);
        return true;
    default:
        *copy = const_cast<void*>(value);
        return true;
    }
}

// Only the allocated forms may be disposed of. For the others the pointer is a number, and freeing
// it would hit an arbitrary address.
void EEDFreeValue(uint16_t group, void* value) {
    switch (EEDFormOf(group)) {
    case EEDForm::Text:
    case EEDForm::Binary:
        KDDBDispose(value);
        break;
    case EEDForm::Point: {
        auto* vertex = static_cast<Vertex*>(value);
        VertexDispose(&vertex);
        break;
    }
    default:
        break;
    }
}

void EEDTransformItem(Table* table, TableEntryID id, const Matrix* matrix) {
    if (!matrix) {
        return;
    }
    uint16_t group = EEDGetGroup(table, id);
    void* value = TableEntryGetData(table, id);
    if (EEDIsMovingPoint(group)) {
        // A point is changed in its own block, so the entry keeps its pointer. A real lives in the
        // pointer, so the branch below has to store a new one.
        VertexTransform(static_cast<Vertex*>(value), matrix);
    } else if (EEDIsMovingReal(group)) {
        void* moved = nullptr;
        EEDCopyValue(group, value, matrix, &moved);
        TableEntrySetData(table, id, moved);
    }
}

// Overwrites the data without freeing it, so a holder that already has a table must go through
// EEDHolderReleaseData first. On failure both data and size are cleared.
bool EEDHolderNewData(Graphic* holder) {
    holder->data = TableNew("GK_EED", 5, 0);
    holder->dataSize = holder->data ? kItemTableDataSize : 0;
    return holder->data != nullptr;
}

void EEDHolderReleaseData(Graphic* holder) {
    auto* table = static_cast<Table*>(holder->data);
    if (table) {
        TableEntryCursor cursor = 0;
        for (TableEntryID id = TableEntryFirst(table, &cursor); id; id = TableEntryNext(table, &cursor)) {
            // The group name of the entry decides how the value is freed, so this has to happen
            // while the table still exists.
            EEDFreeValue(EEDGetGroup(table, id), TableEntryGetData(table, id));
            // Cleared so that the table holds no pointer to a freed block when it is disposed of.
            TableEntrySetData(table, id, nullptr);
        }
        TableDispose(&table);
    }
    // With the field empty a second call finds nothing to free.
    holder->data = nullptr;
    holder->dataSize = 0;
}

} // namespace kddb

// The entry keeps the pointer it is given and makes no copy here, and EEDHolderReleaseData later
// frees it. A value refused with 0 by the checks remains the caller's. Null is refused only for
// the allocated forms, because for the packed ones it means zero.
KDDB_API TableEntryID EEDNew(Table* table, uint16_t group, void* value) {
    EEDForm form = EEDFormOf(group);
    if (!table || form == EEDForm::None ||
        (!value && (form == EEDForm::Text || form == EEDForm::Binary || form == EEDForm::Point))) {
        return 0;
    }
    // The group number in decimal serves as the entry's name. A 16-bit number has at most five
    // digits, so eight characters are enough.
    char name[8];
    std::snprintf(name, sizeof name, "%u", unsigned{group});
    return TableEntryNew(table, name, value);
}

KDDB_API uint16_t EEDGetGroup(Table* table, TableEntryID id) {
    char name[8] = "";
    if (!table || !id || TableEntryGetName(table, id, name, sizeof name) <= 0) {
        return 0;
    }
    unsigned long group = std::strtoul(name, nullptr, 10);
    // A missing entry and a number beyond 16 bits both give 0, which EEDFormOf maps to None, so
    // callers can pass the result on untested.
    return group <= UINT16_MAX ? static_cast<uint16_t>(group) : 0;
}

// Text counts its terminator and a chunk its length byte: "abc" gives 4, a chunk of 3 bytes also
// 4. The packed forms give 0, as do missing values.
KDDB_API uint32_t EEDGetSize(Table* table, TableEntryID id) {
    uint16_t group = EEDGetGroup(table, id);
    const void* value = group ? TableEntryGetData(table, id) : nullptr;
    if (!value) {
        return 0;
    }
    switch (EEDFormOf(group)) {
    case EEDForm::Text:
        return static_cast<uint32_t>(std::strlen(static_cast<const char*>(value))) + 1;
    case EEDForm::Binary:
        return uint32_t{static_cast<const unsigned char*>(value)[0]} + 1;
    case EEDForm::Point:
        return kPointSize;
    default:
        return 0;
    }
}

// A null result may be a failure or a packed zero; EEDParse tells them apart.
KDDB_API void* EEDFromPtr(uint16_t group, const void* input, Vertex* vertex, int32_t mode) {
    void* value = nullptr;
    if (EEDParse(group, input, vertex, mode, &value)) {
        return value;
    }
    // After a failed coordinate the caller gets its vertex back, so a point that is partly built
    // is not lost when the result is assigned to the same variable.
    return EEDFormOf(group) == EEDForm::Point ? vertex : nullptr;
}

// The reverse of EEDParse. In text mode the length includes the terminator.
KDDB_API int32_t EEDToPtr(uint16_t group, void* output, const void* value, int32_t length, int32_t mode) {
    if (!output || length <= 0) {
        return 0;
    }
    const bool text = mode == EED_TEXT;
    char buffer[16];
    switch (EEDFormOf(group)) {
    case EEDForm::Text:
        return value ? WriteText(static_cast<const char*>(value), output, length) : 0;
    case EEDForm::Character:
        std::snprintf(buffer, sizeof buffer, "%c", static_cast<char>(WordOf(value)));
        return WriteText(buffer, output, length);
    case EEDForm::Binary: {
        if (!value) {
            return 0;
        }
        const auto* chunk = static_cast<const unsigned char*>(value);
        int32_t n = chunk[0];
        if (!text) {
            // With a short output the first byte still gives the full chunk length, so the result
            // is what tells how many bytes were written.
            int32_t size = n + 1 < length ? n + 1 : length;
            std::memcpy(output, chunk, static_cast<std::size_t>(size));
            return size;
        }
        auto* out = static_cast<char*>(output);
        // Only whole digit pairs are written, with one place kept for the terminator: a length of
        // 6 leaves room for (6 - 1) / 2 = 2 bytes, that is four digits.
        int32_t pairs = (length - 1) / 2 < n ? (length - 1) / 2 : n;
        for (int32_t i = 0; i < pairs; ++i) {
            // The size 3 covers two digits and a terminator, which the next pair overwrites.
            std::snprintf(out + 2 * i, 3, "%02X", chunk[i + 1]);
        }
        // Needed when no pair fits, as with a length of 1 or 2, or when the chunk is empty, since
        // the loop then writes nothing.
        out[2 * pairs] = '\0';
        return 2 * pairs;
    }
    case EEDForm::Handle:
    case EEDForm::Integer: {
        uint32_t word = WordOf(value);
        if (!text) {
            return WriteBytes(&word, sizeof word, output, length);
        }
        if (EEDFormOf(group) == EEDForm::Handle) {
            std::snprintf(buffer, sizeof buffer, "%X", word);
        } else {
            // Printed as signed, so the word 0xFFFFFFFF comes out as -1, which ParseInteger turns
            // back into the same word.
            std::snprintf(buffer, sizeof buffer, "%d", static_cast<int32_t>(word));
        }
        return WriteText(buffer, output, length);
    }
    case EEDForm::Point: {
        if (!value) {
            return 0;
        }
        double coordinate = CoordinateOf(static_cast<const Vertex*>(value), group);
        // In binary form a coordinate takes the eight bytes of a double, while a real below takes
        // the four bytes of its float.
        return text ? WriteReal(coordinate, output, length)
                    : WriteBytes(&coordinate, sizeof coordinate, output, length);
    }
    case EEDForm::Real: {
        uint32_t word = WordOf(value);
        return text ? WriteReal(FloatOfWord(word), output, length)
                    : WriteBytes(&word, sizeof word, output, length);
    }
    case EEDForm::None:
        break;
    }
    return 0;
}
