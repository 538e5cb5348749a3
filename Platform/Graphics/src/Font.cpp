// Fonts: face matching through fontconfig, faces loaded once per process with FreeType, realised fonts
// with their metrics, advances and outlines.
#include "platform/Font.h"

#include <QPainterPath>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

namespace platform {

namespace {

// Folds one byte at a time, giving names a common form for keys and comparisons. The cast matters:
// std::tolower is undefined for negative values, which a signed char yields for bytes from 0x80
// up.
std::string Lower(std::string s) {
    for (char& c : s) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int Round(double v) {
    return int(std::lround(v));
}

// A point of a contour in design units and whether it lies on the curve.
struct OutlinePoint {
    double x = 0;
    double y = 0;
    bool on = true;
};

} // namespace

// A face loaded with FreeType; FreeType faces are not shared between threads, so every use locks.
class FontFace {
public:
    // Takes ownership of the face, which the destructor releases.
    FontFace(FT_Face face) : face_(face) {}
    ~FontFace() { FT_Done_Face(face_); }
    // The caller must hold Lock() for as long as it uses the face or its glyph slot, because each
    // glyph load overwrites that slot.
    FT_Face Get() const { return face_; }
    std::mutex& Lock() { return mutex_; }

private:
    FT_Face face_;
    std::mutex mutex_;
};

namespace {

// The process-wide FreeType library, the loaded faces and the results of matching.
struct FontCache {
    // Guards the maps, the family list and the opening of faces. It is not recursive, so code
    // holding it must not call MatchFont, LoadFace or EnumFontFamilies.
    std::mutex mutex;
    FT_Library library = nullptr;
    // Keyed by file path and face index, since one collection file can hold several faces.
    std::map<std::pair<std::string, int>, std::shared_ptr<FontFace>> faces;
    // Keyed by the lower-case family after alias resolution, the normalised weight and the italic
    // flag.
    std::map<std::tuple<std::string, int, bool>, FontMatch> matches;
    std::vector<FontFamily> families;
    // Kept apart from the list itself, so that an empty result also counts as listed.
    bool familiesListed = false;

