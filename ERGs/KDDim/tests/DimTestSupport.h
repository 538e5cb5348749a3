// Helpers of the dimension tests: an App on a copy of the default settings that loads KDDIM32 from
// the program folder, a drawing with a root graphic, dimensions of each method with their
// properties read and written through the engine, and their generated children.
#pragma once

#include "DimGeometry.h"
#include "DimProperties.h"

#include "kddb/App.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/GraphicProperty.h"
#include "kddb/RegenMethod.h"
#include "kddb/Style.h"
#include "kddb/Text.h"
#include "kddb/Variables.h"
#include "kddb/Vertex.h"

#include "platform/HostServices.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace kddim::test {

// A folder of its own for each test, removed with it.
class TestFolder {
public:
    // mkdtemp replaces the X characters in place, so the pattern must be a writable string. The
    // slash added afterwards lets File simply join folder and name.
    TestFolder() {
        std::string pattern = platform::TempFolder() + "kddim.XXXXXX";
        if (mkdtemp(pattern.data())) {
            path_ = pattern + "/";
        }
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    ~TestFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would name the same folder and remove it while the other object still uses it.
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;
    std::string File(const std::string& name) const { return path_ + name; }
    // The stream is a temporary that closes at the end of the statement, so the text is written
    // out before a caller opens the file. An existing file is replaced.
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(File(name), std::ios::binary) << text;
    }
    // A file that cannot be opened reads as an empty string, with no error.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string path_;
};

// The same strings name the methods in the engine and start the names of the plug-in's exports.
constexpr const char* kMethodKeys[] = {"KDW25DimLin", "KDW25DimAng", "KDW25DimDia",
                                       "KDW25DimRad", "KDW25DimDat", "KDW25DimLead"};

