// Fonts: faces matched through fontconfig, glyphs and metrics from FreeType, and the native quadratic
// glyph outlines. Text is 8-bit Windows-1252; it becomes Unicode only at the glyph lookup.
#pragma once

#include "platform/GdiObjects.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QPainterPath;

namespace platform {

// The Unicode character of a Windows-1252 byte (the five unassigned bytes map to themselves).
char32_t Cp1252ToUnicode(uint8_t c);

// ---- faces ----

// The face a Windows face name stands for here: "Times New Roman" -> "Liberation Serif", "Arial" ->
// "Liberation Sans", "Courier New" -> "Liberation Mono", "MS Sans Serif" -> "Liberation Sans" (any case);
// every other name unchanged.
std::string ResolveFaceAlias(const std::string& face);

struct FontMatch {
    std::string family; // the family fontconfig chose
    std::string file;
    int index = 0;         // face index in the file
    bool trueType = false; // quadratic (glyf) outlines
    bool exact = false;    // the family is the one asked for (after the alias), not a substitute
    explicit operator bool() const { return !file.empty(); }
};

// The installed face nearest to the name, weight (400 normal, 700 bold) and slant.
FontMatch MatchFont(const std::string& face, int weight, bool italic);

struct FontFamily {
    std::string name;
    bool trueType = false;
};
// The installed families, sorted by name, with the Windows names that have an alias: "Arial", "Courier
// New" and "Times New Roman" as TrueType families, "MS Sans Serif" as a raster one.
std::vector<FontFamily> EnumFontFamilies();
// Whether the face is an installed TrueType family (through its alias).
bool IsTrueTypeFace(const std::string& face);

// ---- metrics (all in the units of the font's height) ----

struct TextMetrics {
    int height = 0; // ascent + descent: the cell height
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0; // height - character (em) height
    int externalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
    int weight = 400;
    bool italic = false;
    bool underlined = false;
    bool struckOut = false;
    uint8_t firstChar = 0x20;
    uint8_t lastChar = 0xFF;
    uint8_t defaultChar = 0x1F;
    uint8_t breakChar = 0x20;
    uint8_t pitchAndFamily = 0; // bit 0 set for a variable pitch, bit 2 for an outline (TrueType) font
    uint8_t charSet = 0;
    // Outline metrics: positions are above the base line (negative below it), sizes are thicknesses.
    int emSquare = 0; // design units per em of the face
    int underscorePosition = 0;
    int underscoreSize = 0;
    int strikeoutPosition = 0;
    int strikeoutSize = 0;
};

struct TextSize {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const TextSize&, const TextSize&) = default;
};

// A character's left bearing (a), black-box width (b) and right bearing (c); a + b + c is its advance.
struct AbcWidth {
    int a = 0;
    int b = 0;
    int c = 0;
};

// ---- native glyph outlines ----

// 16.16 fixed-point numbers: value / 65536.
struct PointFx {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const PointFx&, const PointFx&) = default;
};
inline double FixedToDouble(int32_t v) {
    return double(v) / 65536.0;
}

// A line record: straight segments to each point. A quadratic B-spline record with m points: points
// 0..m-2 are control points, the last is on the curve; between two control points lies an implied point
// on the curve at their midpoint.
enum class GlyphCurveType : uint16_t { Line = 1, QSpline = 2 };

struct GlyphCurve {
    GlyphCurveType type = GlyphCurveType::Line;
    std::vector<PointFx> points;
};

// A closed contour: it starts at `start` (on the curve) and returns there after its last record.
struct GlyphContour {
    PointFx start;
    std::vector<GlyphCurve> curves;
};

// Coordinates: x along the base line, y upwards from it, relative to the character origin.
struct GlyphOutline {
    std::vector<GlyphContour> contours;
};

struct GlyphMetrics {
    int blackBoxX = 0;
    int blackBoxY = 0;
    Point glyphOrigin; // top-left corner of the black box (y upwards)
    int cellIncX = 0;  // the advance
    int cellIncY = 0;
};

// Units of an outline: the logical font height (the face scaled so that its em is the character height),
// or the face's design units.
enum class OutlineUnits { LogicalHeight, FontUnits };

// The outline in the layout of the native buffer: per contour a 16-byte polygon header (32-bit byte
// count of the contour, type 24, the start point), then per record a 16-bit type, a 16-bit point count
// and the points; each coordinate a 16-bit fraction followed by a signed 16-bit integer part.
std::vector<uint8_t> EncodeGlyphOutline(const GlyphOutline& outline);

// ---- realised fonts ----

class FontFace;

// A logical font made real at one scale: the matched face and its size in target units (device pixels
// for drawing, logical units for the metrics of a metafile). The height follows the sign rule: a
// negative height is the character (em) height, a positive one the cell height, 0 a default of 16.
class RealizedFont {
public:
    // `scaleX` and `scaleY` are target units per logical unit. Null when no face can be loaded.
    static std::shared_ptr<const RealizedFont> Create(const LogFont& logFont, double scaleX = 1.0,
                                                      double scaleY = 1.0);
    ~RealizedFont();

    const LogFont& Description() const { return logFont_; }
    const FontMatch& Match() const { return match_; }
    const TextMetrics& Metrics() const { return metrics_; }
    // The advance of a character, rounded to whole target units.
    int Advance(uint8_t c) const;
    AbcWidth Abc(uint8_t c) const;
    // The width of a string: the sum of the advances.
    int Width(const char* text, size_t count) const;
    // The glyph's area in target units relative to its origin on the base line, y downwards, unrotated.
    QPainterPath GlyphPath(uint8_t c) const;
    // The native outline of the glyph, in target units or in the face's design units.
    bool Outline(uint8_t c, OutlineUnits units, GlyphMetrics* metrics, GlyphOutline* outline) const;
    double EmSize() const { return em_; }
    double StretchX() const { return stretch_; }

private:
    RealizedFont() = default;
    LogFont logFont_;
    FontMatch match_;
    std::shared_ptr<FontFace> face_;
    TextMetrics metrics_;
    double em_ = 0;      // the em size in target units
    double stretch_ = 1; // horizontal factor that a nonzero width asks for
    double scale_ = 0;   // target units per design unit
    mutable std::vector<int> advances_;
};
using RealizedFontPtr = std::shared_ptr<const RealizedFont>;

} // namespace platform