    FontCache() {
        if (FT_Init_FreeType(&library) != 0) {
            library = nullptr;
        }
    }
    ~FontCache() {
        // The cache lets go of its faces first, because a face has to be released while its
        // library still exists.
        faces.clear();
        if (library != nullptr) {
            FT_Done_FreeType(library);
        }
    }
    static FontCache& Get() {
        static FontCache cache;
        return cache;
    }
};

std::shared_ptr<FontFace> LoadFace(const FontMatch& match) {
    FontCache& cache = FontCache::Get();
    // Held through the whole load, so two threads asking for the same face cannot open it twice,
    // and calls that open faces on the one library do not overlap.
    std::lock_guard<std::mutex> lock(cache.mutex);
    auto key = std::make_pair(match.file, match.index);
    auto it = cache.faces.find(key);
    if (it != cache.faces.end()) {
        return it->second;
    }
    if (cache.library == nullptr) {
        return nullptr;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(cache.library, match.file.c_str(), match.index, &face) != 0) {
        // A failure is not remembered; the next request for this file tries again.
        return nullptr;
    }
    // Later code needs scalable outlines and divides by units_per_EM, so a face lacking either is
    // turned away here.
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    // GlyphIndex looks characters up by Unicode code point, so the Unicode map has to be the
    // active one.
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    auto loaded = std::make_shared<FontFace>(face);
    cache.faces[key] = loaded;
    return loaded;
}

// A character the font does not map gives index 0, the font's missing-glyph shape, so it still
// loads and has an advance.
FT_UInt GlyphIndex(FT_Face face, uint8_t c) {
    return FT_Get_Char_Index(face, Cp1252ToUnicode(c));
}

// Loads the glyph's outline in design units; false for a glyph that has no quadratic outline.
bool LoadContours(FT_Face face, uint8_t c, std::vector<std::vector<OutlinePoint>>* contours,
                  FT_Glyph_Metrics* metrics) {
    // FT_LOAD_NO_SCALE returns design units and needs no size set on the face. That is why fonts
    // of different sizes can share one loaded face.
    if (FT_Load_Glyph(face, GlyphIndex(face, c), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) !=
        0) {
        return false;
    }
    FT_GlyphSlot slot = face->glyph;
    if (metrics != nullptr) {
        *metrics = slot->metrics;
    }
    // A caller that wants only metrics stops here, before the format checks, so advances are
    // available even for glyphs whose outline would be refused below.
    if (contours == nullptr) {
        return true;
    }
    contours->clear();
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) {
        return false;
    }
    const FT_Outline& outline = slot->outline;
    int first = 0;
    for (int i = 0; i < outline.n_contours; ++i) {
        // FreeType stores the index of each contour's last point: ends 3 and 7 mean points 0 to 3
        // and 4 to 7. An end before the start or past the point count rejects the whole glyph.
        int last = outline.contours[i];
        if (last < first || last >= outline.n_points) {
            return false;
        }
        std::vector<OutlinePoint> contour;
        for (int p = first; p <= last; ++p) {
            int tag = FT_CURVE_TAG(outline.tags[p]);
            // Records hold lines and quadratic splines only, so one cubic control point refuses
            // the glyph. The output may already hold earlier contours, which callers must ignore
            // on false.
            if (tag == FT_CURVE_TAG_CUBIC) {
                return false;
            }
            contour.push_back(
                {double(outline.points[p].x), double(outline.points[p].y), tag == FT_CURVE_TAG_ON});
        }
        if (!contour.empty()) {
            contours->push_back(std::move(contour));
        }
        first = last + 1;
    }
    return true;
}

// One contour as a start point on the curve and its records, in design units; the closing line back
// to the start is left implied.
struct ContourRecords {
    // Lies on the curve, though it may be a computed midpoint that is not among the font's own
    // points.
    OutlinePoint start;
    // In a QSpline record the last point is on the curve and those before it are controls; in a
    // Line record every point is on the curve.
    std::vector<std::pair<GlyphCurveType, std::vector<OutlinePoint>>> records;
};

// The contour must not be empty. Example: A on, b off, C on, D on starts at A and gives QSpline
// {b, C}, then Line {D}; the straight return from D to A is left out.
ContourRecords ToRecords(const std::vector<OutlinePoint>& contour) {
    ContourRecords result;
    size_t n = contour.size();
    // Start at an on-curve point; a contour of control points only starts at an implied midpoint.
    size_t startIndex = n;
    for (size_t i = 0; i < n; ++i) {
        if (contour[i].on) {
            startIndex = i;
            break;
        }
    }
    std::vector<OutlinePoint> ring;
    // No point is on the curve, so the start is halfway between the last and first controls: (0,0)
    // and (10,20) give (5,10). All the points stay in the ring and end up in one spline.
    if (startIndex == n) {
        const OutlinePoint& a = contour[n - 1];
        const OutlinePoint& b = contour[0];
        result.start = {(a.x + b.x) / 2, (a.y + b.y) / 2, true};
        ring = contour;
    } else {
        result.start = contour[startIndex];
        for (size_t k = 1; k < n; ++k) {
            // Wraps past the end of the array: with four points and a start at index 1, the order
            // is 2, 3, 0.
            ring.push_back(contour[(startIndex + k) % n]);
        }
    }
    // This final on-curve point also flushes controls left at the end of the contour, so a curved
    // closing segment is written even though a straight one is not.
    ring.push_back(result.start); // back to the start
    std::vector<OutlinePoint> controls;
    for (size_t i = 0; i < ring.size(); ++i) {
        const OutlinePoint& p = ring[i];
        bool closing = i + 1 == ring.size();
        if (!p.on) {
            // Neighbouring controls are collected into one spline without writing the midpoints
            // implied between them; GlyphPath works those out when it draws.
            controls.push_back(p);
            continue;
        }
        if (!controls.empty()) {
            controls.push_back(p);
            result.records.emplace_back(GlyphCurveType::QSpline, std::move(controls));
            // The vector was moved from, so it is cleared to a known empty state before reuse.
            controls.clear();
        } else if (!closing) {
            // Consecutive straight segments share one Line record; a new one starts only at the
            // beginning or after a spline.
            if (result.records.empty() || result.records.back().first != GlyphCurveType::Line) {
                result.records.emplace_back(GlyphCurveType::Line, std::vector<OutlinePoint>{});
            }
            result.records.back().second.push_back(p);
        }
    }
    return result;
}

// Converts to 16.16 fixed point: 1.5 becomes 98304. Clamping comes before the cast because
// converting an out-of-range double to an integer is undefined.
int32_t ToFixed(double v) {
    double f = std::round(v * 65536.0);
    return int32_t(std::clamp(f, -2147483648.0, 2147483647.0));
}

// Writes the low byte first whatever the host's byte order: 0x1234 goes out as 34 12. Bits above
// the low sixteen are dropped.
void PutU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t((v >> 8) & 0xFF));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

// Negative values keep their two's complement bits: -0.5 is 0xFFFF8000, written 00 80 FF FF, which
// reads as fraction 0x8000 and integer -1.
void PutFx(std::vector<uint8_t>& out, const PointFx& p) {
    // Each coordinate: the fraction word, then the integer word.
    PutU32(out, uint32_t(p.x));
    PutU32(out, uint32_t(p.y));
}

// The string belongs to the pattern, so it is copied out and stays valid after the pattern is
// destroyed.
std::string FirstFamily(FcPattern* pattern) {
    FcChar8* family = nullptr;
    if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) == FcResultMatch && family != nullptr) {
        return reinterpret_cast<const char*>(family);
    }
    return {};
}

