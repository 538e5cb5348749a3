// The native drawing stream: its codes, the working state of one load, save or check
// (StreamContext), the typed item writers and readers over the archive, the element helpers, the
// progress convention every section follows, the filter's texts and the diagnostic trace file.
#pragma once

#include "kddb/KddbTypes.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {
class Archive;
}

namespace kd25 {

// Section codes.
enum : uint8_t {
    IS_VARIABLES = 1,
    IS_FIRSTSECTION = 2,
    IS_LAYERS = 4,
    IS_LINESTYLES = 5,
    IS_VIEWPORTS = 7,
    IS_APPIDS = 8,
    IS_BLOCKS = 9,
    IS_GRAPHICS = 10,
    IS_VIEWS = 11,
    IS_PROPERTYTREES = 12,
    IS_PROPERTYSTYLES = 13,
    IS_TEMPLATESYMBOLS = 14,
    IS_LINKS = 15,
    IS_TEMPLATEMACROS = 16,
    IS_BRUSHSTYLES = 17,
    IS_LASTSECTION = 255,
};

// Item types.
enum : uint8_t {
    IT_NSTRING = 1,
    IT_ZSTRING = 3,
    IT_BYTE = 5,
    IT_WORD = 6,
    IT_DWORD = 7,
    IT_FLOAT = 8,
    IT_DOUBLE = 9,
    IT_NUMBER = 10,
    IT_VERTEX2DTyped = 11,
    IT_VERTEX3DTyped = 12,
    IT_EXTENTS2D = 13,
    IT_EXTENTS3D = 14,
    IT_OLEITEM = 15,
    IT_VERTEX2D = 16,
    IT_VERTEX3D = 17,
};

// Elements of the header, the tables of named texts, the views and the style sections.
enum : uint8_t {
    IE_VERSION = 1,
    IE_FILEFORMAT = 2,
    IE_NEXTID = 3,
    IE_VARIABLENAME = 1,
    IE_VARIABLEDEF = 2,
    IE_VIEWNAME = 1,
    IE_VIEWEXTENTS = 2,
    IE_LAYERNAME = 1,
    IE_LAYERVISIBLE = 2,
    IE_LAYERREADONLY = 3,
    IE_LAYERFROZEN = 4,
    IE_LAYERCOLOR = 5,
    IE_LAYERTYPE = 6,
    IE_LAYERORDER = 7,
    IE_LINESTYLENAME = 1,
    IE_LINESTYLEDEF = 2,
    IE_BRUSHSTYLENAME = 1,
    IE_BRUSHSTYLEDEF = 2,
    IE_BRUSHPATTERN = 3,
    IE_BLOCKNAME = 1,
};

// Graphic elements (sections 9, 10 and 12).
enum : uint8_t {
    IE_LAYER = 1,
    IE_PENCOLOR = 2,
    IE_PENWIDTH = 3,
    IE_PENSTYLE = 4,
    IE_PENSCALE = 5,
    IE_BRUSHCOLOR = 6,
    IE_BRUSHANGLE = 7,
    IE_BRUSHSTYLE = 8,
    IE_BRUSHSCALE = 9,
    IE_CLOSED = 10,
    IE_REGENMETHOD = 11,
    IE_GRAPHICKIND = 12,
    IE_SCALESYSTEM = 13,
    IE_GRAPHICFLAGS = 14,
    IE_INFOSTRING = 15,
    IE_VERTEXFLAGS = 16,
    IE_TEXTSTYLE = 17,
    IE_ADDDATA = 18,
    IE_ADDVERTEX = 19,
    IE_ADDEXTENTS = 20,
    IE_NEWGRAPHIC = 21,
    IE_ENDGRAPHIC = 22,
    IE_DATABASEID = 23,
    IE_TEXTFORMAT = 24,
    IE_TEXTFONT = 25,
    IE_STYLETREE = 26,
};

// Options word.
enum : uint32_t {
    FF_FULLPRECISION = 0x0001,
    FF_EXTENTS = 0x0002,
    FF_REGENDATA = 0x0004,
    FF_REDUCED = 0x0010,
    FF_TRACELOAD = 0x0020,
    FF_TRACESAVE = 0x0040,
    FF_SKIPREPEATS = 0x0080,
    FF_REDUCEDITEM = 0x4000,
};
// The bits that stay with the reader and never reach a file.
constexpr uint32_t kLocalOptions = FF_TRACELOAD | FF_TRACESAVE | FF_SKIPREPEATS;
// The options word as the header stores it.
constexpr uint32_t kFileFormatMask = 0xFF1F;
// The options of a settings file without the key.
constexpr uint32_t kDefaultOptions = 7;

// Repairs of streams written by older versions, noted by the header reader.
enum : uint32_t {
    FIX_DIMENSIONS = 1,
    FIX_BITMAPBRUSHES = 2,
    FIX_GROUPS = 4,
};

// Format versions.
constexpr uint16_t kFormatVersion = 640;
constexpr uint16_t kLastRepairedVersion = 624;
constexpr uint16_t kLastWarnedVersion = 608;

// Result codes.
constexpr int32_t kResultOk = 0;
constexpr int32_t kResultArchiveError = -1;
constexpr int32_t kResultStreamNull = -4097;
constexpr int32_t kResultNotLoading = -4098;
constexpr int32_t kResultNotStoring = -4099;
constexpr int32_t kResultUnknownSection = -4100;
constexpr int32_t kResultUnknownError = -4101;
constexpr int32_t kResultUserAbort = -4102;
constexpr int32_t kResultNoVertexMemory = -4103;

// Texts of the filter: progress texts are kLoadingText or kSavingText plus the section code.
constexpr uint32_t kLoadingText = 0x2000;
constexpr uint32_t kSavingText = 0x3000;
// A section's failure: the negated loading text of the section (-8196 for the layers).
constexpr int32_t SectionError(uint8_t section) {
    return -static_cast<int32_t>(kLoadingText + section);
}

// Progress thresholds: the total from which a section reports progress.
constexpr int32_t kTreeProgressThreshold = 50;   // graphics, blocks, style trees
constexpr int32_t kTextProgressThreshold = 500;  // tables of named texts
constexpr int32_t kTableProgressThreshold = 100; // every other section

// Text limits. Every text is read into a buffer of kTextBufferSize bytes, so that a text keeps
// all the bytes one item can carry; names and texts are written up to kTextMax bytes.
constexpr int32_t kTextBufferSize = 256;
constexpr int32_t kTextMax = 255;
// Data blocks of graphics and extended data are smaller than this.
constexpr uint32_t kDataSizeLimit = 65536;
// Dash items a line style or brush pattern keeps; more in a stream are read and dropped.
constexpr int32_t kMaxDashes = 8;
// A z value or bound of at most this magnitude is written as 2-D.
constexpr double kFlatZ = 1e-7;

// The trace files of saving, loading and checking, in the temporary folder.
constexpr const char* kTraceSaveFile = "kd25iow.txt";
constexpr const char* kTraceLoadFile = "kd25ior.txt";
constexpr const char* kTraceCheckFile = "kd25ioc.txt";

// The filter's text of the id (messages 4097-4121, progress texts 0x2000/0x3000 + section code),
// or null when it has none.
const char* FilterText(uint32_t id);

// The state of one native load, save or check.
struct StreamContext {
    // Options from the App's settings file (7 without an App or key); exclusion mask GF_DELETED;
    // child filter 4 with the selection flag, else 1.
    StreamContext(platform::Archive* archive, Graphic* root, Drawing* drawing, App* app, int32_t reserved,
                  int32_t selection);
    ~StreamContext();
    StreamContext(const StreamContext&) = delete;
    StreamContext& operator=(const StreamContext&) = delete;

