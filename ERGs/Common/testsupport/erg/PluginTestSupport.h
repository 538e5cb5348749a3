// What the tests of the plug-ins share: an App on a copy of the test settings file that loads the
// plug-ins from the program folder, drawings with root graphics, entities of a method with their
// properties read and written through the engine, their generated children and property records,
// and the round trip through the native format filter.
#pragma once

#include "erg/PointMath.h"
#include "erg/PropertyRecord.h"

#include "kddb/App.h"
#include "kddb/Drawing.h"
#include "kddb/FileFilter.h"
#include "kddb/Graphic.h"
#include "kddb/GraphicProperty.h"
#include "kddb/Kddb.h"
#include "kddb/RegenMethod.h"
#include "kddb/Variables.h"
#include "kddb/Vertex.h"

#include "platform/Archive.h"
#include "platform/HostServices.h"
#include "platform/MemoryStream.h"
#include "platform/Module.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace erg::test {

// A folder of its own for each test, removed with it.
class TestFolder {
public:
    TestFolder() {
        std::string pattern = platform::TempFolder() + "ergtest.XXXXXX";
        if (mkdtemp(pattern.data())) {
            path_ = pattern + "/";
        }
    }
    ~TestFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;
    std::string File(const std::string& name) const { return path_ + name; }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(File(name), std::ios::binary) << text;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::string path_;
};

// The native format filter KD25IO32 from the program folder (made once the fixture set it): a
// drawing saved into a stream and loaded from it.
class NativeFormat {
public:
    NativeFormat() {
        filter_ = platform::ModuleLoad("KD25IO32.DLL");
        if (filter_) {
            write_ = reinterpret_cast<FilterWriteProc>(platform::ModuleSymbol(filter_, "KDWWRITE"));
            read_ = reinterpret_cast<FilterReadProc>(platform::ModuleSymbol(filter_, "KDWREAD"));
        }
    }
    ~NativeFormat() { platform::ModuleFree(filter_); }
    NativeFormat(const NativeFormat&) = delete;
    NativeFormat& operator=(const NativeFormat&) = delete;

    bool Loaded() const { return write_ && read_; }
    // The drawing's native stream; an autosave copy holds doubles, a drawing file floats.
    std::vector<uint8_t> Save(App* app, Drawing* drawing, Graphic* root, bool fullPrecision) {
        platform::MemoryStream stream;
        {
            platform::Archive archive(stream, platform::Archive::Mode::Store);
            std::string path = fullPrecision ? "plan.asv" : "plan.kdw";
            EXPECT_EQ(write_(path.data(), &archive, root, drawing, app, 1), 0);
            archive.Flush();
        }
        return stream.Bytes();
    }
    void Load(App* app, Drawing* drawing, Graphic* root, const std::vector<uint8_t>& bytes) {
        platform::MemoryStream stream(bytes);
        platform::Archive archive(stream, platform::Archive::Mode::Load);
        char path[] = "plan.kdw";
        EXPECT_EQ(read_(path, &archive, root, drawing, app, 0, 0), 0);
    }

private:
    platform::Module* filter_ = nullptr;
    FilterWriteProc write_ = nullptr;
    FilterReadProc read_ = nullptr;
};

// An App on the test settings file; the method named by ProbeMethod (upper case) must have loaded.
class PluginFixture : public ::testing::Test {
protected:
    virtual const char* ProbeMethod() const = 0;

    void SetUp() override {
        platform::SetProgramFolder(KDW_BIN_DIR);
        platform::DefaultHeadlessHost().Reset();
        folder_.Write("KDW30.INI", TestFolder::Read(std::string(KDW_TESTDATA_DIR) + "/KDW30.INI"));
        app_ = AppNewEx(nullptr, nullptr, folder_.File("KDW30.INI").c_str(), nullptr, "Zandorin", 3);
        ASSERT_NE(app_, nullptr);
        ASSERT_NE(RegenMethodFromName(app_, ProbeMethod()), 0)
            << "the plug-in of " << ProbeMethod() << " did not load";
        drawing_ = NewDrawing();
        ASSERT_NE(drawing_, nullptr);
        root_ = DrawingRoot(drawing_);
    }
    void TearDown() override {
        for (Drawing*& drawing : drawings_) {
            DrawingDispose(&drawing);
        }
        AppDispose(&app_);
        platform::SetProgramFolder("");
    }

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

