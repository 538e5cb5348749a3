/*
 * Draws the construction grid of a drawing, snaps points to it and decides when it is too dense to
 * show. Settings describe an orthogonal, isometric or polar grid; GridToWorld and WorldToGrid
 * convert between its coordinates and the drawing's, and both snapping and drawing are built on
 * them. Draw checks the density, finds the visible grid range and hands it to DrawPolar or
 * DrawOrthogonal, which send lines, circles, points and markers through a Painter that lives for
 * that one draw. Two graphics kept by the grid are reshaped for each line or circle. In polar
 * grids the X settings are angles and the Y settings radii, while grid coordinates are given as
 * radius, then angle.
 */
#include "Model/Grid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <new>

#include "kddb/Arc.h"
#include "kddb/Draw.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/KddbRecords.h"
#include "kddb/Style.h"
#include "kddb/Variables.h"
#include "kddb/Viewport.h"
#include "platform/DeviceContext.h"
#include "platform/GdiObjects.h"
#include "Tools/Core/DrawingFunctions.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
// Steps and distances no larger than this count as zero.
constexpr double kTiny = 1e-7;
// Limit for both world and device coordinates of points and markers.
constexpr double kRange = 32000.0;
constexpr uint16_t kAngDirVariable = 20522;
// Index of the star in kMarkerPatterns, after the six turned pluses.
constexpr int kIsoStar = 6;

// The marker patterns: plus turned by 0, 15, ..., 75 degrees, and the isometric star. One byte per
// row, top row first, the most significant bit leftmost.
constexpr std::array<std::array<uint8_t, 8>, 7> kMarkerPatterns = {{
    {0x10, 0x10, 0x10, 0xFE, 0x10, 0x10, 0x10, 0x00},
    {0x20, 0x20, 0x16, 0x38, 0xD0, 0x08, 0x08, 0x00},
    {0x40, 0x22, 0x2C, 0x10, 0x68, 0x88, 0x04, 0x00},
    {0x00, 0x44, 0x28, 0x10, 0x28, 0x44, 0x00, 0x00},
    {0x04, 0x88, 0x68, 0x10, 0x2C, 0x22, 0x40, 0x00},
    {0x08, 0x08, 0xD0, 0x38, 0x16, 0x20, 0x20, 0x00},
    {0x82, 0x6C, 0x10, 0x6C, 0x82, 0x00, 0x00, 0x00},
}};

// The pattern of a plus turned by the angle: the nearest multiple of 15 degrees, modulo 6.
int PatternForAngle(double angle) {
    // Six patterns are enough because a plus turned by 90 degrees looks the same. 40 degrees is
    // 2.67 units of 15 and gives pattern 3; -15 degrees is -1, which the added 6 turns into 5.
    const long n = std::lround(angle * 12 / kPi);
    return static_cast<int>(((n % 6) + 6) % 6);
}

bool InRange(double x, double y) {
    // A NaN fails both comparisons and so counts as out of range.
    return std::fabs(x) <= kRange && std::fabs(y) <= kRange;
}

// The value snapped to the nearest multiple of the step, halves going away from zero.
double NearestMultiple(double value, double step) {
    // A step of almost zero means no snapping, and also keeps fmod from dividing by zero.
    if (value == 0 || std::fabs(step) <= kTiny)
        return value;
    const double half = std::fabs(step) / 2;
    const double t = value < 0 ? value - half : value + half;
    // fmod takes the sign of t, so the sign of the step does not matter. With step 5, 7.4 becomes
    // 9.9, loses 4.9 and gives 5; -7.5 becomes -10 and stays there.
    return t - std::fmod(t, step);
}

Table* VariablesOf(Drawing* drawing) {
    return drawing != nullptr ? DrawingGetTable(drawing, "_DrawingDefaults_") : nullptr;
}

} // namespace

// What one Draw paints with: the device, the colours, the marks, the marker bitmaps and the budget of
// primitives and loop steps that bounds the drawing whatever the spacing.
class CGrid::Painter {
public:
    Painter(CGrid& grid, Viewport* viewport, platform::DeviceContext* dc, uint32_t major, uint32_t minor)
        : grid_(grid), viewport_(viewport), dc_(dc), major_(major), minor_(minor) {}

    uint32_t Major() const { return major_; }
    uint32_t Minor() const { return minor_; }
    bool Full() const { return full_; }
    int Primitives() const { return primitives_; }

    // Runs the body for start, start + spacing, ... while below the end, one loop step a value.
    template <class Body>
    void Each(double start, double spacing, double end, Body&& body) {
        for (long i = 0;; ++i) {
            // Multiplying by the index keeps rounding errors from adding up over many steps.
            const double value = start + static_cast<double>(i) * spacing;
            // The end itself is excluded, and a NaN ends the loop too. If the spacing is too small
            // to move the value on, the step budget ends it.
            if (!(value < end) || !Step())
                return;
            body(value);
        }
    }