bool IsTrueTypeFormat(FcPattern* pattern) {
    FcChar8* format = nullptr;
    return FcPatternGetString(pattern, FC_FONTFORMAT, 0, &format) == FcResultMatch && format != nullptr &&
           std::string(reinterpret_cast<const char*>(format)) == "TrueType";
}

} // namespace

char32_t Cp1252ToUnicode(uint8_t c) {
    static const char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                       0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    // Only 0x80 to 0x9F differ from Unicode's first 256 code points: 0x80 becomes 0x20AC, while
    // 0xE9 stays 0xE9. The five unassigned positions map to themselves.
    return c >= 0x80 && c < 0xA0 ? char32_t(kHigh[c - 0x80]) : char32_t(c);
}

std::string ResolveFaceAlias(const std::string& face) {
    static const std::pair<const char*, const char*> kAliases[] = {
        {"times new roman", "Liberation Serif"},
        {"arial", "Liberation Sans"},
        {"courier new", "Liberation Mono"},
        {"ms sans serif", "Liberation Sans"},
    };
    // Case is ignored and the whole name must match, so "ARIAL" resolves but "Arial Black" comes
    // back unchanged.
    std::string key = Lower(face);
    for (const auto& [from, to] : kAliases) {
        if (key == from) {
            return to;
        }
    }
    return face;
}

