/*
 * Edits the scale, rotation and position of block insertions. An insertion stores its placement as
 * four vertices, the origin and the images of the three unit axes, which DecomposePlacement turns
 * into nine numbers and ComposePlacement writes back. Load merges the selected insertions into
 * values_, with HUGE_VAL standing for a number they don't share, and Apply leaves such numbers
 * alone. The preview shows an insertion of a small pyramid block that the page puts in the
 * drawing's block table and removes in its destructor.
 */
#include <cmath>

#include "EngineSupport.h"
#include "kdprop/PageSupport.h"
#include "kdprop/DataExchange.h"
#include "kdprop/EntityPages.h"
#include "kdprop/GraphicPropertySheet.h"
#include "kdprop/PropLibrary.h"
#include "kdprop/UnitExchange.h"

#include "kddb/Block.h"
#include "kddb/Graphic.h"
#include "kddb/Insert.h"
#include "kddb/Matrix.h"
#include "kddb/Style.h"
#include "kddb/Vertex.h"

namespace {

// Lengths and angles up to this size count as zero.
constexpr double kTiny = 1e-7;
constexpr const char kPreviewBlock[] = "$PREVIEW_BLOCK";
// The controls in the order they are exchanged: scales, positions, rotations.
constexpr int kScales[] = {101, 102, 103};
// In all three id arrays the index is the axis, matching the arrays in InsertPlacement.
constexpr int kPositions[] = {107, 108, 109};
constexpr int kRotations[] = {104, 105, 106};

struct Vector {
    double x, y, z;
};

Vector Minus(const Vertex* a, const Vertex* b) {
    return {a->x - b->x, a->y - b->y, a->z - b->z};
}

double Length(const Vector& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// A matrix built on the previous one; the previous one is disposed.
Matrix* Then(Matrix* previous, Matrix* next) {
    // Both arguments are evaluated before the body runs, so next has already been computed from
    // previous when previous is disposed.
    MatrixDispose(&previous);
    return next;
}

} // namespace

// Returns false, with placement untouched, when one of the four vertices is missing. For axes
// (0,2,0), (-2,0,0) and (0,0,2) the lengths give a scale of 2,2,2; rx and ry come out 0 and rz is
// atan2(1, 0), a quarter turn about Z.
bool DecomposePlacement(Graphic* insertion, InsertPlacement& placement) {
    const Vertex* v[4];
    for (int i = 0; i < 4; ++i) {
        v[i] = GraphicVertexAt(insertion, i);
        if (v[i] == nullptr)
            return false;
    }
    const Vector a = Minus(v[1], v[0]);
    const Vector b = Minus(v[2], v[0]);
    const Vector c = Minus(v[3], v[0]);
    placement.position[0] = v[0]->x;
    placement.position[1] = v[0]->y;
    placement.position[2] = v[0]->z;
    double sx = Length(a);
    double sy = Length(b);
    double sz = Length(c);
    if (sx > kTiny && sy > kTiny && sz > kTiny) {
        // A mirrored placement shows as a negative Z scale.
        const double triple = a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x);
        // Dividing by the negative sz below also flips the z direction, which makes the axes
        // right-handed again so that rotations alone can describe them. A mirror in X, with a =
        // (-1,0,0), reads back as a Z scale of -1 with half turns about X and Z.
        if (triple < 0)
            sz = -sz;
        const Vector x{a.x / sx, a.y / sx, a.z / sx};
        const Vector z{c.x / sz, c.y / sz, c.z / sz};
        // r is the length of the Z axis seen along X. When it is near zero, Z lies along X and the
        // X and Z turns can't be told apart, so rx stays 0 and rz takes the whole turn.
        double r = std::sqrt(z.y * z.y + z.z * z.z);
        double rx = 0.0;
        double xy = x.y;
        double xz = x.z;
        if (r <= kTiny) {
            r = 0.0;
        } else {
            // Undoes the rotations in the reverse of the order ComposePlacement applies them: the
            // X turn is taken out of the x axis here, the Y turn in the formula for rz, and what
            // remains is the Z turn. Changing the order in one function means changing it in the
            // other.
            rx = -std::atan2(z.y, z.z);
            xy = x.z * std::sin(rx) + x.y * std::cos(rx);
            xz = x.z * std::cos(rx) - x.y * std::sin(rx);
        }
        // r is not negative, so ry stays within a quarter turn either way. A larger Y turn typed
        // by the user reads back as an equivalent set of three angles.
        const double ry = std::atan2(z.x, r);
        const double rz = std::atan2(xy, std::cos(ry) * x.x - std::sin(ry) * xz);
        placement.rotation[0] = rx;
        placement.rotation[1] = ry;
        placement.rotation[2] = rz;
    } else {
        // With an axis of almost no length the directions are undefined, so the rotations are
        // reported as 0 and only the lengths are kept.
        placement.rotation[0] = placement.rotation[1] = placement.rotation[2] = 0.0;
    }
    placement.scale[0] = sx;
    placement.scale[1] = sy;
    placement.scale[2] = sz;
    return true;
}

