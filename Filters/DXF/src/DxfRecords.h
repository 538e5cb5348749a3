// The exchange records of the DXF filter: the header record, the table records, the MLINESTYLE
// record, the block header, the entity record with the fields every entity shares and one data
// record per entity type, each made with its defaults. The reader fills them group by group and
// hands each complete record to the import; the writer fills them from the drawing.
#pragma once

#include "HeaderVariables.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dxf {

inline constexpr double kDegreesToRadians = 0.017453292519943295;
inline constexpr double kRadiansToDegrees = 57.29577951308232;

// An owned text that may be null (no text at all, unlike an empty one).
class OptText {
public:
    OptText() = default;
    OptText(const char* text) { Set(text); }
    bool IsNull() const { return null_; }
    // The text, "" when null.
    const char* c_str() const { return value_.c_str(); }
    const std::string& str() const { return value_; }
    std::size_t size() const { return value_.size(); }
    void Set(std::string_view text) {
        value_.assign(text.data(), text.size());
        null_ = false;
    }
    void Set(const char* text) {
        if (text) {
            Set(std::string_view(text));
        } else {
            Clear();
        }
    }
    // An empty text becomes null.
    void SetOrNull(std::string_view text) {
        if (text.empty()) {
            Clear();
        } else {
            Set(text);
        }
    }
    void Clear() {
        value_.clear();
        null_ = true;
    }
    bool operator==(std::string_view text) const { return !null_ && value_ == text; }

private:
    std::string value_;
    bool null_ = true;
};

struct Point3 {
    double x = 0.0, y = 0.0, z = 0.0;
};
struct Point2 {
    double x = 0.0, y = 0.0;
};

// The header record: one value per header variable that has a field (rows 0 to kHeaderFieldRows - 1
// of the header-variable table); each holds the variable's form: text, integer, or up to three
// reals. $DWGCODEPAGE's field is an integer although its group carries text.
struct HeaderValue {
    OptText text;
    int16_t integer = 0;
    std::array<double, 3> real{};
};
struct HeaderRecord {
    HeaderRecord(); // the defaults
    std::array<HeaderValue, kHeaderFieldRows> values;
    // Presence flags: one per row of the header-variable table, set when the file carried it.
    std::array<uint8_t, kHeaderRows> present{};

    int16_t Int(HeaderRow row) const { return values[row].integer; }
    double Real(HeaderRow row, int index = 0) const { return values[row].real[static_cast<std::size_t>(index)]; }
    const OptText& Text(HeaderRow row) const { return values[row].text; }
    bool Present(HeaderRow row) const { return present[row] != 0; }
};

// Table records.

struct VportRecord {
    OptText name{"*ACTIVE"};
    int16_t flags = -1;
    Point2 lowerLeft{0, 0};
    Point2 upperRight{1, 1};
    Point2 viewCentre{0, 0};
    Point2 snapBase{0, 0};
    Point2 snapSpacing{1, 1};
    Point2 gridSpacing{0, 0};
    Point3 viewDirection{0, 0, 1};
    Point3 viewTarget{0, 0, 0};
    double viewHeight = 9.0;
    double aspectRatio = 1.658281;
    double lensLength = 50.0;
    double frontClip = 0.0;
    double backClip = 0.0;
    double snapRotation = 0.0; // degrees
    double viewTwist = 0.0;    // radians
    int16_t status = 0;
    int16_t id = 0;
    int16_t viewMode = 0;
    int16_t circleZoom = 100;
    int16_t fastZoom = 1;
    int16_t ucsIcon = 1;
    int16_t snapOn = 0;
    int16_t gridOn = 0;
    int16_t snapStyle = 0;
    int16_t snapIsopair = 0;
};

struct LtypeRecord {
    OptText name{"CONTINUOUS"};
    int16_t flags = 64;
    OptText description{"Solid Line"};
    int16_t alignment = 65;
    int16_t elementCount = 0;
    double patternLength = 0.0;
    std::vector<double> elements; // elementCount values once the count arrived
    std::size_t elementsFilled = 0;
    bool haveElements = false;
};

struct LayerRecord {
    OptText name{"0"};
    int16_t flags = 0;
    int16_t colour = 7; // negative for a layer that is off
    OptText lineType{"CONTINUOUS"};
};

