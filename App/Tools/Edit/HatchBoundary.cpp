/*
 * Turns the selected graphics into one closed, filled group, and builds the patch that fills a
 * corner between double lines. CHatchBoundaryBuilder does the geometry for both: AddGraphic breaks
 * shapes down into chains of points, then Finish joins the chains end to end, writes those that
 * close into the target as loops and drops the rest. Finish therefore has to follow the last
 * shape. HatchSelection surrounds this with default styles, undo and redrawing, while
 * MakeCornerFillPatch feeds the builder one or two arcs plus two closing lines and copies the look
 * of a double line.
 */
#include "Tools/Edit/HatchBoundary.h"

#include <cmath>
#include <cstdlib>

#include "BlockWalk.h"
#include "kddb/App.h"
#include "kddb/Arc.h"
#include "kddb/Block.h"
#include "kddb/DoubleLine.h"
#include "kddb/Draw.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Insert.h"
#include "kddb/LineStyle.h"
#include "kddb/Matrix.h"
#include "kddb/RegenMethod.h"
#include "kddb/Style.h"
#include "kddb/Undo.h"
#include "kddb/Vertex.h"
#include "platform/HostServices.h"
#include "Tools/Core/DrawingFunctions.h"
#include "Tools/Core/ToolGeometry.h"
#include "Tools/Edit/EditStrings.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr uint16_t kLoopBits = 0x00F0;

// The first word names the end of the chain that goes away, the second the end of the chain that
// stays. kLastFirst means that the last vertex of the one lies on the first vertex of the other.
enum MergeWay { kFirstFirst, kFirstLast, kLastFirst, kLastLast };

Vertex* FirstOf(Graphic* graphic) {
    return graphic ? GraphicVertexAt(graphic, 0) : nullptr;
}

Vertex* LastOf(Graphic* graphic) {
    Vertex* cursor = nullptr;
    return graphic ? GraphicVertexLast(graphic, &cursor, 0, 0xFFFF) : nullptr;
}

} // namespace

CHatchBoundaryBuilder::CHatchBoundaryBuilder(Graphic* target, Drawing* drawing) : drawing_(drawing), target_(target) {}

CHatchBoundaryBuilder::~CHatchBoundaryBuilder() {
    // Chains left by a run that was never finished.
    GraphicDispose(&chainGraphic_);
    for (int i = 1; i <= kMaxChains; ++i)
        DisposeChain(i);
}

// One guard serves the whole walk, since it has to know the blocks entered further up. It lives on
// the stack of the outermost call, which clears guard_ again before the guard goes out of scope.
void CHatchBoundaryBuilder::AddGraphic(Graphic* graphic, const Matrix* matrix) {
    if (guard_) {
        AddGraphicGuarded(graphic, matrix, *guard_);
        return;
    }
    kddb::BlockWalkGuard guard;
    guard_ = &guard;
    AddGraphicGuarded(graphic, matrix, guard);
    guard_ = nullptr;
}