// Builds one matrix as scale, then Z, Y and X rotation, then offset, skipping steps that would
// change nothing. The offset is applied even when zero, so an identity placement still yields a
// matrix to read the vertices from.
void ComposePlacement(Graphic* insertion, const InsertPlacement& placement) {
    Matrix* m = nullptr;
    const double one = 1.0;
    bool scaled = false;
    for (double s : placement.scale)
        scaled = scaled || CompareDoubleRough(&s, &one) != 0;
    if (scaled) {
        const Vertex factors{nullptr, 0, nullptr, nullptr, nullptr, placement.scale[0], placement.scale[1],
                             placement.scale[2]};
        m = Then(m, MatrixScale(m, &factors, nullptr));
    }
    if (std::fabs(placement.rotation[2]) > kTiny)
        m = Then(m, MatrixRotateZ(m, placement.rotation[2], nullptr));
    if (std::fabs(placement.rotation[1]) > kTiny)
        m = Then(m, MatrixRotateY(m, placement.rotation[1], nullptr));
    if (std::fabs(placement.rotation[0]) > kTiny)
        m = Then(m, MatrixRotateX(m, placement.rotation[0], nullptr));
    const Vertex offset{nullptr, 0, nullptr, nullptr, nullptr, placement.position[0], placement.position[1],
                        placement.position[2]};
    m = Then(m, MatrixOffset(m, &offset));
    if (m == nullptr)
        return;
    // The origin, and the origin plus the image of each unit axis.
    const double* t = m->m[3];
    if (Vertex* origin = GraphicVertexAt(insertion, 0))
        VertexSet(origin, t[0], t[1], t[2]);
    // Row 3 of the matrix is the translation and rows 0 to 2 are the axis images, so this reverses
    // the subtractions in DecomposePlacement. Scale 2 at position 10,5,0 gives the vertices
    // 10,5,0, then 12,5,0, then 10,7,0, then 10,5,2.
    for (int axis = 0; axis < 3; ++axis) {
        if (Vertex* vertex = GraphicVertexAt(insertion, axis + 1))
            VertexSet(vertex, t[0] + m->m[axis][0], t[1] + m->m[axis][1], t[2] + m->m[axis][2]);
    }
    MatrixDispose(&m);
    GraphicSetExtentsDirty(insertion, 1);
    GraphicSetDirty(insertion, 1);
}

CInsertPage::CInsertPage() : CGraphicPropertyPage(kIdInsertPage, 0) {}

CInsertPage::~CInsertPage() {
    // The preview insertion goes before its block.
    CGraphicPropertySheet* sheet = GetGraphicSheet();
    if (preview_ != nullptr) {
        // The insertion is taken out of the container before it is disposed, or the container
        // would keep a pointer to it.
        if (sheet != nullptr && sheet->GetPreviewContainer() != nullptr)
            GraphicDelete(sheet->GetPreviewContainer(), preview_);
        GraphicDispose(&preview_);
    }
    Table* blocks = BlocksFromDrawing(kdprop::PageDrawing(this));
    if (const TableEntryID block = BlocksFindBlock(blocks, kPreviewBlock))
        BlockDispose(blocks, block);
}

