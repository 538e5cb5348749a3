// Helpers of the graphic-section and round-trip tests: drawings with a root graphic and the
// graphics put into them, and the graphic sections written and read over memory streams.
#pragma once

#include "NativeLoad.h"
#include "StreamTestSupport.h"

#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Style.h"
#include "kddb/Vertex.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace kd25::test {

using Points = std::initializer_list<std::pair<double, double>>;

// A graphic's own style values, as the writer compares them.
inline GraphicStyleValues Own(const Graphic* graphic) {
    GraphicStyleValues values{};
    GraphicGetOwnStyles(graphic, &values);
    return values;
}

class DrawingFixture : public StreamTest {
protected:
    void SetUp() override {
        StreamTest::SetUp();
        root_ = GiveRoot(drawing_);
    }

    static Graphic* GiveRoot(Drawing* drawing) {
        Graphic* root = GraphicNewEx(GK_GROUP, nullptr, 0);
        DrawingSetGraphic(drawing, root);
        return root;
    }
    Drawing* NewDrawingWithRoot() {
        Drawing* drawing = NewDrawing();
        GiveRoot(drawing);
        return drawing;
    }

    static void AddVertex(Graphic* graphic, double x, double y, double z = 0.0, uint16_t flags = VF_DEFAULT) {
        Vertex v{};
        v.flags = flags;
        v.x = x;
        v.y = y;
        v.z = z;
        GraphicVertexAdd(graphic, &v);
    }
    static Graphic* Polyline(Graphic* parent, Points points, uint8_t kind = GK_GROUP) {
        Graphic* g = GraphicNewEx(kind, nullptr, 0);
        for (auto [x, y] : points) {
            AddVertex(g, x, y);
        }
        if (parent) {
            GraphicAdd(parent, g);
        }
        return g;
    }

    // The IS_GRAPHICS body of the drawing.
    Bytes SaveGraphics(Drawing* drawing, uint32_t options, uint32_t childFilter = GF_NORMAL) {
        return Write(drawing, options, [&](StreamContext& context) {
            context.root = DrawingGetGraphic(drawing);
            context.childFilter = childFilter;
            EXPECT_EQ(WriteGraphics(context), kResultOk);
        });
    }
    // The IS_GRAPHICS body read into the drawing's root; the result.
    int32_t LoadGraphics(Drawing* drawing, const Bytes& bytes, uint32_t options, uint64_t* left = nullptr) {
        int32_t result = 1;
        Read(
            drawing, bytes, options,
            [&](StreamContext& context) {
                context.root = DrawingGetGraphic(drawing);
                result = ReadGraphics(context);
            },
            left);
        return result;
    }

    // A whole stream of the drawing, and a whole stream loaded into a drawing.
    Bytes Save(Drawing* drawing, uint32_t options, uint32_t childFilter = GF_NORMAL) {
        return Write(drawing, options, [&](StreamContext& context) {
            context.root = DrawingGetGraphic(drawing);
            EXPECT_EQ(SaveStream(context, childFilter), kResultOk);
        });
    }
    int32_t Load(Drawing* drawing, const Bytes& bytes, uint32_t options = 0) {
        int32_t result = 1;
        Read(drawing, bytes, options, [&](StreamContext& context) {
            context.root = DrawingGetGraphic(drawing);
            result = LoadStream(context);
        });
        return result;
    }

    static bool Contains(const Bytes& haystack, const Bytes& needle) {
        return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
    }
    static Bytes Le32(uint32_t value) {
        return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    }
    static Bytes Le16(uint16_t value) {
        return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    }

    // The children of a graphic (every live one), in order.
    static std::vector<Graphic*> Children(Graphic* parent) {
        std::vector<Graphic*> children;
        Graphic* cursor = nullptr;
        for (Graphic* g = GraphicFirst(parent, &cursor, 0, GF_NORMAL); g;
             g = GraphicNext(parent, &cursor, 0, GF_NORMAL)) {
            children.push_back(g);
        }
        return children;
    }

    Graphic* root_ = nullptr;
};

} // namespace kd25::test
