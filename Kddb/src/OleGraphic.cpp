// OLE object graphics: the box of six vertices and the operations the host performs on the object.
#include "kddb/OleGraphic.h"

#include "AppRecord.h"
#include "GraphicInternal.h"
#include "kddb/Graphic.h"
#include "kddb/Kddb.h"
#include "kddb/Vertex.h"

#include <cmath>
#include <cstring>

namespace {

// Maintains the data record and the six-vertex box of an OLE graphic and hands work on the object
// itself to the host through a single callback. Host operations fetch the record with DataOf, test
// it with CallbackOf and then go through Send. In the box, vertex 0 is the centre, 1 to 4 are the
// corners from top left by way of bottom left, and 5 repeats 1 to close the outline. A short ring
// is completed before OleGraphicSetVertices moves it. Waiting graphics are chained through
// data->next, and release takes them off the chain.
constexpr int kBoxVertices = 6;

struct BoxVertex {
    double x, y;
    uint16_t flags;
};
// The default box: the unit square about the origin.
constexpr BoxVertex kDefaultBox[kBoxVertices] = {
    {0.0, 0.0, 0x0082},  {-0.5, 0.5, 0x0072}, {-0.5, -0.5, 0x0073},
    {0.5, -0.5, 0x0073}, {0.5, 0.5, 0x0073},  {-0.5, 0.5, 0x0073},
};

bool IsOle(const Graphic* graphic) {
    return graphic && graphic->kind == GK_OLE;
}

// The graphic's data when it has the full record, else null.
OleGraphicData* DataOf(const Graphic* graphic) {
    // A record shorter than the structure counts as absent, since its later fields would lie past
    // its end. OleGraphicGetData is the way to grow such a record.
    if (!IsOle(graphic) || !graphic->data || graphic->dataSize < sizeof(OleGraphicData)) {
        return nullptr;
    }
    return static_cast<OleGraphicData*>(graphic->data);
}

// Gives null for missing data, a missing App or an unset callback, so callers need one test for
// all three.
OleGraphicOpProc CallbackOf(const OleGraphicData* data) {
    return data && data->app ? data->app->callbacks.oleGraphicOp : nullptr;
}

// Calls the callback without testing it, so CallbackOf must have been checked for the same data.
// The block lives on the stack and is valid only during the call.
int32_t Send(const OleGraphicData* data, int32_t code, uintptr_t a, uintptr_t b = 0, uintptr_t c = 0,
             uintptr_t d = 0) {
    OleGraphicOpBlock block{{a, b, c, d}};
    return CallbackOf(data)(code, &block);
}

uintptr_t Word(const void* pointer) {
    return reinterpret_cast<uintptr_t>(pointer);
}

// The six box vertices in ring order; false when the graphic has fewer.
bool BoxVertices(Graphic* graphic, Vertex* out[kBoxVertices]) {
    Vertex* v = graphic->firstVertex;
    for (int i = 0; i < kBoxVertices; ++i) {
        if (!v) {
            return false;
        }
        out[i] = v;
        v = kddb::NextVertex(graphic, v);
    }
    return true;
}

double Distance(const Vertex* a, const Vertex* b) {
    return std::sqrt((a->x - b->x) * (a->x - b->x) + (a->y - b->y) * (a->y - b->y) +
                     (a->z - b->z) * (a->z - b->z));
}

bool Same(double a, double b) {
    return DoubleVsDouble(&a, &b) == 0;
}

// Takes the graphic off its drawing's list of OLE graphics waiting for their items, so that the
// list never names a graphic that is gone. A member whose data no longer holds the link ends the
// list there: what follows it cannot be reached safely.
void LeaveWaitingList(Graphic* graphic, OleGraphicData* data) {
    Drawing* drawing = GraphicGetDrawing(graphic);
    if (!drawing || !data) {
        return;
    }
    // link is the address of the pointer that names the current member, so the head and later
    // members are removed in the same way. If B leaves A, B, C, the next field of A is set to C.
    for (Graphic** link = &drawing->oleWaitingList; *link;) {
        if (*link == graphic) {
            *link = data->next;
            data->next = nullptr;
            return;
        }
        OleGraphicData* member = DataOf(*link);
        if (!member) {
            *link = nullptr;
            return;
        }
        link = &member->next;
    }
}

} // namespace