// The first insertion fills values_ and later ones are compared with it. Returns false and leaves
// values_ as it was when there is no usable insertion.
bool CInsertPage::Load(int preview) {
    bool found = false;
    Graphic* position = nullptr;
    for (Graphic* g = GetFirstObject(&position, preview); g != nullptr; g = GetNextObject(&position, preview)) {
        InsertPlacement placement;
        if (GraphicGetFields(g)->kind != GK_INSERT || !DecomposePlacement(g, placement))
            continue;
        if (!found) {
            values_ = placement;
            found = true;
            continue;
        }
        auto merge = [](double (&mine)[3], const double (&theirs)[3]) {
            // A number that has become HUGE_VAL stays so: X scales of 1, 2 and 1 end as HUGE_VAL,
            // although the last equals the first.
            for (int i = 0; i < 3; ++i) {
                if (!kdprop::IsHugeValue(mine[i]) && CompareDoubleRough(&mine[i], &theirs[i]) != 0)
                    mine[i] = HUGE_VAL;
            }
        };
        merge(values_.scale, placement.scale);
        merge(values_.rotation, placement.rotation);
        merge(values_.position, placement.position);
    }
    return found;
}

bool CInsertPage::Apply(int preview) {
    return Apply(preview, values_);
}

// Each insertion starts from its own placement and takes over only the numbers that are not
// HUGE_VAL. If just the X position is 5, all insertions move to X 5 and keep their own Y, Z, scale
// and rotation. Returns true if at least one was written.
bool CInsertPage::Apply(int preview, const InsertPlacement& values) {
    bool used = false;
    Graphic* position = nullptr;
    for (Graphic* g = GetFirstObject(&position, preview); g != nullptr; g = GetNextObject(&position, preview)) {
        InsertPlacement placement;
        if (GraphicGetFields(g)->kind != GK_INSERT || !DecomposePlacement(g, placement))
            continue;
        bool taken = false;
        auto take = [&taken](double (&theirs)[3], const double (&mine)[3]) {
            for (int i = 0; i < 3; ++i) {
                if (mine[i] != HUGE_VAL) {
                    theirs[i] = mine[i];
                    taken = true;
                }
            }
        };
        take(placement.scale, values.scale);
        take(placement.rotation, values.rotation);
        take(placement.position, values.position);
        // An insertion no value is written to keeps its placement to the last bit.
        if (taken)
            ComposePlacement(g, placement);
        used = used || taken;
    }
    return used;
}

void CInsertPage::ExchangeValues(ui::DataExchange* dx, bool changedOnly) {
    auto wanted = [&](int id) { return !changedOnly || GetControlStatus(static_cast<unsigned>(id)) != 0; };
    for (int i = 0; i < 3; ++i) {
        if (!wanted(kScales[i]))
            continue;
        DDX_Text(1, dx, kScales[i], values_.scale[i]);
        // The marker for differing values lies outside any range, so it must skip the check or an
        // untouched field would be refused.
        if (!kdprop::IsHugeValue(values_.scale[i]))
            DDV_MinMaxDouble(1, dx, values_.scale[i], -1000, 1000);
    }
    for (int i = 0; i < 3; ++i) {
        if (!wanted(kPositions[i]))
            continue;
        DDX_Text(1, dx, kPositions[i], values_.position[i]);
        if (!kdprop::IsHugeValue(values_.position[i]))
            DDV_MinMaxDouble(1, dx, values_.position[i], -1e38, 1e38);
    }
    for (int i = 0; i < 3; ++i) {
        if (!wanted(kRotations[i]))
            continue;
        // Shown in degrees, kept in radians.
        DDX_Text(1, dx, kRotations[i], values_.rotation[i]);
        // The plain exchange above settles whether the field holds a number at all; this second
        // one then converts it. Typing 90 first reads as 90 and then becomes about 1.5708, which
        // is what DDV_Radians checks.
        if (!kdprop::IsHugeValue(values_.rotation[i])) {
            DDX_TextRadians(1, dx, static_cast<unsigned>(kRotations[i]), values_.rotation[i]);
            DDV_Radians(1, dx, values_.rotation[i]);
        }
    }
}

void CInsertPage::DoDataExchange(ui::DataExchange* dx) {
    if (!dx->IsSaving())
        Load(0);
    ExchangeValues(dx, false);
    if (dx->IsSaving()) {
        // Written here, not through the deferred writes, and only the fields the user changed: a
        // field shows its value to a few digits, and reading that text back would move an
        // insertion the user never touched.
        InsertPlacement changed = values_;
        // Works on a copy, so values_ keeps the full set read from the fields while changed
        // carries only the edits.
        auto keepChanged = [this](double (&values)[3], const int (&ids)[3]) {
            for (int i = 0; i < 3; ++i) {
                if (GetControlStatus(static_cast<unsigned>(ids[i])) == 0)
                    values[i] = HUGE_VAL;
            }
        };
        keepChanged(changed.scale, kScales);
        keepChanged(changed.rotation, kRotations);
        keepChanged(changed.position, kPositions);
        Apply(0, changed);
    }
    DDP_PostProcessing(dx);
}