    uint32_t options = kDefaultOptions;
    platform::Archive* archive = nullptr;
    App* app = nullptr;
    Drawing* drawing = nullptr; // none when checking
    int32_t reserved = 0;
    Graphic* root = nullptr;
    // The state the graphic elements are encoded against (made per tree by the graphic sections).
    Graphic* stateGraphic = nullptr;
    uint32_t stateFlags = 0;
    uint16_t stateTree = 0;
    // The name of the current style tree while the drawing lacks it (stateTree 0): a reader binds
    // the graphics that name it once the trees are read.
    char stateTreeName[kTextBufferSize] = {};
    Vertex* stateVertex = nullptr;
    uint32_t exclusionMask = GF_DELETED;
    uint32_t childFilter = GF_NORMAL;
    int32_t depth = 0;
    char progressText[128] = {};
    int32_t progressTotal = 0;
    int32_t progressDone = 0;
    int32_t progressThreshold = 0; // the threshold of the section's progress (see ProgressStart)
    bool inGraphics = false;
    bool inBlocks = false;
    bool quiet = false;
    uint32_t fixups = 0;
    std::FILE* trace = nullptr;

    bool FullPrecision() const { return (options & FF_FULLPRECISION) != 0; }
    bool Reduced() const { return (options & (FF_REDUCED | FF_REDUCEDITEM)) != 0; }
    bool Loading() const;
    bool Storing() const;
    // True when the bit of the operation (FF_TRACESAVE while storing, FF_TRACELOAD otherwise) is
    // set and the trace file is open.
    bool Tracing() const { return trace != nullptr && TraceBitSet(); }
    bool TraceBitSet() const;