// Children are taken before the graphic's own outline. Each shape ends its chain before the next
// begins, so points of two graphics never run together here. A graphic with a nonzero regenMethod
// contributes its children but not its own vertices.
void CHatchBoundaryBuilder::AddGraphicGuarded(Graphic* graphic, const Matrix* matrix, kddb::BlockWalkGuard& guard) {
    if (overflow_ || !graphic)
        return;
    Graphic* cursor = nullptr;
    for (Graphic* child = GraphicFirst(graphic, &cursor, 0, GF_NORMAL); child;
         child = GraphicNext(graphic, &cursor, 0, GF_NORMAL))
        AddGraphicGuarded(child, matrix, guard);
    const GraphicFields* fields = GraphicGetFields(graphic);
    if (!fields || fields->regenMethod != 0 || overflow_)
        return;
    switch (fields->kind) {
    case GK_ARC: {
        Vertex* centre = VertexNewEx(0, 0, 0);
        if (!centre || !ArcGetXCenterVertex(graphic, matrix, centre)) {
            VertexDispose(&centre);
            return;
        }
        const double a = ArcGetXMajor(graphic, matrix);
        const double b = ArcGetXMinor(graphic, matrix);
        const double r = ArcGetXRotation(graphic, matrix);
        double t0 = ArcGetXStartAngle(graphic, matrix);
        double t1 = ArcGetXEndAngle(graphic, matrix);
        if (ArcGetXFlipped(graphic, matrix))
            std::swap(t0, t1);
        // From here on the sweep runs upwards. Angles of 5 and 1 radians become 5 and about 7.28,
        // and two equal angles become a full turn.
        if (t1 < t0 || std::fabs(t1 - t0) <= 1e-7)
            t1 += 2 * kPi;
        // The factor is 60/π, which gives about 120 steps for a full turn; an arc of 1 radian gets
        // int(19.1 + 1) = 20. The added 1 also keeps n above zero for a tiny arc, as the next line
        // divides by it.
        const int n = static_cast<int>(std::fabs(t1 - t0) * 19.098593171027442 + 1);
        const double step = (t1 - t0) / n;
        const double cr = std::fabs(r) <= 1e-7 ? 1.0 : std::cos(r);
        const double sr = std::fabs(r) <= 1e-7 ? 0.0 : std::sin(r);
        // The pair (c, s) is turned by one step per pass with the angle-sum formulas. That saves a
        // sine and cosine for each point but lets rounding errors add up along the arc.
        double c = std::cos(t0), s = std::sin(t0);
        const double cs = std::cos(step), ss = std::sin(step);
        Vertex* point = VertexNewEx(0, 0, centre->z);
        for (int i = 0; point && i <= n; ++i) {
            // The end point exactly, so that it meets what was drawn to the arc's end.
            if (i == n) {
                c = std::cos(t1);
                s = std::sin(t1);
            }
            // A point of the ellipse with half axes a and b, turned by r about the centre. The
            // arc's values were already read through the matrix, so AddPoint gets none; passing it
            // again would transform the point twice.
            VertexSet(point, centre->x + a * c * cr - b * s * sr, centre->y + a * c * sr + b * s * cr, centre->z);
            point->flags = VF_DEFAULT;
            AddPoint(point, nullptr);
            const double nc = c * cs - s * ss;
            s = s * cs + c * ss;
            c = nc;
        }
        VertexDispose(&point);
        VertexDispose(&centre);
        EndChain();
        break;
    }
    case GK_TEXT:
    case GK_GROUP: {
        if (GraphicVertexCount(graphic, 0, 0xFFFF) == 0)
            return;
        // Pen-up vertices can split one graphic into several chains, and these two numbers bracket
        // them. If no chain was long enough to keep, lastChain ends up below firstChain and
        // nothing is linked.
        const int firstChain = highest_ + 1;
        Vertex* vc = nullptr;
        for (Vertex* v = GraphicVertexFirst(graphic, &vc, 0, 0xFFFF); v; v = GraphicVertexNext(graphic, &vc, 0, 0xFFFF))
            AddPoint(v, matrix);
        EndChain();
        const int lastChain = highest_;
        // A closed graphic whose ends do not meet has them linked instead. With chains 4 to 6,
        // chain 4 gets startLink -6 and chain 6 gets endLink 4. A single chain is linked to
        // itself, a case that Finish tests for.
        if (fields->closed && !overflow_ && firstChain <= lastChain && chains_[firstChain].graphic &&
            chains_[lastChain].graphic && !VertexEqual(chains_[firstChain].first, chains_[lastChain].last)) {
            chains_[firstChain].startLink = -lastChain;
            chains_[lastChain].endLink = firstChain;
        }
        break;
    }
    case GK_INSERT: {
        Table* blocks = BlocksFromDrawing(drawing_);
        Graphic* block = blocks ? BlockGetGraphic(blocks, InsertGetBlockID(graphic)) : nullptr;
        if (!block)
            return;
        // A block that inserts itself, directly or through others, is walked once.
        kddb::BlockScope scope(guard, block);
        if (!scope)
            return;
        Matrix* placement = InsertGetMatrix(graphic, block);
        if (!placement)
            return;
        // The matrix handed down carries the outer inserts as well as this one. Both matrices can
        // go right after the walk, because points are transformed as they are added.
        Matrix* combined = matrix ? MatrixMatrixMultiply(matrix, placement) : nullptr;
        AddGraphicGuarded(block, combined ? combined : placement, guard);
        MatrixDispose(&combined);
        MatrixDispose(&placement);
        break;
    }
    default:
        break;
    }
}

