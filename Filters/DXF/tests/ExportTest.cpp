// Saving as DXF release 12: the text form, the records of each graphic kind, tables and header,
// anonymous blocks of custom entities and groups, the safe replacement of the destination, and files
// that ezdxf reads and audits without errors and that our reader reads back to the same drawing.
#include "OutsideTool.h"
#include "DxfTestSupport.h"

#include "DxfWriter.h"

#include "kddb/Arc.h"
#include "kddb/BrushStyle.h"
#include "kddb/FileFilter.h"
#include "kddb/Insert.h"
#include "kddb/Layer.h"
#include "kddb/LineStyle.h"
#include "kddb/Matrix.h"
#include "kddb/RegenMethod.h"
#include "kddb/Style.h"
#include "kddb/Text.h"
#include "kddb/Variables.h"
#include "kddb/Vertex.h"

#include "platform/Paths.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

namespace dxf::test {
namespace {

struct P {
    double x = 0, y = 0, z = 0;
};

// One entity of a written file: its groups from its 0 group up to the next.
struct Entity {
    std::vector<Group> groups;
    // Section starts an entity at its 0 group, so the first group's value is the type.
    std::string Type() const { return groups.empty() ? "" : groups[0].second; }
    bool Has(int code) const {
        for (const Group& g : groups) {
            if (g.first == code) {
                return true;
            }
        }
        return false;
    }
    std::string Value(int code, int nth = 0) const {
        for (const Group& g : groups) {
            if (g.first == code && nth-- == 0) {
                return g.second;
            }
        }
        return "<none>";
    }
    double Real(int code) const { return std::stod(Value(code)); }
    // The codes in file order, for tests that pin down exactly which groups a record has.
    std::vector<int> Codes() const {
        std::vector<int> codes;
        for (const Group& g : groups) {
            codes.push_back(g.first);
        }
        return codes;
    }
};

// Save notes the file's path in path_, and Text, Groups, Section and Entities parse that file
// again at each call. A test must therefore take what it needs from one file before it saves the
// next, or keep the path as a copy.
class Export : public PluginDxfTest {
protected:

    // Saves the drawing; the result.
    int32_t Save(Drawing* drawing = nullptr, const char* name = "out.dxf", uint32_t mode = 0) {
        Drawing* d = drawing ? drawing : drawing_;
        // Set before the write, so the reading helpers refer to this file even if the save fails.
        // Tests that call DxfWrite directly set path_ themselves.
        path_ = folder_.File(name);
        return DxfWrite(path_.c_str(), nullptr, d->root, d, app_, mode);
    }
    std::string Text() const { return kdwtest::TempFolder::ReadFile(path_); }

    // The groups of the last file written.
    std::vector<Group> Groups() const {
        std::vector<Group> groups;
        std::istringstream in(Text());
        std::string code, value;
        // A group is two lines, the code and then its value. A lone last line would be dropped.
        while (std::getline(in, code) && std::getline(in, value)) {
            // The file's lines end in CR LF and getline removes only the LF. With the CR left on,
            // no value would equal its expected text.
            if (!code.empty() && code.back() == '\r') {
                code.pop_back();
            }
            if (!value.empty() && value.back() == '\r') {
                value.pop_back();
            }
            // std::stoi skips the blanks that pad the code: "  0" gives 0.
            groups.push_back({std::stoi(code), value});
        }
        return groups;
    }
    // The entities of a section (or of every block for "BLOCKS", BLOCK and ENDBLK included).
    std::vector<Entity> Section(const char* name) const {
        std::vector<Entity> entities;
        auto groups = Groups();
        bool inside = false;
        for (std::size_t i = 0; i < groups.size(); ++i) {
            const Group& g = groups[i];
            // The section's name is the value of the group after the 0 SECTION pair. The extra
            // step past it keeps the name from being taken for an entity's group.
            if (g.first == 0 && g.second == "SECTION" && i + 1 < groups.size()) {
                inside = groups[i + 1].second == name;
                ++i;
                continue;
            }
            if (!inside) {
                continue;
            }
            if (g.first == 0 && g.second == "ENDSEC") {
                inside = false;
                continue;
            }
            // Each 0 group opens a new entity, so the result is flat: the VERTEX and SEQEND
            // records of a polyline are entries of their own beside it.
            if (g.first == 0) {
                entities.push_back({});
            }
            // Groups ahead of the section's first 0 group belong to no entity and are left out.
            if (!entities.empty()) {
                entities.back().groups.push_back(g);
            }
        }
        return entities;
    }
    std::vector<Entity> Entities() const { return Section("ENTITIES"); }
    // Keeps the file's order, so an index into the result means the nth record of that type.
    std::vector<Entity> OfType(const std::vector<Entity>& all, const std::string& type) const {
        std::vector<Entity> found;
        for (const Entity& e : all) {
            if (e.Type() == type) {
                found.push_back(e);
            }
        }
        return found;
    }

    // ezdxf reads the file and its audit finds no errors: the problems, else "".
    std::string Audit(const std::string& path) {
        std::string output;
        const std::string script = folder_.File("audit.py");
        folder_.Write("audit.py",
                      "import sys, ezdxf\n"
                      "doc = ezdxf.readfile(sys.argv[1])\n"
                      "auditor = doc.audit()\n"
                      "for e in auditor.errors: print('ERROR', e.message)\n"
                      "print('ENTITIES', len(doc.modelspace()))\n");
        // Error output is joined to the normal output, so a Python traceback becomes part of the
        // message a failing test shows.
        const int status = kdwtest::RunCommand("/usr/bin/python3 " + script + " '" + path + "' 2>&1", &output);
        // The ENTITIES line is the script's last, so its absence means the script did not reach
        // its end, whatever status it gave.
        if (status != 0 || output.find("ERROR") != std::string::npos || output.find("ENTITIES") == std::string::npos) {
            // The callers compare with "", so a failure without output still needs some text.
            return output.empty() ? "ezdxf failed" : output;
        }
        return "";
    }