struct StyleRecord {
    OptText name{"STANDARD"};
    int16_t flags = 0;
    double fixedHeight = 0.0;
    double widthFactor = 1.0;
    double obliqueAngle = 0.0; // radians
    int16_t generationFlags = 0;
    double lastHeight = 0.2;
    OptText fontFile{"txt"};
    OptText bigFontFile;
};

struct ViewRecord {
    OptText name;
    int16_t flags = 0;
    double height = 0.0;
    double width = 0.0;
    Point2 centre;
    Point3 direction;
    Point3 target;
    double lensLength = 0.0;
    double frontClip = 0.0;
    double backClip = 0.0;
    double twist = 0.0; // radians
    int16_t viewMode = 0;
};

struct DimstyleRecord {
    OptText name;
    int16_t flags = 0;
    // DIMPOST, DIMAPOST, DIMBLK, DIMBLK1, DIMBLK2 (groups 3 to 7; DIMBLK also comes as group 5).
    std::array<OptText, 5> texts;
    // DIMSCALE, DIMASZ, DIMEXO, DIMDLI, DIMEXE, DIMRND, DIMDLE, DIMTP, DIMTM (groups 40 to 48),
    // then DIMTXT, DIMCEN, DIMTSZ, DIMALTF, DIMLFAC, DIMTVP, DIMTFAC, DIMGAP (groups 140 to 147).
    std::array<double, 17> reals{};
    // DIMTOL, DIMLIM, DIMTIH, DIMTOH, DIMSE1, DIMSE2, DIMTAD, DIMZIN (groups 71 to 78), then
    // DIMALT, DIMALTD, DIMTOFL, DIMSAH, DIMTIX, DIMSOXD, DIMCLRD, DIMCLRE, DIMCLRT (170 to 178).
    std::array<int16_t, 17> integers{};
};

struct UcsRecord {
    OptText name;
    int16_t flags = 0;
    Point3 origin;
    Point3 xAxis;
    Point3 yAxis;
};

struct AppidRecord {
    OptText name;
    int16_t flags = 0;
};

// The table kinds, numbered as the table lists are.
enum TableKind : int {
    kTableVport = 1,
    kTableLtype = 2,
    kTableLayer = 3,
    kTableStyle = 4,
    kTableView = 5,
    kTableDimstyle = 6,
    kTableUcs = 7,
    kTableAppid = 8,
    kTableDwgmgr = 9,
    kTableBlockRecord = 10,
};
// The kind of a table name (compared exactly), or 0.
int TableKindOf(std::string_view name);

template <typename Record> using RecordList = std::vector<std::unique_ptr<Record>>;

// The table records the reader collected, in file order. The DWGMGR and BLOCK_RECORD tables keep
// nothing.
struct TableLists {
    RecordList<VportRecord> vports;
    RecordList<LtypeRecord> ltypes;
    RecordList<LayerRecord> layers;
    RecordList<StyleRecord> styles;
    RecordList<ViewRecord> views;
    RecordList<DimstyleRecord> dimstyles;
    RecordList<UcsRecord> ucss;
    RecordList<AppidRecord> appids;
    // Makes room for that many more records of the kind.
    void Reserve(int kind, std::size_t count);
};

// MLINESTYLE objects.
struct MlineStyleElement {
    double offset = 0.0;
    OptText lineType;
    int16_t colour = 256;
};
struct MlineStyleRecord {
    OptText name;
    int16_t flags = 0;
    OptText description;
    int16_t fillColour = 0;
    double startAngle = 90.0; // degrees
    double endAngle = 90.0;   // degrees
    int16_t elementCount = 0;
    std::vector<MlineStyleElement> elements;
};

// Entity type codes.
enum EntityType : int16_t {
    kTypeNone = 0,
    kTypePoint = 1,
    kTypeLine = 2,
    kTypeCircle = 3,
    kTypeArc = 4,
    kTypeTrace = 5,
    kTypeSolid = 6,
    kTypeText = 7,
    kTypeShape = 8,
    kTypeBlock = 9,
    kTypeAttdef = 11,
    kTypeAttrib = 12,
    kTypePolyline = 13,
    kTypeVertex = 14,
    kType3dLine = 16,
    kType3dFace = 17,
    kTypeDimension = 18,
    kTypeInsert = 23,
    kTypeViewport = 26,
    kTypeEllipse = 29,
    kTypeMline = 31,
    kTypeMtext = 32,
    kTypeRay = 34,
    kTypeXline = 38,
};

// Data records.