// The pen flag decides where chains begin and end. The first point of a new chain starts it
// whatever its flag says, a pen-down point extends it, and a pen-up point ends it and starts
// another that is linked to it. A null point just ends the chain.
void CHatchBoundaryBuilder::AddPoint(const Vertex* point, const Matrix* matrix) {
    if (highest_ > kMaxChains || overflow_)
        return;
    if (!point) {
        EndChain();
        return;
    }
    if (!chainGraphic_) {
        StartChain(point, matrix, false);
        return;
    }
    if (point->flags & VF_PEN_DOWN) {
        lastAdded_ = GraphicVertexAdd(chainGraphic_, point);
        if (matrix && lastAdded_)
            VertexTransform(lastAdded_, matrix);
        ++count_;
        return;
    }
    // Two pen-up moves in a row: the lone start point is moved instead of leaving a chain of one
    // vertex behind. After pen-up points at (0,0) and (5,0) the chain starts at (5,0).
    if (count_ == 1 && lastAdded_) {
        VertexSet(lastAdded_, point->x, point->y, point->z);
        lastAdded_->flags = point->flags;
        if (matrix)
            VertexTransform(lastAdded_, matrix);
        return;
    }
    EndChain();
    StartChain(point, matrix, true);
}

void CHatchBoundaryBuilder::StartChain(const Vertex* point, const Matrix* matrix, bool continuation) {
    chainGraphic_ = GraphicNewEx(GK_GROUP, nullptr, 0);
    if (!chainGraphic_) {
        overflow_ = true;
        return;
    }
    lastAdded_ = GraphicVertexAdd(chainGraphic_, point);
    if (matrix && lastAdded_)
        VertexTransform(lastAdded_, matrix);
    count_ = 1;
    // When Register refuses, the table has not taken the graphic, so it is disposed here.
    // Otherwise the table entry owns it and chainGraphic_ is merely a second pointer to the chain
    // still growing.
    if (!Register(continuation))
        GraphicDispose(&chainGraphic_);
}

void CHatchBoundaryBuilder::EndChain() {
    if (!chainGraphic_) {
        count_ = 0;
        return;
    }
    // The chain being collected is the one with the highest number. Its last vertex can be noted
    // only now that no more points are coming.
    Chain& chain = chains_[highest_];
    chain.last = LastOf(chainGraphic_);
    total_ += count_;
    // A single vertex draws nothing, so the chain is taken out and its number becomes free. The
    // previous chain's link to it must go too, or it would point at whichever chain gets that
    // number next.
    if (count_ < 2) {
        if (chain.startLink != 0 && highest_ >= 2)
            chains_[highest_ - 1].endLink = 0;
        chain = Chain{};
        --highest_;
        GraphicDispose(&chainGraphic_);
    }
    chainGraphic_ = nullptr;
    lastAdded_ = nullptr;
    count_ = 0;
}

// Chains are numbered from 1, so that a link of 0 can mean none and the sign can tell the ends
// apart: k is the start of chain k, -k its end. If chain 3 continues chain 2, chain 3 gets
// startLink -2 and chain 2 gets endLink 3. The vertex total covers the chains ended so far, not
// the one being registered.
bool CHatchBoundaryBuilder::Register(bool continuation) {
    ++highest_;
    if (highest_ <= kMaxChains && total_ <= kMaxVertices) {
        Chain& chain = chains_[highest_];
        chain = Chain{};
        chain.graphic = chainGraphic_;
        chain.first = FirstOf(chainGraphic_);
        if (continuation && highest_ >= 2) {
            chain.startLink = -(highest_ - 1);
            chains_[highest_ - 1].endLink = highest_;
        }
        return true;
    }
    --highest_;
    overflow_ = true;
    return false;
}

void CHatchBoundaryBuilder::DisposeChain(int index) {
    if (chains_[index].graphic)
        GraphicDispose(&chains_[index].graphic);
    chains_[index] = Chain{};
}

// Compares without the sign, so links to either end of the chain are dropped.
void CHatchBoundaryBuilder::ClearLinksTo(int index) {
    for (int j = 1; j <= kMaxChains; ++j) {
        if (std::abs(chains_[j].startLink) == index)
            chains_[j].startLink = 0;
        if (std::abs(chains_[j].endLink) == index)
            chains_[j].endLink = 0;
    }
}