FontMatch MatchFont(const std::string& face, int weight, bool italic) {
    std::string family = ResolveFaceAlias(face);
    // Zero or less means no preference and becomes 400; larger values are capped at 1000. Doing
    // this before the key is built lets equivalent requests share one cache entry.
    int w = weight <= 0 ? 400 : std::clamp(weight, 1, 1000);
    auto key = std::make_tuple(Lower(family), w, italic);
    FontCache& cache = FontCache::Get();
    {
        // The lock covers the lookup only and is retaken to store. Two threads may therefore
        // search for the same key at once, and the later result replaces the earlier one.
        std::lock_guard<std::mutex> lock(cache.mutex);
        auto it = cache.matches.find(key);
        if (it != cache.matches.end()) {
            return it->second;
        }
    }
    FontMatch result;
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) {
        return result;
    }
    if (!family.empty()) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    }
    // fontconfig has its own weight scale, so the OpenType value is converted first.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(w));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must run before FcFontMatch: they apply the configured rules and fill in
    // the properties the request left open.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult fcResult = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &fcResult);
    // Glyph outlines are TrueType's quadratic curves: a best match of another format (a CFF or
    // Type 1 font, which fontconfig often prefers for "sans") gives way to the best TrueType font.
    if (match != nullptr && !IsTrueTypeFormat(match)) {
        // The sorted list runs from closest to furthest, so the first TrueType entry is the best
        // one. If there is none, the original match stays.
        if (FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &fcResult)) {
            for (int i = 0; i < sorted->nfont; ++i) {
                if (IsTrueTypeFormat(sorted->fonts[i])) {
                    // Returns a new pattern that this function owns. The old match is destroyed
                    // only once the replacement exists, so a failure here still leaves a usable
                    // match.
                    if (FcPattern* trueType = FcFontRenderPrepare(nullptr, pattern, sorted->fonts[i])) {
                        FcPatternDestroy(match);
                        match = trueType;
                    }
                    break;
                }
            }
            FcFontSetDestroy(sorted);
        }
    }
    FcPatternDestroy(pattern);
    if (match == nullptr) {
        return result;
    }
    FcChar8* file = nullptr;
    // The strings read here point into the match, so they are copied before it is destroyed.
    // Without a file the result stays empty, yet it is still cached below.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
        result.file = reinterpret_cast<const char*>(file);
        int index = 0;
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) {
            result.index = index;
        }
        result.family = FirstFamily(match);
        result.trueType = IsTrueTypeFormat(match);
        FcChar8* name = nullptr;
        // A font can carry several family names, and any of them may match. The comparison uses
        // the resolved name, so "Arial" served by Liberation Sans counts as exact.
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
            if (Lower(reinterpret_cast<const char*>(name)) == Lower(family)) {
                result.exact = true;
            }
        }
    }
    FcPatternDestroy(match);
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.matches[key] = result;
    return result;
}

std::vector<FontFamily> EnumFontFamilies() {
    FontCache& cache = FontCache::Get();
    // Held for the whole listing, so the fonts are enumerated once and later calls return a copy
    // of the stored list.
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (cache.familiesListed) {
        return cache.families;
    }
    std::map<std::string, FontFamily> byName; // keyed by the lower-case name
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, nullptr);
    FcFontSet* set = pattern && objects ? FcFontList(nullptr, pattern, objects) : nullptr;
    if (set != nullptr) {
        for (int i = 0; i < set->nfont; ++i) {
            bool trueType = IsTrueTypeFormat(set->fonts[i]);
            FcChar8* name = nullptr;
            for (int k = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, k, &name) == FcResultMatch; ++k) {
                std::string text = reinterpret_cast<const char*>(name);
                // Fonts of one family fold into one entry, which keeps the first spelling met and
                // counts as TrueType if any of its fonts is.
                FontFamily& entry = byName[Lower(text)];
                if (entry.name.empty()) {
                    entry.name = text;
                }
                entry.trueType = entry.trueType || trueType;
            }
        }
        FcFontSetDestroy(set);
    }
    if (objects != nullptr) {
        FcObjectSetDestroy(objects);
    }
    if (pattern != nullptr) {
        FcPatternDestroy(pattern);
    }
    // The Windows names stand for their alias when it is installed.
    const std::pair<const char*, bool> kWindowsNames[] = {
        {"Arial", true}, {"Courier New", true}, {"Times New Roman", true}, {"MS Sans Serif", false}};
    for (const auto& [name, trueType] : kWindowsNames) {
        auto target = byName.find(Lower(ResolveFaceAlias(name)));
        if (target != byName.end() && byName.find(Lower(name)) == byName.end()) {
            byName[Lower(name)] = FontFamily{name, trueType && target->second.trueType};
        }
    }
    cache.families.clear();
    // The map's order carries over, so the list is sorted by lower-case name.
    for (auto& [key, family] : byName) {
        cache.families.push_back(family);
    }
    cache.familiesListed = true;
    return cache.families;
}

// Answers from the family list, so a name that is not listed gives false. The listed Windows names
// are found too, with the flag they were given there.
bool IsTrueTypeFace(const std::string& face) {
    std::string key = Lower(face);
    for (const FontFamily& family : EnumFontFamilies()) {
        if (Lower(family.name) == key) {
            return family.trueType;
        }
    }
    return false;
}

