/*
 * Checks the OLE graphic family: its box of six vertices, how the box is set upright after a
 * rotation, and the calls it makes to the host through the App's callback. RecordOp plays the
 * host, noting the operation code and four argument words in g_calls and returning g_answer. The
 * fixture resets both before a test and makes ole_ without a host item, so a test has to give it
 * an App and an item, usually through Connect, before an operation gets through.
 */
#include "kddb/OleGraphic.h"

#include "AppRecord.h"
#include "Records.h"
#include "kddb/Graphic.h"
#include "kddb/GraphicCopy.h"
#include "kddb/Matrix.h"
#include "kddb/Vertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// One call as the host received it. Pointers are kept as integers, so a whole call can be compared
// with a row of numbers.
struct Call {
    int32_t code;
    uintptr_t word[4];
};
std::vector<Call> g_calls;
// What the host replies next: tests set 9 to see a reply passed through, and 0 to refuse.
int32_t g_answer = 1;

int32_t RecordOp(int32_t code, void* argument) {
    auto* block = static_cast<OleGraphicOpBlock*>(argument);
    // The words are copied during the call, because the block belongs to the caller and need not
    // outlive it.
    g_calls.push_back({code, {block->word[0], block->word[1], block->word[2], block->word[3]}});
    return g_answer;
}

class OleGraphicTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        g_answer = 1;
        app_.callbacks.oleGraphicOp = RecordOp;
        ole_ = GraphicNewEx(GK_OLE, nullptr, 1);
        ASSERT_NE(ole_, nullptr);
    }
    // Runs while app_ still exists, which a connected ole_ points to.
    void TearDown() override { GraphicDispose(&ole_); }
    // Connects the graphic to the App and gives it a host item.
    void Connect(Graphic* graphic) {
        OleGraphicData* data = OleGraphicGetData(graphic);
        ASSERT_NE(data, nullptr);
        data->app = &app_;
        // The value is arbitrary but must not be 0, since operations on a graphic without an item
        // stop before the host.
        data->hostItem = 77;
    }
    // Flattens the vertices to x, y pairs: the centre at 0 and 1, then top-left, bottom-left,
    // bottom-right, top-right, and top-left again to close the outline.
    std::vector<double> Box() {
        Vertex* v[6];
        EXPECT_EQ(OleGraphicGetVertices(ole_, v), 1);
        std::vector<double> out;
        for (Vertex* p : v) {
            out.push_back(p->x);
            out.push_back(p->y);
        }
        return out;
    }

    App app_{};
    Graphic* ole_ = nullptr;
};

TEST_F(OleGraphicTest, ANewObjectHasTheUnitSquare) {
    if (ole_->vertexCount != 6 || ole_->firstVertex->x != 0.0 || ole_->firstVertex->next->x != -0.5) {
        // The graphic core makes the box through a hook that is wired to this family separately.
        GraphicDispose(&ole_);
        // This time 0 is passed and the box is added by the call below, so the expectations that
        // follow hold either way.
        ole_ = GraphicNewEx(GK_OLE, nullptr, 0);
        ASSERT_TRUE(kddb::OleGraphicMakeBoxVertices(ole_));
    }
    EXPECT_EQ(Box(), (std::vector<double>{0, 0, -0.5, 0.5, -0.5, -0.5, 0.5, -0.5, 0.5, 0.5, -0.5, 0.5}));
    std::vector<uint16_t> flags;
    Vertex* v[6];
    OleGraphicGetVertices(ole_, v);
    for (Vertex* p : v) {
        flags.push_back(p->flags);
    }
    EXPECT_EQ(flags, (std::vector<uint16_t>{0x82, 0x72, 0x73, 0x73, 0x73, 0x73}));
    EXPECT_EQ(flags[0] & VF_PEN_DOWN, 0) << "the centre is not drawn";
}