// A chain passed here already ends on a repeat of its first vertex, so nothing is added to close
// it. The pen flags are set afresh because merging may have reversed the vertices or mixed several
// pen-up starts: the loop's first vertex is pen-up, the others pen-down.
void CHatchBoundaryBuilder::WriteLoop(int index) {
    Chain& chain = chains_[index];
    ClearLinksTo(index);
    const bool hadVertices = GraphicVertexCount(target_, 0, 0xFFFF) > 0;
    bool first = true;
    Vertex* cursor = nullptr;
    Vertex* last = nullptr;
    for (Vertex* v = GraphicVertexFirst(chain.graphic, &cursor, 0, 0xFFFF); v;
         v = GraphicVertexNext(chain.graphic, &cursor, 0, 0xFFFF)) {
        last = GraphicVertexAdd(target_, v);
        if (!last)
            break;
        last->flags = static_cast<uint16_t>(first ? ((last->flags | kLoopBits) & ~VF_PEN_DOWN)
                                                  : (last->flags | kLoopBits | VF_PEN_DOWN));
        first = false;
    }
    Vertex* start = FirstOf(target_);
    // From the second loop on, the path returns pen-up to the target's very first vertex unless it
    // already ends there. A square of 5 vertices followed by a triangle of 4 thus gives 10 in all.
    if (hadVertices && last && start && !VertexEqual(last, start)) {
        if (Vertex* back = GraphicVertexAdd(target_, start))
            back->flags = static_cast<uint16_t>((back->flags | kLoopBits) & ~VF_PEN_DOWN);
    }
    ++loops_;
    DisposeChain(index);
}

// Chain a runs on into chain k where their ends meet; a goes away.
void CHatchBoundaryBuilder::Merge(int a, int k, int how) {
    Chain& ca = chains_[a];
    Chain& ck = chains_[k];
    const bool aFirst = how == kFirstFirst || how == kFirstLast;
    const bool kFirst = how == kFirstFirst || how == kLastFirst;
    // The two ends that meet become an inner vertex, which can have no link. Whatever the chain on
    // the other side holds to this one is dropped as well, so that no one-sided link remains from
    // it.
    auto clearEnd = [this](int index, bool startEnd) {
        int& link = startEnd ? chains_[index].startLink : chains_[index].endLink;
        const int other = std::abs(link);
        if (other >= 1 && other <= kMaxChains) {
            if (std::abs(chains_[other].startLink) == index)
                chains_[other].startLink = 0;
            if (std::abs(chains_[other].endLink) == index)
                chains_[other].endLink = 0;
        }
        link = 0;
    };
    clearEnd(a, aFirst);
    clearEnd(k, kFirst);
    // Read after both calls above, because clearing k's link can also have cleared this one.
    const int farLink = aFirst ? ca.endLink : ca.startLink;
    // a's vertices without the shared one, in the order they are laid onto k.
    std::vector<Vertex*> moved;
    Vertex* cursor = nullptr;
    for (Vertex* v = GraphicVertexFirst(ca.graphic, &cursor, 0, 0xFFFF); v;
         v = GraphicVertexNext(ca.graphic, &cursor, 0, 0xFFFF))
        moved.push_back(v);
    if (aFirst)
        moved.erase(moved.begin());
    else if (!moved.empty())
        moved.pop_back();
    if (kFirst) {
        // Inserted at k's start: the vertex nearest the shared one ends next to k's old first.
        if (aFirst) {
            // With a = P,Q,R and k = P,X, first Q and then R go to the front, which gives R,Q,P,X.
            for (Vertex* v : moved)
                GraphicVertexInsert(ck.graphic, nullptr, v);
        } else {
            for (auto it = moved.rbegin(); it != moved.rend(); ++it)
                GraphicVertexInsert(ck.graphic, nullptr, *it);
        }
        ck.startLink = farLink;
    } else {
        if (aFirst) {
            for (Vertex* v : moved)
                GraphicVertexAdd(ck.graphic, v);
        } else {
            // With a = R,Q,P and k = X,P, walking backwards appends Q and then R, which gives
            // X,P,Q,R.
            for (auto it = moved.rbegin(); it != moved.rend(); ++it)
                GraphicVertexAdd(ck.graphic, *it);
        }
        ck.endLink = farLink;
    }
    ck.first = FirstOf(ck.graphic);
    ck.last = LastOf(ck.graphic);
    // The chain linked to a's far end must now point at the end of k that took its place. If a = 2
    // was laid onto the end of k = 5, a link to chain 2 becomes -5.
    const int j = std::abs(farLink);
    if (j >= 1 && j <= kMaxChains) {
        const int repointed = kFirst ? k : -k;
        if (std::abs(chains_[j].startLink) == a)
            chains_[j].startLink = repointed;
        else if (std::abs(chains_[j].endLink) == a)
            chains_[j].endLink = repointed;
        if (j == a) {
            // a was linked to itself: that link now joins k's two ends.
        }
    }
    DisposeChain(a);
}