    // Items. Put appends to the archive, Get consumes from it; archive failures and the end of the
    // data raise platform::ArchiveException.
    void PutSection(uint8_t code);
    uint8_t GetSection();
    void PutElement(uint8_t section, uint8_t code);
    // Lowers the depth when it reads IE_ENDGRAPHIC in section 9 or 10.
    uint8_t GetElement(uint8_t section);
    void PutItemType(uint8_t type);
    uint8_t GetItemType();
    void PutByte(uint8_t value);
    uint8_t GetByte();
    void PutWord(uint16_t value);
    uint16_t GetWord();
    void PutDword(uint32_t value);
    uint32_t GetDword();
    void PutFloat(float value);
    float GetFloat();
    void PutDouble(double value);
    double GetDouble();
    // A double with FF_FULLPRECISION, a float otherwise.
    void PutNumber(double value);
    double GetNumber();
    // The length byte and at most 255 bytes of the text (a null text is written empty).
    void PutNString(const char* text);
    // Reads the item into the buffer, terminated; a longer text is cut and the rest skipped.
    // The number of text bytes kept; 0 for a size below 1 (nothing read).
    int32_t GetNString(char* buffer, int32_t size);
    // Reads and drops the n bytes.
    void Skip(uint32_t count);
    // Bytes left in a loading archive.
    uint64_t Remaining();

    // Element helpers: the element code, the item type and the payload.
    void PutElementItem(uint8_t section, uint8_t code, uint8_t type);
    void PutElementByte(uint8_t section, uint8_t code, uint8_t value);
    void PutElementWord(uint8_t section, uint8_t code, uint16_t value);
    void PutElementDword(uint8_t section, uint8_t code, uint32_t value);
    void PutElementFloat(uint8_t section, uint8_t code, float value);
    // The text cut to `most` bytes (at most 255).
    void PutElementNString(uint8_t section, uint8_t code, const char* text, int32_t most = kTextMax);
    // IT_VERTEX3D with x, y, z when |z| > 1e-7, else IT_VERTEX2D with x, y; NUMBERs.
    void PutElementVertex(uint8_t section, uint8_t code, double x, double y, double z);
    // IT_EXTENTS3D (x1, x2, y1, y2, z1, z2) when |z1| or |z2| > 1e-7, else IT_EXTENTS2D
    // (x1, x2, y1, y2); floats.
    void PutElementExtents(uint8_t section, uint8_t code, const Extents* extents);

    // Reads the payload of a vertex item of the type (IT_VERTEX2D/3D and the Typed forms) into
    // x, y, z (z 0 for 2-D). False, nothing read, for another type.
    bool GetVertexPayload(uint8_t type, double xyz[3]);
    // Reads the payload of an extents item of the type into x1, x2, y1, y2, z1, z2 (z 0 for 2-D).
    // False for another type (nothing read) or when a value is not finite (all read).
    bool GetExtentsPayload(uint8_t type, double bounds[6]);
    // True when a data block of the size can be made and the stream holds that many bytes.
    bool DataSizeFits(uint32_t size);

    // Progress of a section: sets the text (FilterText(textId) and "..."), the total and the
    // threshold, clears the count, and calls ProgressStartProc when the total reaches the
    // threshold.
    void ProgressStart(uint32_t textId, int32_t total, int32_t threshold);
    // Counts one entry and, when the total reaches the threshold and the count does not exceed
    // it, calls ProgressStepProc. False when the callback asked to stop.
    bool ProgressStep();
    // Calls ProgressEndProc when it is set (once per export call).
    void ProgressEnd();

    // Trace. Open makes the file of that name in the temporary folder; a file that cannot be
    // opened leaves tracing off and changes nothing else.
    void TraceOpen(const char* fileName);
    void TraceNewLine();
    // Writes the text as it stands (on the current line).
    void TraceText(const char* text);
    // Writes a line break and closes the file.
    void TraceClose();
};

// The options word of the App's settings file: [KDW 3.0 Filter] Settings, 7 when missing or
// without an App.
uint32_t ReadFilterSettings(App* app);
// The path of the trace file of that name.
std::string TracePath(const char* fileName);

} // namespace kd25