    // Gives the points as one graphic, pen down at every vertex unless asked otherwise. Without a
    // parent it joins the drawing's root and will be exported as an entity of its own.
    Graphic* Plain(std::initializer_list<P> points, Graphic* parent = nullptr, bool penUpFirst = false) {
        Graphic* g = GraphicNewEx(GK_GROUP, nullptr, 1);
        bool first = true;
        for (const P& p : points) {
            Vertex v{};
            v.flags = (first && penUpFirst) ? 0 : VF_PEN_DOWN;
            v.x = p.x;
            v.y = p.y;
            v.z = p.z;
            GraphicVertexAdd(g, &v);
            first = false;
        }
        GraphicAdd(parent ? parent : root_, g);
        return g;
    }
    // A closed unit square at the origin, its first vertex repeated at its end.
    Graphic* Square() {
        // The repeated last vertex and the closed flag go together. The export then writes four
        // vertices and the closed bit, not five vertices.
        Graphic* g = Plain({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}});
        GraphicGetFields(g)->closed = 1;
        return g;
    }
    // The order counts: the vertices must be there before the method regenerates the graphic from
    // them. An unknown method name gives 0, reported here by name, so a missing plug-in method is
    // seen at once and not as an odd record later.
    Graphic* Custom(const char* method, std::initializer_list<P> points, Graphic* parent = nullptr) {
        Graphic* g = Plain(points, parent);
        GraphicGetFields(g)->regenMethod = RegenMethodFromName(app_, method);
        EXPECT_NE(GraphicGetFields(g)->regenMethod, 0) << method;
        GraphicRegen(g);
        return g;
    }
    // Angles are in radians, though the file holds degrees: M_PI / 2 is written as 90.0. Equal
    // start and end angles give the whole ellipse, not an empty arc.
    Graphic* Arc(double x, double y, double major, double minor, double start, double end, double rotation) {
        Graphic* arc = GraphicNewEx(GK_ARC, nullptr, 1);
        EXPECT_TRUE(ArcSetXYRRSERot(arc, x, y, 0, major, minor, start, end, rotation));
        GraphicAdd(root_, arc);
        return arc;
    }
    Graphic* Circle(double x, double y, double r) {
        Graphic* arc = GraphicNewEx(GK_ARC, nullptr, 1);
        EXPECT_TRUE(ArcSetXYR(arc, x, y, 0, r));
        GraphicAdd(root_, arc);
        return arc;
    }
    Graphic* TextGraphic(const char* text, P at, double height) {
        Graphic* g = GraphicNewEx(GK_TEXT, nullptr, 1);
        Vertex anchor{};
        anchor.x = at.x;
        anchor.y = at.y;
        // Width 0 leaves the text at its natural width. The test of stretched text passes a width
        // of its own.
        TextSetVWHAEx(g, &anchor, 0, height, 0, text);
        GraphicAdd(root_, g);
        return g;
    }
    // A block of one line from (0, 0) to (1, 0).
    TableEntryID NewBlock(const char* name, Drawing* drawing = nullptr) {
        Drawing* d = drawing ? drawing : drawing_;
        Graphic* block = GraphicNewEx(GK_GROUP, nullptr, 0);
        // The line goes into the block and not to the root, so it reaches ENTITIES only through an
        // insertion or when the export writes the block's graphics there.
        Plain({{0, 0, 0}, {1, 0, 0}}, block);
        return BlocksAddBlock(BlocksFromDrawing(d), name, block);
    }
    // An insertion turned by the angle about z, then moved to (x, y).
    Graphic* InsertionAt(TableEntryID block, double x, double y, double angle = 0.0) {
        Vertex offset{};
        offset.x = x;
        offset.y = y;
        // The turn comes before the move. The other way round, the turn would also swing the
        // placement about the origin: (5, 1) with a quarter turn would land at (-1, 5).
        Matrix* turned = MatrixRotateZ(nullptr, angle, nullptr);
        Matrix* placed = MatrixOffset(turned, &offset);
        Graphic* g = Insertion(block, placed);
        // Both matrices were made here and are disposed of here, after the insertion has been set
        // from them.
        MatrixDispose(&turned);
        MatrixDispose(&placed);
        return g;
    }
    // A null matrix places the block unturned and unscaled at the origin.
    Graphic* Insertion(TableEntryID block, const Matrix* matrix, Drawing* drawing = nullptr) {
        Drawing* d = drawing ? drawing : drawing_;
        Graphic* g = GraphicNewEx(GK_INSERT, nullptr, 0);
        EXPECT_TRUE(InsertSetData(g, BlocksFromDrawing(d), block, matrix));
        GraphicAdd(d->root, g);
        return g;
    }

    // Sets the [ACAD_Export] options.
    void ExportSettings(int decimals, uint16_t flags, int block = 0) {
        // Saved to the settings file, from which each later DxfWrite takes its options. They stay
        // in force for the rest of the test unless set again or reset by the export.
        ExportOptions options;
        options.decimals = decimals;
        options.flags = flags;
        options.blockChoice = block;
        ASSERT_TRUE(SaveExportOptions(ini_, options));
    }

    // Reads the file into a new drawing; its model space.
    std::vector<Graphic*> ReadBack(const std::string& path, Drawing** into = nullptr) {
        // The file is read into a drawing of its own, so its tables and IDs are separate from the
        // fixture's. Callers who must look up names there ask for it through the second argument.
        Drawing* target = NewDrawing();
        if (into) {
            *into = target;
        }
        // A negative result is a failed read. It is only an EXPECT, so the graphics that did
        // arrive can still be compared.
        EXPECT_GE(ReadText(kdwtest::TempFolder::ReadFile(path), target), 0);
        Finish();
        return ModelSpace(target);
    }

    static std::string LayerOf(Graphic* g) {
        // The buffer starts empty, so a getter that writes nothing gives an empty name and not
        // stray bytes. The two helpers below do the same.
        char name[64] = "";
        LayerGetName(GraphicGetDrawing(g), GraphicGetLayer(g), name, sizeof name);
        return name;
    }
    static std::string StyleOf(Graphic* g) {
        char name[64] = "";
        LineStyleGetName(LineStyleGetHandle(GraphicGetDrawing(g)), GraphicGetPenStyle(g), name, sizeof name);
        return name;
    }
    static std::string InfoOf(Graphic* g) {
        char text[256] = "";
        GraphicGetInfoString(g, text, sizeof text);
        return text;
    }
    // Two graphics of two drawings are the same: kind, method, closed flag, vertices, styles,
    // layer, text and children.
    void ExpectSame(Graphic* a, Graphic* b, const std::string& where) {
        // Different kinds have nothing further to compare. The ASSERT leaves this call only: the
        // comparison of the siblings goes on in the caller's loop.
        ASSERT_EQ(a->kind, b->kind) << where;
        EXPECT_EQ(a->regenMethod, b->regenMethod) << where;
        EXPECT_EQ(a->closed, b->closed) << where;
        // Layers and line styles are compared by name, because an ID has its meaning only within
        // its own drawing's tables.
        EXPECT_EQ(LayerOf(a), LayerOf(b)) << where;
        EXPECT_EQ(StyleOf(a), StyleOf(b)) << where;
        EXPECT_EQ(GraphicGetPenColor(a), GraphicGetPenColor(b)) << where;
        EXPECT_EQ(GraphicGetBrushStyle(a), GraphicGetBrushStyle(b)) << where;
        EXPECT_EQ(InfoOf(a), InfoOf(b)) << where;
        if (a->regenMethod && a->regenMethod == RegenMethodFromName(app_, "KDW30POINT")) {
            // A point symbol's extended data holds all its vertices, and the reader appends them
            // to the one the POINT record gives: each read adds that vertex once more.
            ASSERT_EQ(a->vertexCount + 1, b->vertexCount) << where;
            // The return also passes over the vertex and child comparisons below, which the extra
            // vertex would upset.
            return;
        }
        // The loop below walks both lists by one count, so unequal counts must stop here before a
        // list runs out.
        ASSERT_EQ(a->vertexCount, b->vertexCount) << where;
        const Vertex* va = a->firstVertex;
        const Vertex* vb = b->firstVertex;
        for (uint32_t i = 0; i < a->vertexCount; ++i, va = va->next, vb = vb->next) {
            // Six decimals are off by at most 0.0000005 after rounding, so 1e-5 lets the text form
            // through but not a moved vertex.
            EXPECT_NEAR(va->x, vb->x, 1e-5) << where << " vertex " << i;
            EXPECT_NEAR(va->y, vb->y, 1e-5) << where << " vertex " << i;
            EXPECT_NEAR(va->z, vb->z, 1e-5) << where << " vertex " << i;
        }
        if (a->kind == GK_INSERT) {
            EXPECT_EQ(InsertIsView(a), InsertIsView(b)) << where;
        }
        std::vector<Graphic*> ca, cb;
        const uint32_t filter = GF_NORMAL;
        Graphic* cursor = nullptr;
        for (Graphic* g = GraphicFirst(a, &cursor, 0, filter); g; g = GraphicNext(a, &cursor, 0, filter)) {
            // Generated children are rebuilt from the method and the parent's vertices, and data
            // graphics are no drawn members. Both lists leave them out, so only real members are
            // matched by position.
            if (!(g->flags & GF_GENERATED) && g->kind != GK_DATA && g->kind != GK_EED) {
                ca.push_back(g);
            }
        }
        // The cursor still belongs to the first walk and has to start from null for the second
        // graphic.
        cursor = nullptr;
        for (Graphic* g = GraphicFirst(b, &cursor, 0, filter); g; g = GraphicNext(b, &cursor, 0, filter)) {
            if (!(g->flags & GF_GENERATED) && g->kind != GK_DATA && g->kind != GK_EED) {
                cb.push_back(g);
            }
        }
        ASSERT_EQ(ca.size(), cb.size()) << where;
        for (std::size_t i = 0; i < ca.size(); ++i) {
            // The path grows with the depth: "graphic 10/1" is the second member of the eleventh
            // graphic.
            ExpectSame(ca[i], cb[i], where + "/" + std::to_string(i));
        }
    }
    void ExpectSameGraphics(const std::vector<Graphic*>& a, const std::vector<Graphic*>& b) {
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            ExpectSame(a[i], b[i], "graphic " + std::to_string(i));
        }
    }

