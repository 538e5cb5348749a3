// The stream context, the typed items and the trace of the native stream.
#include "NativeStream.h"

#include "kddb/AppCallbacks.h"
#include "kddb/App.h"
#include "kddb/Extents.h"

#include "platform/Archive.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

#include <cmath>
#include <cstring>

namespace kd25 {

namespace {

// Serves the trace alone. An unknown code gets a placeholder, so the trace of a damaged stream
// still shows where the reader met it.
const char* SectionName(uint8_t code) {
    switch (code) {
    case IS_VARIABLES:
        return "<IS_VARIABLES>";
    case IS_FIRSTSECTION:
        return "<IS_FIRSTSECTION>";
    case IS_LAYERS:
        return "<IS_LAYERS>";
    case IS_LINESTYLES:
        return "<IS_LINESTYLES>";
    case IS_VIEWPORTS:
        return "<IS_VIEWPORTS>";
    case IS_APPIDS:
        return "<IS_APPIDS>";
    case IS_BLOCKS:
        return "<IS_BLOCKS>";
    case IS_GRAPHICS:
        return "<IS_GRAPHICS>";
    case IS_VIEWS:
        return "<IS_VIEWS>";
    case IS_PROPERTYTREES:
        return "<IS_PROPERTYTREES>";
    case IS_PROPERTYSTYLES:
        return "<IS_PROPERTYSTYLES>";
    case IS_TEMPLATESYMBOLS:
        return "<IS_TEMPLATESYMBOLS>";
    case IS_LINKS:
        return "<IS_LINKS>";
    case IS_TEMPLATEMACROS:
        return "<IS_TEMPLATEMACROS>";
    case IS_BRUSHSTYLES:
        return "<IS_BRUSHSTYLES>";
    case IS_LASTSECTION:
        return "<IS_LASTSECTION>";
    default:
        return "<IS_?>";
    }
}

// The type code is the index into the table, and the null entries hold the places of codes without
// a name. Code 5 gives "<IT_BYTE>", while code 2 (a gap) and code 18 (past the 18 entries) both
// give "<IT_?>".
const char* ItemTypeName(uint8_t type) {
    static const char* const kNames[] = {
        nullptr,
        "<IT_NSTRING>",
        nullptr,
        "<IT_ZSTRING>",
        nullptr,
        "<IT_BYTE>",
        "<IT_WORD>",
        "<IT_DWORD>",
        "<IT_FLOAT>",
        "<IT_DOUBLE>",
        "<IT_NUMBER>",
        "<IT_VERTEX2DTyped>",
        "<IT_VERTEX3DTyped>",
        "<IT_EXTENTS2D>",
        "<IT_EXTENTS3D>",
        "<IT_OLEITEM>",
        "<IT_VERTEX2D>",
        "<IT_VERTEX3D>",
    };
    const char* name = type < sizeof kNames / sizeof kNames[0] ? kNames[type] : nullptr;
    return name ? name : "<IT_?>";
}

// The order is the numbering: the name at index i belongs to code i + 1. The length, 26, is
// repeated in the calls of Pick in ElementName and has to change together with the list.
const char* const kGraphicElementNames[] = {
    "<IE_LAYER>",       "<IE_PENCOLOR>",    "<IE_PENWIDTH>",    "<IE_PENSTYLE>",     "<IE_PENSCALE>",
    "<IE_BRUSHCOLOR>",  "<IE_BRUSHANGLE>",  "<IE_BRUSHSTYLE>",  "<IE_BRUSHSCALE>",   "<IE_CLOSED>",
    "<IE_REGENMETHOD>", "<IE_GRAPHICKIND>", "<IE_SCALESYSTEM>", "<IE_GRAPHICFLAGS>", "<IE_INFOSTRING>",
    "<IE_VERTEXFLAGS>", "<IE_TEXTSTYLE>",   "<IE_ADDDATA>",     "<IE_ADDVERTEX>",    "<IE_ADDEXTENTS>",
    "<IE_NEWGRAPHIC>",  "<IE_ENDGRAPHIC>",  "<IE_DATABASEID>",  "<IE_TEXTFORMAT>",   "<IE_TEXTFONT>",
    "<IE_STYLETREE>",
};

// Element codes start at 1, so 0 and anything above the count give the placeholder. The count is
// not checked against the array; one that is too large would read past its end.
const char* Pick(const char* const* names, std::size_t count, uint8_t code) {
    return code >= 1 && code <= count ? names[code - 1] : "<IE_?>";
}

// Element codes are reused from section to section, so a code means nothing without its section: 1
// is "<IE_VARIABLENAME>" in IS_VARIABLES, "<IE_VERSION>" in the header and "<IE_LAYERNAME>" in
// IS_LAYERS. Sections without a list here get one common placeholder for all their elements.
const char* ElementName(uint8_t section, uint8_t code) {
    static const char* const kVariables[] = {"<IE_VARIABLENAME>", "<IE_VARIABLEDEF>"};
    static const char* const kHeader[] = {"<IE_VERSION>", "<IE_FILEFORMAT>", "<IE_NEXTID>"};
    static const char* const kLayers[] = {"<IE_LAYERNAME>",   "<IE_LAYERVISIBLE>", "<IE_LAYERREADONLY>",
                                          "<IE_LAYERFROZEN>", "<IE_LAYERCOLOR>",   "<IE_LAYERTYPE>",
                                          "<IE_LAYERORDER>"};
    static const char* const kLineStyles[] = {"<IE_LINESTYLENAME>", "<IE_LINESTYLEDEF>"};
    static const char* const kBlocks[] = {"<IE_BLOCKNAME>"};
    static const char* const kViews[] = {"<IE_VIEWNAME>", "<IE_VIEWEXTENTS>"};
    static const char* const kBrushes[] = {"<IE_BRUSHSTYLENAME>", "<IE_BRUSHSTYLEDEF>", "<IE_BRUSHPATTERN>"};
    switch (section) {
    case IS_VARIABLES:
        return Pick(kVariables, 2, code);
    case IS_FIRSTSECTION:
        return Pick(kHeader, 3, code);
    case IS_LAYERS:
        return Pick(kLayers, 7, code);
    case IS_LINESTYLES:
        return Pick(kLineStyles, 2, code);
    case IS_BLOCKS:
        // The trees of a block table use the graphic elements after the block's name.
        return code == IE_BLOCKNAME ? kBlocks[0] : Pick(kGraphicElementNames, 26, code);
    case IS_GRAPHICS:
        return Pick(kGraphicElementNames, 26, code);
    case IS_VIEWS:
        return Pick(kViews, 2, code);
    case IS_BRUSHSTYLES:
        return Pick(kBrushes, 3, code);
    default:
        return "<IS_? & IE_?>";
    }
}

struct TextEntry {
    uint32_t id;
    const char* text;
};

// The ids from 0x2001 and from 0x3001 are a loading or saving base plus the section code, so a
// section with progress needs an entry in both groups.
const TextEntry kTexts[] = {
    {4097, "Stream NULL"},
    {4098, "Stream Not Loading"},
    {4099, "Stream Not Storing"},
    {4100, "Unknown Section"},
    {4101, "Unknown Error"},
    {4102, "User aborted"},
    {4114, "Zandorin KDW 3.0 Load Setup"},
    {4115, "Loading is fully automatic so there is nothing to setup."},
    {4116, "Zandorin 3.0 does not save SLW files. Would you like to create a Zandorin 3.0 symbol library "
           "(set of KDW symbol files) in the same directory?"},
    {4117, "There are no symbols in this file."},
    {4118, "Cannot create symbol file %s. Please use valid path and file name (a 3 digit number is "
           "appended)."},
    {4119, "This drawing was created by a version of Zandorin prior to build 016. Please save it as DXF "
           "and reload to avoid incompatibilities."},
    {4120, "symbol"},
    {4121, "3.00.043"},
    {0x2001, "Loading Variables"},
    {0x2002, "Loading Header"},
    {0x2004, "Loading Layers"},
    {0x2005, "Loading LineStyles"},
    {0x2006, "Loading Patterns"},
    {0x2008, "Loading App IDs"},
    {0x2009, "Loading Blocks"},
    {0x200A, "Loading Graphics"},
    {0x200B, "Loading Views"},
    {0x200C, "Loading Styles"},
    {0x200D, "Loading Style Associations"},
    {0x200E, "Loading Template Symbols"},
    {0x200F, "Loading Links"},
    {0x2010, "Loading Template Macros"},
    {0x2011, "Loading BrushStyles"},
    {0x3001, "Saving Variables"},
    {0x3002, "Saving Header"},
    {0x3004, "Saving Layers"},
    {0x3005, "Saving LineStyles"},
    {0x3006, "Saving Patterns"},
    {0x3008, "Saving App IDs"},
    {0x3009, "Saving Blocks"},
    {0x300A, "Saving Graphics"},
    {0x300B, "Saving Views"},
    {0x300C, "Saving Styles"},
    {0x300D, "Saving Style Associations"},
    {0x300E, "Saving Template Symbols"},
    {0x300F, "Saving Links"},
    {0x3010, "Saving Template Macros"},
    {0x3011, "Saving BrushStyles"},
};

} // namespace

// Returns the table's own static text, which the caller must not free, or null for an unknown id.
// Text 4118 comes back with its "%s" still in place, to be filled in by the caller.
const char* FilterText(uint32_t id) {
    for (const TextEntry& entry : kTexts) {
        if (entry.id == id) {
            return entry.text;
        }
    }
    return nullptr;
}

// The default applies at three points: without an app, without an INI path, and, through the last
// argument of ProfileGetInt, when the setting itself is absent.
uint32_t ReadFilterSettings(App* app) {
    if (!app) {
        return kDefaultOptions;
    }
    char path[260] = {};
    AppGetINIFileName(app, path, sizeof path);
    if (!path[0]) {
        return kDefaultOptions;
    }
    return static_cast<uint32_t>(
        platform::ProfileGetInt(path, "KDW 3.0 Filter", "Settings", static_cast<int>(kDefaultOptions)));
}

// No separator is inserted, so the folder text has to end in one already.
std::string TracePath(const char* fileName) {
    return platform::TempFolder() + fileName;
}

// The context takes no ownership of the archive, root, drawing or app. The child filter chosen
// from the selection is a starting value; SaveStream replaces it with its own argument.
StreamContext::StreamContext(platform::Archive* archive, Graphic* root, Drawing* drawing, App* app,
                             int32_t reserved, int32_t selection)
    : archive(archive), app(app), drawing(drawing), reserved(reserved), root(root),
      childFilter(selection ? GF_SELECTED : GF_NORMAL) {
    options = ReadFilterSettings(app);
}

// Covers an operation that ended without TraceClose; after a regular close the pointer is null and
// nothing is closed twice.
StreamContext::~StreamContext() {
    if (trace) {
        std::fclose(trace);
    }
}

bool StreamContext::Loading() const {
    return archive && archive->IsLoading();
}

bool StreamContext::Storing() const {
    return archive && archive->IsStoring();
}

// Anything that is not storing, a context without an archive included, is judged by the load bit.
bool StreamContext::TraceBitSet() const {
    return (options & (Storing() ? FF_TRACESAVE : FF_TRACELOAD)) != 0;
}

namespace {

// Items assembled in memory and handed to the archive at once; the stream is little-endian.
class ItemBytes {
public:
    // Does not check for room: the caller must keep an item within the 32 bytes of the buffer.
    void Byte(uint8_t value) { bytes[size++] = value; }
    // Shifting makes the byte order independent of the machine: 0x12345678 is stored as 78 56 34
    // 12.
    void Dword(uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            Byte(static_cast<uint8_t>(value >> (8 * i)));
        }
    }
    void Float(float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        Dword(bits);
    }
    // The low half goes first, which makes the eight bytes little-endian as a whole. The copy
    // through memcpy takes the bit pattern without converting the value.
    void Double(double value) {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        Dword(static_cast<uint32_t>(bits));
        Dword(static_cast<uint32_t>(bits >> 32));
    }
    void WriteTo(platform::Archive& archive) const { archive.Write(bytes, size); }

private:
    // The largest item built here is a 3D vertex in full precision: code, type and three doubles,
    // 2 + 24 = 26 bytes.
    uint8_t bytes[32];
    uint32_t size = 0;
};

// Each byte is widened to an unsigned 32-bit value before the shift; as a plain int, a top byte of
// 0x80 or more would be shifted into the sign bit.
uint32_t Dword(const uint8_t* bytes) {
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

// Reads eight bytes for full precision, else four, which are widened to double. The bytes need no
// alignment, as they are assembled one at a time.
double NumberAt(const uint8_t* bytes, bool full) {
    if (!full) {
        uint32_t bits = Dword(bytes);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    uint64_t bits = uint64_t{Dword(bytes)} | uint64_t{Dword(bytes + 4)} << 32;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

// Items.

void StreamContext::PutSection(uint8_t code) {
    archive->WriteByte(code);
    if (Tracing()) {
        TraceNewLine();
        TraceText(SectionName(code));
    }
}

uint8_t StreamContext::GetSection() {
    uint8_t code = archive->ReadByte();
    if (Tracing()) {
        TraceNewLine();
        TraceText(SectionName(code));
    }
    return code;
}

void StreamContext::PutElement(uint8_t section, uint8_t code) {
    archive->WriteByte(code);
    if (Tracing()) {
        TraceNewLine();
        TraceText(ElementName(section, code));
    }
}

// The end of a graphic lowers the depth before the trace line is written, so the line is indented
// like the level the graphic belongs to. The section is tested as well because the same code could
// stand for something else elsewhere.
uint8_t StreamContext::GetElement(uint8_t section) {
    uint8_t code = archive->ReadByte();
    if (code == IE_ENDGRAPHIC && (section == IS_BLOCKS || section == IS_GRAPHICS)) {
        --depth;
    }
    if (Tracing()) {
        TraceNewLine();
        TraceText(ElementName(section, code));
    }
    return code;
}

void StreamContext::PutItemType(uint8_t type) {
    archive->WriteByte(type);
    if (Tracing()) {
        TraceNewLine();
        TraceText(ItemTypeName(type));
    }
}

// The type is handed on as read, without a check; the caller has to compare it with what it can
// take.
uint8_t StreamContext::GetItemType() {
    uint8_t type = archive->ReadByte();
    if (Tracing()) {
        TraceNewLine();
        TraceText(ItemTypeName(type));
    }
    return type;
}

void StreamContext::PutByte(uint8_t value) {
    archive->WriteByte(value);
    if (Tracing()) {
        std::fprintf(trace, "<%x>", value);
    }
}

uint8_t StreamContext::GetByte() {
    uint8_t value = archive->ReadByte();
    if (Tracing()) {
        std::fprintf(trace, "<%x>", value);
    }
    return value;
}

void StreamContext::PutWord(uint16_t value) {
    archive->WriteWord(value);
    if (Tracing()) {
        std::fprintf(trace, "<%x>", value);
    }
}

uint16_t StreamContext::GetWord() {
    uint16_t value = archive->ReadWord();
    if (Tracing()) {
        std::fprintf(trace, "<%x>", value);
    }
    return value;
}

void StreamContext::PutDword(uint32_t value) {
    archive->WriteDword(value);
    if (Tracing()) {
        std::fprintf(trace, "<%lx>", static_cast<unsigned long>(value));
    }
}

uint32_t StreamContext::GetDword() {
    uint32_t value = archive->ReadDword();
    if (Tracing()) {
        std::fprintf(trace, "<%lx>", static_cast<unsigned long>(value));
    }
    return value;
}

void StreamContext::PutFloat(float value) {
    archive->WriteFloat(value);
    if (Tracing()) {
        std::fprintf(trace, "<%g>", static_cast<double>(value));
    }
}

float StreamContext::GetFloat() {
    float value = archive->ReadFloat();
    if (Tracing()) {
        std::fprintf(trace, "<%g>", static_cast<double>(value));
    }
    return value;
}

void StreamContext::PutDouble(double value) {
    archive->WriteDouble(value);
    if (Tracing()) {
        std::fprintf(trace, "<%lg>", value);
    }
}

double StreamContext::GetDouble() {
    double value = archive->ReadDouble();
    if (Tracing()) {
        std::fprintf(trace, "<%lf>", value);
    }
    return value;
}

// The stream holds no mark of the width at this point. Writer and reader must agree on
// FullPrecision, or GetNumber would take four bytes where eight were written and every later item
// would be out of step.
void StreamContext::PutNumber(double value) {
    if (FullPrecision()) {
        PutDouble(value);
    } else {
        PutFloat(static_cast<float>(value));
    }
}

double StreamContext::GetNumber() {
    return FullPrecision() ? GetDouble() : static_cast<double>(GetFloat());
}

// The format is a length byte and then the characters without a terminator: "ABC" becomes 03 41 42
// 43. Null is written like an empty text, and anything longer than kTextMax is cut so that the
// length fits its byte.
void StreamContext::PutNString(const char* text) {
    if (!text) {
        text = "";
    }
    std::size_t length = std::strlen(text);
    if (length > static_cast<std::size_t>(kTextMax)) {
        length = kTextMax;
    }
    archive->WriteByte(static_cast<uint8_t>(length));
    archive->Write(text, static_cast<uint32_t>(length));
    if (Tracing()) {
        std::fprintf(trace, "<%.*s>", static_cast<int>(length), text);
    }
}

// The size includes the terminator. With a size of 4 and a stored length of 10, three characters
// are kept, seven are skipped and 3 is returned, so the next item is read from its proper place. A
// null buffer or a size below 1 returns 0 without touching the stream.
int32_t StreamContext::GetNString(char* buffer, int32_t size) {
    if (!buffer || size < 1) {
        return 0;
    }
    uint32_t length = archive->ReadByte();
    uint32_t kept = length <= static_cast<uint32_t>(size - 1) ? length : static_cast<uint32_t>(size - 1);
    archive->ReadExact(buffer, kept);
    buffer[kept] = '\0';
    if (length > kept) {
        archive->Skip(length - kept);
    }
    if (Tracing()) {
        std::fprintf(trace, "<%s>", buffer);
    }
    return static_cast<int32_t>(kept);
}

void StreamContext::Skip(uint32_t count) {
    archive->Skip(count);
}

uint64_t StreamContext::Remaining() {
    return archive->Remaining();
}

// Element helpers.

void StreamContext::PutElementItem(uint8_t section, uint8_t code, uint8_t type) {
    // Every element helper starts this way: code byte, type byte, then the payload that the type
    // announces.
    PutElement(section, code);
    PutItemType(type);
}

void StreamContext::PutElementByte(uint8_t section, uint8_t code, uint8_t value) {
    PutElementItem(section, code, IT_BYTE);
    PutByte(value);
}

void StreamContext::PutElementWord(uint8_t section, uint8_t code, uint16_t value) {
    PutElementItem(section, code, IT_WORD);
    PutWord(value);
}

void StreamContext::PutElementDword(uint8_t section, uint8_t code, uint32_t value) {
    // Without a trace file the six bytes go to the archive in one write; with one, the element is
    // put piece by piece so that each part is traced. Both paths must produce the same bytes, so a
    // change to one belongs in the other.
    if (!trace) {
        ItemBytes item;
        item.Byte(code);
        item.Byte(IT_DWORD);
        item.Dword(value);
        item.WriteTo(*archive);
        return;
    }
    PutElementItem(section, code, IT_DWORD);
    PutDword(value);
}

void StreamContext::PutElementFloat(uint8_t section, uint8_t code, float value) {
    PutElementItem(section, code, IT_FLOAT);
    PutFloat(value);
}

void StreamContext::PutElementNString(uint8_t section, uint8_t code, const char* text, int32_t most) {
    PutElementItem(section, code, IT_NSTRING);
    if (!text) {
        text = "";
    }
    // The limit is brought into the range 0 to kTextMax first: a negative one gives an empty text
    // instead of turning into a huge unsigned length in the comparison below.
    if (most < 0) {
        most = 0;
    }
    if (most > kTextMax) {
        most = kTextMax;
    }
    std::size_t length = std::strlen(text);
    if (length > static_cast<std::size_t>(most)) {
        // The shortened copy is a temporary that lives until the end of this statement, so its
        // pointer is valid throughout the call.
        PutNString(std::string(text, static_cast<std::size_t>(most)).c_str());
    } else {
        PutNString(text);
    }
}

void StreamContext::PutElementVertex(uint8_t section, uint8_t code, double x, double y, double z) {
    // A z within kFlatZ of zero is dropped and comes back as exactly 0.0. A z that is not a number
    // also compares false and makes the vertex flat.
    bool solid = std::fabs(z) > kFlatZ;
    if (!trace) {
        ItemBytes item;
        item.Byte(code);
        item.Byte(solid ? IT_VERTEX3D : IT_VERTEX2D);
        // Two or three coordinates follow the type, so in single precision a flat vertex takes 2 +
        // 8 = 10 bytes and a solid one 14. The traced path below must match this byte for byte.
        for (int i = 0; i < (solid ? 3 : 2); ++i) {
            const double value = i == 0 ? x : i == 1 ? y : z;
            if (FullPrecision()) {
                item.Double(value);
            } else {
                item.Float(static_cast<float>(value));
            }
        }
        item.WriteTo(*archive);
        return;
    }
    PutElementItem(section, code, solid ? IT_VERTEX3D : IT_VERTEX2D);
    PutNumber(x);
    PutNumber(y);
    if (solid) {
        PutNumber(z);
    }
}

void StreamContext::PutElementExtents(uint8_t section, uint8_t code, const Extents* extents) {
    double z1 = ExtentsGetZ1(extents);
    double z2 = ExtentsGetZ2(extents);
    // One z outside the tolerance is enough to write both.
    bool solid = std::fabs(z1) > kFlatZ || std::fabs(z2) > kFlatZ;
    PutElementItem(section, code, solid ? IT_EXTENTS3D : IT_EXTENTS2D);
    // The order is x1, x2, y1, y2 and then z1, z2, not corner by corner. Extents are floats even
    // in full precision, and GetExtentsPayload reads them that way.
    PutFloat(static_cast<float>(ExtentsGetX1(extents)));
    PutFloat(static_cast<float>(ExtentsGetX2(extents)));
    PutFloat(static_cast<float>(ExtentsGetY1(extents)));
    PutFloat(static_cast<float>(ExtentsGetY2(extents)));
    if (solid) {
        PutFloat(static_cast<float>(z1));
        PutFloat(static_cast<float>(z2));
    }
}

bool StreamContext::GetVertexPayload(uint8_t type, double xyz[3]) {
    bool solid = type == IT_VERTEX3D || type == IT_VERTEX3DTyped;
    // A type that is no vertex is refused before anything is read, leaving both the stream and the
    // caller's coordinates as they were.
    if (!solid && type != IT_VERTEX2D && type != IT_VERTEX2DTyped) {
        return false;
    }
    if (!trace) {
        const bool full = FullPrecision();
        const uint32_t width = full ? 8 : 4;
        // Room for the largest payload, three doubles. The actual sizes are 8 or 12 bytes in
        // single precision and 16 or 24 in full.
        uint8_t bytes[24];
        archive->ReadExact(bytes, width * (solid ? 3 : 2));
        xyz[0] = NumberAt(bytes, full);
        xyz[1] = NumberAt(bytes + width, full);
        xyz[2] = solid ? NumberAt(bytes + 2 * width, full) : 0.0;
        return true;
    }
    xyz[0] = GetNumber();
    xyz[1] = GetNumber();
    xyz[2] = solid ? GetNumber() : 0.0;
    return true;
}

bool StreamContext::GetExtentsPayload(uint8_t type, double bounds[6]) {
    int count = type == IT_EXTENTS3D ? 6 : type == IT_EXTENTS2D ? 4 : 0;
    if (count == 0) {
        return false;
    }
    bool finite = true;
    // The loop does not stop at an infinite value or one that is not a number, so the whole
    // payload is consumed even when the result is false. Bounds the type does not carry become
    // 0.0.
    for (int i = 0; i < 6; ++i) {
        bounds[i] = i < count ? static_cast<double>(GetFloat()) : 0.0;
        finite = finite && std::isfinite(bounds[i]);
    }
    return finite;
}

// Both limits must hold: the size stays below kDataSizeLimit, and the archive still has that many
// bytes. A claimed size of 100 with 40 bytes left is refused; one of exactly 40 passes if the
// limit allows it.
bool StreamContext::DataSizeFits(uint32_t size) {
    return size < kDataSizeLimit && size <= Remaining();
}

// Progress.

void StreamContext::ProgressStart(uint32_t textId, int32_t total, int32_t threshold) {
    const char* text = FilterText(textId);
    // The text is kept in the context because each step passes it to the callback again. Id 0x2009
    // gives "Loading Blocks...", and an unknown id leaves just the dots.
    std::snprintf(progressText, sizeof progressText, "%s...", text ? text : "");
    progressTotal = total;
    progressDone = 0;
    progressThreshold = threshold;
    const AppCallbacks* callbacks = AppGetCallbacks(app);
    // Short jobs stay silent: a total of 50 against a threshold of 100 never reaches the callback.
    if (callbacks && callbacks->progressStart && total >= threshold) {
        callbacks->progressStart(total, progressText);
    }
}

// False means that the callback returned 0 and the work should stop. Without a callback, below the
// threshold or past the announced total, the step is counted but not reported, and the work goes
// on.
bool StreamContext::ProgressStep() {
    ++progressDone;
    const AppCallbacks* callbacks = AppGetCallbacks(app);
    if (callbacks && callbacks->progressStep && progressTotal >= progressThreshold &&
        progressDone <= progressTotal) {
        return callbacks->progressStep(progressDone, progressText) != 0;
    }
    return true;
}

void StreamContext::ProgressEnd() {
    const AppCallbacks* callbacks = AppGetCallbacks(app);
    if (callbacks && callbacks->progressEnd) {
        callbacks->progressEnd();
    }
}

// Trace.

void StreamContext::TraceOpen(const char* fileName) {
    if (trace) {
        std::fclose(trace);
        trace = nullptr;
    }
    trace = std::fopen(TracePath(fileName).c_str(), "w+");
    // A file that cannot be opened leaves the trace null, and the operation runs on without one.
    if (!trace) {
        return;
    }
    // Unbuffered output puts each piece into the file at once, so the trace reaches up to the last
    // item even if the program dies in the middle of a stream.
    std::setvbuf(trace, nullptr, _IONBF, 0);
    std::fputs("KDW25IO :\n", trace);
    depth = 0;
}

void StreamContext::TraceNewLine() {
    if (!trace) {
        return;
    }
    std::fputc('\n', trace);
    // Two blanks for each level of depth, so nested graphics show as an indented tree.
    for (int32_t i = 0; i < depth; ++i) {
        std::fputs("  ", trace);
    }
}

void StreamContext::TraceText(const char* text) {
    if (trace && text) {
        std::fputs(text, trace);
    }
}

void StreamContext::TraceClose() {
    if (!trace) {
        return;
    }
    std::fputc('\n', trace);
    std::fclose(trace);
    // Clearing the pointer turns later trace calls into no-ops and keeps the destructor from
    // closing the file again.
    trace = nullptr;
}

} // namespace kd25