// Chains are joined first where their ends coincide, then across gaps by their links, and a last
// sweep writes or disposes what is left. After an overflow all chains are dropped before anything
// is written, so the target gets no partial outline.
void CHatchBoundaryBuilder::Finish() {
    EndChain();
    if (overflow_) {
        for (int i = 1; i <= kMaxChains; ++i)
            DisposeChain(i);
        highest_ = 0;
        return;
    }
    // A chain is merged into a later one, so the longer result is looked at again when the loop
    // gets there. For a triangle drawn as AB, BC and CA, chain 1 goes into 2 as A,B,C, then chain
    // 2 into 3 as C,A,B,C, and chain 3 is found closed.
    for (int i = 1; i <= highest_; ++i) {
        Chain& ci = chains_[i];
        if (!ci.graphic)
            continue;
        if (VertexEqual(ci.first, ci.last)) {
            WriteLoop(i);
            continue;
        }
        for (int k = i + 1; k <= highest_; ++k) {
            Chain& ck = chains_[k];
            if (!ck.graphic)
                continue;
            int how = -1;
            if (VertexEqual(ci.first, ck.first))
                how = kFirstFirst;
            else if (VertexEqual(ci.first, ck.last))
                how = kFirstLast;
            else if (VertexEqual(ci.last, ck.first))
                how = kLastFirst;
            else if (VertexEqual(ci.last, ck.last))
                how = kLastLast;
            if (how < 0)
                continue;
            Merge(i, k, how);
            if (i == highest_)
                --highest_;
            break;
        }
    }
    for (int a = 1; a <= highest_; ++a) {
        Chain& ca = chains_[a];
        if (!ca.graphic)
            continue;
        // Only chains that meet no later chain get this far. Their links tell which ends belong
        // together although a gap lies between them, and the gap is bridged with a straight line.
        const int s = ca.startLink, e = ca.endLink;
        const int ks = std::abs(s), ke = std::abs(e);
        auto live = [this](int k) { return k >= 1 && k <= kMaxChains && chains_[k].graphic; };
        int merged = 0;
        // The chain is linked to itself, so it is a closed figure that does not repeat its first
        // vertex. Adding that vertex turns 4 corners into the 5 vertices WriteLoop expects.
        if (s == -a && e == a) {
            GraphicVertexAdd(ca.graphic, ca.first);
            ca.last = LastOf(ca.graphic);
            WriteLoop(a);
            continue;
        }
        // The other chain must still exist and its link must point back at this end. Its end
        // vertex is first added here, so that the two chains really share a point; Merge then
        // leaves out the duplicate. The three branches below do the same for the other pairings of
        // ends.
        if (s == 0 && e > 0 && live(ke) && ke != a && chains_[ke].startLink == -a) {
            Vertex* added = GraphicVertexAdd(ca.graphic, chains_[ke].first);
            ca.last = added ? added : ca.last;
            Merge(a, ke, kLastFirst);
            merged = 1;
        } else if (s == 0 && e < 0 && live(ke) && ke != a && chains_[ke].endLink == -a) {
            Vertex* added = GraphicVertexAdd(ca.graphic, chains_[ke].last);
            ca.last = added ? added : ca.last;
            Merge(a, ke, kLastLast);
            merged = 1;
        } else if (s > 0 && live(ks) && ks != a && chains_[ks].startLink == a) {
            GraphicVertexInsert(ca.graphic, nullptr, chains_[ks].first);
            ca.first = FirstOf(ca.graphic);
            Merge(a, ks, kFirstFirst);
            merged = 1;
        } else if (s < 0 && live(ks) && ks != a && chains_[ks].endLink == a) {
            GraphicVertexInsert(ca.graphic, nullptr, chains_[ks].last);
            ca.first = FirstOf(ca.graphic);
            Merge(a, ks, kFirstLast);
            merged = 1;
        }
        if (merged) {
            if (a == highest_)
                --highest_;
            continue;
        }
        // Neither closed nor linked, so this outline bounds no area. Links that still name it fail
        // the live test, since its graphic is gone.
        DisposeChain(a);
    }
    // A chain merged into one that the pass had already left behind may have closed.
    for (int i = 1; i <= kMaxChains; ++i) {
        if (chains_[i].graphic && VertexEqual(chains_[i].first, chains_[i].last))
            WriteLoop(i);
        else
            DisposeChain(i);
    }
    highest_ = 0;
}