// Returns the full record, replacing a missing or shorter one. Pointers to the old record are
// invalid after that, so callers must go on with the one returned.
KDDB_API OleGraphicData* OleGraphicGetData(Graphic* graphic) {
    if (!IsOle(graphic)) {
        return nullptr;
    }
    if (OleGraphicData* data = DataOf(graphic)) {
        return data;
    }
    auto* grown = static_cast<OleGraphicData*>(KDDBNew(sizeof(OleGraphicData)));
    if (!grown) {
        return nullptr;
    }
    std::memset(grown, 0, sizeof(OleGraphicData));
    if (graphic->data) {
        // The old bytes are copied before their block is freed. Fields beyond the old size keep
        // the zeros set above.
        std::memcpy(grown, graphic->data, std::min<size_t>(graphic->dataSize, sizeof(OleGraphicData)));
        KDDBDispose(graphic->data);
    }
    graphic->data = grown;
    graphic->dataSize = sizeof(OleGraphicData);
    return grown;
}

KDDB_API Graphic* OleGraphicCopy(Graphic* target, Graphic* source, uint16_t flag) {
    const OleGraphicData* data = DataOf(source);
    if (!CallbackOf(data)) {
        // The callback of the source is preferred; the target's record is used only when the
        // source has none to offer.
        data = DataOf(target);
    }
    if (!target || !source || !CallbackOf(data)) {
        return nullptr;
    }
    // Only a positive reply from the host counts as a copy made.
    return Send(data, OLE_OP_COPY, Word(target), Word(source), flag) > 0 ? target : nullptr;
}

KDDB_API int32_t OleGraphicGetType(Graphic* graphic, uint16_t form, char* buffer, uint16_t size) {
    const OleGraphicData* data = DataOf(graphic);
    if (!CallbackOf(data)) {
        return 0;
    }
    return Send(data, OLE_OP_TYPE_NAME, Word(graphic), Word(buffer), form, size);
}

KDDB_API int32_t OleGraphicDraw(Graphic* graphic, const Matrix* matrix, Viewport* viewport) {
    const OleGraphicData* data = DataOf(graphic);
    if (!CallbackOf(data)) {
        return 0;
    }
    return Send(data, OLE_OP_DRAW, Word(graphic), Word(viewport), Word(matrix));
}

KDDB_API int32_t OleGraphicRelease(Graphic* graphic) {
    OleGraphicData* data = DataOf(graphic);
    // Unlinking comes before the tests below, so a graphic with no host item or no callback still
    // leaves the list.
    LeaveWaitingList(graphic, data);
    // -1 reports that the host was not asked, either because both host fields are zero or because
    // there is no callback.
    if (!data || (data->hostItem == 0 && data->hostWord == 0) || !CallbackOf(data)) {
        return -1;
    }
    return Send(data, OLE_OP_RELEASE, Word(graphic));
}

KDDB_API int32_t OleGraphicUpdate(Graphic* graphic) {
    return OleGraphicUpdateVertices(graphic);
}

KDDB_API int32_t OleGraphicGetVertices(Graphic* graphic, Vertex* out[6]) {
    if (!IsOle(graphic)) {
        return 0;
    }
    // A ring short of the box is completed with the default box's vertices for the missing places.
    for (uint32_t i = graphic->vertexCount; i < kBoxVertices; ++i) {
        Vertex v{};
        v.x = kDefaultBox[i].x;
        v.y = kDefaultBox[i].y;
        v.flags = kDefaultBox[i].flags;
        if (!GraphicVertexAdd(graphic, &v)) {
            return 0;
        }
    }
    Vertex* box[kBoxVertices];
    if (!BoxVertices(graphic, box)) {
        return 0;
    }
    if (out) {
        for (int i = 0; i < kBoxVertices; ++i) {
            out[i] = box[i];
        }
    }
    return 1;
}