// Gives each test a fresh app, one drawing and its root graphic. Tests address properties by local
// number, and the helpers add the base of the dimension's method. Helpers that read children or
// vertices return plain pointers or copies, and the graphics stay with the engine.
class DimFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be set before the app is created, because creating it loads the plug-in from this
        // folder.
        platform::SetProgramFolder(KDW_BIN_DIR);
        // The default host is shared within the process, so what an earlier test left in it is
        // reset.
        platform::DefaultHeadlessHost().Reset();
        // The app gets a copy of the settings, so the shared test data stays unchanged whatever
        // the app writes.
        folder_.Write("KDW30.INI", TestFolder::Read(std::string(KDW_TESTDATA_DIR) + "/KDW30.INI"));
        app_ = AppNewEx(nullptr, nullptr, folder_.File("KDW30.INI").c_str(), nullptr, "Zandorin", 3);
        ASSERT_NE(app_, nullptr);
        // Method 0 means that the name is unknown, so this check also shows whether the plug-in
        // was loaded.
        ASSERT_NE(RegenMethodFromName(app_, "KDW25DIMLIN"), 0) << "KDDIM32 did not load";
        drawing_ = NewDrawing();
        ASSERT_NE(drawing_, nullptr);
        root_ = DrawingRoot(drawing_);
    }
    void TearDown() override {
        // The drawings were made by the app and are disposed of before it. Their roots were handed
        // over to them and are not disposed of separately.
        for (Drawing*& drawing : drawings_) {
            DrawingDispose(&drawing);
        }
        AppDispose(&app_);
        // The program folder outlives the fixture, so it is put back for the next test.
        platform::SetProgramFolder("");
    }

    // Adds to drawings_ and roots_ together, so that one index fits both. A drawing that could not
    // be made is not recorded, and null is returned.
    Drawing* NewDrawing() {
        Drawing* drawing = AppDrawingNew(app_, 1);
        if (drawing) {
            drawings_.push_back(drawing);
            Graphic* root = GraphicNewEx(GK_GROUP, nullptr, 0);
            DrawingSetGraphic(drawing, root);
            roots_.push_back(root);
        }
        return drawing;
    }
    // Finds drawings made by NewDrawing and gives null for others.
    Graphic* DrawingRoot(Drawing* drawing) {
        for (std::size_t i = 0; i < drawings_.size(); ++i) {
            if (drawings_[i] == drawing) {
                return roots_[i];
            }
        }
        return nullptr;
    }
    Table* Variables(Drawing* drawing = nullptr) {
        return DrawingGetTable(drawing ? drawing : drawing_, "_DrawingDefaults_");
    }
    void SetVariable(const char* name, double value, Drawing* drawing = nullptr) {
        ASSERT_TRUE(TableSetNumericVarEx(Variables(drawing), name, value)) << name;
    }
    // The drawing's dimension variables as a new dimension record holds them, so that the worked
    // examples' defaults apply.
    void UseRecordDefaults(Drawing* drawing = nullptr) {
        // The hand-worked coordinates rest on these values. A leader from x = 3 begins at 3.18
        // because $DIMASZ is 0.18, and a text beside x = 6 starts at 6.09 because $DIMGAP is 0.09.
        const struct {
            const char* name;
            double value;
        } values[] = {{"$DIMASZ", 0.18}, {"$DIMTXT", 0.18}, {"$DIMGAP", 0.09}, {"$DIMEXO", 0.0625},
                      {"$DIMEXE", 0.18}, {"$DIMDLI", 0.38}, {"$DIMRND", 0.0},  {"$DIMTAD", 0},
                      {"$DIMTOH", 1},    {"$DIMTIH", 1},    {"$DIMZIN", 0},    {"$DIMTOFL", 1},
                      {"$DIMBLK1", 1},   {"$DIMBLK2", 1},   {"$DIMAUN", 0},    {"$DIMLFAC", 1}};
        for (const auto& v : values) {
            SetVariable(v.name, v.value, drawing);
        }
    }

    TableEntryID Method(const char* key) { return RegenMethodFromName(app_, key); }
    // The base is given out at load time, so tests ask for it instead of fixing ids in the code.
    int32_t Base(const char* key) { return RegenMethodGetBaseID(app_, Method(key)); }

    // A dimension of the method with the vertices, in the drawing (the current one for null).
    Graphic* NewDimension(const char* key, std::initializer_list<Point> points, Drawing* drawing = nullptr) {
        Graphic* dimension = GraphicNewEx(GK_GROUP, nullptr, 0);
        // The method and the vertices are set before the graphic joins the drawing. The meaning of
        // a vertex depends on its position and on the method, so the order of the points matters.
        GraphicGetFields(dimension)->regenMethod = Method(key);
        for (const Point& p : points) {
            const Vertex v = AsVertex(p);
            GraphicVertexAdd(dimension, &v);
        }
        GraphicAdd(DrawingRoot(drawing ? drawing : drawing_), dimension);
        return dimension;
    }

    // The base comes from the graphic's own method: local number 2 gives an id 39 higher on an
    // angular dimension than on a linear one.
    uint32_t IdOf(Graphic* dimension, uint32_t local) {
        return static_cast<uint32_t>(RegenMethodGetBaseID(app_, GraphicGetFields(dimension)->regenMethod)) + local;
    }
    double R8(Graphic* dimension, uint32_t local) {
        // An unlikely start value makes a failed read stand out in later comparisons. EXPECT is
        // used because ASSERT cannot return from a function with a result.
        double value = -12345.0;
        EXPECT_TRUE(GraphicGetProperty(dimension, IdOf(dimension, local), erg::VT_R8, &value)) << local;
        return value;
    }
    uint32_t Int(Graphic* dimension, uint32_t local) {
        uint32_t value = 12345;
        EXPECT_TRUE(GraphicGetProperty(dimension, IdOf(dimension, local), erg::VT_UI4, &value)) << local;
        return value;
    }
    void Set(Graphic* dimension, uint32_t local, double value) {
        EXPECT_TRUE(GraphicSetProperty(dimension, IdOf(dimension, local), erg::VT_R8, &value)) << local;
    }
    void SetInt(Graphic* dimension, uint32_t local, uint32_t value) {
        EXPECT_TRUE(GraphicSetProperty(dimension, IdOf(dimension, local), erg::VT_UI4, &value)) << local;
    }

    // Goes through the engine, which calls the Regen of the graphic's method, unlike the contract
    // tests that fetch the export themselves.
    static void Regen(Graphic* dimension) { GraphicRegen(dimension); }

    // The filter leaves out the property record, which RecordOf finds among the normal children.
    // The order is that of the child list, and tests index into it.
    static std::vector<Graphic*> Generated(Graphic* dimension) {
        std::vector<Graphic*> children;
        Graphic* cursor = nullptr;
        for (Graphic* g = GraphicFirst(dimension, &cursor, 0, GF_GENERATED); g;
             g = GraphicNext(dimension, &cursor, 0, GF_GENERATED)) {
            children.push_back(g);
        }
        return children;
    }
    // Takes pen-up vertices too, so the indexes match those of PenDown.
    static std::vector<Point> PointsOf(Graphic* graphic) {
        std::vector<Point> points;
        Vertex* cursor = nullptr;
        for (Vertex* v = GraphicVertexFirst(graphic, &cursor, 0, 0xFFFF); v;
             v = GraphicVertexNext(graphic, &cursor, 0, 0xFFFF)) {
            points.push_back(At(v));
        }
        return points;
    }
    static std::vector<bool> PenDown(Graphic* graphic) {
        std::vector<bool> pens;
        Vertex* cursor = nullptr;
        for (Vertex* v = GraphicVertexFirst(graphic, &cursor, 0, 0xFFFF); v;
             v = GraphicVertexNext(graphic, &cursor, 0, 0xFFFF)) {
            pens.push_back(v->flags & VF_PEN_DOWN);
        }
        return pens;
    }
    // The drawn segments of the graphic: each pen-down vertex with the vertex before it.
    struct Segment {
        Point from, to;
    };
    static std::vector<Segment> Drawn(Graphic* graphic) {
        std::vector<Segment> segments;
        std::vector<Point> points = PointsOf(graphic);
        std::vector<bool> pens = PenDown(graphic);
        // The pen flag belongs to the vertex where a stroke ends, so the loop starts at 1 and the
        // first vertex's flag has no effect. Steps no longer than 1e-9 are dropped, so a landing
        // without length does not count as drawn.
        for (std::size_t i = 1; i < points.size(); ++i) {
            const Point d = points[i] - points[i - 1];
            if (pens[i] && std::hypot(d.x, d.y) > 1e-9) {
                segments.push_back({points[i - 1], points[i]});
            }
        }
        return segments;
    }
    // Whether a drawn segment of the graphic passes through the inside of the box (x1..x2, y1..y2).
    static bool CrossesBox(Graphic* graphic, double x1, double x2, double y1, double y2) {
        for (const Segment& s : Drawn(graphic)) {
            // Tests 15 points inside the segment, leaving out its ends: a segment 1.6 long is
            // tested every 0.1. The box must therefore be wide compared with a sixteenth of the
            // segment. The small margin keeps a line along the box's edge from counting.
            for (int k = 1; k < 16; ++k) {
                const Point p = s.from + (s.to - s.from) * (k / 16.0);
                if (p.x > x1 + 1e-9 && p.x < x2 - 1e-9 && p.y > y1 + 1e-9 && p.y < y2 - 1e-9) {
                    return true;
                }
            }
        }
        return false;
    }
    static std::string TextOf(Graphic* text) {
        // Starts empty, so a call that writes nothing gives "". At most 255 characters fit beside
        // the terminator.
        char buffer[256] = "";
        TextGetText(text, buffer, sizeof buffer);
        return buffer;
    }
    // The centre of a text's box.
    static Point TextCentre(Graphic* text) {
        // Vertices 1 and 3 are opposite corners, so their midpoint is the centre at any text
        // angle.
        return Midpoint(At(GraphicVertexAt(text, 1)), At(GraphicVertexAt(text, 3)));
    }
    // The dimension's property record (its first live kind-14 child).
    static Graphic* RecordOf(Graphic* dimension) {
        Graphic* cursor = nullptr;
        for (Graphic* g = GraphicFirst(dimension, &cursor, 0, GF_NORMAL); g;
             g = GraphicNext(dimension, &cursor, 0, GF_NORMAL)) {
            if (GraphicGetFields(g)->kind == GK_DATA) {
                return g;
            }
        }
        return nullptr;
    }

    // Destroyed with the fixture, after TearDown has disposed of the app, so the settings file
    // exists as long as the app does.
    TestFolder folder_;
    App* app_ = nullptr;
    Drawing* drawing_ = nullptr;
    Graphic* root_ = nullptr;
    // Kept in step with roots_: the root of drawings_[i] is roots_[i].
    std::vector<Drawing*> drawings_;
    std::vector<Graphic*> roots_;
};

// The point is evaluated once, and x and y are checked separately, so one failure does not hide
// the other. The loop makes the macro a single statement, and the full name of Point lets it work
// in other namespaces.
#define EXPECT_POINT(actual, ex, ey, tolerance)                                                             \
    do {                                                                                                   \
        const ::kddim::Point p_ = (actual);                                                                \
        EXPECT_NEAR(p_.x, (ex), (tolerance));                                                              \
        EXPECT_NEAR(p_.y, (ey), (tolerance));                                                              \
    } while (0)

} // namespace kddim::test