    // One loop step; false once the budget is spent.
    bool Step() {
        if (++steps_ > kMaxStepsPerDraw)
            full_ = true;
        return !full_;
    }

    void SetLinePen(uint16_t lineStyle, uint32_t colour, bool unlimited) {
        // Both marks get the same pen, so lines and circles drawn after this call match.
        GraphicSetPenStyle(grid_.lineMark_, lineStyle);
        GraphicSetPenColor(grid_.lineMark_, colour);
        GraphicSetUnlimited(grid_.lineMark_, unlimited ? 1 : 0);
        GraphicSetPenStyle(grid_.circleMark_, lineStyle);
        GraphicSetPenColor(grid_.circleMark_, colour);
    }

    // A line between two grid points.
    void Line(double u1, double v1, double u2, double v2) {
        if (!Spend())
            return;
        Vertex a{}, b{};
        grid_.GridToWorld(u1, v1, &a);
        grid_.GridToWorld(u2, v2, &b);
        WorldLine(a.x, a.y, b.x, b.y);
    }

    // A circle about the grid's origin.
    void Circle(double radius) {
        if (!Spend())
            return;
        ArcSetXYR(grid_.circleMark_, grid_.settings_.originX, grid_.settings_.originY, 0, radius);
        GraphicDrawEx2(grid_.circleMark_, nullptr, viewport_, 1, 0xFFFFFFFFu);
    }

    // A point in a colour: a pixel on the screen, a small cross when printing.
    void Point(double u, double v, uint32_t colour) {
        // The primitive is counted before the range tests, so points outside the range use up
        // budget as well.
        if (!Spend())
            return;
        Vertex w{};
        grid_.GridToWorld(u, v, &w);
        if (!InRange(w.x, w.y))
            return;
        if (grid_.printing != 0) {
            // The pen is set for each point because major and minor points pass different colours
            // through here.
            SetLinePen(grid_.settings_.majorLineStyle, colour, false);
            double arm = ViewportGetScaleSystemDistance(viewport_, 0.004, 2);
            // A zero length would make the cross vanish, so it gets arms of one unit.
            if (arm == 0)
                arm = 1.0;
            WorldLine(w.x - arm, w.y, w.x + arm, w.y);
            WorldLine(w.x, w.y - arm, w.x, w.y + arm);
            return;
        }
        Vertex d{};
        ViewportEVtoWV(viewport_, &w, &d);
        // The range test also keeps the casts to int within bounds. Adding 0.5 picks the nearest
        // pixel for positive values: 10.6 becomes 11.
        if (InRange(d.x, d.y))
            dc_->SetPixel(static_cast<int>(d.x + 0.5), static_cast<int>(d.y + 0.5), colour);
    }

    // A marker of the pattern at a grid point: XOR-copied on the screen, a cross of lines when printing.
    void Marker(double u, double v, int pattern) {
        if (!Spend())
            return;
        Vertex w{};
        grid_.GridToWorld(u, v, &w);
        if (!InRange(w.x, w.y))
            return;
        if (grid_.printing != 0) {
            SetLinePen(grid_.settings_.majorLineStyle, 0, false);
            const double arm = ViewportGetScaleSystemDistance(viewport_, 0.03125, 2);
            double phi = grid_.settings_.baseAngle;
            // On a polar grid each cross is aligned with its own ray, so v, the angle, decides its
            // direction.
            if (grid_.settings_.kind == kGridPolar)
                phi = grid_.RayDirection(v);
            // An isometric grid gets strokes at 30 and 150 degrees; the others get two at right
            // angles. Each stroke runs through the point, from one arm's end to the opposite one.
            const double first = grid_.settings_.kind == kGridIsometric ? kPi / 6 : phi;
            const double second = grid_.settings_.kind == kGridIsometric ? 5 * kPi / 6 : phi + kPi / 2;
            for (double angle : {first, second})
                WorldLine(w.x + arm * std::cos(angle), w.y + arm * std::sin(angle),
                          w.x + arm * std::cos(angle + kPi), w.y + arm * std::sin(angle + kPi));
            return;
        }
        Vertex d{};
        ViewportEVtoWV(viewport_, &w, &d);
        if (!InRange(d.x, d.y))
            return;
        platform::DeviceContext* source = MarkerSource(pattern);
        // Moving back by 3 centres the 7 x 7 pattern on the point's pixel. With XOR the black
        // parts of the source leave the picture alone and the white ones invert it, so a second
        // marker on the same spot removes the first.
        if (source != nullptr)
            dc_->BitBlt(static_cast<int>(d.x + 0.5) - 3, static_cast<int>(d.y + 0.5) - 3, 7, 7, source, 0, 0,
                        platform::kSrcInvert);
    }

private:
    bool Spend() {
        // Once the primitive limit is reached full_ is set, which also makes Step fail and so ends
        // the loops around the call.
        if (full_ || primitives_ >= kMaxPrimitivesPerDraw) {
            full_ = true;
            return false;
        }
        ++primitives_;
        return true;
    }