// Gives the line style for hatch outlines, creating "$INVISIBLE" on first need and storing it in
// the drawing's default hatch style. Once it exists, the default style's own pen style is
// returned, so a different choice made there is respected. 0 means that there is no line style
// table or that the style could not be created.
uint16_t GetHatchPenStyle(Drawing* drawing) {
    Graphic* tree = GetPropertyStyleTree(drawing, "Hatch Properties", GK_GROUP, 0);
    Graphic* cursor = nullptr;
    Graphic* style = tree ? GraphicFirst(tree, &cursor, 0, 0xFFFFFFFFu) : nullptr;
    Table* styles = LineStyleGetHandle(drawing);
    if (!styles)
        return 0;
    if (const TableEntryID id = LineStyleGetID(styles, "$INVISIBLE"))
        return style ? GraphicGetPenStyle(style) : static_cast<uint16_t>(id);
    const double gaps[] = {-100.0, -100.0};
    const TableEntryID id = LineStyleNew(styles, "$INVISIBLE", 0, 0, 2, gaps);
    if (style && id)
        GraphicSetPenStyle(style, static_cast<uint16_t>(id));
    return static_cast<uint16_t>(id);
}

// Returns 1 when a hatch was inserted. Without a selection it returns 0 at once and silently; when
// no usable outline comes out, it beeps as well.
int HatchSelection(Drawing* drawing, Viewport* viewport) {
    Graphic* list = drawing ? DrawingGetGraphic(drawing) : nullptr;
    if (!list || GraphicCount(list, 0, GF_NORMAL | GF_SELECTED) == 0)
        return 0;
    platform::Host().BeginWaitCursor();
    // The hatch defaults take the place of the drawing's default tree just long enough for the new
    // group to pick them up. The previous tree is put back below even if the group could not be
    // created.
    Graphic* tree = GetPropertyStyleTree(drawing, "Hatch Properties", GK_GROUP, 0);
    Graphic* previous = tree ? DrawingInsertDefaultTree(drawing, tree) : nullptr;
    Graphic* hatch = GraphicNewEx(GK_GROUP, nullptr, 0);
    if (hatch) {
        GraphicAttach(hatch, drawing);
        ApplyDefaultStyleTree(hatch, drawing);
        // Brush style 0 stands for no fill, which would leave the hatch without effect.
        if (GraphicGetBrushStyle(hatch) == 0)
            GraphicSetBrushStyle(hatch, 1);
        GraphicGetFields(hatch)->closed = 1;
        GraphicAttach(hatch, nullptr);
    }
    if (tree)
        DrawingInsertDefaultTree(drawing, previous);
    // The pointers are collected up front because the selected flag, by which this loop finds
    // them, is cleared further down. The last one also gives the place in the list for the new
    // hatch.
    std::vector<Graphic*> selected;
    Graphic* cursor = nullptr;
    for (Graphic* g = GraphicFirst(list, &cursor, 0, GF_NORMAL | GF_SELECTED); g;
         g = GraphicNext(list, &cursor, 0, GF_NORMAL | GF_SELECTED))
        selected.push_back(g);
    bool made = false;
    if (hatch) {
        CHatchBoundaryBuilder builder(hatch, drawing);
        for (Graphic* g : selected)
            builder.AddGraphic(g, nullptr);
        builder.Finish();
        made = !builder.Overflowed() && GraphicVertexCount(hatch, 0, 0xFFFF) > 0;
    }
    if (!made) {
        // Too many outlines, or none that closes: the selection stays for another try.
        GraphicDispose(&hatch);
        platform::Host().EndWaitCursor();
        platform::Host().Beep(platform::kMbIconExclamation);
        return 0;
    }
    // Opened only once the outline is known to work, so a failed try leaves no empty undo step.
    // From here each way out has to end the record.
    UndoEngineStartRecord(drawing, EditString(32795, 1).c_str());
    for (Graphic* g : selected) {
        GraphicSetSelected(g, 0);
        if (viewport)
            GraphicDrawEx2(g, nullptr, viewport, 0, 1);
    }
    GraphicSetSelected(hatch, 0);
    GraphicAttach(hatch, drawing);
    GraphicAttach(hatch, nullptr);
    if (!GraphicInsert(list, selected.back(), hatch)) {
        GraphicDispose(&hatch);
        UndoEngineEndRecord(drawing);
        platform::Host().EndWaitCursor();
        return 0;
    }
    GraphicSetTreeIDs(hatch, drawing);
    // This may add the "$INVISIBLE" line style to the drawing, and here that falls inside the open
    // undo record.
    GraphicSetPenStyle(hatch, GetHatchPenStyle(drawing));
    UndoEngineAddGraphic(drawing, hatch);
    if (viewport)
        GraphicDrawEx2(hatch, nullptr, viewport, 3, 1);
    if (DrawingFields* fields = DrawingGetFields(drawing))
        fields->modified = 1;
    UndoEngineEndRecord(drawing);
    platform::Host().EndWaitCursor();
    return 1;
}