struct PointData {
    Point3 location;
    double angle = 0.0; // radians
};
struct LineData {
    Point3 start;
    Point3 end;
};
struct CircleData {
    Point3 centre;
    double radius = 0.0;
};
struct ArcData {
    Point3 centre;
    double radius = 0.0;
    double start = 0.0; // radians
    double end = 0.0;   // radians
};
struct FourCornerData {
    std::array<Point3, 4> corners;
};
struct Face3dData {
    std::array<Point3, 4> corners;
    int16_t invisibleEdges = 0;
};
struct TextData {
    Point3 insertion;
    double height = 0.0;
    OptText text;
    double rotation = 0.0;
    double widthFactor = 1.0;
    double oblique = 0.0;
    OptText style{"STANDARD"};
    int16_t generationFlags = 0;
    int16_t horizontal = 0;
    int16_t vertical = 0;
    Point3 alignment;
};
struct ShapeData {
    Point3 insertion;
    double size = 0.0;
    OptText name;
    double rotation = 0.0;
    double widthFactor = 1.0;
    double oblique = 0.0;
};
struct BlockHeaderData {
    OptText path;
    OptText name;
    OptText secondName;
    int16_t flags = 0;
    Point3 base;
    void Clear() { *this = BlockHeaderData{}; }
};
// ATTDEF and ATTRIB: ATTRIB has no prompt.
struct AttributeData {
    Point3 insertion;
    double height = 0.0;
    OptText value;
    OptText prompt;
    OptText tag;
    int16_t flags = 0;
    int16_t fieldLength = 0;
    double rotation = 0.0;
    double widthFactor = 1.0;
    double oblique = 0.0;
    OptText style;
    int16_t generationFlags = 0;
    int16_t horizontal = 0;
    int16_t vertical = 0;
    Point3 alignment;
};
struct PolylineData {
    int16_t verticesFollow = 0;
    Point3 elevation;
    int16_t flags = 0;
    double startWidth = 0.0;
    double endWidth = 0.0;
    int16_t meshM = 0;
    int16_t meshN = 0;
    int16_t smoothM = 0;
    int16_t smoothN = 0;
    int16_t smoothType = 0;
    bool startWidthSeen = false;
    bool endWidthSeen = false;
};
struct VertexData {
    Point3 location;
    double startWidth = 0.0;
    double endWidth = 0.0;
    double bulge = 0.0;
    int16_t flags = 0;
    double tangent = 0.0; // degrees
    std::array<int16_t, 4> faceIndices{};
};
struct DimensionData {
    OptText text;
    OptText block;
    OptText style;
    Point3 definition;
    Point3 textMiddle;
    Point3 cloneInsertion;
    std::array<Point3, 3> definitionPoints; // groups 13, 14, 15
    Point3 arcPoint;                        // group 16
    double leaderLength = 0.0;
    double rotation = 0.0;
    double horizontal = 0.0;
    double oblique = 0.0;
    double textRotation = 0.0;
    int16_t type = 0;
};
struct InsertData {
    int16_t attributesFollow = 0;
    OptText block;
    Point3 insertion;
    Point3 scale{1.0, 1.0, 1.0};
    double rotation = 0.0;
    int16_t columns = 1;
    int16_t rows = 1;
    double columnSpacing = 0.0;
    double rowSpacing = 0.0;
};

// The VIEWPORT record: a packed little-endian image of 241 bytes, which the import keeps byte for
// byte with the drawing and the export writes back.
inline constexpr std::size_t kViewportImageSize = 241;
struct ViewportData {
    ViewportData(); // the defaults
    std::array<unsigned char, kViewportImageSize> image{};

    enum Offset : std::size_t {
        kCentre = 0,
        kWidth = 24,
        kHeight = 32,
        kStatus = 40,
        kId = 42,
        kApplication = 46, // 5 bytes
        kEedName = 51,     // 6 bytes
        kDataVersion = 57,
        kViewTarget = 59,
        kViewDirection = 83,
        kViewTwist = 107,
        kViewHeight = 115,
        kViewCentreX = 123,
        kViewCentreY = 131,
        kLensLength = 139,
        kFrontClip = 147,
        kBackClip = 155,
        kViewMode = 163,
        kCircleZoom = 165,
        kFastZoom = 167,
        kUcsIcon = 169,
        kSnapOn = 171,
        kGridOn = 173,
        kSnapStyle = 175,
        kSnapIsopair = 177,
        kSnapRotation = 179,
        kSnapBaseX = 187,
        kSnapBaseY = 195,
        kSnapSpacingX = 203,
        kSnapSpacingY = 211,
        kGridSpacingX = 219,
        kGridSpacingY = 227,
        kHiddenInPlot = 235,
        kFrozenLayers = 237,
    };
    double Real(std::size_t offset) const;
    void SetReal(std::size_t offset, double value);
    int16_t Int(std::size_t offset) const;
    void SetInt(std::size_t offset, int16_t value);
    void SetText(std::size_t offset, std::size_t room, const char* text);
};