    // A drawing with every kind of graphic the export writes.
    void EveryKind() {
        // The order of the graphics is fixed, since the reading test finds them by index: 0 line,
        // 1 polyline, 2 polyline in space, 3 square, 4 circle, 5 arc, 6 ellipse, 7 text, 8
        // insertion, 9 double line, 10 group, 11 dimension, 12 point, 13 curve, 14 leader. A new
        // kind belongs at the end.
        ImportOptions options;
        LoadImportOptions(app_, options, false);
        const TableEntryID dashed = LineStyleGetID(LineStyleGetHandle(drawing_), "DASHED");
        const TableEntryID walls = LayerNew(drawing_, "WALLS", 1, 0, 0, options.colourTable[2], dashed, 0);
        Graphic* line = Plain({{0, 0, 0}, {10, 5, 0}});
        GraphicSetLayer(line, static_cast<uint16_t>(walls));
        GraphicSetPenColor(line, options.colourTable[0]);
        GraphicSetPenStyle(line, static_cast<uint16_t>(dashed));
        Plain({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}});
        Plain({{0, 0, 0}, {1, 0, 1}, {2, 2, 2}});
        Graphic* square = Square();
        GraphicSetBrushStyle(square, 1);
        // Brush style 1 in the pen's own colour makes the square a SOLID in the file.
        GraphicSetBrushColor(square, GraphicGetPenColor(square));
        Circle(1, 2, 3);
        Arc(0, 0, 2, 2, 0.5, 2.0, 0);
        Arc(5, 0, 2, 1, 0, 0, 0.3);
        TextGraphic("a text", {2, 3, 0}, 1.5);
        InsertionAt(NewBlock("PART"), 5, 1);
        Custom("KDW25DBLLINE", {{0, 0, 0}, {4, 0, 0}});
        // The group itself has no vertices; its two lines are its children and go in before it
        // joins the root.
        Graphic* group = GraphicNewEx(GK_GROUP, nullptr, 0);
        Plain({{0, 5, 0}, {1, 5, 0}}, group);
        Plain({{1, 5, 0}, {1, 6, 0}}, group);
        GraphicAdd(root_, group);
        Custom("KDW25DIMLIN", {{0, -2, 0}, {0, 0, 0}, {4, 0, 0}, {4, -2, 0}, {2, -2, 0}, {2, -2, 0}});
        Custom("KDW30POINT", {{9, 9, 0}});
        Custom("KDW30CURVE", {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}});
        Custom("KDW25DIMLEAD", {{0, 0, 0}, {2, 2, 0}, {4, 2, 0}});
    }

    std::string path_;
};

TEST(ExportNumbers, RealsAreFixedPointTrimmedToOneDecimal) {
    // The rows cover the edges of rounding. A tiny negative value gives "0.0" without a sign, 2.5
    // at no decimals gives "2" (the half goes to the even digit) with no point, and 3.0 keeps one
    // zero. For 1e300, which needs 301 digits in fixed point, only a length that fits the buffer
    // is asked.
    struct Case {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {12.5, 6, "12.5"},  {3.0, 6, "3.0"},       {0.0000001, 6, "0.0"},   {-0.25, 6, "-0.25"},
        {-3.14, 6, "-3.14"}, {1.5, 6, "1.5"},      {3.0, 1, "3.0"},         {3.26, 1, "3.3"},
        {2.5, 0, "2"},       {-0.0000001, 6, "0.0"}, {123456.1234567, 6, "123456.123457"},
        {1e300, 6, nullptr},
    };
    for (const Case& c : cases) {
        char text[80];
        const std::size_t length = FormatReal(text, c.value, c.decimals);
        if (c.text) {
            // The string is built from the returned length, so the check covers that value as well
            // as the characters.
            EXPECT_EQ(std::string(text, length), c.text) << c.value << " " << c.decimals;
        } else {
            EXPECT_GT(length, 0u);
            EXPECT_LT(length, 80u);
        }
    }
}

TEST_F(Export, TheFileHasItsSectionsInOrderAndClaimsRelease12) {
    Plain({{0, 0, 0}, {1, 2, 0}});
    // A drawing imported from a later release keeps that release's $ACADVER.
    ASSERT_TRUE(TableSetStringVarEx(drawing_->variables, "$ACADVER", "AC1015"));
    ASSERT_EQ(Save(), 0);
    std::vector<std::string> sections;
    auto groups = Groups();
    for (std::size_t i = 0; i + 1 < groups.size(); ++i) {
        if (groups[i].first == 0 && groups[i].second == "SECTION") {
            sections.push_back(groups[i + 1].second);
        }
    }
    // The whole list is compared, so an additional section or a different order fails as well.
    EXPECT_EQ(sections, (std::vector<std::string>{"HEADER", "TABLES", "BLOCKS", "ENTITIES"}));
    EXPECT_EQ(groups.back(), (Group{0, "EOF"}));
    const std::string text = Text();
    // Codes are padded to three characters and lines end in CR LF; the searches below rely on
    // both.
    EXPECT_EQ(text.substr(0, 10), "  0\r\nSECTI");
    // AC1009 is the release 12 mark. It is written whatever the drawing's own variable says.
    EXPECT_NE(text.find("  9\r\n$ACADVER\r\n  1\r\nAC1009\r\n"), std::string::npos);
    EXPECT_EQ(text.find("AC1015"), std::string::npos);
    // Tables: VIEW, DIMSTYLE and UCS never, APPID with the application of the extended data.
    auto tables = Section("TABLES");
    std::vector<std::string> names;
    for (const Entity& e : tables) {
        if (e.Type() == "TABLE") {
            names.push_back(e.Value(2));
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{"VPORT", "LTYPE", "LAYER", "STYLE", "APPID"}));
    auto appids = OfType(tables, "APPID");
    // The drawing holds one plain line without extended data, and the application is registered
    // all the same.
    ASSERT_EQ(appids.size(), 1u);
    EXPECT_EQ(appids[0].Value(2), "ACAD");
    // The handle is never written.
    for (const Entity& e : Entities()) {
        EXPECT_FALSE(e.Has(5));
    }
}

TEST_F(Export, HeaderVariablesFollowTheDrawing) {
    Table* v = drawing_->variables;
    // The stored 3 does not reach the file: the header gives 256, which in DXF means by layer.
    ASSERT_TRUE(TableSetIntVarEx(v, "$CECOLOR", 3));
    // The file's names differ from the drawing's here: $REGENMODE and $GRIDS are set, $QTEXTMODE
    // and $GRIDMODE are looked for.
    ASSERT_TRUE(TableSetIntVarEx(v, "$REGENMODE", 1));
    ASSERT_TRUE(TableSetIntVarEx(v, "$GRIDS", 1));
    ASSERT_TRUE(TableSetNumericVarEx(v, "$LTSCALE", 2.5));
    ASSERT_EQ(Save(), 0);
    const std::string text = Text();
    EXPECT_NE(text.find("$CECOLOR\r\n  62\r\n256\r\n"), std::string::npos);
    EXPECT_NE(text.find("$QTEXTMODE\r\n  70\r\n1\r\n"), std::string::npos);
    EXPECT_NE(text.find("$GRIDMODE\r\n  70\r\n1\r\n"), std::string::npos);
    EXPECT_NE(text.find("$LTSCALE\r\n  40\r\n2.5\r\n"), std::string::npos);
    // 1 because the drawing has no views. The viewport test gets 0.
    EXPECT_NE(text.find("$TILEMODE\r\n  70\r\n1\r\n"), std::string::npos);
    // Variables outside the written list stay out.
    EXPECT_EQ(text.find("$HANDSEED"), std::string::npos);
    EXPECT_EQ(text.find("$DWGCODEPAGE"), std::string::npos);
}