std::vector<uint8_t> EncodeGlyphOutline(const GlyphOutline& outline) {
    std::vector<uint8_t> out;
    for (const GlyphContour& contour : outline.contours) {
        // Kept as an index, not a pointer, because the vector may reallocate as it grows.
        size_t headerAt = out.size();
        PutU32(out, 0); // the byte count, filled in below
        PutU32(out, 24);
        PutFx(out, contour.start);
        for (const GlyphCurve& curve : contour.curves) {
            PutU16(out, uint16_t(curve.type));
            // The count field has 16 bits. The loop stops at the same limit, so the count agrees
            // with the points that follow.
            PutU16(out, uint32_t(std::min<size_t>(curve.points.size(), 0xFFFF)));
            for (size_t i = 0; i < curve.points.size() && i < 0xFFFF; ++i) {
                PutFx(out, curve.points[i]);
            }
        }
        // Covers the header as well: 16 header bytes plus one curve of two points (4 + 16) give
        // 36, stored as 24 00 00 00 in hex.
        uint32_t bytes = uint32_t(out.size() - headerAt);
        for (int i = 0; i < 4; ++i) {
            out[headerAt + size_t(i)] = uint8_t((bytes >> (8 * i)) & 0xFF);
        }
    }
    return out;
}

// ---- realised fonts ----

RealizedFont::~RealizedFont() = default;

std::shared_ptr<const RealizedFont> RealizedFont::Create(const LogFont& logFont, double scaleX,
                                                         double scaleY) {
    FontMatch match = MatchFont(logFont.faceName, logFont.weight, logFont.italic);
    if (!match) {
        return nullptr;
    }
    std::shared_ptr<FontFace> face = LoadFace(match);
    if (!face) {
        return nullptr;
    }
    std::shared_ptr<RealizedFont> font(new RealizedFont());
    font->logFont_ = logFont;
    font->match_ = match;
    font->face_ = face;
    // Only the size of the scale counts; a mirrored axis gives the same font.
    scaleX = std::fabs(scaleX);
    scaleY = std::fabs(scaleY);
    // Held to the end, since the tables belong to the face and the advance loop loads glyphs.
    // LoadContours does not lock, but Abc, GlyphPath and Outline do and must not be called from
    // here.
    std::lock_guard<std::mutex> lock(face->Lock());
    FT_Face ft = face->Get();
    double units = ft->units_per_EM;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(ft, FT_SFNT_HHEA));
    const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(ft, FT_SFNT_POST));
    double winAscent = os2 && os2->usWinAscent ? os2->usWinAscent : double(ft->ascender);
    double winDescent =
        os2 && (os2->usWinAscent || os2->usWinDescent) ? os2->usWinDescent : -double(ft->descender);
    double cell = std::max(1.0, winAscent + winDescent);
    // The sign rule: negative heights give the em, positive ones the cell; 0 is a cell of 16.
    double height = logFont.height == 0 ? 16.0 : std::fabs(double(logFont.height));
    height = std::min(height, 1.0e6);
    // With 1000 units per em, a cell of 1250 units and scale 1, height -20 gives an em of 20,
    // while height 20 gives 20 * 1000 / 1250 = 16.
    double em = logFont.height < 0 ? height * scaleY : height * scaleY * units / cell;
    font->em_ = em;
    font->scale_ = em / units;
    double scale = font->scale_;
    double avgDesign = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : units / 2;
    if (logFont.width != 0) {
        double natural = avgDesign * scale;
        double wanted = std::min(std::fabs(double(logFont.width)), 1.0e6) * scaleX;
        // Stretch applies to x only: an average width of 500 units in 1000 at em 16 is naturally
        // 8, so a requested width of 12 gives 1.5.
        font->stretch_ = natural > 0 ? wanted / natural : 1.0;
    }
    double sx = scale * font->stretch_;
    TextMetrics& m = font->metrics_;
    m.ascent = Round(winAscent * scale);
    m.descent = Round(winDescent * scale);
    // Summed from the rounded parts, so height always equals ascent plus descent exactly.
    m.height = m.ascent + m.descent;
    m.internalLeading = std::max(0, m.height - Round(em));
    if (hhea != nullptr) {
        // The line gap is reduced by whatever the cell already adds over the hhea height: gap 100,
        // cell 1250 and hhea height 1200 leave 50 units. Descender is normally negative, so
        // subtracting it adds.
        double gap = hhea->Line_Gap - ((winAscent + winDescent) - (hhea->Ascender - hhea->Descender));
        m.externalLeading = std::max(0, Round(gap * scale));
    }
    m.aveCharWidth = Round(avgDesign * sx);
    m.maxCharWidth = Round((hhea ? hhea->advance_Width_Max : ft->max_advance_width) * sx);
    m.weight = logFont.weight <= 0 ? 400 : logFont.weight;
    m.italic = logFont.italic;
    m.underlined = logFont.underline;
    m.struckOut = logFont.strikeOut;
    m.charSet = logFont.charSet;
    bool fixedPitch = FT_IS_FIXED_WIDTH(ft);
    m.pitchAndFamily =
        uint8_t((fixedPitch ? 0 : 1) | (match.trueType ? 4 : 0) | (logFont.pitchAndFamily & 0xF0));
    m.emSquare = int(units);
    if (post != nullptr) {
        m.underscorePosition = Round(post->underlinePosition * scale);
        m.underscoreSize = std::max(1, Round(post->underlineThickness * scale));
    } else {
        m.underscorePosition = -std::max(1, Round(em / 10));
        m.underscoreSize = std::max(1, Round(em / 20));
    }
    if (os2 != nullptr && os2->yStrikeoutSize > 0) {
        m.strikeoutPosition = Round(os2->yStrikeoutPosition * scale);
        m.strikeoutSize = std::max(1, Round(os2->yStrikeoutSize * scale));
    } else {
        m.strikeoutPosition = Round(em * 0.3);
        m.strikeoutSize = m.underscoreSize;
    }
    font->advances_.assign(256, 0);
    // Advances are rounded once here, so Advance and Width need no face lock. A glyph that fails
    // to load keeps 0.
    for (int c = 0; c < 256; ++c) {
        FT_Glyph_Metrics gm{};
        if (LoadContours(ft, uint8_t(c), nullptr, &gm)) {
            font->advances_[size_t(c)] = Round(double(gm.horiAdvance) * sx);
        }
    }
    return font;
}