    TableEntryID Method(const char* key) { return RegenMethodFromName(app_, key); }
    int32_t Base(const char* key) { return RegenMethodGetBaseID(app_, Method(key)); }

    // A kind-11 entity of the method with the vertices, in the drawing (the current one for null).
    Graphic* NewEntity(const char* key, std::initializer_list<Point> points, Drawing* drawing = nullptr) {
        Graphic* entity = GraphicNewEx(GK_GROUP, nullptr, 0);
        GraphicGetFields(entity)->regenMethod = Method(key);
        for (const Point& p : points) {
            const Vertex v = AsVertex(p);
            GraphicVertexAdd(entity, &v);
        }
        GraphicAdd(DrawingRoot(drawing ? drawing : drawing_), entity);
        return entity;
    }

    // Own properties by local id, through the engine's property interface.
    uint32_t IdOf(Graphic* entity, uint32_t local) {
        return static_cast<uint32_t>(RegenMethodGetBaseID(app_, GraphicGetFields(entity)->regenMethod)) +
               local;
    }
    double R8(Graphic* entity, uint32_t local) {
        double value = -12345.0;
        EXPECT_TRUE(GraphicGetProperty(entity, IdOf(entity, local), VT_R8, &value)) << local;
        return value;
    }
    uint32_t Int(Graphic* entity, uint32_t local) {
        uint32_t value = 12345;
        EXPECT_TRUE(GraphicGetProperty(entity, IdOf(entity, local), VT_UI4, &value)) << local;
        return value;
    }
    void Set(Graphic* entity, uint32_t local, double value) {
        EXPECT_TRUE(GraphicSetProperty(entity, IdOf(entity, local), VT_R8, &value)) << local;
    }
    void SetInt(Graphic* entity, uint32_t local, uint32_t value) {
        EXPECT_TRUE(GraphicSetProperty(entity, IdOf(entity, local), VT_UI4, &value)) << local;
    }

    static void Regen(Graphic* entity) { GraphicRegen(entity); }