TEST_F(Export, LayersCarryTheirFlagsAndColours) {
    ImportOptions options;
    LoadImportOptions(app_, options, false);
    const TableEntryID dashed = LineStyleGetID(LineStyleGetHandle(drawing_), "DASHED");
    ASSERT_NE(dashed, 0);
    // The 0 and the two 1s come out as the layer's state: off, and both frozen and locked.
    const TableEntryID layer = LayerNew(drawing_, "WALLS", 0, 1, 1, options.colourTable[0], dashed, 0);
    ASSERT_NE(layer, 0);
    Graphic* line = Plain({{0, 0, 0}, {1, 0, 0}});
    GraphicSetLayer(line, static_cast<uint16_t>(layer));
    ASSERT_EQ(Save(), 0);
    auto layers = OfType(Section("TABLES"), "LAYER");
    bool found = false;
    for (const Entity& e : layers) {
        if (e.Value(2) == "WALLS") {
            found = true;
            // 69 = 64 + 4 + 1, in DXF the bits for referenced, locked and frozen.
            EXPECT_EQ(e.Value(70), "69");
            // A layer that is off has its colour number negated: colour 1 becomes -1.
            EXPECT_EQ(e.Value(62), "-1");
            EXPECT_EQ(e.Value(6), "DASHED");
        }
    }
    EXPECT_TRUE(found);
    auto lines = OfType(Entities(), "LINE");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Value(8), "WALLS");
    // The outside check stands last, so the checks on the file's own text run on a machine without
    // ezdxf too.
    KDW_REQUIRE_OUTSIDE_TOOL(kdwtest::OutsideTool::Ezdxf);
    EXPECT_EQ(Audit(path_), "");
}

TEST_F(Export, ArcsCirclesAndEllipses) {
    Circle(1, 2, 3);
    Arc(0, 0, 2, 2, 0, M_PI / 2, 0);
    Arc(5, 0, 2, 1, 0, 0, 0); // a whole ellipse
    ASSERT_EQ(Save(), 0);
    auto entities = Entities();
    ASSERT_EQ(entities.size(), 3u);
    EXPECT_EQ(entities[0].Type(), "CIRCLE");
    // A full circle has no angles, and one lying flat has no extrusion direction, as (0, 0, 1) is
    // DXF's default.
    EXPECT_FALSE(entities[0].Has(50));
    EXPECT_FALSE(entities[0].Has(210));
    EXPECT_DOUBLE_EQ(entities[0].Real(40), 3.0);
    EXPECT_DOUBLE_EQ(entities[0].Real(10), 1.0);
    EXPECT_EQ(entities[1].Type(), "ARC");
    EXPECT_DOUBLE_EQ(entities[1].Real(50), 0.0);
    EXPECT_DOUBLE_EQ(entities[1].Real(51), 90.0);
    // The ellipse is the projection of a circle of its major radius in a tilted plane.
    EXPECT_DOUBLE_EQ(entities[2].Real(40), 2.0);
    EXPECT_EQ(entities[2].Value(210), "0.0");
    // The tilt follows from the radii: its cosine is minor / major = 1 / 2, so 60 degrees. The
    // plane's normal is then (0, sin 60, cos 60) = (0, 0.866025, 0.5).
    EXPECT_EQ(entities[2].Value(220), "0.866025");
    EXPECT_EQ(entities[2].Value(230), "0.5");
    KDW_REQUIRE_OUTSIDE_TOOL(kdwtest::OutsideTool::Ezdxf);
    EXPECT_EQ(Audit(path_), "");
}

TEST_F(Export, LinesPolylinesAndSolids) {
    // A pen-up vertex in the middle splits a graphic into two records.
    Graphic* split = Plain({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 1, 0}});
    // The pen-up vertex opens the second run and is not lost: vertices 0 and 1 become the LINE, 2
    // to 4 the POLYLINE of three.
    GraphicVertexAt(split, 2)->flags = 0;
    Plain({{7, 7, 0}}); // a single vertex: a zero-length line
    Graphic* square = Square();
    GraphicSetBrushStyle(square, 1);
    GraphicSetBrushColor(square, GraphicGetPenColor(square));
    Graphic* hatched = Square();
    const TableEntryID pattern = BrushStyleGetID(DrawingGetTable(drawing_, "_BrushStyles_"), "Diagonal");
    // Should the table have no pattern of that name, style 2 stands in. Anything but style 1 will
    // do, since the square must not become a SOLID.
    GraphicSetBrushStyle(hatched, static_cast<uint16_t>(pattern ? pattern : 2));
    Plain({{0, 0, 0}, {1, 0, 1}, {2, 2, 2}}); // 3-D
    ASSERT_EQ(Save(), 0);
    auto entities = Entities();
    std::vector<std::string> types;
    for (const Entity& e : entities) {
        types.push_back(e.Type());
    }
    // Indexes used below: 6 is the single vertex, 7 the filled square, 8 the hatched square with
    // its four vertices, 14 the polyline in space with its vertices at 15 to 17.
    EXPECT_EQ(types, (std::vector<std::string>{"LINE", "POLYLINE", "VERTEX", "VERTEX", "VERTEX", "SEQEND", "LINE",
                                               "SOLID", "POLYLINE", "VERTEX", "VERTEX", "VERTEX", "VERTEX", "SEQEND",
                                               "POLYLINE", "VERTEX", "VERTEX", "VERTEX", "SEQEND"}));
    EXPECT_EQ(entities[6].Value(10), entities[6].Value(11)); // zero length
    // SOLID corners: the engine's third vertex is the fourth corner.
    EXPECT_EQ(entities[7].Value(12), "0.0");
    EXPECT_EQ(entities[7].Value(22), "1.0");
    EXPECT_EQ(entities[7].Value(13), "1.0");
    EXPECT_EQ(entities[7].Value(23), "1.0");
    // The hatched square: closed, its brush in extended data before the first vertex.
    EXPECT_EQ(entities[8].Value(70), "1");
    EXPECT_EQ(entities[8].Value(1001), "ACAD");
    EXPECT_EQ(entities[8].Value(1000), "KDW25BRUSH");
    // 8 marks a polyline in space and 32 each of its vertices. A vertex off the plane z = 0 is
    // what turns the record into this form.
    EXPECT_EQ(entities[14].Value(70), "8");
    EXPECT_EQ(entities[15].Value(70), "32");
    EXPECT_EQ(entities[17].Value(30), "2.0");
    KDW_REQUIRE_OUTSIDE_TOOL(kdwtest::OutsideTool::Ezdxf);
    EXPECT_EQ(Audit(path_), "");
}

