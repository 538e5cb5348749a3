// Dimensions in whole drawings: a drawing with every dimension kind saved in the native format and
// loaded again regenerates to the same children, and dimensions linked to their subjects follow
// them through moves and turns and come back with Undo.
#include "DimTestSupport.h"

#include "DimHelpers.h"
#include "DimTextBlock.h"

#include "kddb/FileFilter.h"
#include "kddb/GraphicCopy.h"
#include "kddb/Kddb.h"
#include "kddb/Link.h"
#include "kddb/Matrix.h"
#include "kddb/Undo.h"

#include "platform/Archive.h"
#include "platform/MemoryStream.h"
#include "platform/Module.h"

#include <cstring>

namespace kddim::test {
namespace {

// Writes a drawing through the filter module into memory, reads it into a fresh drawing and
// compares the two after a regen. Save and Load form the round trip, Dimensions lists the graphics
// to pair up by position, and Describe turns generated children into text that can be compared in
// one step. The module stays loaded from SetUp to TearDown because write_ and read_ point into it.
// The second fixture leaves the filter out and works on links and undo steps within a single
// drawing.
class DrawingRoundTripTest : public DimFixture {
protected:
    void SetUp() override {
        DimFixture::SetUp();
        filter_ = platform::ModuleLoad("KD25IO32.DLL");
        ASSERT_NE(filter_, nullptr) << platform::ModuleLastError();
        // The exports are found by name and cast without a type check, so the two procedure types
        // must match the module's functions exactly.
        write_ = reinterpret_cast<FilterWriteProc>(platform::ModuleSymbol(filter_, "KDWWRITE"));
        read_ = reinterpret_cast<FilterReadProc>(platform::ModuleSymbol(filter_, "KDWREAD"));
        // A fatal failure here keeps the test body from running, so the tests can call both
        // procedures without null checks of their own.
        ASSERT_TRUE(write_ && read_);
    }
    void TearDown() override {
        platform::ModuleFree(filter_);
        DimFixture::TearDown();
    }
    // Gives the dimension a text of its own as a data block. The size counts the terminating zero,
    // so "See note 4" takes 11 bytes. The block is left to the graphic, and dataSize must match
    // what was allocated.
    void OwnText(Graphic* dimension, const char* text) {
        const std::size_t size = std::strlen(text) + 1;
        void* block = KDDBNew(static_cast<uint32_t>(size));
        std::memcpy(block, text, size);
        GraphicGetFields(dimension)->data = block;
        GraphicGetFields(dimension)->dataSize = static_cast<uint32_t>(size);
    }
    // The drawing's native stream; an autosave copy holds doubles, a drawing file floats.
    std::vector<uint8_t> Save(Drawing* drawing, bool fullPrecision) {
        platform::MemoryStream stream;
        {
            // The archive has its own scope so that it is flushed and destroyed before the
            // stream's bytes are taken; data still buffered in it would be absent from the copy.
            platform::Archive archive(stream, platform::Archive::Mode::Store);
            // The name is all that differs between the two kinds of save, so it is what selects
            // the precision. The data itself goes to the memory stream.
            std::string path = fullPrecision ? "plan.asv" : "plan.kdw";
            EXPECT_EQ(write_(path.data(), &archive, DrawingRoot(drawing), drawing, app_, 1), 0);
            archive.Flush();
        }
        return stream.Bytes();
    }
    void Load(Drawing* drawing, const std::vector<uint8_t>& bytes) {
        platform::MemoryStream stream(bytes);
        platform::Archive archive(stream, platform::Archive::Mode::Load);
        // The same name is passed for both kinds of stream, so it does not tell the reader which
        // precision was written.
        char path[] = "plan.kdw";
        EXPECT_EQ(read_(path, &archive, DrawingRoot(drawing), drawing, app_, 0, 0), 0);
    }
    // Picks the normal graphics that have a regen method, in the order of the walk. The tests
    // index the result by creation order: 0 is the first dimension made, 7 the eighth.
    static std::vector<Graphic*> Dimensions(Graphic* root) {
        std::vector<Graphic*> found;
        Graphic* cursor = nullptr;
        for (Graphic* g = GraphicFirst(root, &cursor, 0, GF_NORMAL); g; g = GraphicNext(root, &cursor, 0, GF_NORMAL)) {
            if (GraphicGetFields(g)->regenMethod) {
                found.push_back(g);
            }
        }
        return found;
    }
    // The children as text: kind, texts, visibility, every vertex with its pen bit, to the digits.
    static std::string Describe(Graphic* dimension, int digits) {
        std::string out;
        char line[160];
        for (Graphic* child : Generated(dimension)) {
            const GraphicFields* f = GraphicGetFields(child);
            std::snprintf(line, sizeof line, "[%u %s vis%d]", f->kind, TextOf(child).c_str(),
                          (f->flags & GF_VISIBLE) ? 1 : 0);
            out += line;
            std::vector<Point> points = PointsOf(child);
            std::vector<bool> pens = PenDown(child);
            for (std::size_t i = 0; i < points.size(); ++i) {
                // Adding 0.0 turns a negative zero into a positive one, so equal coordinates do
                // not differ by a printed minus sign. The u marks a vertex with the pen up.
                std::snprintf(line, sizeof line, " %.*f,%.*f%s", digits, points[i].x + 0.0, digits, points[i].y + 0.0,
                              pens[i] ? "" : "u");
                out += line;
            }
            out += "\n";
        }
        return out;
    }