    static std::vector<Graphic*> Generated(Graphic* entity) {
        std::vector<Graphic*> children;
        Graphic* cursor = nullptr;
        for (Graphic* g = GraphicFirst(entity, &cursor, 0, GF_GENERATED); g;
             g = GraphicNext(entity, &cursor, 0, GF_GENERATED)) {
            children.push_back(g);
        }
        return children;
    }
    static std::vector<Point> PointsOf(Graphic* graphic) {
        std::vector<Point> points;
        Vertex* cursor = nullptr;
        for (Vertex* v = GraphicVertexFirst(graphic, &cursor, 0, 0xFFFF); v;
             v = GraphicVertexNext(graphic, &cursor, 0, 0xFFFF)) {
            points.push_back(At(v));
        }
        return points;
    }
    static std::vector<uint16_t> FlagsOf(Graphic* graphic) {
        std::vector<uint16_t> flags;
        Vertex* cursor = nullptr;
        for (Vertex* v = GraphicVertexFirst(graphic, &cursor, 0, 0xFFFF); v;
             v = GraphicVertexNext(graphic, &cursor, 0, 0xFFFF)) {
            flags.push_back(v->flags);
        }
        return flags;
    }
    static std::vector<bool> PenDown(Graphic* graphic) {
        std::vector<bool> pens;
        for (uint16_t flags : FlagsOf(graphic)) {
            pens.push_back(flags & VF_PEN_DOWN);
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
        for (std::size_t i = 1; i < points.size(); ++i) {
            const Point d = points[i] - points[i - 1];
            if (pens[i] && std::hypot(d.x, d.y) > 1e-9) {
                segments.push_back({points[i - 1], points[i]});
            }
        }
        return segments;
    }
    // The entity's property record (its first live kind-14 child) and its bytes.
    static Graphic* RecordOf(Graphic* entity) {
        Graphic* cursor = nullptr;
        for (Graphic* g = GraphicFirst(entity, &cursor, 0, GF_NORMAL); g;
             g = GraphicNext(entity, &cursor, 0, GF_NORMAL)) {
            if (GraphicGetFields(g)->kind == GK_DATA) {
                return g;
            }
        }
        return nullptr;
    }
    static std::vector<uint8_t> BlockOf(Graphic* record) {
        if (!record) {
            return {};
        }
        const GraphicFields* fields = GraphicGetFields(record);
        const auto* data = static_cast<const uint8_t*>(fields->data);
        return std::vector<uint8_t>(data, data + fields->dataSize);
    }
    // A record child with the bytes, added to the entity.
    static Graphic* AddRecord(Graphic* entity, const std::vector<uint8_t>& bytes) {
        Graphic* record = GraphicNewEx(GK_DATA, nullptr, 1);
        void* block = KDDBNew(static_cast<uint32_t>(bytes.size()));
        std::memcpy(block, bytes.data(), bytes.size());
        GraphicGetFields(record)->data = block;
        GraphicGetFields(record)->dataSize = static_cast<uint32_t>(bytes.size());
        GraphicAdd(entity, record);
        return record;
    }
    // The top-level graphics of a root that carry a regen method, in order.
    static std::vector<Graphic*> Entities(Graphic* root) {
        std::vector<Graphic*> found;
        Graphic* cursor = nullptr;
        for (Graphic* g = GraphicFirst(root, &cursor, 0, GF_NORMAL); g;
             g = GraphicNext(root, &cursor, 0, GF_NORMAL)) {
            if (GraphicGetFields(g)->regenMethod) {
                found.push_back(g);
            }
        }
        return found;
    }
    // The generated children as text: kind, closed flag, visibility, the label's text, every vertex
    // with its pen bit, to the digits.
    static std::string DescribeVertices(Graphic* entity, int digits,
                                        std::string (*label)(Graphic*) = nullptr) {
        std::string out;
        char line[160];
        for (Graphic* child : Generated(entity)) {
            const GraphicFields* f = GraphicGetFields(child);
            std::snprintf(line, sizeof line, "[%u closed%d vis%d %s]", f->kind, f->closed,
                          (f->flags & GF_VISIBLE) ? 1 : 0, label ? label(child).c_str() : "");
            out += line;
            std::vector<Point> points = PointsOf(child);
            std::vector<bool> pens = PenDown(child);
            for (std::size_t i = 0; i < points.size(); ++i) {
                std::snprintf(line, sizeof line, " %.*f,%.*f%s", digits, points[i].x + 0.0, digits,
                              points[i].y + 0.0, pens[i] ? "" : "u");
                out += line;
            }
            out += "\n";
        }
        return out;
    }

    // The drawing saved through the native format, as an autosave copy (doubles) and as a drawing
    // file (floats), and each time loaded into a new drawing: every entity comes back with its
    // method and its record byte for byte, and regenerated by regen it has the same generated
    // children (to 12 digits, or to fileDigits from a drawing file).
    void ExpectRoundTrip(const std::function<void(Graphic*)>& regen, int fileDigits = 5) {
        NativeFormat format;
        ASSERT_TRUE(format.Loaded()) << platform::ModuleLastError();
        const std::vector<Graphic*> before = Entities(root_);
        ASSERT_FALSE(before.empty());
        for (bool fullPrecision : {true, false}) {
            SCOPED_TRACE(fullPrecision ? "full precision" : "drawing file");
            const std::vector<uint8_t> bytes = format.Save(app_, drawing_, root_, fullPrecision);
            Drawing* loaded = NewDrawing();
            format.Load(app_, loaded, DrawingRoot(loaded), bytes);
            const std::vector<Graphic*> after = Entities(DrawingRoot(loaded));
            ASSERT_EQ(after.size(), before.size());
            const int digits = fullPrecision ? 12 : fileDigits;
            for (std::size_t i = 0; i < after.size(); ++i) {
                EXPECT_EQ(GraphicGetFields(after[i])->regenMethod, GraphicGetFields(before[i])->regenMethod)
                    << i;
                EXPECT_EQ(BlockOf(RecordOf(after[i])), BlockOf(RecordOf(before[i]))) << i;
                regen(after[i]);
                EXPECT_EQ(DescribeVertices(after[i], digits), DescribeVertices(before[i], digits)) << i;
            }
        }
    }

    TestFolder folder_;
    App* app_ = nullptr;
    Drawing* drawing_ = nullptr;
    Graphic* root_ = nullptr;
    std::vector<Drawing*> drawings_;
    std::vector<Graphic*> roots_;
};

// The thirteen entry points of a method: its key followed by these.
constexpr const char* kEntryPoints[] = {"Init",        "Regen",         "GetIDsOfNames",  "GetProperty",
                                        "SetProperty", "PropertyCount", "PropertyName",   "PropertyType",
                                        "GetPropPage", "SetDefaults",   "UpdateDefaults", "Open",
                                        "Close"};

// Whether the module exports key + suffix for each suffix.
inline void ExpectExports(platform::Module* module, const std::string& key,
                          std::span<const char* const> suffixes, bool exported = true) {
    for (const char* suffix : suffixes) {
        EXPECT_EQ(platform::ModuleSymbol(module, (key + suffix).c_str()) != nullptr, exported)
            << key << suffix;
    }
}

// The little-endian bytes of a value, written into an expected record image.
inline void PutLeBytes(std::vector<uint8_t>& bytes, uint32_t at, uint64_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}
inline void PutLeDouble(std::vector<uint8_t>& bytes, uint32_t at, double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    PutLeBytes(bytes, at, bits, 8);
}

// One entry of an expected record image: local id, where the entry starts, where its value lies,
// its type and its value.
struct EntryImage {
    uint32_t id, start, value;
    uint16_t vt;
    double initial;
};
// The record as drawing files hold it: size, count field, then each entry's id, type offset, type
// and value.
inline std::vector<uint8_t> RecordImage(uint32_t size, uint32_t countField,
                                        std::span<const EntryImage> entries) {
    std::vector<uint8_t> bytes(size, 0);
    PutLeBytes(bytes, 0, size, 4);
    PutLeBytes(bytes, 4, countField, 4);
    for (const EntryImage& e : entries) {
        PutLeBytes(bytes, e.start, e.id, 4);
        PutLeBytes(bytes, e.start + 4, e.start + 8, 4);
        PutLeBytes(bytes, e.start + 8, e.vt, 4);
        if (e.vt == VT_R8) {
            PutLeDouble(bytes, e.value, e.initial);
        } else {
            PutLeBytes(bytes, e.value, static_cast<uint64_t>(e.initial), e.vt == VT_UI2 ? 2 : 4);
        }
    }
    return bytes;
}
// The number of live kind-14 children of the entity.
inline uint32_t CountRecords(Graphic* entity) {
    uint32_t count = 0;
    Graphic* cursor = nullptr;
    for (Graphic* g = GraphicFirst(entity, &cursor, 0, GF_NORMAL); g;
         g = GraphicNext(entity, &cursor, 0, GF_NORMAL)) {
        count += GraphicGetFields(g)->kind == GK_DATA ? 1 : 0;
    }
    return count;
}

#define EXPECT_POINT(actual, ex, ey, tolerance)                                                              \
    do {                                                                                                     \
        const ::erg::Point p_ = (actual);                                                                    \
        EXPECT_NEAR(p_.x, (ex), (tolerance));                                                                \
        EXPECT_NEAR(p_.y, (ey), (tolerance));                                                                \
    } while (0)

} // namespace erg::test