TEST_F(Export, ATwoLineTextGivesTwoRecordsOneLineApart) {
    Graphic* text = TextGraphic("first\r\nsecond", {2, 3, 0}, 1.0);
    const double height = GraphicGetTextHeight(text);
    ASSERT_EQ(Save(), 0);
    auto texts = OfType(Entities(), "TEXT");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].Value(1), "first");
    EXPECT_EQ(texts[1].Value(1), "second");
    // Group 40 is the height of the letters, three quarters of the engine's line height.
    EXPECT_NEAR(texts[0].Real(40), 0.75 * height, 1e-6);
    // When a text has a second point, 11/21, that one places it, so it is preferred to 10/20.
    const double y0 = std::stod(texts[0].Has(21) ? texts[0].Value(21) : texts[0].Value(20));
    const double y1 = std::stod(texts[1].Has(21) ? texts[1].Value(21) : texts[1].Value(20));
    // The lines run downwards: the second record lies one full line height below the first, not
    // one letter height.
    EXPECT_NEAR(y0 - y1, height, 1e-5);
    EXPECT_EQ(texts[0].Value(7), "STANDARD");
    KDW_REQUIRE_OUTSIDE_TOOL(kdwtest::OutsideTool::Ezdxf);
    EXPECT_EQ(Audit(path_), "");
}

TEST_F(Export, InsertionsNameTheirBlocks) {
    const TableEntryID part = NewBlock("PART");
    Insertion(part, nullptr); // the unit frame at the origin: the minimal INSERT
    InsertionAt(part, 5, 1, M_PI / 2);
    ASSERT_EQ(Save(), 0);
    auto inserts = OfType(Entities(), "INSERT");
    ASSERT_EQ(inserts.size(), 2u);
    // Layer, line type, colour, name and the point in the plane. Height, scales and rotation are
    // left out, as they have their default values.
    EXPECT_EQ(inserts[0].Codes(), (std::vector<int>{0, 8, 6, 62, 2, 10, 20}));
    EXPECT_EQ(inserts[0].Value(2), "PART");
    EXPECT_EQ(inserts[1].Value(10), "5.0");
    EXPECT_EQ(inserts[1].Value(20), "1.0");
    EXPECT_EQ(inserts[1].Value(50), "90.0");
    auto blocks = Section("BLOCKS");
    ASSERT_GE(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].Type(), "BLOCK");
    EXPECT_EQ(blocks[0].Value(2), "PART");
    // 64 marks a named block that is referenced. Anonymous blocks add 1 and have 65.
    EXPECT_EQ(blocks[0].Value(70), "64");
    EXPECT_EQ(blocks[1].Type(), "LINE");
    EXPECT_EQ(blocks[2].Type(), "ENDBLK");
    KDW_REQUIRE_OUTSIDE_TOOL(kdwtest::OutsideTool::Ezdxf);
    EXPECT_EQ(Audit(path_), "");
}

TEST_F(Export, AnInsertionOfAMissingBlockIsLeftOutAndTheRestWritten) {
    const TableEntryID part = NewBlock("PART");
    Plain({{0, 0, 0}, {1, 0, 0}});
    // Inserted while the block still exists, as the insertion needs its ID. The block is removed
    // only afterwards.
    Insertion(part, nullptr);
    Plain({{2, 0, 0}, {3, 0, 0}});
    // The block goes from the table; its insertion stays behind.
    ASSERT_TRUE(BlockDispose(BlocksFromDrawing(drawing_), part));
    // The orphaned insertion does not count as an error: the save reports success.
    ASSERT_EQ(Save(), 0);
    auto entities = Entities();
    ASSERT_EQ(entities.size(), 2u);
    EXPECT_EQ(entities[0].Type(), "LINE");
    EXPECT_EQ(entities[1].Type(), "LINE");
    // The same when only the selected graphics are written: the walk through the inserted blocks
    // passes over it too.
    for (Graphic* g : Children(root_)) {
        // The selection includes the orphaned insertion, which is the case in question.
        GraphicSetSelected(g, 1);
    }
    ASSERT_EQ(Save(nullptr, "out.dxf", ExportContext::kWriteSelected), 0);
    EXPECT_EQ(Entities().size(), 2u);
    KDW_REQUIRE_OUTSIDE_TOOL(kdwtest::OutsideTool::Ezdxf);
    EXPECT_EQ(Audit(path_), "");
}

TEST_F(Export, EngineAnonymousBlocksAreRenumbered) {
    // The model space block is no block of the file: its name must not appear among those
    // collected below.
    NewBlock("$MODEL_SPACE");
    NewBlock("DOOR");
    const TableEntryID anonymous = NewBlock("*U17");
    Insertion(anonymous, nullptr);
    ASSERT_EQ(Save(), 0);
    auto inserts = OfType(Entities(), "INSERT");
    ASSERT_EQ(inserts.size(), 1u);
    // The insertion has to get the same new number as the BLOCK record, or it would point to
    // nothing.
    EXPECT_EQ(inserts[0].Value(2), "*U1");
    auto blocks = OfType(Section("BLOCKS"), "BLOCK");
    std::vector<std::string> names;
    for (const Entity& b : blocks) {
        names.push_back(b.Value(2));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"DOOR", "*U1"}));
    // 65 = 64 + 1, referenced and anonymous. Group 3 has only the prefix, without the number.
    EXPECT_EQ(blocks[1].Value(70), "65");
    EXPECT_EQ(blocks[1].Value(3), "*U");
    KDW_REQUIRE_OUTSIDE_TOOL(kdwtest::OutsideTool::Ezdxf);
    EXPECT_EQ(Audit(path_), "");
}

TEST_F(Export, CustomEntitiesAndGroupsGoThroughAnonymousBlocks) {
    // The order gives the names expected below: one running number serves all the letters, so the
    // double line is *L0, the group *G1 and the dimension *D2.
    Custom("KDW25DBLLINE", {{0, 0, 0}, {4, 0, 0}});
    Graphic* group = GraphicNewEx(GK_GROUP, nullptr, 0);
    Plain({{0, 5, 0}, {1, 5, 0}}, group);
    Plain({{1, 5, 0}, {1, 6, 0}}, group);
    GraphicAdd(root_, group);
    Custom("KDW25DIMLIN", {{0, -2, 0}, {0, 0, 0}, {4, 0, 0}, {4, -2, 0}, {2, -2, 0}, {2, -2, 0}});
    Custom("KDW30POINT", {{9, 9, 0}});
    ASSERT_EQ(Save(), 0);
    auto entities = Entities();
    ASSERT_EQ(entities.size(), 4u);
    EXPECT_EQ(entities[0].Type(), "INSERT");
    EXPECT_EQ(entities[0].Value(2), "*L0");
    EXPECT_EQ(entities[0].Value(1001), "ACAD");
    EXPECT_EQ(entities[0].Value(1000), "KDW25DBLLINE");
    EXPECT_EQ(entities[1].Type(), "INSERT");
    EXPECT_EQ(entities[1].Value(2), "*G1");
    EXPECT_EQ(entities[1].Value(1000), "ACAD_KDW25GROUP");
    EXPECT_EQ(entities[2].Type(), "DIMENSION");
    EXPECT_EQ(entities[2].Value(2), "*D2");
    // 0 is DXF's type for a linear dimension.
    EXPECT_EQ(entities[2].Value(70), "0");
    // A point symbol needs no block: it is a POINT record with its method named in extended data.
    EXPECT_EQ(entities[3].Type(), "POINT");
    EXPECT_EQ(entities[3].Value(1000), "KDW30POINT");
    // Each reference names a block header of that name.
    auto blocks = Section("BLOCKS");
    std::map<std::string, int> contents;
    std::string current;
    for (const Entity& e : blocks) {
        if (e.Type() == "BLOCK") {
            current = e.Value(2);
            // Entering the name with 0 keeps an empty block in the map, so it can be told from one
            // never written.
            contents[current] = 0;
            EXPECT_EQ(e.Value(70), "65");
            EXPECT_EQ(e.Value(3), current.substr(0, 2));
        } else if (e.Type() != "ENDBLK") {
            ++contents[current];
        }
    }
    // Asked before the lookups below, as operator[] would itself add a missing name with 0.
    ASSERT_EQ(contents.count("*L0"), 1u);
    ASSERT_EQ(contents.count("*G1"), 1u);
    ASSERT_EQ(contents.count("*D2"), 1u);
    EXPECT_GT(contents["*L0"], 0);
    // Exactly the group's two lines; the other two blocks hold whatever their methods generate.
    EXPECT_EQ(contents["*G1"], 2);
    EXPECT_GT(contents["*D2"], 0);
    KDW_REQUIRE_OUTSIDE_TOOL(kdwtest::OutsideTool::Ezdxf);
    EXPECT_EQ(Audit(path_), "");
}