    void WorldLine(double x1, double y1, double x2, double y2) {
        Vertex* a = GraphicVertexAt(grid_.lineMark_, 0);
        Vertex* b = GraphicVertexAt(grid_.lineMark_, 1);
        if (a == nullptr || b == nullptr)
            return;
        a->x = x1;
        a->y = y1;
        b->x = x2;
        b->y = y2;
        // The vertices are written directly, so the extents of the line must be marked as out of
        // date before it is drawn.
        GraphicSetExtentsDirty(grid_.lineMark_, 1);
        GraphicDrawEx2(grid_.lineMark_, nullptr, viewport_, 1, 0xFFFFFFFFu);
    }

    // A memory context whose first 7 x 7 pixels are white where the pattern has its bits.
    platform::DeviceContext* MarkerSource(int pattern) {
        if (pattern < 0 || pattern >= static_cast<int>(kMarkerPatterns.size()))
            return nullptr;
        // Contexts are made on first use and kept for the rest of the draw. The entry is filled
        // only after both bitmaps exist, so a failure leaves it null. The painter keeps ownership
        // of the context it returns.
        auto& memory = markers_[static_cast<size_t>(pattern)];
        if (memory == nullptr) {
            uint8_t rows[16] = {};
            // Rows of a monochrome bitmap are padded to 16 bits, so each pattern byte is followed
            // by a zero byte.
            for (size_t row = 0; row < 8; ++row)
                rows[row * 2] = kMarkerPatterns[static_cast<size_t>(pattern)][row];
            platform::BitmapPtr bits = platform::CreateMonochromeBitmap(8, 8, rows, sizeof rows);
            platform::BitmapPtr surface = platform::CreateCompatibleBitmap(128, 8);
            if (bits == nullptr || surface == nullptr)
                return nullptr;
            memory = std::make_unique<platform::RasterContext>();
            memory->SelectObject(surface);
            memory->SelectObject(platform::CreatePatternBrush(bits));
            // A monochrome pattern brush paints its 0 bits in the text colour and its 1 bits in
            // the background colour, which gives white marks on black as the XOR copy needs.
            memory->SetTextColor(platform::Rgb(0, 0, 0));
            memory->SetBkColor(platform::Rgb(255, 255, 255));
            memory->PatBlt(0, 0, 8, 8, platform::kPatCopy);
        }
        return memory.get();
    }

    CGrid& grid_;
    Viewport* viewport_;
    platform::DeviceContext* dc_;
    uint32_t major_;
    uint32_t minor_;
    // Both counters start at zero with each painter, so the budget applies to one draw.
    int primitives_ = 0;
    int steps_ = 0;
    bool full_ = false;
    std::array<std::unique_ptr<platform::RasterContext>, 7> markers_;
};

CGrid::CGrid() {
    settings_.SetDefaults();
    lineMark_ = GraphicNewEx(GK_GROUP, nullptr, 0);
    circleMark_ = GraphicNewEx(GK_ARC, nullptr, 1);
    // The destructor does not run for a constructor that throws, so the marks are disposed here.
    if (lineMark_ == nullptr || circleMark_ == nullptr) {
        GraphicDispose(&lineMark_);
        GraphicDispose(&circleMark_);
        throw std::bad_alloc();
    }
    Vertex v{};
    v.flags = VF_DEFAULT;
    // The line mark needs its two vertices from the start, because WorldLine only moves vertices 0
    // and 1.
    GraphicVertexAdd(lineMark_, &v);
    GraphicVertexAdd(lineMark_, &v);
    for (Graphic* mark : {lineMark_, circleMark_}) {
        GraphicSetLayer(mark, 0);
        GraphicSetPenColor(mark, static_cast<uint32_t>(settings_.majorColour));
        GraphicSetPenStyle(mark, settings_.majorLineStyle);
    }
    GraphicSetUnlimited(lineMark_, 1);
    GraphicSetUnlimited(circleMark_, 1);
    ArcSetXYR(circleMark_, 0, 0, 0, 0);
}

CGrid::~CGrid() {
    GraphicDispose(&lineMark_);
    GraphicDispose(&circleMark_);
}

void CGrid::SetSettings(const CGridSettings& settings) {
    settings_ = settings;
    Invalidate();
}

void CGrid::Invalidate() {
    needsCheck_ = 1;
    // The old density result belongs to the old settings; CheckDensity works out a new one.
    tooDense_ = 0;
}

