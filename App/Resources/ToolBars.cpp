// The built-in tool-bar layout (the TOOLBARS resource) and the image names (RCDATA 101): sixteen
// bars, all docked at the top; each button with its type (kind, toggle 0x10, radio 0x20, fly-out
// 0x40), state, command id, value (a fly-out's bar index or a control's id) and image number.
#include "Resources/Resources.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace kdw {

namespace {

// The kind is a number in the low four bits, not a set of flags: 15 also contains the bit of kCtl,
// so mask with 0x0f and compare. kFly is 0x50, a toggle with a fly-out whose kind is 0, a picture.
constexpr uint8_t kSep = 15, kCtl = 2, kTog = 0x10, kFly = 0x40 | 0x10;

// Separators fill command, value and image with 0, and the rows leave out the name, which then
// takes its default, an empty string.
const ToolButtonRecord kStandard[] = {
    {0, 0, 57600, 0, 1},
    {0, 0, 57601, 0, 2},
    {0, 0, 57603, 0, 3},
    {kSep, 0, 0, 0, 0},
    {0, 0, 57607, 0, 4},
    {0, 0, 57608, 0, 5},
    {kSep, 0, 0, 0, 0},
    {0, 0, 57635, 0, 6},
    {0, 0, 57634, 0, 7},
    {0, 0, 57637, 0, 8},
    {kSep, 0, 0, 0, 0},
    {0, 0, 57643, 0, 9},
    {0, 0, 57644, 0, 10},
    {kSep, 0, 0, 0, 0},
    {0, 0, 39241, 0, 11},
    {kSep, 0, 0, 0, 0},
    {0, 0, 57668, 0, 12},
};

const ToolButtonRecord kView[] = {
    {0, 0, 38108, 0, 13},
    {0, 0, 38109, 0, 14},
    {kTog, 0, 34107, 0, 15},
    {0, 0, 38057, 0, 16},
    {0, 0, 38059, 0, 17},
    {0, 0, 38058, 0, 18},
    {0, 0, 38061, 0, 19},
    {0, 0, 38054, 0, 20},
};

// Reached from kInsertEntity as well, through the fly-out with value 3.
const ToolButtonRecord kPoint[] = {
    {kTog, 0, 32818, 0, 21},
    {kTog, 0, 32819, 0, 22},
    {kTog, 0, 32820, 0, 23},
    {kTog, 0, 32821, 0, 24},
    {kTog, 0, 33033, 0, 25},
};

// For a control the value is the id of the control to place on the bar, such as 32015, and not a
// bar index as for a fly-out.
const ToolButtonRecord kProperty[] = {
    {kCtl, 0, 38010, 32015, 434},
    {kSep, 0, 0, 0, 0},
    {kCtl, 0, 39246, 32008, 272},
    {kSep, 0, 0, 0, 0},
    {kCtl, 0, 39238, 32005, 389},
    {kSep, 0, 0, 0, 0},
    {kCtl, 0, 38011, 32004, 276},
    {kSep, 0, 0, 0, 0},
    {kCtl, 0, 38012, 32007, 388},
};

// The rows stand in display order. Image 34 comes after 40, so neither image nor command can be
// worked out from a button's position.
const ToolButtonRecord kSnap[] = {
    {kTog, 0, 36000, 0, 32},
    {kTog, 0, 36006, 0, 33},
    {kSep, 0, 0, 0, 0},
    {kTog, 0, 36001, 0, 35},
    {kTog, 0, 36003, 0, 38},
    {kTog, 0, 36005, 0, 37},
    {kTog, 0, 36004, 0, 39},
    {kTog, 0, 36008, 0, 40},
    {kTog, 0, 36007, 0, 34},
    {kSep, 0, 0, 0, 0},
    {kTog, 0, 36002, 0, 36},
    {kSep, 0, 0, 0, 0},
    {kTog, 0, 36077, 0, 41},
    {kSep, 0, 0, 0, 0},
    {kTog, 0, 36100, 0, 42},
    {kTog, 0, 36101, 0, 43},
    {kTog, 0, 36102, 0, 44},
    {kTog, 0, 34120, 0, 45},
};

const ToolButtonRecord kLine[] = {
    {kTog, 0, 32798, 0, 46},
    {kTog, 0, 32802, 0, 47},
    {kTog, 0, 32803, 0, 48},
    {kTog, 0, 32806, 0, 50},
    {kTog, 0, 32800, 0, 52},
    {kTog, 0, 32805, 0, 53},
    {kTog, 0, 32799, 0, 55},
    {kTog, 0, 32807, 0, 54},
    {kTog, 0, 32835, 0, 56},
    {kTog, 0, 32801, 0, 57},
};

const ToolButtonRecord kDoubleLine[] = {
    {kTog, 0, 32809, 0, 58},
    {kTog, 0, 32811, 0, 59},
    {kTog, 0, 32814, 0, 62},
    {kTog, 0, 32810, 0, 64},
};

// The first row matters beyond its place on the bar: the fly-out for this bar in kInsertEntity
// repeats its command 32787 and image 67. Change both together.
const ToolButtonRecord kCurve[] = {
    {kTog, 0, 32787, 0, 67},
    {kTog, 0, 32786, 0, 66},
    {kTog, 0, 32822, 0, 68},
};

const ToolButtonRecord kCircleEllipse[] = {
    {kTog, 0, 32778, 0, 69},
    {kTog, 0, 32779, 0, 71},
    {kTog, 0, 32834, 0, 72},
    {kTog, 0, 32780, 0, 73},
    {kTog, 0, 32782, 0, 74},
    {kTog, 0, 32785, 0, 76},
    {kTog, 0, 32784, 0, 77},
};

const ToolButtonRecord kArc[] = {
    {kTog, 0, 32769, 0, 79},
    {kTog, 0, 32770, 0, 81},
    {kTog, 0, 32837, 0, 82},
    {kTog, 0, 32772, 0, 83},
    {kTog, 0, 32830, 0, 84},
    {kTog, 0, 32771, 0, 87},
    {kTog, 0, 32775, 0, 88},
};

const ToolButtonRecord kDimension[] = {
    {kTog, 0, 32789, 0, 90},
    {kTog, 0, 32794, 0, 91},
    {kTog, 0, 32790, 0, 92},
    {kTog, 0, 32793, 0, 97},
    {kTog, 0, 32791, 0, 98},
    {kTog, 0, 32792, 0, 99},
    {kTog, 0, 33035, 0, 100},
};

// Plain buttons without the toggle bit, so none of them is declared as one that stays pressed,
// unlike those of kCopy.
const ToolButtonRecord kEntityFormat[] = {
    {0, 0, 32795, 0, 114},
    {0, 0, 38050, 0, 116},
    {0, 0, 38053, 0, 117},
    {0, 0, 38088, 0, 118},
    {0, 0, 38087, 0, 119},
    {kSep, 0, 0, 0, 0},
    {0, 0, 38081, 0, 123},
    {0, 0, 38082, 0, 125},
    {0, 0, 38083, 0, 122},
    {0, 0, 38084, 0, 120},
    {0, 0, 38086, 0, 121},
    {0, 0, 38085, 0, 124},
};

const ToolButtonRecord kCopy[] = {
    {kTog, 0, 34100, 0, 133},
    {kTog, 0, 34102, 0, 134},
    {kTog, 0, 34104, 0, 135},
    {kTog, 0, 34101, 0, 136},
    {kTog, 0, 34103, 0, 137},
    {kTog, 0, 34105, 0, 138},
    {kTog, 0, 34106, 0, 139},
    {kTog, 0, 34115, 0, 140},
};

// The two runs of three, 38192 to 38194 and 38195 to 38197, are toggles without the radio bit
// 0x20, so the types do not declare them as exclusive choices.
const ToolButtonRecord kTextFormat[] = {
    {kCtl, 0, 38009, 32000, 434},
    {kSep, 0, 0, 0, 0},
    {kCtl, 0, 38090, 32001, 436},
    {kSep, 0, 0, 0, 0},
    {kTog, 0, 38192, 0, 127},
    {kTog, 0, 38193, 0, 128},
    {kTog, 0, 38194, 0, 129},
    {kSep, 0, 0, 0, 0},
    {kTog, 0, 38195, 0, 130},
    {kTog, 0, 38196, 0, 131},
    {kTog, 0, 38197, 0, 132},
};

// A fly-out's value is the index field of a bar in kBars, not its place there: 3 means "Point",
// although kBars[3] is "Property". Each fly-out starts with the command and image of that bar's
// first button, here 32818 and 21 from kPoint.
const ToolButtonRecord kInsertEntity[] = {
    {kTog, 0, 35999, 0, 113},
    {kSep, 0, 0, 0, 0},
    {kFly, 0, 32818, 3, 21},
    {kFly, 0, 32798, 4, 46},
    {kFly, 0, 32809, 5, 58},
    {kFly, 0, 32778, 6, 69},
    {kFly, 0, 32769, 7, 79},
    {kFly, 0, 32787, 8, 67},
    {kTog, 0, 32823, 0, 26},
    {kFly, 0, 32789, 9, 90},
    {kSep, 0, 0, 0, 0},
    {0, 0, 38186, 0, 27},
    {0, 0, 38189, 0, 29},
    {0, 0, 57856, 0, 31},
};

// The first button is a plain one; the others are toggles.
const ToolButtonRecord kModify[] = {
    {0, 0, 38008, 0, 101},
    {kTog, 0, 34015, 0, 102},
    {kTog, 0, 34001, 0, 103},
    {kTog, 0, 34016, 0, 104},
    {kTog, 0, 34121, 0, 105},
    {kTog, 0, 34008, 0, 106},
    {kTog, 0, 34002, 0, 107},
    {kTog, 0, 34007, 0, 108},
    {kTog, 0, 34110, 0, 109},
    {kTog, 0, 34114, 0, 110},
    {kTog, 0, 34122, 0, 111},
    {kTog, 0, 34123, 0, 112},
};

// Rows stand in layout order while the second field identifies the bar: "Standard" comes first but
// has index 10, which gives window id 59424 + 10 = 59434. The indices must stay unique, and they
// have gaps (16 and 18 are not used), so search for an index and do not subscript with it.
// Renumbering a bar from 3 to 9 also means changing its fly-out in kInsertEntity.
const ToolBarRecord kBars[] = {
    {"Standard", 10, 0, kStandard},
    {"View", 11, 0, kView},
    {"Point", 3, 0, kPoint},
    {"Property", 12, 0, kProperty},
    {"Snap", 13, 0, kSnap},
    {"Line", 4, 0, kLine},
    {"Double Line", 5, 0, kDoubleLine},
    {"Curve", 8, 0, kCurve},
    {"Circle/Ellipse", 6, 0, kCircleEllipse},
    {"Arc", 7, 0, kArc},
    {"Dimension", 9, 0, kDimension},
    {"Entity Format", 15, 0, kEntityFormat},
    {"Copy", 19, 0, kCopy},
    {"Text Format", 17, 0, kTextFormat},
    {"Insert Entity", 2, 0, kInsertEntity},
    {"Modify", 14, 0, kModify},
};

// An image number is the position here plus one, so an entry added or removed in the middle
// renumbers all that follow. The "X" entries hold their places for that reason too.
const char* const kImageNames[] = {
    "AlignBottom", "AlignCenter", "AlignLeft", "AlignMiddle", "AlignRight", "AlignTop", "AngularDim", "Arc",
    "ArcAngle", "ArcFlip", "ArcPointTangent", "ArcSplit", "ArcTangent3Arcs", "ArcTangentArc", "ArcTrimPoint",
    "ArrowDim", "AutoDim", "Bezier", "BreakGroup", "Cancel", "CenterPointArc", "CenterPointCircle",
    "ChamferDistAngle", "ChamferDistDist", "ChamferLineAngle", "ChamferGroup", "Circle", "CircleTangent3Arcs",
    "CircleTangentArc", "CloseShape", "ConcentricArc", "ConcentricCircle", "Construct", "ConstructEdit",
    "CopyArray", "CopyLinear", "CopyRadial", "CrossHair", "CrossPoint", "CurveMove", "Curves",
    "DoubleChamferDistAngle", "DoubleChamferDistDist", "DoubleChamferLineAngle", "DoubleLinePipe", "Delete",
    "DiameterDim", "Digitizer", "Dimensions", "DotPoint", "DoubleDropLine", "DoubleFreePolygon", "DoubleLine",
    "DoubleLineSingle", "DoubleParallel", "DoublePolygon", "DoublePolyline", "DoublePolyMidPoint",
    "DoublePointArc", "DoublePointCircle", "DoubleRect", "DropLine", "EditArc", "EditColor", "X", "X",
    "EditExport", "EditFill", "EditLayer", "EditLine", "EditLineStyle", "Bitmap", "EditProperties", "Ellipse",
    "EllipseArc", "EndPointArc", "Explode", "FilletArc", "FreePolygon", "Group", "Hatch", "HorizDim",
    "HorizRadius", "Intersect", "Line", "Line2Arcs", "LineBreak", "LineLength", "LineMeet", "LinePoint",
    "LineSingle", "LineSplit", "LineTangentArc", "LineTangentCircle", "LineTrimLine", "LineTrimPoint",
    "LocalCancel", "LocalEndPointArc", "LocalIntersect", "LocalLinePoint", "LocalMidPointLine",
    "LocalNearPoint", "LocalNext", "LocalOnArcPoint", "LocalPolar", "LocalRelative", "LocalScreenPosition",
    "LocalSnapToGrid", "MakeGroup", "MidPointLine", "Mouse", "Move", "Nearpoint", "OCut", "OldDepButton",
    "OnArcPoint", "Open", "OrthoMode", "Parallel", "ParallelDim", "Point", "Polar", "Polygon",
    "PolygonMidPoint", "Polyline", "RadialDim", "RadTrim", "Rectangle", "Relative", "RemoveDoubleLinePipe",
    "RotatedEllipse", "RotatedEllipseArc", "Save", "ScreenPosition", "SelectEdit", "Sketch", "SnapToGrid",
    "Spline", "SquarePoint", "StarPoint", "Tangent", "Text", "TriplePointArc", "TriplePointCircle", "Ungroup",
    "VertRadius", "VertDim", "WindowMove", "WindowSel", "XAngle", "YAngle", "ZoomIn", "ZoomOut", "ZoomWindow",
    "X", "X", "HelpContext", "FontFace", "FontSize", "LineWeight", "LineType", "LineColor", "FillColor",
    "FillPattern", "CopyArrayFit", "ViewRulers",
};

} // namespace