    platform::Module* filter_ = nullptr;
    FilterWriteProc write_ = nullptr;
    FilterReadProc read_ = nullptr;
};

TEST_F(DrawingRoundTripTest, EveryKindRegeneratesToTheSameChildrenAfterSaveAndLoad) {
    Graphic* linear = NewDimension("KDW25DimLin", {{-1, 0}, {0, 0}, {10, 0}, {3, 5}, {0, 0}, {0, 0}});
    Graphic* narrow = NewDimension("KDW25DimLin", {{0, -1}, {0, 0}, {0, 0.3}, {2, 0}});
    NewDimension("KDW25DimAng", {{0, 0}, {1, 0}, {0, 1}, {1.5, 1.5}, {0, 0}, {0, 0}});
    NewDimension("KDW25DimAng", {{9, 9}, {1, 0}, {0, 1}, {2, 0}, {0, 2}, {-1.5, 1.5}, {0, 0}, {0, 0}});
    NewDimension("KDW25DimRad", {{0, 0}, {2, 0}, {1, 0.5}, {2, 0}, {2, 0}});
    NewDimension("KDW25DimDia", {{5, 5}, {7, 5}, {9, 6}, {7, 5}, {7, 5}});
    Graphic* datum = NewDimension("KDW25DimDat", {{0, 0}, {3, 2}, {6, 2.5}});
    Graphic* leader = NewDimension("KDW25DimLead", {{0, 0}, {0, 0}, {0, 0}, {2, 1}, {3, 1}});
    OwnText(leader, "See note 4");
    // Unequal tolerances add two texts to the seven children of a plain linear dimension, which
    // gives the nine counted at the end.
    SetInt(linear, kDimTol, 1);
    Set(linear, kDimTp, 0.2);
    Set(linear, kDimTm, 0.1);
    SetInt(narrow, kDimTad, 1);
    SetInt(datum, kDimBlk1, kArrowTick);
    std::vector<Graphic*> before = Dimensions(root_);
    ASSERT_EQ(before.size(), 8u);
    // The originals need their children before the first save, since these are also the reference
    // for every comparison below.
    for (Graphic* g : before) {
        Regen(g);
    }

    for (bool fullPrecision : {true, false}) {
        SCOPED_TRACE(fullPrecision ? "full precision" : "drawing file");
        const std::vector<uint8_t> bytes = Save(drawing_, fullPrecision);
        // Each pass loads into a new drawing, so the list holds eight loaded dimensions and none
        // from the pass before.
        Drawing* loaded = NewDrawing();
        Load(loaded, bytes);
        std::vector<Graphic*> after = Dimensions(DrawingRoot(loaded));
        ASSERT_EQ(after.size(), before.size());
        // Coordinates stored as floats come back within their precision.
        const int digits = fullPrecision ? 12 : 5;
        for (std::size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(GraphicGetFields(after[i])->regenMethod, GraphicGetFields(before[i])->regenMethod);
            // The children are built anew after loading, so the comparison covers what the regen
            // makes of the stored vertices and record.
            Regen(after[i]);
            EXPECT_EQ(Describe(after[i], digits), Describe(before[i], digits)) << "dimension " << i;
            Graphic* record = RecordOf(after[i]);
            ASSERT_NE(record, nullptr);
            const GraphicFields* a = GraphicGetFields(record);
            const GraphicFields* b = GraphicGetFields(RecordOf(before[i]));
            // The size is asserted first because the comparison below reads 652 bytes from both
            // blocks. The record must match byte for byte in the float pass too, so its values may
            // not be narrowed as the coordinates are.
            ASSERT_EQ(a->dataSize, 652u);
            EXPECT_EQ(std::memcmp(a->data, b->data, 652), 0) << "dimension " << i;
            EXPECT_EQ(PointsOf(after[i]).size(), PointsOf(before[i]).size());
        }
        EXPECT_EQ(DimOwnText(after[7]), "See note 4");
        EXPECT_EQ(Generated(after[0]).size(), 9u) << "with its tolerance texts";
    }
}

// Links two dimensions to a rectangle and checks that they follow when it is replaced. The corner
// at (10, 0) belongs to both: it is the second origin of the bottom dimension and the first of the
// side one, so moving it must change both values. Replace makes the change as one undo step, and
// Values reads the outcome from the drawing.
class AssociativityTest : public DimFixture {
protected:
    void SetUp() override {
        DimFixture::SetUp();
        UseRecordDefaults();
        // A rectangle: one closed outline whose corners are linkable.
        rectangle_ = GraphicNewEx(GK_GROUP, nullptr, 0);
        // The last vertex repeats the first, so four corners take five vertices and index 1 is the
        // corner at (10, 0).
        for (Point p : {Point{0, 0}, Point{10, 0}, Point{10, 5}, Point{0, 5}, Point{0, 0}}) {
            const Vertex v = AsVertex(p, VF_DEFAULT & ~VF_LINK);
            GraphicVertexAdd(rectangle_, &v);
        }
        GraphicGetFields(rectangle_)->closed = 1;
        GraphicAdd(root_, rectangle_);
        // Vertices 1 and 2 are the measured origins. In both dimensions they lie exactly on
        // corners of the rectangle, which gives the collection below something to link to.
        bottom_ = NewDimension("KDW25DimLin", {{-1, 0}, {0, 0}, {10, 0}, {3, -2}});
        side_ = NewDimension("KDW25DimLin", {{10, -1}, {10, 0}, {10, 5}, {12, 0}});
        for (Graphic* dimension : {bottom_, side_}) {
            Regen(dimension);
            EXPECT_GE(LinkCollectAllSubjects(drawing_, dimension), 1);
            EXPECT_NE(LinkGetFirst(drawing_, nullptr, rectangle_, dimension), 0);
        }
    }
    // A tool's change of the subject: a changed copy that keeps its id replaces it, the links
    // follow; one undo step.
    Graphic* Replace(Graphic* subject, Graphic* copy) {
        EXPECT_NE(UndoEngineStartRecord(drawing_, "Move"), nullptr);
        EXPECT_NE(GraphicInsert(root_, subject, copy), nullptr);
        UndoEngineAddGraphic(drawing_, copy);
        // The old graphic is not disposed of. It just stops being normal, so walks with GF_NORMAL
        // pass it by while the undo step can still bring it back.
        GraphicSetNormal(subject, 0);
        UndoEngineAddGraphic(drawing_, subject);
        // This has to happen before the record ends, so that the dimensions' changes belong to the
        // same step and a single Undo restores them with the subject.
        LinkUpdateAssociates(drawing_, subject, copy, 0, root_);
        EXPECT_NE(UndoEngineEndRecord(drawing_), 0);
        return copy;
    }
    // The live dimensions of the drawing, regenerated, with their values in creation order.
    std::vector<std::string> Values() {
        std::vector<std::string> values;
        Graphic* cursor = nullptr;
        for (Graphic* g = GraphicFirst(root_, &cursor, 0, GF_NORMAL); g; g = GraphicNext(root_, &cursor, 0, GF_NORMAL)) {
            if (GraphicGetFields(g)->regenMethod) {
                // Only flagged dimensions are regenerated, so one that was neither flagged nor
                // updated after a change would show its old text. Child 6 is the value text.
                if (GraphicGetFields(g)->flags & GF_REGEN) {
                    Regen(g);
                }
                values.push_back(TextOf(Generated(g)[6]));
            }
        }
        return values;
    }
    Graphic* rectangle_ = nullptr;
    Graphic* bottom_ = nullptr;
    Graphic* side_ = nullptr;
};

TEST_F(AssociativityTest, DimensionsFollowADraggedCornerAndComeBackWithUndo) {
    EXPECT_EQ(Values(), (std::vector<std::string>{"10", "5"}));
    Graphic* dragged = GraphicCopyEx(rectangle_, nullptr, 0, GRAPHIC_COPY_KEEP_IDENTITY | GRAPHIC_COPY_VERTICES);
    // Moves the shared corner from (10, 0) to (12, 1). Each dimension measures along its own axis:
    // the bottom runs from x 0 to 12 and gives 12, not the slanted length, and the side runs from
    // y 1 to 5 and gives 4.
    VertexSet(GraphicVertexAt(dragged, 1), 12, 1, 0);
    Replace(rectangle_, dragged);
    EXPECT_EQ(Values(), (std::vector<std::string>{"12", "4"}));
    ASSERT_NE(UndoEngineUndo(drawing_), 0);
    EXPECT_EQ(Values(), (std::vector<std::string>{"10", "5"}));
    ASSERT_NE(UndoEngineRedo(drawing_), 0);
    EXPECT_EQ(Values(), (std::vector<std::string>{"12", "4"}));
}

TEST_F(AssociativityTest, DimensionsFollowATurnOfTheirSubject) {
    const Vertex centre = AsVertex({0, 0});
    // A quarter turn about the origin takes (10, 0) to (0, 10) and (10, 5) to (-5, 10), the
    // positions checked below.
    Matrix* turn = MatrixRotateZ(nullptr, kPi / 2, &centre);
    Graphic* turned = GraphicCopyEx(rectangle_, turn, 0, GRAPHIC_COPY_KEEP_IDENTITY | GRAPHIC_COPY_VERTICES);
    MatrixDispose(&turn);
    Replace(rectangle_, turned);
    // The bottom edge now stands upright: its horizontal dimension measures its horizontal extent.
    Graphic* cursor = nullptr;
    std::vector<Graphic*> live;
    for (Graphic* g = GraphicFirst(root_, &cursor, 0, GF_NORMAL); g; g = GraphicNext(root_, &cursor, 0, GF_NORMAL)) {
        if (GraphicGetFields(g)->regenMethod) {
            live.push_back(g);
        }
    }
    ASSERT_EQ(live.size(), 2u);
    // The origins are read before Values regenerates anything, so Replace itself must have moved
    // them.
    EXPECT_POINT(At(GraphicVertexAt(live[0], 2)), 0, 10, 1e-9);
    EXPECT_POINT(At(GraphicVertexAt(live[1], 1)), 0, 10, 1e-9);
    EXPECT_POINT(At(GraphicVertexAt(live[1], 2)), -5, 10, 1e-9);
    EXPECT_EQ(Values()[0], "0");
    ASSERT_NE(UndoEngineUndo(drawing_), 0);
    EXPECT_EQ(Values(), (std::vector<std::string>{"10", "5"}));
}

} // namespace
} // namespace kddim::test