GridColors CGrid::GetColors() const {
    GridColors colors;
    colors.major = settings_.majorColour;
    colors.minor = settings_.minorColour;
    colors.adjust = adjustColours != 0;
    return colors;
}

double CGrid::RayDirection(double angle) const {
    // The clockwise setting mirrors the whole direction, base angle included: base 30 and angle 15
    // give 45 degrees, or -45 when clockwise.
    const double direction = settings_.baseAngle + angle;
    return AngleClockwise() ? -direction : direction;
}

bool CGrid::AngleClockwise() const {
    // A draw stores the answer here as 0 or 1; -1 means no draw is running and the drawing's
    // variable is read. Without a drawing or its table the angles run counter-clockwise.
    if (clockwiseDuringDraw_ >= 0)
        return clockwiseDuringDraw_ != 0;
    double direction = 0;
    Table* table = VariablesOf(drawing_);
    return table != nullptr && TableGetNumericVar(table, kAngDirVariable, &direction) != 0 && direction != 0;
}

// ---- coordinates ----

void CGrid::GridToWorld(double u, double v, Vertex* out) const {
    // Sets x and y only; z and the other fields of the vertex stay as the caller left them.
    const double theta = settings_.baseAngle;
    const double ox = settings_.originX;
    const double oy = settings_.originY;
    switch (settings_.kind) {
    case kGridIsometric: {
        // The axes point to 210 and 330 degrees before the base angle is applied. u = 1, v = 0
        // gives a = -0.866 and b = -0.5, a vector of length 1, so steps keep their true length
        // along both axes.
        const double a = (v - u) * 0.8660254037845;
        const double b = (u + v) * -0.5;
        out->x = ox + a * std::cos(theta) - b * std::sin(theta);
        out->y = oy + a * std::sin(theta) + b * std::cos(theta);
        break;
    }
    case kGridPolar: {
        const double phi = RayDirection(v);
        out->x = ox + u * std::cos(phi);
        out->y = oy + u * std::sin(phi);
        break;
    }
    default:
        out->x = ox + u * std::cos(theta) - v * std::sin(theta);
        out->y = oy + u * std::sin(theta) + v * std::cos(theta);
        break;
    }
}

void CGrid::WorldToGrid(const Vertex* point, double* u, double* v) const {
    const double theta = settings_.baseAngle;
    const double dx = point->x - settings_.originX;
    const double dy = point->y - settings_.originY;
    // Turns the offset from the origin back by the base angle, the inverse of the rotation in
    // GridToWorld.
    const double d = dx * std::cos(theta) + dy * std::sin(theta);
    const double e = dy * std::cos(theta) - dx * std::sin(theta);
    switch (settings_.kind) {
    // Solves the isometric equations of GridToWorld for u and v: d = -0.866 and e = -0.5 give u =
    // 0.5 + 0.5 = 1 and v = -0.5 + 0.5 = 0.
    case kGridIsometric:
        *u = d * -0.5773502691895849 - e;
        *v = d * 0.5773502691895849 - e;
        break;
    case kGridPolar: {
        *u = std::hypot(dx, dy);
        double angle = dx == 0 && dy == 0 ? 0 : std::atan2(dy, dx);
        // Negating before the base angle is taken off makes this the inverse of RayDirection. With
        // base 0 and clockwise angles, a point straight up has 90 degrees, becomes -90 and is
        // reported as 270.
        if (AngleClockwise())
            angle = -angle;
        angle -= theta;
        while (angle < 0)
            angle += kTwoPi;
        while (angle > kTwoPi)
            angle -= kTwoPi;
        *v = angle;
        break;
    }
    default:
        *u = d;
        *v = e;
        break;
    }
}

