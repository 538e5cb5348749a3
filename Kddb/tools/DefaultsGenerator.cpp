// Writes the engine's built-in defaults resources as a C++ source: the drawing and the system
// variables of Variables.def, each group as one bare property-set section (section size, property
// count, (id, offset) pairs, the name dictionary as property 0, then one value per variable).
#include "PropertyTypes.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Turns the variable table into two binary blobs and prints them as C++ byte arrays, with a static
// object that registers both when the generated source is linked in. main calls SectionOf once per
// group. It picks the group's variables, lays out header and dictionary in a Bytes buffer, lets
// Value append each default, and fills in the offsets once they are known. WriteArray then prints
// the finished bytes.
struct Variable {
    unsigned id;
    const char* name;
    uint32_t type;
    // Text for every type; Value parses it as type says, and a number that does not parse becomes
    // 0.
    const char* value;
};

using namespace kddb;

// The order in Variables.def becomes the order of pairs, names and values within each group.
const Variable kVariables[] = {
#define KDDB_VARIABLE(id, name, type, value) {id, name, type, value},
#include "Variables.def"
#undef KDDB_VARIABLE
};

// Splits the groups: 20718 is still a drawing variable, 20719 a system one.
constexpr unsigned kFirstSystemId = 20719;

class Bytes {
public:
    // Low byte first whatever the build machine: 0x01020304 gives 04 03 02 01.
    void Dword(uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            data.push_back(static_cast<unsigned char>(v >> (8 * i)));
        }
    }
    void Word(uint16_t v) {
        data.push_back(static_cast<unsigned char>(v));
        data.push_back(static_cast<unsigned char>(v >> 8));
    }
    void Double(double v) {
        uint64_t bits = 0;
        static_assert(sizeof bits == sizeof v);
        __builtin_memcpy(&bits, &v, sizeof v);
        Dword(static_cast<uint32_t>(bits));
        Dword(static_cast<uint32_t>(bits >> 32));
    }
    void Text(const std::string& text) {
        data.insert(data.end(), text.begin(), text.end());
        data.push_back(0);
    }
    // Aligns to the start of data, so the buffer must hold one section from its first byte.
    void Pad() {
        while (data.size() % 4) {
            data.push_back(0);
        }
    }
    // Overwrites four bytes that must already exist; it does not grow the buffer.
    void PutDword(std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            data[at + i] = static_cast<unsigned char>(v >> (8 * i));
        }
    }
    std::vector<unsigned char> data;
};

// The comma-separated numbers of a vector default.
std::vector<double> Numbers(const char* text) {
    std::vector<double> numbers;
    for (const char* p = text;;) {
        char* end = nullptr;
        double n = std::strtod(p, &end);
        // Nothing parsed: empty text gives an empty vector, and "1,,2" gives just 1.
        if (end == p) {
            break;
        }
        numbers.push_back(n);
        if (*end != ',') {
            break;
        }
        p = end + 1;
    }
    return numbers;
}

// Appends the type, the data and padding to four bytes; a VT_I2 takes 4 + 2 + 2 = 8 bytes.
void Value(Bytes& out, const Variable& v) {
    out.Dword(v.type);
    switch (v.type) {
    case VT_I2:
    case VT_UI2:
        out.Word(static_cast<uint16_t>(std::strtol(v.value, nullptr, 10)));
        break;
    case VT_I4:
    case VT_BOOL:
        out.Dword(static_cast<uint32_t>(std::strtol(v.value, nullptr, 10)));
        break;
    case VT_R8:
        out.Double(std::strtod(v.value, nullptr));
        break;
    case VT_R8_VECTOR: {
        std::vector<double> numbers = Numbers(v.value);
        out.Dword(static_cast<uint32_t>(numbers.size()));
        for (double n : numbers) {
            out.Double(n);
        }
        break;
    }
    case VT_BSTR:
        // The length counts the NUL but not the padding: "ab" stores 3, then three bytes and one
        // pad byte.
        out.Dword(static_cast<uint32_t>(std::string(v.value).size() + 1));
        out.Text(v.value);
        break;
    default:
        std::fprintf(stderr, "unknown type of %s\n", v.name);
        std::exit(1);
    }
    out.Pad();
}