TEST_F(Export, EveryKindIsReadByEzdxfAndByOurReaderAsItWasWritten) {
    KDW_REQUIRE_OUTSIDE_TOOL(kdwtest::OutsideTool::Ezdxf);
    EveryKind();
    ASSERT_EQ(Save(nullptr, "first.dxf"), 0);
    // A copy, since the second save puts another path into path_.
    const std::string first = path_;
    EXPECT_EQ(Audit(first), "");
    std::map<std::string, int> types;
    for (const Entity& e : Entities()) {
        ++types[e.Type()];
    }
    // Looking up a type that was never written adds it with 0, so the check fails and names it.
    for (const char* type : {"LINE", "POLYLINE", "VERTEX", "SEQEND", "SOLID", "CIRCLE", "ARC", "TEXT", "INSERT",
                             "DIMENSION", "POINT"}) {
        EXPECT_GT(types[type], 0) << type;
    }

    // Our reader: the graphics of the drawing, custom entities restored.
    Drawing* once = nullptr;
    auto read = ReadBack(first, &once);
    std::vector<Graphic*> original = Children(root_);
    // Without equal counts the fixed indexes below would mean other graphics.
    ASSERT_EQ(read.size(), original.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i]->regenMethod, original[i]->regenMethod) << i;
        EXPECT_EQ(GraphicGetIsGroup(read[i]), GraphicGetIsGroup(original[i])) << i;
    }
    EXPECT_EQ(LayerOf(read[0]), "WALLS");
    EXPECT_EQ(StyleOf(read[0]), "DASHED");
    EXPECT_EQ(GraphicGetPenColor(read[0]), GraphicGetPenColor(original[0]));
    EXPECT_EQ(read[0]->vertexCount, 2u);
    EXPECT_EQ(read[0]->firstVertex->next->x, 10.0);
    EXPECT_EQ(read[2]->vertexCount, 3u);
    EXPECT_EQ(read[3]->closed, 1);
    EXPECT_EQ(read[4]->kind, GK_ARC);
    // The circle's radius stands in the file as it is. The ellipse's minor radius is worked out
    // from a direction rounded to six decimals, so it gets a wider tolerance.
    EXPECT_NEAR(ArcGetMajor(read[4]), 3.0, 1e-9);
    EXPECT_NEAR(ArcGetMajor(read[6]), 2.0, 1e-6);
    EXPECT_NEAR(ArcGetMinor(read[6]), 1.0, 1e-6);
    EXPECT_EQ(read[7]->kind, GK_TEXT);
    EXPECT_EQ(InfoOf(read[7]), "a text");
    ASSERT_EQ(read[8]->kind, GK_INSERT);
    // The ID is looked up in the new drawing, since the block's ID there need not be the one it
    // had in the fixture's.
    EXPECT_EQ(InsertGetBlockID(read[8]), BlocksFindBlock(BlocksFromDrawing(once), "PART"));
    EXPECT_EQ(Block("PART", once).size(), 1u);
    // Two vertices, the axis the test drew: the method has been restored and its drawn lines were
    // not taken for a graphic.
    EXPECT_EQ(read[9]->vertexCount, 2u); // the double line with its own vertices
    EXPECT_EQ(GraphicCount(read[10], 0, GF_NORMAL), 2u); // the group's members
    // The curve's own vertices come back from its extended data.
    ASSERT_EQ(read[13]->vertexCount, original[13]->vertexCount);
    for (uint32_t i = 0; i < read[13]->vertexCount; ++i) {
        EXPECT_NEAR(GraphicVertexAt(read[13], static_cast<int32_t>(i))->y,
                    GraphicVertexAt(original[13], static_cast<int32_t>(i))->y, 1e-6) << i;
    }

    // Import, export, import: the same drawing.
    ASSERT_EQ(Save(once, "second.dxf"), 0);
    EXPECT_EQ(Audit(path_), "");
    Drawing* twice = nullptr;
    auto again = ReadBack(path_, &twice);
    // The two imports are compared with each other, not with the drawing made in memory: what is
    // asked is that a second trip through the file adds nothing, except for the point symbol's
    // vertex, which ExpectSame allows for.
    ExpectSameGraphics(read, again);
    EXPECT_EQ(Block("PART", twice).size(), 1u);
    // Each ID comes from its own drawing by name; only the colours are compared.
    EXPECT_EQ(LayerGetColor(once, LayerGetID(once, "WALLS")), LayerGetColor(twice, LayerGetID(twice, "WALLS")));
}

TEST_F(Export, UnblockWritesInsertionsAsTheirGraphics) {
    // Unblock alone, with the other export flags clear.
    ExportSettings(6, kExportUnblock);
    const TableEntryID part = NewBlock("PART");
    InsertionAt(part, 5, 0);
    InsertionAt(part, 20, 0);
    ASSERT_EQ(Save(), 0);
    auto entities = Entities();
    ASSERT_EQ(entities.size(), 2u);
    EXPECT_EQ(entities[0].Type(), "LINE");
    // The block's line from 0 to 1 moved by 5 gives 5 to 6.
    EXPECT_EQ(entities[0].Value(10), "5.0");
    EXPECT_EQ(entities[0].Value(11), "6.0");
    EXPECT_EQ(entities[1].Value(10), "20.0");
    EXPECT_TRUE(OfType(Section("BLOCKS"), "BLOCK").empty());
    // The drawing itself is unchanged.
    EXPECT_EQ(Block("PART").front()->firstVertex->x, 0.0);

    // A group inside an inserted block keeps the insertion's placement.
    Graphic* block = BlockGetGraphic(BlocksFromDrawing(drawing_), part);
    Graphic* group = GraphicNewEx(GK_GROUP, nullptr, 0);
    Plain({{0, 3, 0}, {1, 3, 0}}, group);
    GraphicAdd(block, group);
    ASSERT_EQ(Save(), 0);
    auto lines = OfType(Entities(), "LINE");
    // Two insertions of two lines each. They come insertion by insertion, so 0 and 1 are placed at
    // 5, and 2 and 3 at 20.
    ASSERT_EQ(lines.size(), 4u);
    // The group's line starts at (0, 3) in the block: moved by (5, 0) it starts at (5, 3).
    EXPECT_EQ(lines[1].Value(10), "5.0");
    EXPECT_EQ(lines[1].Value(20), "3.0");
    EXPECT_EQ(lines[3].Value(10), "20.0");
    EXPECT_TRUE(OfType(Entities(), "INSERT").empty());
    // The placement must go to what is written only. If the block itself were moved, the second
    // insertion and each later save would start from shifted lines.
    EXPECT_EQ(Block("PART").back()->firstChild->firstVertex->x, 0.0);
}

TEST_F(Export, DecimalsComeFromTheOptions) {
    // One decimal: 3.26 is rounded to 3.3, and 3.0 keeps its zero.
    ExportSettings(1, 0);
    Plain({{3.26, 3.0, 0}, {1, 0, 0}});
    ASSERT_EQ(Save(), 0);
    auto lines = OfType(Entities(), "LINE");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Value(10), "3.3");
    EXPECT_EQ(lines[0].Value(20), "3.0");
}