void CGrid::GetVisibleRange(const Extents* box, double* umin, double* vmin, double* umax, double* vmax) const {
    const double x1 = box->x1, x2 = box->x2, y1 = box->y1, y2 = box->y2;
    if (settings_.kind == kGridPolar) {
        // The farthest point of the box from the origin is the corner made of the farther x and y.
        const double ox = settings_.originX, oy = settings_.originY;
        // For x from 2 to 10 and y from -3 to 1 about an origin at 0, the corner (10, -3) is
        // taken, a radius of about 10.44.
        const double fx = std::fabs(x1 - ox) > std::fabs(x2 - ox) ? x1 : x2;
        const double fy = std::fabs(y1 - oy) > std::fabs(y2 - oy) ? y1 : y2;
        *umin = 0;
        *umax = std::hypot(fx - ox, fy - oy);
        *vmin = settings_.baseAngle;
        *vmax = settings_.baseAngle - 0.5 * settings_.stepY + kTwoPi;
        return;
    }
    // All four corners are converted, since under a turned or isometric grid the extremes can lie
    // at different corners. The first one sets the four results, so their values on entry do not
    // matter.
    const double corners[4][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    for (int i = 0; i < 4; ++i) {
        Vertex p{};
        p.x = corners[i][0];
        p.y = corners[i][1];
        double u = 0, v = 0;
        WorldToGrid(&p, &u, &v);
        if (i == 0 || u < *umin)
            *umin = u;
        if (i == 0 || u > *umax)
            *umax = u;
        if (i == 0 || v < *vmin)
            *vmin = v;
        if (i == 0 || v > *vmax)
            *vmax = v;
    }
}

// ---- snapping ----

void CGrid::SnapPoint(const Vertex* cursor, Vertex* out) const {
    double u = 0, v = 0;
    WorldToGrid(cursor, &u, &v);
    const bool polar = settings_.kind == kGridPolar;
    // WorldToGrid gives radius and angle, but stepX is the angular step and stepY the radial one.
    // The swap matches them, and toWorld swaps back.
    if (polar)
        std::swap(u, v);
    const double firstX = NearestMultiple(u, settings_.stepX);
    const double firstY = NearestMultiple(v, settings_.stepY);
    const bool secondOnX = settings_.minorModeX == kGridOffsetLines;
    const bool secondOnY = settings_.minorModeY == kGridOffsetLines;
    // Offset lines form a second family, moved by the offset. With step 10, offset 3 and u = 12
    // the first family gives 10 and the second 3 + 10 = 13. An axis without offset lines uses 0,
    // which lies on its first family.
    const double secondX = secondOnX ? settings_.offsetX + NearestMultiple(u - settings_.offsetX, settings_.stepX) : 0;
    const double secondY = secondOnY ? settings_.offsetY + NearestMultiple(v - settings_.offsetY, settings_.stepY) : 0;
    auto toWorld = [&](double a, double b, Vertex* target) {
        if (polar)
            GridToWorld(b, a, target);
        else
            GridToWorld(a, b, target);
    };
    if (!secondOnX && !secondOnY) {
        toWorld(firstX, firstY, out);
        return;
    }
    // The four combinations are compared by distance in the drawing, not in grid units, which
    // differ between angle and radius and are not at right angles on an isometric grid. On a tie
    // the earlier candidate stays.
    const double candidates[4][2] = {{firstX, firstY}, {firstX, secondY}, {secondX, secondY}, {secondX, firstY}};
    double best = 0;
    for (int i = 0; i < 4; ++i) {
        // Starting from the cursor gives the candidate the same z, so height adds nothing to the
        // distance.
        Vertex p = *cursor;
        toWorld(candidates[i][0], candidates[i][1], &p);
        const double dx = p.x - cursor->x, dy = p.y - cursor->y, dz = p.z - cursor->z;
        const double distance = dx * dx + dy * dy + dz * dz;
        if (i == 0 || distance < best) {
            best = distance;
            out->x = p.x;
            out->y = p.y;
        }
    }
}

// ---- density ----

void CGrid::CheckDensity(Drawing* drawing, Viewport* viewport) {
    // The drawing is remembered because AngleClockwise reads its variable; a null drawing leaves
    // the earlier one in place.
    if (drawing != nullptr)
        drawing_ = drawing;
    const CGridSettings& s = settings_;
    // No usable step or no viewport is reported as too dense.
    if (std::fabs(s.stepX) <= kTiny || std::fabs(s.stepY) <= kTiny || viewport == nullptr) {
        tooDense_ = 1;
        return;
    }
    // The smallest spacing still shown, converted for this viewport; spacings equal to it are
    // already too dense.
    const double limit = ViewportGetScaleSystemDistance(viewport, GetGridGreekingSize(drawing), 2);
    if (std::fabs(limit) <= kTiny) {
        tooDense_ = 1;
        return;
    }
    tooDense_ = 0;
    const double limit2 = limit * limit;
    // With a frequency of 2 or more the drawn spacing grows by that factor, so step 1 at frequency
    // 5 is tested as 5.
    const double sx = s.stepX * (s.frequencyX > 1 ? s.frequencyX : 1);
    const double sy = s.stepY * (s.frequencyY > 1 ? s.frequencyY : 1);
    auto tooClose = [&](double u, double v) {
        // Measures between the converted points, which works for any axis direction; squares are
        // compared to avoid the root.
        Vertex p0{}, p1{};
        GridToWorld(0, 0, &p0);
        GridToWorld(u, v, &p1);
        const double dx = p1.x - p0.x, dy = p1.y - p0.y;
        return dx * dx + dy * dy <= limit2;
    };
    switch (s.kind) {
    case kGridOrthogonal:
    case kGridIsometric: {
        const double xSpacing = s.minorModeX == kGridOffsetLines ? s.stepX - s.offsetX : sx;
        const double ySpacing = s.minorModeY == kGridOffsetLines ? s.stepY - s.offsetY : sy;
        if (tooClose(xSpacing, 0) || tooClose(0, ySpacing))
            tooDense_ = 1;
        break;
    }
    case kGridPolar: {
        // The circles lie the radial spacing apart; the points of neighbouring rays lie farthest apart
        // on the largest circle shown, one arc of the angular spacing.
        if (std::fabs(sy) <= limit) {
            tooDense_ = 1;
            break;
        }
        const Extents* box = ViewportGetExtents(viewport);
        double umin = 0, vmin = 0, umax = 0, vmax = 0;
        if (box != nullptr)
            GetVisibleRange(box, &umin, &vmin, &umax, &vmax);
        // Arc length is radius times angle: at radius 100 a step of 0.26 gives 26. Without extents
        // umax stays 0, which a positive limit reports as too dense.
        if (umax * std::fabs(sx) <= limit)
            tooDense_ = 1;
        break;
    }
    default:
        break;
    }
}

// ---- drawing ----

void CGrid::Draw(Drawing* drawing, Viewport* viewport) {
    // Cleared first, so a draw that returns early reports no primitives.
    lastPrimitives_ = 0;
    lastCapped_ = false;
    const CGridSettings& s = settings_;
    if (viewport == nullptr || std::fabs(s.stepX) <= kTiny || std::fabs(s.stepY) <= kTiny)
        return;
    // The density is worked out afresh here, since the viewport's scale may have changed.
    // drawWhenDense lets the grid through regardless of the result.
    CheckDensity(drawing, viewport);
    if (tooDense_ != 0 && drawWhenDense == 0)
        return;
    platform::DeviceContext* dc = ViewportGetDC(viewport);
    const Extents* box = ViewportGetExtents(viewport);
    if (dc == nullptr || box == nullptr)
        return;

    // The marks join the drawing just for this draw. The early returns lie above this point, so
    // attaching and the detaching at the end stay paired.
    GraphicAttach(lineMark_, drawing);
    GraphicAttach(circleMark_, drawing);
    uint32_t major = static_cast<uint32_t>(s.majorColour);
    uint32_t minor = static_cast<uint32_t>(s.minorColour);
    if (IsPaletteSupported(dc) != 0 && palette_ != nullptr) {
        palette_->SelectInto(*dc, false);
        palette_->AnimateGridColors(GetColors(), isPreview != 0);
        palette_->Restore();
        // On a palette device the marks are painted by palette index, using the entries for the
        // grid colours, in place of the RGB values.
        major = platform::PaletteIndexColor(3);
        minor = platform::PaletteIndexColor(4);
    }
    ViewportAttachDC(viewport);
    clockwiseDuringDraw_ = AngleClockwise() ? 1 : 0; // read once, not at every point
    {
        // The block ends the painter's life, and with it the marker contexts, before the
        // viewport's device is detached.
        Painter painter(*this, viewport, dc, major, minor);
        double umin = 0, vmin = 0, umax = 0, vmax = 0;
        GetVisibleRange(box, &umin, &vmin, &umax, &vmax);
        if (s.kind == kGridPolar)
            DrawPolar(painter, umin, vmin, umax, vmax);
        else
            DrawOrthogonal(painter, umin, vmin, umax, vmax);
        lastPrimitives_ = painter.Primitives();
        lastCapped_ = painter.Full();
    }
    // Outside a draw the drawing's variable is read again, so snapping follows a later change of
    // the angle direction.
    clockwiseDuringDraw_ = -1;
    ViewportDetachDC(viewport);
    GraphicAttach(lineMark_, nullptr);
    GraphicAttach(circleMark_, nullptr);
}

namespace {

// The spacings of one axis: a major division spans `divisions` steps in the subdivision mode; both
// spacings are multiplied by the frequency. Spacings are positive; at least one division.
struct AxisSpacing {
    double major;
    double minor;
    double step;
    int divisions;
};

AxisSpacing SpacingOf(double step, int minorMode, int divisions, int frequency) {
    AxisSpacing a{};
    a.step = std::fabs(step);
    a.divisions = std::max(divisions, 1);
    // Step 1 with 5 divisions and frequency 2 gives major 10 and minor 2. Outside the subdivision
    // mode the divisions do not count and both spacings are equal.
    const double times = frequency >= 2 ? frequency : 1;
    a.minor = a.step * times;
    a.major = (minorMode == kGridSubdivide ? a.step * a.divisions : a.step) * times;
    return a;
}

} // namespace

void CGrid::DrawOrthogonal(Painter& p, double umin, double vmin, double umax, double vmax) {
    const CGridSettings& s = settings_;
    // The loops run upwards, so the ranges must be in ascending order.
    if (umin > umax)
        std::swap(umin, umax);
    if (vmin > vmax)
        std::swap(vmin, vmax);
    const AxisSpacing x = SpacingOf(s.stepX, s.minorModeX, s.divisionsX, s.frequencyX);
    const AxisSpacing y = SpacingOf(s.stepY, s.minorModeY, s.divisionsY, s.frequencyY);
    // Rounding outwards to multiples of the major spacing ties the lines to the grid's origin and
    // not to the view's edge. A range from 13 to 47 with spacing 10 becomes 10 to 50, and the loop
    // draws 10, 20, 30 and 40; -13 would start at -20.
    umin = std::floor(umin / x.major) * x.major;
    umax = std::ceil(umax / x.major) * x.major;
    vmin = std::floor(vmin / y.major) * y.major;
    vmax = std::ceil(vmax / y.major) * y.major;
    const double ox = s.offsetX;
    const double oy = s.offsetY;

    auto each = [&p](double start, double spacing, double end, auto&& body) { p.Each(start, spacing, end, body); };

    // Major pass.
    if (s.style == kGridLines) {
        p.SetLinePen(s.majorLineStyle, p.Major(), true);
        each(umin, x.major, umax, [&](double u) { p.Line(u, vmin, u, vmax); });
        each(vmin, y.major, vmax, [&](double v) { p.Line(umin, v, umax, v); });
    } else if (s.style == kGridMarkers) {
        // The pattern is the same for the whole grid here, because its axes do not turn from point
        // to point.
        const int pattern = s.kind == kGridIsometric ? kIsoStar : PatternForAngle(s.baseAngle);
        each(umin, x.major, umax, [&](double u) { each(vmin, y.major, vmax, [&](double v) { p.Marker(u, v, pattern); }); });
    } else {
        each(umin, x.major, umax,
             [&](double u) { each(vmin, y.major, vmax, [&](double v) { p.Point(u, v, p.Major()); }); });
    }

    // Minor pass.
    if (s.style == kGridLines) {
        p.SetLinePen(s.minorLineStyle, p.Minor(), true);
        if (s.minorModeX == kGridSubdivide)
            each(umin, x.major, umax, [&](double u) {
                // Starts at 1 because 0 is the major line. With major 10, minor 2 and 5 divisions
                // the lines at 10 are followed by 12, 14, 16 and 18. Step is counted here too, so
                // a huge number of divisions stays within the budget.
                for (int k = 1; k < x.divisions && p.Step(); ++k)
                    p.Line(u + k * x.minor, vmin, u + k * x.minor, vmax);
            });
        else if (s.minorModeX == kGridOffsetLines && ox != 0)
            each(umin + ox - x.step, x.step, umax + ox, [&](double u) { p.Line(u, vmin, u, vmax); });
        if (s.minorModeY == kGridSubdivide)
            each(vmin, y.major, vmax, [&](double v) {
                for (int l = 1; l < y.divisions && p.Step(); ++l)
                    p.Line(umin, v + l * y.minor, umax, v + l * y.minor);
            });
        else if (s.minorModeY == kGridOffsetLines && oy != 0)
            each(vmin + oy - y.step, y.step, vmax + oy, [&](double v) { p.Line(umin, v, umax, v); });
        return;
    }
    // Minor points lie where both axes have a minor mode, so either axis without one gives none.
    if (s.minorModeY == kGridNoMinor)
        return;
    const uint32_t colour = p.Minor();
    if (s.minorModeX == kGridSubdivide) {
        each(umin, x.major, umax, [&](double u) {
            for (int k = 0; k < x.divisions && p.Step(); ++k) {
                const double px = u + k * x.minor;
                if (s.minorModeY == kGridSubdivide) {
                    each(vmin, y.major, vmax, [&](double v) {
                        // Both indices start at 0 to reach points on the major lines, and the pair
                        // 0, 0 is skipped because the major pass has marked it. Two divisions each
                        // way give (0, 1), (1, 0) and (1, 1).
                        for (int l = 0; l < y.divisions && p.Step(); ++l)
                            if (k != 0 || l != 0)
                                p.Point(px, v + l * y.minor, colour);
                    });
                } else if (s.minorModeY == kGridOffsetLines && oy != 0) {
                    each(vmin + oy - y.step, y.step, vmax + oy, [&](double w) { p.Point(px, w, colour); });
                }
            }
        });
    } else if (s.minorModeX == kGridOffsetLines && ox != 0) {
        each(umin + ox - x.step, x.step, umax + ox, [&](double px) {
            if (s.minorModeY == kGridSubdivide) {
                each(vmin, y.major, vmax, [&](double v) {
                    for (int l = 1; l < y.divisions && p.Step(); ++l)
                        p.Point(px, v + l * y.step, colour);
                });
            } else if (oy != 0) {
                each(vmin + oy - y.step, y.step, vmax + oy, [&](double w) { p.Point(px, w, colour); });
            }
        });
    }
}

void CGrid::DrawPolar(Painter& p, double umin, double vmin, double umax, double vmax) {
    const CGridSettings& s = settings_;
    // x: angles, y: radii; a point is (radius, angle).
    const AxisSpacing a = SpacingOf(s.stepX, s.minorModeX, s.divisionsX, s.frequencyX);
    const AxisSpacing r = SpacingOf(s.stepY, s.minorModeY, s.divisionsY, s.frequencyY);
    const double rmax = std::ceil(umax / a.major) * a.major;
    // Stopping a tenth of a division short of the full turn keeps rounding from drawing the first
    // ray twice. At 15 degrees the rays end at 345, as 360 lies beyond the stop at 358.5.
    const double aStop = kTwoPi - 0.1 * a.major;
    // The angular span is added to the radius, so rays reach at least the farthest corner of the
    // view.
    const double rayLength = std::fabs(vmin - vmax) + std::fabs(umin - umax);
    const double ox = s.offsetX;
    const double oy = s.offsetY;

    auto each = [&p](double start, double spacing, double end, auto&& body) { p.Each(start, spacing, end, body); };
    auto rays = [&](auto&& body) { each(0, a.major, aStop, body); };
    // Circles begin one division out, since a radius of 0 is just the origin.
    auto circles = [&](auto&& body) { each(r.major, r.major, rmax, body); };

    if (s.style == kGridLines) {
        p.SetLinePen(s.majorLineStyle, p.Major(), false);
        rays([&](double angle) { p.Line(0, angle, rayLength, angle); });
        circles([&](double radius) { p.Circle(radius); });
        p.SetLinePen(s.minorLineStyle, p.Minor(), false);
        if (s.minorModeX == kGridSubdivide)
            rays([&](double angle) {
                // Rays between the major ones, starting at 1 because 0 is the major ray itself.
                for (int k = 1; k < a.divisions && p.Step(); ++k)
                    p.Line(0, angle + k * a.minor, rayLength, angle + k * a.minor);
            });
        else if (s.minorModeX == kGridOffsetLines && ox != 0)
            each(ox, a.major, aStop, [&](double angle) { p.Line(0, angle, rayLength, angle); });
        if (s.minorModeY == kGridSubdivide)
            each(0, r.major, rmax, [&](double radius) {
                for (int k = 1; k < r.divisions && p.Step(); ++k)
                    p.Circle(radius + k * r.minor);
            });
        else if (s.minorModeY == kGridOffsetLines && oy != 0)
            each(oy, r.major, rmax, [&](double radius) { p.Circle(radius); });
        return;
    }

    if (s.style == kGridMarkers) {
        rays([&](double angle) {
            // Each ray has its own pattern, so the markers turn with the direction of the ray.
            const int pattern = PatternForAngle(RayDirection(angle));
            circles([&](double radius) { p.Marker(radius, angle, pattern); });
        });
    } else {
        circles([&](double radius) { rays([&](double angle) { p.Point(radius, angle, p.Major()); }); });
    }

    const uint32_t colour = p.Minor();
    if (s.minorModeX == kGridSubdivide) {
        rays([&](double angle) {
            // Fills the rays between the major ones at each minor radius; points on the major rays
            // themselves come from the radial pass below.
            for (int k = 1; k < a.divisions && p.Step(); ++k)
                each(r.minor, r.minor, rmax, [&](double radius) { p.Point(radius, angle + k * a.minor, colour); });
        });
    } else if (s.minorModeX == kGridOffsetLines) {
        circles([&](double radius) {
            each(ox, a.major, aStop, [&](double angle) {
                p.Point(radius, angle, colour);
                // Where both axes have offsets, the offset rays also carry points on the offset
                // circles.
                if (s.minorModeY == kGridOffsetLines)
                    p.Point(radius + oy, angle, colour);
            });
        });
    }
    if (s.minorModeY == kGridSubdivide) {
        rays([&](double angle) {
            // Starts at radius 0 so that the divisions inside the first circle get their points as
            // well.
            each(0, r.major, rmax, [&](double radius) {
                for (int k = 1; k < r.divisions && p.Step(); ++k)
                    p.Point(radius + k * r.minor, angle, colour);
            });
        });
    } else if (s.minorModeY == kGridOffsetLines) {
        each(oy, r.major, rmax, [&](double radius) { rays([&](double angle) { p.Point(radius, angle, colour); }); });
    }
    // The circles leave out radius 0, so the origin gets its one marker here, turned by the base
    // angle alone.
    if (s.style == kGridMarkers)
        p.Marker(0, 0, PatternForAngle(s.baseAngle));
}