namespace {

// Double lines are told by their regeneration method, looked up by name. A result of 0 must not
// match, since plain graphics have regenMethod 0 too.
bool IsDoubleLine(Graphic* graphic) {
    App* app = AppGetCurrentApp();
    const uint16_t method = app ? RegenMethodFromName(app, "KDW25DBLLINE") : 0;
    return graphic && method != 0 && GraphicGetFields(graphic)->regenMethod == method;
}

// The cut line at the double line's first (or last) vertex touches s or e.
bool CutLineTouches(Graphic* line, bool atFirst, const Vertex* s, const Vertex* e, Vertex* p1, Vertex* p2) {
    Vertex* cursor = nullptr;
    Vertex* end = atFirst ? GraphicVertexFirst(line, &cursor, 0, 0xFFFF) : GraphicVertexLast(line, &cursor, 0, 0xFFFF);
    if (!end || !DoubleLineGetCutLine(line, end, p1, p2))
        return false;
    // The cross product is near zero when q lies on the line through p1 and p2, also beyond them:
    // for (0,0) and (0,2) the point (0,5) counts as on it. The product is not divided by the
    // length, so the tolerance tightens as the cut line grows.
    auto on = [p1, p2](const Vertex* q) {
        return std::fabs((p2->x - p1->x) * (q->y - p1->y) - (p2->y - p1->y) * (q->x - p1->x)) <= 1e-7;
    };
    return on(s) || on(e);
}

// The pen-up start and pen-down end let the builder read the result as one chain of two vertices.
Graphic* NewLine(const Vertex* a, const Vertex* b) {
    Graphic* line = GraphicNewEx(GK_GROUP, nullptr, 0);
    if (!line)
        return nullptr;
    Vertex* v1 = GraphicVertexAdd(line, a);
    Vertex* v2 = GraphicVertexAdd(line, b);
    if (v1)
        v1->flags = VF_DEFAULT & ~VF_PEN_DOWN;
    if (v2)
        v2->flags = VF_DEFAULT;
    return line;
}

} // namespace