TEST_F(Export, ABlockChoiceWritesThatBlockOnceAndIsReset) {
    NewBlock("FIRST");
    NewBlock("SECOND");
    Plain({{0, 0, 0}, {1, 0, 0}});
    // Choice 0 is the whole drawing, so the blocks count from 1 and 2 means SECOND.
    ExportSettings(6, kExportDefaultFlags, 2);
    ASSERT_EQ(Save(), 0);
    auto blocks = OfType(Section("BLOCKS"), "BLOCK");
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].Value(2), "SECOND");
    EXPECT_EQ(Entities().size(), 1u); // the block's line
    ExportOptions options;
    LoadExportOptions(app_, drawing_, options, false);
    // The export itself has set the choice back to 0, so the next save writes the whole drawing
    // again.
    EXPECT_EQ(options.blockChoice, 0);
}

TEST_F(Export, AFailedSaveLeavesThePreviousFileAsItWas) {
    EveryKind();
    // Enough lines for the file to go out in several blocks.
    for (int i = 0; i < 10000; ++i) {
        Plain({{0, double(i), 0}, {1, double(i), 0}});
    }
    const std::string previous = "the previous drawing\r\n";
    folder_.Write("kept.dxf", previous);
    // Set by hand, as DxfWrite is called directly here and Text() reads from this path.
    path_ = folder_.File("kept.dxf");
    // The whole file's size, from a save elsewhere.
    ASSERT_EQ(DxfWrite(folder_.File("whole.dxf").c_str(), nullptr, root_, drawing_, app_, 0), 0);
    const std::size_t size = kdwtest::TempFolder::ReadFile(folder_.File("whole.dxf")).size();
    // Makes sure that the byte offsets tried below all lie inside the file. With a shorter one a
    // write would succeed and the test would prove nothing.
    ASSERT_GT(size, 600000u);
    // A full disk at the start, inside the first block, at its end, inside a later one and at the
    // last byte.
    for (std::size_t at : {std::size_t{0}, std::size_t{100}, std::size_t{262144}, std::size_t{400000}, size - 1}) {
        // The last argument is the byte at which writing stops. With size - 1 only the final byte
        // is lacking, and even that must not count as a success.
        EXPECT_EQ(DxfWrite(path_.c_str(), nullptr, root_, drawing_, app_, 0, at), kWriteIncomplete) << at;
        // Checked after every failure, since each attempt starts with the old file in place.
        EXPECT_EQ(Text(), previous) << at;
    }
    // Nothing is left beside it.
    std::string listing;
    kdwtest::RunCommand("ls -a '" + folder_.File("") + "'", &listing);
    // .~kd is part of the temporary file's name: a failed save has to remove it too.
    EXPECT_EQ(listing.find(".~kd"), std::string::npos) << listing;
    // A folder that cannot be written: the file cannot be opened.
    EXPECT_EQ(DxfWrite(folder_.File("missing/plan.dxf").c_str(), nullptr, root_, drawing_, app_, 0), kWriteCannotOpen);
    // Success replaces it.
    EXPECT_EQ(DxfWrite(path_.c_str(), nullptr, root_, drawing_, app_, 0), 0);
    // The same size as the save elsewhere: the failures before it left nothing behind in the
    // drawing or the file.
    EXPECT_EQ(Text().size(), size);
}

TEST_F(Export, WithoutADrawingOrRoot) {
    path_ = folder_.File("none.dxf");
    // With both missing, the drawing is what is reported: it is checked before the root.
    EXPECT_EQ(DxfWrite(path_.c_str(), nullptr, nullptr, nullptr, app_, 0), kWriteNoDrawing);
    Drawing* bare = DrawingNew();
    EXPECT_EQ(DxfWrite(path_.c_str(), nullptr, nullptr, bare, app_, 0), kWriteNoRoot);
    DrawingDispose(&bare);
    std::string listing;
    kdwtest::RunCommand("ls -a '" + folder_.File("") + "'", &listing);
    // These failures come before a file is made, so not even an empty one may be there.
    EXPECT_EQ(listing.find("none.dxf"), std::string::npos) << listing;
}

TEST_F(Export, TheHostSavesADxfFileThroughThePlugIn) {
    EveryKind();
    // The capital extension shows that the host finds the filter whatever the case. The string is
    // not const, because the host takes the path as a writable buffer.
    std::string path = folder_.File("saved.DXF");
    char message[256] = "";
    // The host reports success as 1, whereas DxfWrite gives 0.
    ASSERT_EQ(GraphicFileSave(root_, drawing_, app_, 0, path.data(), nullptr, message, sizeof message, 1), 1) << message;
    // On success the message buffer holds the name of the plug-in that did the work.
    EXPECT_EQ(std::string(message), "KDDXF32.dll");
    auto read = ReadBack(path);
    EXPECT_EQ(read.size(), Children(root_).size());
    KDW_REQUIRE_OUTSIDE_TOOL(kdwtest::OutsideTool::Ezdxf);
    EXPECT_EQ(Audit(path), "");
}

TEST_F(Export, ViewInsertionsBecomeViewportsInPaperSpace) {
    // A view of model space turned a quarter turn about z, without a view graphic.
    const TableEntryID model = NewBlock("$MODEL_SPACE");
    Matrix* turned = MatrixRotateZ(nullptr, M_PI / 2, nullptr);
    Graphic* view = Insertion(model, turned);
    MatrixDispose(&turned);
    // The flag makes a view of what is so far an ordinary insertion of the model space block.
    InsertSetFlags(view, INSERT_VIEW);
    ASSERT_TRUE(InsertIsView(view));
    ASSERT_EQ(Save(), 0);
    auto entities = Entities();
    // Model space first, then the overall viewport and the view's own.
    ASSERT_EQ(entities.size(), 3u);
    EXPECT_EQ(entities[0].Type(), "LINE");
    // Group 67 marks paper space, so its absence puts the line in model space.
    EXPECT_FALSE(entities[0].Has(67));
    ASSERT_EQ(entities[1].Type(), "VIEWPORT");
    // Viewport 1 stands for the paper space itself; the drawing's own views are numbered from 2.
    EXPECT_EQ(entities[1].Value(69), "1");
    EXPECT_EQ(entities[1].Value(68), "1");
    EXPECT_EQ(entities[1].Value(1000), "MVIEW");
    ASSERT_EQ(entities[2].Type(), "VIEWPORT");
    EXPECT_EQ(entities[2].Value(69), "2");
    EXPECT_EQ(entities[2].Value(67), "1");
    // The view direction stays (0, 0, 1); the twist is a quarter turn.
    EXPECT_EQ(entities[2].Value(1010, 1), "0.0");
    // Value counts each code by itself. The second 1010 and 1020 belong to the direction, while
    // its 1030 is the first of that code in the record.
    EXPECT_EQ(entities[2].Value(1020, 1), "0.0");
    EXPECT_EQ(entities[2].Value(1030, 0), "1.0");
    // The twist is in radians, unlike the degrees of an INSERT's group 50.
    EXPECT_NEAR(std::stod(entities[2].Value(1040, 0)), M_PI / 2, 1e-6);
    // 0 turns paper space on, without which the viewports would not be shown.
    EXPECT_NE(Text().find("$TILEMODE\r\n  70\r\n0\r\n"), std::string::npos);
    KDW_REQUIRE_OUTSIDE_TOOL(kdwtest::OutsideTool::Ezdxf);
    EXPECT_EQ(Audit(path_), "");
    // With Unblock no viewport is written.
    ExportSettings(6, kExportUnblock);
    ASSERT_EQ(Save(), 0);
    EXPECT_TRUE(OfType(Entities(), "VIEWPORT").empty());
}

