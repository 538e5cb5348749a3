// Hatches from outlines. The boundary builder collects the outlines of graphics (lines, polylines,
// arcs, texts, block insertions, custom entities by their children) as open chains, joins chains
// whose ends meet and writes every closed loop into a target graphic; chains that stay open are
// dropped. The hatch command turns the selection into one hatch this way.
#pragma once

#include <vector>

#include "kddb/KddbRecords.h"

namespace kddb {
class BlockWalkGuard;
}

class CHatchBoundaryBuilder {
public:
    static constexpr int kMaxChains = 99;
    static constexpr int kMaxVertices = 6000;

    CHatchBoundaryBuilder(Graphic* target, Drawing* drawing);
    ~CHatchBoundaryBuilder();
    CHatchBoundaryBuilder(const CHatchBoundaryBuilder&) = delete;
    CHatchBoundaryBuilder& operator=(const CHatchBoundaryBuilder&) = delete;

    // Adds the outline of the graphic and of everything inside it; the matrix maps block contents.
    void AddGraphic(Graphic* graphic, const Matrix* matrix);
    // Joins the chains and writes the closed loops into the target.
    void Finish();

    bool Overflowed() const { return overflow_; }
    // The number of loops Finish wrote.
    int LoopCount() const { return loops_; }

private:
    struct Chain {
        Graphic* graphic = nullptr;
        Vertex* first = nullptr;
        Vertex* last = nullptr;
        int startLink = 0;
        int endLink = 0;
    };

    void AddGraphicGuarded(Graphic* graphic, const Matrix* matrix, kddb::BlockWalkGuard& guard);
    void AddPoint(const Vertex* point, const Matrix* matrix);
    void StartChain(const Vertex* point, const Matrix* matrix, bool continuation);
    void EndChain();
    bool Register(bool continuation);
    void WriteLoop(int index);
    void Merge(int a, int k, int how);
    void ClearLinksTo(int index);
    void DisposeChain(int index);

    Drawing* drawing_;
    Graphic* target_;
    int total_ = 0;
    int count_ = 0;
    Graphic* chainGraphic_ = nullptr;
    Vertex* lastAdded_ = nullptr;
    Chain chains_[kMaxChains + 1];
    int highest_ = 0;
    bool overflow_ = false;
    int loops_ = 0;
    kddb::BlockWalkGuard* guard_ = nullptr;
};

// The line style of a new hatch's pen: "$INVISIBLE" (two gaps), made on first use.
uint16_t GetHatchPenStyle(Drawing* drawing);

// The hatch command on the drawing's selection: 1 when a hatch was added (one undo record "Hatch"),
// 0 otherwise. When the outlines overflow the builder or form no loop, the selection is kept, the
// user is told (beep and message) and nothing is added.
int HatchSelection(Drawing* drawing, Viewport* viewport);

// A fill patch for the corner between two graphics, one of them a filled double line, bounded by the
// given arcs and two closing lines; 1 with the new patch in *out (the caller inserts it), else 0.
int MakeCornerFillPatch(Graphic* arc1, Graphic* arc2, Graphic* a, Graphic* b, Drawing* drawing, Graphic** out);
