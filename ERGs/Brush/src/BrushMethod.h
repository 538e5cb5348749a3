// The pattern method KDW25Brush: the vector hatch of a closed polyline or a complete circle or
// ellipse whose brush style is a vector pattern. The renderer gives such a graphic this method and
// regenerates it; Regen sweeps each line family of the pattern across the boundary and collects
// the dashed segments inside in one child polyline, and gives the method back as soon as the
// graphic no longer qualifies. The method has no properties of its own and no page.
#pragma once

#include "erg/EntityMethod.h"
#include "erg/PointMath.h"

#include <cstdint>
#include <vector>

namespace kdbrush {

erg::EntityMethod& BrushMethod();
// Init: the library's first-call setup, the host's table; 1 (the method has no properties, and 0
// would make the host free the library).
int32_t BrushInit(GraphicVtbl* host);

// The budget of a hatch: vertices written in all, and scan lines per family.
constexpr uint32_t kVertexBudget = 6000;
constexpr double kLineBudget = 3000;

// One family of pattern lines as the sweep uses it, in world units: direction u, normal n, the
// base point's positions along and across the lines, the offsets along and between the lines, the
// dashes (positive drawn, zero or negative a gap) and their total length.
struct Family {
    erg::Point u, n;
    double p0 = 0, q0 = 0;
    double dx = 0, dy = 0;
    std::vector<double> dashes;
    double period = 0;
};

// The hatch as it is written: moves and draws, counted against the budget.
class HatchWriter {
public:
    explicit HatchWriter(Graphic* hatch) : hatch_(hatch) {}
    void Move(const erg::Point& at) { Write(at, false); }
    void Draw(const erg::Point& at) { Write(at, true); }
    uint32_t Count() const { return count_; }
    bool Exhausted() const { return count_ >= kVertexBudget; }
    void Exhaust() { count_ = kVertexBudget; }

private:
    void Write(const erg::Point& at, bool penDown);
    Graphic* hatch_;
    uint32_t count_ = 0;
};

// Writes the part of the scan line at w from position p1 to p2 (z1 to z2) with the family's dashes.
void WriteSpan(const Family& family, double w, double p1, double z1, double p2, double z2, HatchWriter& out);

// The sweeps: the boundary polyline (the winding rule when nonZero, else even-odd) and the complete
// arc graphic; each writes every family in turn until the budget runs out.
void SweepPolyline(const std::vector<erg::Point>& boundary, const std::vector<Family>& families, bool nonZero,
                   HatchWriter& out);
void SweepArc(Graphic* arc, const std::vector<Family>& families, HatchWriter& out);

// The line families of the brush style under the graphic's brush scale and angle, each twice (the
// second turned by 90 degrees) with hatch-cross; an odd dash count loses its last dash when
// evenDashes is set. Families whose lines do not advance are left out.
std::vector<Family> FamiliesOf(Table* brushStyles, TableEntryID style, double scale, double angle, bool cross,
                               bool evenDashes);

// Rebuilds the hatch child of the graphic, or gives its method back.
void BrushRegen(Graphic* graphic);

} // namespace kdbrush