TEST_F(Export, SelectionModeWritesTheSelectedGraphicsAndTheBlocksTheyInsert) {
    // PART is reached through a selected insertion and UNUSED through none, so only PART may be
    // written.
    const TableEntryID part = NewBlock("PART");
    NewBlock("UNUSED");
    Graphic* chosen = Insertion(part, nullptr);
    Plain({{0, 0, 0}, {1, 0, 0}});
    Graphic* line = Plain({{5, 5, 0}, {6, 5, 0}});
    GraphicSetSelected(chosen, 1);
    GraphicSetSelected(line, 1);
    ASSERT_EQ(Save(nullptr, "selected.dxf", ExportContext::kWriteSelected), 0);
    auto entities = Entities();
    ASSERT_EQ(entities.size(), 2u);
    EXPECT_EQ(entities[0].Type(), "INSERT");
    // The x of 5 tells the selected line from the unselected one, which starts at 0.
    EXPECT_EQ(entities[1].Value(10), "5.0");
    auto blocks = OfType(Section("BLOCKS"), "BLOCK");
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].Value(2), "PART");
}

TEST_F(Export, AHatchPatternIsItsBoundaryThenAnInsertion) {
    // The renderer draws the pattern itself: the entity has the method and no generated children.
    Graphic* hatch = Plain({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}});
    // The method is set directly and not through Custom, which would regenerate the graphic.
    GraphicGetFields(hatch)->regenMethod = RegenMethodFromName(app_, "KDW25BRUSH");
    ASSERT_NE(hatch->regenMethod, 0);
    GraphicGetFields(hatch)->closed = 1;
    GraphicSetBrushStyle(hatch, 1);
    // 255 is red, in the low byte.
    GraphicSetBrushColor(hatch, 255);
    ASSERT_EQ(Save(), 0);
    auto entities = Entities();
    ASSERT_GE(entities.size(), 2u);
    EXPECT_EQ(entities[0].Type(), "POLYLINE");
    EXPECT_EQ(entities[0].Value(1000), "KDW25BRUSH");
    EXPECT_EQ(entities.back().Type(), "INSERT");
    EXPECT_EQ(entities.back().Value(2).substr(0, 2), "*H");
    EXPECT_EQ(entities.back().Value(1000), "KDW25BRUSH");
    EXPECT_FALSE(entities.back().Has(1071)); // the empty section
    // Read back: the filled boundary.
    auto read = ReadBack(path_);
    // The boundary and the insertion of its pattern come back as one graphic. Two would mean that
    // the pattern had been read as a part of its own.
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(GraphicGetBrushStyle(read[0]), 1);
    EXPECT_EQ(GraphicGetBrushColor(read[0]), 255u);
    // Five again, with the first vertex repeated at the end as it was drawn.
    EXPECT_EQ(read[0]->vertexCount, 5u);
    KDW_REQUIRE_OUTSIDE_TOOL(kdwtest::OutsideTool::Ezdxf);
    EXPECT_EQ(Audit(path_), "");
}

TEST_F(Export, AValueLongerThanALineCanHoldStopsTheWrite) {
    path_ = folder_.File("long.dxf");
    // Built by hand, so that single groups can be sent before Run.
    DxfWriter writer(path_.c_str(), app_, root_, drawing_, 0);
    // The longest value that still fits. One character more sets the failed state, and the value
    // is not cut short to fit.
    writer.Group(1, std::string(DxfWriter::kValueMax, 'x'));
    EXPECT_EQ(writer.State(), 0);
    writer.Group(1, std::string(DxfWriter::kValueMax + 1, 'x'));
    EXPECT_EQ(writer.State(), DxfWriter::kStateWriteFailed);
    // Once the state is set nothing more is written, and the run reports an incomplete file.
    EXPECT_EQ(writer.Run(), kWriteIncomplete);
}

TEST_F(Export, ColoursMapToTheNearestOfTheFirst255Entries) {
    ImportOptions options;
    LoadImportOptions(app_, options, false);
    const uint32_t red = options.colourTable[0];
    // One step of red away from the entry. Adding 1 to 0xFF would carry into green and give nearly
    // black, so a full red goes down by one.
    const uint32_t nearlyRed = red == 0xFFu ? 0xFEu : red + 1;
    struct Case {
        uint32_t colour;
        const char* written;
    } cases[] = {
        {red, "1"},
        {nearlyRed, "1"},
        {static_cast<uint32_t>(-4), "0"}, // by block
        {static_cast<uint32_t>(-3), nullptr}, // by layer: no group
    };
    for (const Case& c : cases) {
        Graphic* line = Plain({{0, 0, 0}, {1, 0, 0}});
        GraphicSetPenColor(line, c.colour);
    }
    // A colour equal only to entry 256 gets one of the first 255.
    Graphic* last = Plain({{0, 0, 0}, {1, 0, 0}});
    // Entry 256 has no number of its own in a record, because 256 means by layer there.
    GraphicSetPenColor(last, options.colourTable[255]);
    ASSERT_EQ(Save(), 0);
    auto lines = OfType(Entities(), "LINE");
    ASSERT_EQ(lines.size(), 5u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(lines[i].Value(62), cases[i].written ? cases[i].written : "<none>") << i;
    }
    const int lastNumber = std::stoi(lines[4].Value(62));
    EXPECT_GE(lastNumber, 1);
    EXPECT_LE(lastNumber, 255);
}

TEST_F(Export, AnIsometricGridGivesItsSnapAndGridSpacing) {
    Table* v = drawing_->variables;
    ASSERT_TRUE(TableSetIntVarEx(v, "$GRIDTYPE", 1));
    Vertex step{};
    step.x = 1.0;
    step.y = 1.0;
    ASSERT_TRUE(TableSetVertexVarEx(v, "$GRIDISOSTEP", &step));
    ASSERT_EQ(Save(), 0);
    auto vports = OfType(Section("TABLES"), "VPORT");
    ASSERT_EQ(vports.size(), 1u);
    EXPECT_EQ(vports[0].Value(2), "*ACTIVE");
    // 1.732051 is the square root of 3 at six decimals. Groups 14 and 24 are the snap spacing, 15
    // the grid's, which has the same x here.
    EXPECT_EQ(vports[0].Value(14), "1.732051");
    EXPECT_EQ(vports[0].Value(24), "0.5");
    EXPECT_EQ(vports[0].Value(15), "1.732051");
    // 77 = 1 is DXF's isometric snap style.
    EXPECT_EQ(vports[0].Value(77), "1");
    EXPECT_EQ(vports[0].Value(78), "1");
}

TEST_F(Export, AStretchedTextIsWrittenAsFitted) {
    Graphic* text = TextGraphic("wide", {0, 0, 0}, 1.0);
    // Measured while the text is unstretched; the width below is given in terms of it.
    const double natural = TextGetW(text, nullptr);
    ASSERT_GT(natural, 0.0);
    Vertex anchor{};
    // Twice the natural width at the same height gives a horizontal scale of 2.
    TextSetVWHAEx(text, &anchor, 2 * natural, 1.0, 0, "wide");
    ASSERT_NEAR(TextGetXScale(text), 2.0, 1e-6);
    ASSERT_EQ(Save(), 0);
    auto texts = OfType(Entities(), "TEXT");
    ASSERT_EQ(texts.size(), 1u);
    // 5 is DXF's fit alignment: the text fills the space between its two points at its own height.
    // That is why the second point, 11, has to be there.
    EXPECT_EQ(texts[0].Value(72), "5");
    EXPECT_FALSE(texts[0].Has(73));
    EXPECT_TRUE(texts[0].Has(11));
    // The two points span the stretched width.
    EXPECT_NEAR(texts[0].Real(11) - texts[0].Real(10), 2 * natural, 1e-5);
}

} // namespace
} // namespace dxf::test