// On success the caller owns the patch in out, which is not attached to the drawing. On each
// return of 0, out is null if it was given at all.
int MakeCornerFillPatch(Graphic* arc1, Graphic* arc2, Graphic* a, Graphic* b, Drawing* drawing, Graphic** out) {
    if (out)
        *out = nullptr;
    if (!a || !b || !out)
        return 0;
    // The fill comes from a if it is a double line, otherwise from b. Its brush alone decides:
    // with brush style 0 there is no patch, even if both are double lines and b has a fill.
    Graphic* source = IsDoubleLine(a) ? a : IsDoubleLine(b) ? b : nullptr;
    if (!source || GraphicGetBrushStyle(source) == 0)
        return 0;
    std::vector<Vertex*> owned;
    auto vertex = [&owned]() {
        owned.push_back(VertexNewEx(0, 0, 0));
        return owned.back();
    };
    auto cleanup = [&owned]() {
        for (Vertex*& v : owned)
            VertexDispose(&v);
    };
    Graphic* closing[2] = {nullptr, nullptr};
    if (arc1 && arc2) {
        Vertex *s1 = vertex(), *e1 = vertex(), *s2 = vertex(), *e2 = vertex();
        if (!ArcGetXStartVertex(arc1, nullptr, s1) || !ArcGetXEndVertex(arc1, nullptr, e1) ||
            !ArcGetXStartVertex(arc2, nullptr, s2) || !ArcGetXEndVertex(arc2, nullptr, e2)) {
            cleanup();
            return 0;
        }
        // The sign tells whether the arcs run the same way, so that the closing lines do not
        // cross. For arcs from (1,0) to (0,1) and from (2,0) to (0,2) it is 1*2 + (-1)*(-2) = 4,
        // so start joins start and end joins end. For opposite directions, start joins end.
        const double dot = (s1->x - e1->x) * (s2->x - e2->x) + (s1->y - e1->y) * (s2->y - e2->y);
        if (dot <= 1e-7) {
            closing[0] = NewLine(s1, e2);
            closing[1] = NewLine(e1, s2);
        } else {
            closing[0] = NewLine(s1, s2);
            closing[1] = NewLine(e1, e2);
        }
    } else {
        Graphic* arc = arc1 ? arc1 : arc2;
        Vertex *s = vertex(), *e = vertex();
        if (!arc || !ArcGetXStartVertex(arc, nullptr, s) || !ArcGetXEndVertex(arc, nullptr, e)) {
            cleanup();
            return 0;
        }
        Vertex *a1 = vertex(), *a2 = vertex(), *b1 = vertex(), *b2 = vertex();
        // Both ends of the double line are tried. The search stops at the first that touches the
        // arc, which leaves that end's cut line in a1 and a2.
        const bool aTouches = IsDoubleLine(a) && (CutLineTouches(a, true, s, e, a1, a2) ||
                                                  CutLineTouches(a, false, s, e, a1, a2));
        const bool bTouches = IsDoubleLine(b) && (CutLineTouches(b, false, s, e, b1, b2) ||
                                                  CutLineTouches(b, true, s, e, b1, b2));
        Vertex* x = nullptr;
        if (aTouches && bTouches) {
            x = IntersectLines(a1, a2, b1, b2);
            if (!x) {
                cleanup();
                return 0;
            }
            // The intersection is a vertex of its own and has to be disposed with the others. In
            // the next branch x is one of the cut points, which the list already holds.
            owned.push_back(x);
        } else if (aTouches || bTouches) {
            Vertex* p1 = aTouches ? a1 : b1;
            Vertex* p2 = aTouches ? a2 : b2;
            auto at = [s, e](const Vertex* p) { return VertexEqual(p, s) || VertexEqual(p, e); };
            // The corner is the cut line's end that is not on the arc. If both or neither of its
            // ends meet the arc, no corner can be told and the patch is given up.
            if (at(p2) && !at(p1))
                x = p1;
            else if (at(p1) && !at(p2))
                x = p2;
        }
        if (!x) {
            cleanup();
            return 0;
        }
        closing[0] = NewLine(s, x);
        closing[1] = NewLine(e, x);
    }
    Graphic* patch = GraphicNewEx(GK_GROUP, nullptr, 0);
    if (!patch || !closing[0] || !closing[1]) {
        GraphicDispose(&patch);
        GraphicDispose(&closing[0]);
        GraphicDispose(&closing[1]);
        cleanup();
        return 0;
    }
    GraphicAttach(patch, drawing);
    GraphicGetFields(patch)->closed = 1;
    GraphicSetBrushStyle(patch, GraphicGetBrushStyle(source));
    {
        // The order of the pieces does not matter, since the builder joins them by their meeting
        // ends. Its inner scope ends before the closing lines are disposed.
        CHatchBoundaryBuilder builder(patch, drawing);
        if (arc1)
            builder.AddGraphic(arc1, nullptr);
        if (arc2)
            builder.AddGraphic(arc2, nullptr);
        builder.AddGraphic(closing[0], nullptr);
        builder.AddGraphic(closing[1], nullptr);
        builder.Finish();
    }
    // The outline takes the hatch line style instead of the source's own, while layer, colours and
    // brush settings are the source's, so that the patch's fill matches the double line beside it.
    GraphicSetPenStyle(patch, GetHatchPenStyle(drawing));
    GraphicSetPenColor(patch, GraphicGetPenColor(source));
    GraphicSetLayer(patch, GraphicGetLayer(source));
    GraphicSetBrushColor(patch, GraphicGetBrushColor(source));
    GraphicSetBrushScale(patch, GraphicGetBrushScale(source));
    GraphicSetBrushAngle(patch, GraphicGetBrushAngle(source));
    GraphicSetHatchCross(patch, GraphicGetHatchCross(source));
    GraphicSetNormal(patch, 1);
    GraphicSetDirty(patch, 1);
    GraphicSetExtentsDirty(patch, 1);
    GraphicAttach(patch, nullptr);
    GraphicDispose(&closing[0]);
    GraphicDispose(&closing[1]);
    cleanup();
    *out = patch;
    return 1;
}