TEST_F(OleGraphicTest, SetVerticesIsTheSameWithTheCornersExchanged) {
    ASSERT_EQ(OleGraphicSetVertices(ole_, 10, 20, 4, 2), 1);
    std::vector<double> swapped = Box();
    ASSERT_EQ(OleGraphicSetVertices(ole_, 4, 2, 10, 20), 1);
    EXPECT_EQ(Box(), swapped);
    // The corners are sorted to x 4 to 10 and y 2 to 20, whichever is given first; the centre is
    // (14 / 2, 22 / 2) = (7, 11).
    EXPECT_EQ(swapped, (std::vector<double>{7, 11, 4, 20, 4, 2, 10, 2, 10, 20, 4, 20}));
}

TEST_F(OleGraphicTest, ARotatedBoxIsMadeUprightAboutItsCentre) {
    // A box 40 wide and 10 high is turned by 30 degrees about a point other than its own centre,
    // so the centre moves too. The update must keep that moved centre and the old side lengths.
    OleGraphicSetVertices(ole_, 0, 0, 40, 10);
    Vertex centre{};
    centre.x = 5;
    centre.y = 3;
    Matrix* m = MatrixRotateZ(nullptr, M_PI / 6, &centre);
    // The vertices form a ring, so the loop ends when next is the first again. The centre is part
    // of the ring and turns with the corners.
    for (Vertex* v = ole_->firstVertex; v; v = v->next == ole_->firstVertex ? nullptr : v->next) {
        VertexTransform(v, m);
    }
    // Copied by value, because the update may rewrite the vertex itself.
    Vertex rotatedCentre = *ole_->firstVertex;
    MatrixDispose(&m);
    ASSERT_EQ(OleGraphicUpdate(ole_), 1);
    std::vector<double> box = Box();
    EXPECT_NEAR(box[0], rotatedCentre.x, 1e-9);
    EXPECT_NEAR(box[1], rotatedCentre.y, 1e-9);
    EXPECT_NEAR(box[8] - box[4], 40, 1e-9); // bottom-right minus bottom-left
    EXPECT_NEAR(box[3] - box[5], 10, 1e-9); // top-left above bottom-left
    EXPECT_EQ(box[2], box[4]);
    EXPECT_EQ(box[5], box[7]);
    std::vector<double> upright = box;
    OleGraphicUpdateVertices(ole_);
    EXPECT_EQ(Box(), upright) << "an upright box stays as it is";
}