struct EllipseData {
    Point3 centre;
    Point3 majorAxis{1.0, 1.0, 0.0}; // relative to the centre
    double ratio = 1.0;
    double start = 1.0;
    double end = 6.283185307179586;
};

struct MlineElementEntry {
    int16_t parameterCount = 0;
    std::vector<double> parameters;
};
struct MlineVertexEntry {
    Point3 vertex;
    Point3 direction;
    Point3 miter;
    std::vector<MlineElementEntry> elements;
};
struct MlineData {
    OptText style;
    double scale = 1.0;
    int16_t justification = 0;
    int16_t flags = 0;
    int16_t vertexCount = 0;
    int16_t elementCount = 0;
    bool vertexCountSet = false;
    bool elementCountSet = false;
    Point3 start;
    std::vector<MlineVertexEntry> vertices;
    // Where the reader stands: the vertex of the last group 11 (-1 before it), the element of the
    // last group 74 and the parameter of the last group 41 (-1 before them), and the number of
    // groups seen of each vertex code 11 to 33.
    int currentVertex = -1;
    int currentElement = -1;
    int currentParameter = -1;
    std::array<int, 9> vertexGroupCounts{};
};

struct MtextData {
    Point3 insertion;
    OptText style;
    double height = 0.0;
    double width = 0.0;
    int16_t attachment = 1;
    int16_t direction = 1;
    Point3 xAxis;
    Point3 secondDirection;
    OptText text;
    // The groups 3 and 1 in arrival order, until the text is built.
    std::vector<std::string> chunks;
    bool lastChunkSeen = false;
};

struct RayData {
    Point3 base;
    Point3 direction{1.0, 0.0, 0.0};
};

// One instance of every data record, reused entity after entity: making a data record puts the
// defaults back into the instance of its type. An entity and the attribute or vertex read inside it
// are of different types, so two live records never share an instance.
struct EntityDataStore {
    PointData point;
    LineData line;
    CircleData circle;
    ArcData arc;
    FourCornerData fourCorner;
    Face3dData face3d;
    TextData text;
    ShapeData shape;
    BlockHeaderData block;
    AttributeData attdef;
    AttributeData attrib;
    PolylineData polyline;
    VertexData vertex;
    DimensionData dimension;
    InsertData insert;
    ViewportData viewport;
    EllipseData ellipse;
    MlineData mline;
    MtextData mtext;
    RayData ray;
};

// The entity record: what every entity shares, and its data record.
struct EntityRecord {
    int16_t type = kTypeNone;
    OptText handle;
    OptText layer{"0"};
    OptText lineType{"BYLAYER"};
    Point3 extentsMin{1.7e200, 1.7e200, 1.7e200};
    Point3 extentsMax{-1.7e200, -1.7e200, -1.7e200};
    double elevation = 0.0;
    double thickness = 0.0;
    int16_t colour = 256;
    int16_t paperSpace = 0;
    Point3 extrusion{0.0, 0.0, 1.0};
    void* data = nullptr;
    // The name the file gave the entity (its group 0), at most 31 characters, and whether a value
    // of the entity could not be used (a number that is not finite).
    char typeName[32] = "";
    bool invalidValue = false;

    template <typename Data> Data& As() const { return *static_cast<Data*>(data); }
    // Frees the handle, layer and line type texts.
    void Clear();
    // Puts the defaults back (a fresh "0" layer and "BYLAYER" line type); the data pointer is
    // left alone.
    void Reset();
    void SetTypeName(std::string_view name);
};

// Makes the data record of the type with its defaults in the store and links it to the entity
// record (none for a type without data). The type code is set too.
void NewEntityData(EntityRecord& record, EntityDataStore& store, int16_t type);
// Frees what the record's data record owns and clears the data pointer.
void ReleaseEntityData(EntityRecord& record);

} // namespace dxf