int RealizedFont::Advance(uint8_t c) const {
    return advances_[c];
}

int RealizedFont::Width(const char* text, size_t count) const {
    int64_t sum = 0;
    for (size_t i = 0; text != nullptr && i < count; ++i) {
        // The cast keeps bytes from 0x80 up from becoming negative indexes. Adding rounded
        // advances makes the width equal the sum of the single Advance values; null text gives 0.
        sum += advances_[static_cast<uint8_t>(text[i])];
    }
    return int(std::min<int64_t>(sum, 0x7FFFFFFF));
}

AbcWidth RealizedFont::Abc(uint8_t c) const {
    AbcWidth abc;
    std::lock_guard<std::mutex> lock(face_->Lock());
    FT_Glyph_Metrics gm{};
    if (!LoadContours(face_->Get(), c, nullptr, &gm)) {
        abc.c = advances_[c];
        return abc;
    }
    double sx = scale_ * stretch_;
    abc.a = Round(double(gm.horiBearingX) * sx);
    abc.b = Round(double(gm.width) * sx);
    // Taken as the remainder, so the three parts add up to the advance despite rounding. It goes
    // negative when the glyph overhangs: advance 10, a 1 and b 10 give -1.
    abc.c = advances_[c] - abc.a - abc.b;
    return abc;
}