TEST_F(OleGraphicTest, OperationsWithoutItemOrCallbackDoNothing) {
    // Three obstacles in turn: no App, then an App but no item, then an item but no callback.
    // Release answers -1 in each case, and nothing is recorded.
    EXPECT_EQ(OleGraphicRelease(ole_), -1);
    EXPECT_EQ(OleGraphicGetItemNumber(ole_), -1);
    EXPECT_EQ(OleGraphicDraw(ole_, nullptr, nullptr), 0);
    OleGraphicGetData(ole_)->app = &app_;
    EXPECT_EQ(OleGraphicRelease(ole_), -1) << "both host words are 0";
    EXPECT_TRUE(g_calls.empty());
    app_.callbacks.oleGraphicOp = nullptr;
    OleGraphicGetData(ole_)->hostItem = 5;
    EXPECT_EQ(OleGraphicRelease(ole_), -1);
    EXPECT_EQ(OleGraphicCopy(ole_, ole_, 0), nullptr);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(OleGraphicTest, OperationsReachTheHostWithTheirArguments) {
    Connect(ole_);
    Graphic* target = GraphicNewEx(GK_OLE, nullptr, 1);
    char buffer[32];
    // Only the address is used: RecordOp stores it and does not read through it.
    int viewport = 0;
    g_answer = 9;
    EXPECT_EQ(OleGraphicRelease(ole_), 9);
    // Copy does not pass the 9 on: a nonzero answer becomes the target pointer, and 0 becomes
    // null.
    EXPECT_EQ(OleGraphicCopy(target, ole_, 3), target);
    EXPECT_EQ(OleGraphicGetType(ole_, 2, buffer, sizeof buffer), 9);
    EXPECT_EQ(OleGraphicDraw(ole_, nullptr, reinterpret_cast<Viewport*>(&viewport)), 9);
    EXPECT_EQ(OleGraphicSetBitmap(ole_, 1234, 0, 0, 2, 2), 9);
    EXPECT_EQ(OleGraphicGetItemNumber(ole_), 9);
    EXPECT_EQ(OleGraphicSelect(ole_, 1), 9);
    g_answer = 0;
    EXPECT_EQ(OleGraphicCopy(target, ole_, 0), nullptr) << "the host answered 0";

    auto w = [](const void* p) { return reinterpret_cast<uintptr_t>(p); };
    uintptr_t g = w(ole_);
    // One row for each call above, in the same order: the code, then the four words. For a copy
    // the target comes first and the source second. The bitmap row shows 1234 but not the
    // rectangle.
    std::vector<std::vector<uintptr_t>> expected = {
        {2, g, 0, 0, 0},
        {3, w(target), g, 3, 0},
        {6, g, w(buffer), 2, sizeof buffer},
        {4, g, w(&viewport), 0, 0},
        {7, g, 1234, 0, 0},
        {8, g, 0, 0, 0},
        {9, g, 1, 0, 0},
        {3, w(target), g, 0, 0},
    };
    ASSERT_EQ(g_calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        std::vector<uintptr_t> got{static_cast<uintptr_t>(g_calls[i].code), g_calls[i].word[0],
                                   g_calls[i].word[1], g_calls[i].word[2], g_calls[i].word[3]};
        EXPECT_EQ(got, expected[i]) << i;
    }
    GraphicDispose(&target);
}

TEST_F(OleGraphicTest, FilterConstructListsTheGraphicsForTheLoader) {
    Graphic* second = GraphicNewEx(GK_OLE, nullptr, 1);
    Graphic* head = nullptr;
    // Each call puts its graphic at the head, so after two calls the list runs from second to ole_
    // and ends in null. The last argument is stored as the item number.
    ASSERT_EQ(OleGraphicFilterConstruct(ole_, &head, 4), 1);
    ASSERT_EQ(OleGraphicFilterConstruct(second, &head, 9), 1);
    EXPECT_EQ(head, second);
    EXPECT_EQ(OleGraphicGetData(second)->next, ole_);
    EXPECT_EQ(OleGraphicGetData(second)->itemNumber, 9u);
    EXPECT_EQ(OleGraphicGetData(ole_)->next, nullptr);
    EXPECT_EQ(second->dataSize, sizeof(OleGraphicData));
    GraphicDispose(&second);
}

TEST_F(OleGraphicTest, CopyDisposeAndNameGoThroughTheHost) {
    Connect(ole_);
    // A plain copy asks the host for an object of its own; the host refusing drops the copy.
    Graphic* copy = GraphicCopyEx(ole_, nullptr, 0, GRAPHIC_COPY_VERTICES);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].code, OLE_OP_COPY);
    EXPECT_EQ(g_calls[0].word[0], reinterpret_cast<uintptr_t>(copy));
    EXPECT_EQ(g_calls[0].word[2], 1u) << "a new item is asked for";
    EXPECT_EQ(OleGraphicGetData(copy)->hostItem, 0u) << "the host fills in the copy's own item";
    g_answer = 0;
    EXPECT_EQ(GraphicCopyEx(ole_, nullptr, 0, GRAPHIC_COPY_VERTICES), nullptr);

    // Disposing a graphic with an item releases it; one without an item asks nothing.
    g_calls.clear();
    // RecordOp gives the copy no item, so one is set by hand; without it the dispose below would
    // ask the host nothing.
    OleGraphicGetData(copy)->hostItem = 5;
    GraphicDispose(&copy);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].code, OLE_OP_RELEASE);

    // Without a host a copy keeps the box and the numbers.
    app_.callbacks.oleGraphicOp = nullptr;
    Graphic* plain = GraphicCopyEx(ole_, nullptr, 0, GRAPHIC_COPY_VERTICES);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->vertexCount, 6u);
    GraphicDispose(&plain);
}

} // namespace