std::vector<unsigned char> SectionOf(const char* sectionName, bool system) {
    std::vector<const Variable*> group;
    for (const Variable& v : kVariables) {
        if ((v.id >= kFirstSystemId) == system) {
            group.push_back(&v);
        }
    }
    Bytes out;
    // One more than the variables, for the dictionary.
    uint32_t count = static_cast<uint32_t>(group.size() + 1);
    out.Dword(0);
    out.Dword(count);
    for (uint32_t i = 0; i < count; ++i) {
        out.Dword(i == 0 ? 0 : group[i - 1]->id);
        // Placeholder, overwritten once the position is known.
        out.Dword(0);
    }
    // Offset field of pair 0. With two variables, count is 3 and the dictionary starts at 8 + 3 *
    // 8 = 32.
    out.PutDword(12, static_cast<uint32_t>(out.data.size()));
    out.Dword(count);
    out.Dword(0);
    out.Dword(static_cast<uint32_t>(std::string(sectionName).size() + 1));
    out.Text(sectionName);
    for (const Variable* v : group) {
        std::string lower = v->name;
        for (char& c : lower) {
            // The cast matters because tolower is undefined for negative char values other than
            // EOF.
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        out.Dword(v->id);
        out.Dword(static_cast<uint32_t>(lower.size() + 1));
        out.Text(lower);
    }
    // Dictionary entries are packed without padding between them; only the end is aligned, so the
    // first value starts on a multiple of four.
    out.Pad();
    for (std::size_t i = 0; i < group.size(); ++i) {
        // Pair i + 1 belongs to group[i], as pair 0 is the dictionary: the first variable's offset
        // field is at 20.
        out.PutDword(8 + 8 * (i + 1) + 4, static_cast<uint32_t>(out.data.size()));
        Value(out, *group[i]);
    }
    // Must come last, when the size is final.
    out.PutDword(0, static_cast<uint32_t>(out.data.size()));
    return out.data;
}

void WriteArray(std::FILE* file, const char* name, const std::vector<unsigned char>& bytes) {
    std::fprintf(file, "const unsigned char %s[] = {", name);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::fprintf(file, "%s0x%02X,", i % 16 ? " " : "\n    ", bytes[i]);
    }
    std::fprintf(file, "\n};\n\n");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s output.cpp\n", argv[0]);
        return 2;
    }
    std::FILE* file = std::fopen(argv[1], "w");
    if (!file) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(file, "// Made by DefaultsGenerator from Variables.def.\n"
                       "#include \"platform/Resources.h\"\n\n"
                       "namespace {\n\n");
    // The array names must match those in the registration text below.
    WriteArray(file, "kDrawingDefaults", SectionOf("DrawingDefaults", false));
    WriteArray(file, "kSystemDefaults", SectionOf("SystemDefaults", true));
    std::fprintf(file,
                 "struct RegisterDefaults {\n"
                 "    RegisterDefaults() {\n"
                 "        platform::RegisterDataResource(\"KDDB32\", \"RCDATA\", \"_DRAWINGDEFAULTS_\", "
                 "kDrawingDefaults, sizeof kDrawingDefaults);\n"
                 "        platform::RegisterDataResource(\"KDDB32\", \"RCDATA\", \"_SYSTEMDEFAULTS_\", "
                 "kSystemDefaults, sizeof kSystemDefaults);\n"
                 "    }\n"
                 "} g_registerDefaults;\n\n"
                 "} // namespace\n");
    // Closing flushes buffered output, so a failure here must fail the run too.
    bool ok = std::fclose(file) == 0;
    return ok ? 0 : 1;
}