QPainterPath RealizedFont::GlyphPath(uint8_t c) const {
    QPainterPath path;
    // Overlapping contours that run the same way stay filled, while contours running the opposite
    // way cut holes.
    path.setFillRule(Qt::WindingFill);
    std::vector<std::vector<OutlinePoint>> contours;
    {
        std::lock_guard<std::mutex> lock(face_->Lock());
        if (!LoadContours(face_->Get(), c, &contours, nullptr)) {
            return path;
        }
    }
    double sx = scale_ * stretch_;
    double sy = scale_;
    // Font y grows upwards and Qt's grows downwards, hence the sign change; the baseline stays at
    // 0.
    auto at = [&](const OutlinePoint& p) { return QPointF(p.x * sx, -p.y * sy); };
    for (const auto& contour : contours) {
        ContourRecords records = ToRecords(contour);
        path.moveTo(at(records.start));
        for (const auto& [type, points] : records.records) {
            if (type == GlyphCurveType::Line) {
                for (const OutlinePoint& p : points) {
                    path.lineTo(at(p));
                }
                continue;
            }
            for (size_t j = 0; j + 1 < points.size(); ++j) {
                OutlinePoint end = points[j + 1];
                if (j + 2 < points.size()) {
                    // Between two controls the curve passes through their midpoint. Points b1, b2,
                    // E draw one curve to the middle of b1 and b2, then another around b2 to E.
                    end = {(points[j].x + points[j + 1].x) / 2, (points[j].y + points[j + 1].y) / 2, true};
                }
                path.quadTo(at(points[j]), at(end));
            }
        }
        // Draws the closing straight line that ToRecords leaves out.
        path.closeSubpath();
    }
    return path;
}

bool RealizedFont::Outline(uint8_t c, OutlineUnits units, GlyphMetrics* metrics,
                           GlyphOutline* outline) const {
    std::vector<std::vector<OutlinePoint>> contours;
    FT_Glyph_Metrics gm{};
    {
        std::lock_guard<std::mutex> lock(face_->Lock());
        // On failure neither output is touched. The lock ends with this block because the points
        // have been copied out.
        if (!LoadContours(face_->Get(), c, &contours, &gm)) {
            return false;
        }
    }
    bool design = units == OutlineUnits::FontUnits;
    // Font units pass through unscaled, without the stretch. In both modes y keeps growing
    // upwards, unlike in GlyphPath.
    double sx = design ? 1.0 : scale_ * stretch_;
    double sy = design ? 1.0 : scale_;
    auto fx = [&](const OutlinePoint& p) { return PointFx{ToFixed(p.x * sx), ToFixed(p.y * sy)}; };
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool any = false;
    GlyphOutline result;
    for (const auto& contour : contours) {
        for (const OutlinePoint& p : contour) {
            double x = p.x * sx;
            double y = p.y * sy;
            // The first point sets all four limits, so the initial zeros do not pull the box to
            // the origin. Control points count too, so the box encloses the curve but can be
            // larger than it.
            minX = any ? std::min(minX, x) : x;
            maxX = any ? std::max(maxX, x) : x;
            minY = any ? std::min(minY, y) : y;
            maxY = any ? std::max(maxY, y) : y;
            any = true;
        }
        ContourRecords records = ToRecords(contour);
        GlyphContour out;
        out.start = fx(records.start);
        for (const auto& [type, points] : records.records) {
            GlyphCurve curve;
            curve.type = type;
            for (const OutlinePoint& p : points) {
                curve.points.push_back(fx(p));
            }
            out.curves.push_back(std::move(curve));
        }
        result.contours.push_back(std::move(out));
    }
    if (metrics != nullptr) {
        if (any) {
            // Widened to whole units on both sides: x from 0.4 to 7.2 gives 8 - 0 = 8. The origin
            // is the box's top left corner, hence floor for x and ceil for y.
            metrics->blackBoxX = std::max(1, int(std::ceil(maxX) - std::floor(minX)));
            metrics->blackBoxY = std::max(1, int(std::ceil(maxY) - std::floor(minY)));
            metrics->glyphOrigin = {int(std::floor(minX)), int(std::ceil(maxY))};
        } else {
            // A glyph without points, such as a space, reports a box of 1 by 1 instead of an empty
            // one.
            metrics->blackBoxX = 1;
            metrics->blackBoxY = 1;
            metrics->glyphOrigin = {};
        }
        // Outside font units this is the stored advance, so it agrees with Advance and Width.
        metrics->cellIncX = design ? int(gm.horiAdvance) : advances_[c];
        metrics->cellIncY = 0;
    }
    if (outline != nullptr) {
        *outline = std::move(result);
    }
    return true;
}

} // namespace platform