KDDB_API int32_t OleGraphicUpdateVertices(Graphic* graphic) {
    Vertex* box[kBoxVertices];
    if (!IsOle(graphic) || !BoxVertices(graphic, box)) {
        return 0;
    }
    const Vertex* left = box[1];
    const Vertex* bottom = box[2];
    const Vertex* right = box[3];
    const Vertex* top = box[4];
    // The box is upright when its bottom-left corner is neither right of nor above the top-right
    // one and the two corners between line up with it. Such a box is left untouched.
    bool upright = DoubleVsDouble(&bottom->x, &top->x) <= 0 && DoubleVsDouble(&bottom->y, &top->y) <= 0 &&
                   Same(bottom->x, left->x) && Same(bottom->y, right->y);
    if (upright) {
        return 1;
    }
    // The diagonal gives the centre and the edge lengths give the size, so a turned box is
    // replaced by an upright one with the same centre and sides. Bottom (0, 0), right (0, 4), top
    // (-2, 4) and left (-2, 0) become the box from (-3, 1) to (1, 3).
    double cx = (bottom->x + top->x) * 0.5;
    double cy = (bottom->y + top->y) * 0.5;
    double hw = Distance(bottom, right) * 0.5;
    double hh = Distance(bottom, left) * 0.5;
    return OleGraphicSetVertices(graphic, cx - hw, cy - hh, cx + hw, cy + hh) ? 1 : 0;
}

KDDB_API int32_t OleGraphicSetVertices(Graphic* graphic, double x1, double y1, double x2, double y2) {
    Vertex* box[kBoxVertices];
    if (!OleGraphicGetVertices(graphic, box) || !graphic->data) {
        return 0;
    }
    // The absolute values allow the two corners in any order: (4, 3) and (0, 1) give the centre
    // (2, 2) with half sizes 2 and 1.
    double hw = std::fabs(x2 - x1) * 0.5;
    double hh = std::fabs(y2 - y1) * 0.5;
    double cx = (x1 + x2) * 0.5;
    double cy = (y1 + y2) * 0.5;
    // The stored extents no longer fit once the vertices move, so they are marked for renewal.
    GraphicSetExtentsDirty(graphic, 1);
    const double corners[kBoxVertices][2] = {{cx, cy},           {cx - hw, cy + hh}, {cx - hw, cy - hh},
                                             {cx + hw, cy - hh}, {cx + hw, cy + hh}, {cx - hw, cy + hh}};
    for (int i = 0; i < kBoxVertices; ++i) {
        box[i]->x = corners[i][0];
        box[i]->y = corners[i][1];
    }
    return 1;
}

KDDB_API int32_t OleGraphicFilterConstruct(Graphic* graphic, Graphic** listHead, uint32_t itemNumber) {
    OleGraphicData* data = OleGraphicGetData(graphic);
    if (!data) {
        return 0;
    }
    data->itemNumber = itemNumber;
    if (listHead) {
        // The graphic becomes the new head of the list. It must not be on a list already, because
        // its old link is overwritten.
        data->next = *listHead;
        *listHead = graphic;
    }
    return 1;
}

KDDB_API int32_t OleGraphicSetBitmap(Graphic* graphic, platform::GlobalHandle handle, double x1, double y1,
                                     double x2, double y2) {
    // The box is set before the callback runs, so the host finds the vertices in place. The return
    // value is the host's reply alone.
    OleGraphicSetVertices(graphic, x1, y1, x2, y2);
    const OleGraphicData* data = DataOf(graphic);
    if (!CallbackOf(data)) {
        return 0;
    }
    return Send(data, OLE_OP_FROM_PICTURE, Word(graphic), handle);
}

KDDB_API int32_t OleGraphicGetItemNumber(Graphic* graphic) {
    const OleGraphicData* data = DataOf(graphic);
    if (!CallbackOf(data)) {
        return -1;
    }
    return Send(data, OLE_OP_ITEM_NUMBER, Word(graphic));
}

KDDB_API int32_t OleGraphicSelect(Graphic* graphic, int32_t selected) {
    const OleGraphicData* data = DataOf(graphic);
    if (!CallbackOf(data)) {
        return 0;
    }
    return Send(data, OLE_OP_SELECT, Word(graphic), static_cast<uint16_t>(selected));
}

namespace kddb {

bool OleGraphicMakeBoxVertices(Graphic* graphic) {
    return OleGraphicGetVertices(graphic, nullptr) == 1;
}

void OleGraphicSelectionChanged(Graphic* graphic, int32_t selected) {
    OleGraphicSelect(graphic, selected);
}

} // namespace kddb