// The span points at static tables, so callers may keep it.
std::span<const ToolBarRecord> ToolBarLayout() {
    return kBars;
}

// Walks the list from the front and returns the first match, so "X" gives 65 although later
// entries have the same name.
int FindImageName(const std::string& name) {
    if (name.empty())
        return 0;
    // The sizes are compared first because std::equal takes its length from the entry alone and
    // would read past the end of a shorter name.
    const auto same = [&name](const char* entry) {
        const std::string other(entry);
        return other.size() == name.size() &&
               std::equal(other.begin(), other.end(), name.begin(), [](char a, char b) {
                   // tolower is undefined for negative values other than EOF, which a plain char
                   // above 127 can be; hence the casts.
                   return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
               });
    };
    const auto found = std::find_if(std::begin(kImageNames), std::end(kImageNames), same);
    // "alignleft" matches the entry at offset 2 and gives 3. Adding one keeps 0 free to mean not
    // found.
    return found != std::end(kImageNames) ? static_cast<int>(found - std::begin(kImageNames)) + 1 : 0;
}

// Goes back from number to name: 3 gives "AlignLeft". Zero, negative and too large numbers give an
// empty string, so a failed FindImageName can be passed straight in.
std::string ImageName(int image) {
    return image >= 1 && image <= static_cast<int>(std::size(kImageNames)) ? kImageNames[image - 1] : std::string();
}

} // namespace kdw