Graphic* CInsertPage::CreatePreviewGraphic() {
    Table* blocks = BlocksFromDrawing(kdprop::PageDrawing(this));
    if (blocks == nullptr)
        return nullptr;
    // The block is found again by its name, so a second call reuses it and builds just a new
    // insertion.
    TableEntryID block = BlocksFindBlock(blocks, kPreviewBlock);
    if (block == 0) {
        // A pyramid on a square base, with its axes and their letters.
        Graphic* pyramid = GraphicNewEx(GK_GROUP, nullptr, 0);
        if (pyramid == nullptr)
            return nullptr;
        // One pen-down path: round the base and back to the first corner, then up to the apex and
        // down to each remaining corner in turn. Going back over some edges saves lifting the pen.
        static constexpr double kPyramid[][3] = {{0.1, 0.1, 0}, {0.1, 0.9, 0}, {0.9, 0.9, 0}, {0.9, 0.1, 0},
                                                 {0.1, 0.1, 0}, {0.5, 0.5, 1}, {0.1, 0.9, 0}, {0.5, 0.5, 1},
                                                 {0.9, 0.9, 0}, {0.5, 0.5, 1}, {0.9, 0.1, 0}};
        for (const auto& p : kPyramid)
            kdprop::AddVertex(pyramid, p[0], p[1], p[2], true);
        if (Graphic* axes = GraphicNewEx(GK_GROUP, nullptr, 0)) {
            struct Point {
                double x, y, z;
                // False moves to the point without drawing and so begins a new stroke; true draws
                // a line from the previous point.
                bool down;
            };
            static constexpr Point kAxes[] = {
                {0, 0, 0, false},       {1, 0, 0, true},          {1.05, -0.05, 0, false}, {1.13, 0.05, 0, true},
                {1.13, -0.05, 0, false}, {1.05, 0.05, 0, true},    {0, 0, 0, false},        {0, 1, 0, true},
                {0, 1.05, 0, false},    {0, 1.1, 0, true},        {-0.05, 1.15, 0, true},  {0, 1.1, 0, false},
                {0.05, 1.15, 0, true},  {0, 0, 0, false},         {0, 0, 1, true},         {0, 0.05, 1.05, false},
                {0, -0.05, 1.05, true}, {0, 0.05, 1.15, true},    {0, -0.05, 1.15, true},
            };
            for (const Point& p : kAxes)
                kdprop::AddVertex(axes, p.x, p.y, p.z, p.down);
            GraphicAdd(pyramid, axes);
            GraphicSetPenColor(axes, 0xFF00FF);
        }
        block = BlocksAddBlock(blocks, kPreviewBlock, pyramid);
        // A block that could not be added still belongs to this function and is disposed here.
        if (block == 0) {
            GraphicDispose(&pyramid);
            return nullptr;
        }
    }
    Graphic* insertion = GraphicNewEx(GK_INSERT, nullptr, 0);
    if (insertion == nullptr)
        return nullptr;
    kdprop::SetGraphicFlag(insertion, GF_PREVIEW, true);
    const Vertex origin{nullptr, 0, nullptr, nullptr, nullptr, 0, 0, 0};
    // A zero offset on no previous matrix gives the identity, so the pyramid starts unscaled and
    // unrotated at the origin.
    Matrix* placement = MatrixOffset(nullptr, &origin);
    InsertSetData(insertion, blocks, block, placement);
    MatrixDispose(&placement);
    return insertion;
}

void CInsertPage::SetPreviewProperties(int all) {
    if (preview_ == nullptr)
        return;
    ui::DataExchange dx(*this, true);
    // Each changed field read as OK reads it: a bad value is reported at once and stops the refresh.
    try {
        ExchangeValues(&dx, all == 0);
    } catch (const ui::ExchangeFailure&) {
        return;
    }
    // Uses all of values_, unlike OK, which writes only the changed fields. This touches just the
    // preview's insertion, and numbers still at HUGE_VAL keep what it already has.
    Apply(1);
    if (CGraphicPropertySheet* sheet = GetGraphicSheet())
        sheet->UpdatePreview(1);
}
