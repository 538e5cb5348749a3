// Brush fills: solid, Windows hatch and bitmap pattern brushes on the device; vector patterns become
// hatch-pattern entities whose method generates the pattern lines.
#include "AppRecord.h"
#include "ArcInternal.h"
#include "BrushFillInternal.h"
#include "DrawInternal.h"
#include "ViewportInternal.h"
#include "kddb/BrushStyle.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Layer.h"
#include "kddb/PenSetup.h"
#include "kddb/RegenMethod.h"
#include "kddb/Style.h"
#include "kddb/Table.h"
#include "kddb/Vertex.h"

#include "platform/DeviceContext.h"
#include "platform/Dib.h"
#include "platform/Paths.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace kddb {
namespace {

constexpr TableEntryID kSolidBrush = 1;
constexpr uint16_t kBrushVector = 0x1;
constexpr uint16_t kBrushHatch = 0x2;
constexpr uint16_t kQuickVectorBrushes = 0x4;
constexpr uint32_t kPaletteRelative = 0x02000000;
constexpr int32_t kBitmapNameLength = 128;
constexpr size_t kReadPiece = 32768;
// A pattern brush is a small picture; a larger file is refused before it is read.
constexpr uint64_t kMaxBitmapFileBytes = uint64_t(64) << 20;
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kCoreHeaderSize = 12;

Drawing* DrawingOf(const Viewport* viewport, const Graphic* graphic) {
    if (viewport->attachedDrawing) {
        return viewport->attachedDrawing;
    }
    return viewport->drawing ? viewport->drawing : GraphicGetDrawing(graphic);
}

// The brush colour by the draw mode and the graphic's colour code.
uint32_t BrushColor(const Viewport* viewport, Graphic* graphic, Drawing* drawing) {
    int32_t mode = viewport->drawMode;
    if (mode == DRAW_MODE_SELECTED || (mode == 0 && (prGraphicGetFlags(graphic) & GF_SELECTED))) {
        return AppDisplayColors().selection;
    }
    auto code = static_cast<int32_t>(GraphicGetBrushColor(graphic));
    switch (code) {
    case -3:
        return LayerGetColor(drawing, viewport->currentLayer);
    case -4:
        if (viewport->currentColor != -2) {
            return static_cast<uint32_t>(viewport->currentColor);
        }
        return viewport->penColor;
    case -1: // an inherit marker that no tree resolved
    case -2:
    case -5:
        return viewport->penColor;
    default:
        return static_cast<uint32_t>(code);
    }
}

// A brush made for one fill, with what must be put back on the device afterwards.
struct FillBrush {
    platform::BrushPtr brush;
    bool ropChanged = false;
};

// Makes the graphic's brush (steps shared by polygons and arcs); no brush when nothing is filled.
FillBrush MakeBrush(Viewport* viewport, Graphic* graphic) {
    FillBrush out;
    platform::DeviceContext* dc = viewport->dc;
    Drawing* drawing = DrawingOf(viewport, graphic);
    TableEntryID style = GraphicGetBrushStyle(graphic);
    Table* table = drawing ? DrawingGetTable(drawing, "_BrushStyles_") : nullptr;
    if (!dc || style == 0 || style == STYLE_INHERIT_ID || !table || !TableEntryGetData(table, style)) {
        return out;
    }
    uint32_t color = BrushColor(viewport, graphic, drawing);
    // Draw mode 5 must be undone by drawing once more: only fills that invert reversibly are made.
    bool xorSelected = viewport->drawMode == DRAW_MODE_XOR_SELECTED;
    uint16_t flags = BrushStyleGetFlags(table, style);
    if (style == kSolidBrush) {
        if (xorSelected) {
            return out;
        }
        if (viewport->paletteRealized && !platform::IsPaletteIndexColor(color)) {
            color |= kPaletteRelative;
        }
        out.brush = platform::CreateSolidBrush(color);
    } else if (flags & kBrushVector) {
        if (!(viewport->regenDetail & kQuickVectorBrushes)) {
            App* app = GraphicGetApp(graphic);
            TableEntryID method = app ? RegenMethodFromName(app, "KDW25BRUSH") : 0;
            if (method) {
                graphic->regenMethod = method;
                RegenMethodRegen(app, method, graphic);
            }
            return out;
        }
        if (xorSelected) {
            return out;
        }
        out.brush = platform::CreateHatchBrush(platform::HatchStyle::ForwardDiagonal, color);
    } else if (flags & kBrushHatch) {
        intptr_t hatch = BrushStyleGetBitmap(table, style, nullptr, 0);
        if (xorSelected || hatch < 0 || hatch > static_cast<intptr_t>(platform::HatchStyle::DiagonalCross)) {
            return out;
        }
        out.brush = platform::CreateHatchBrush(static_cast<platform::HatchStyle>(hatch), color);
    } else {
        char name[kBitmapNameLength] = "";
        BrushStyleGetBitmap(table, style, name, sizeof name);
        platform::BitmapPtr bitmap = BitmapBrushLoad(dc, name);
        out.brush = bitmap ? platform::CreatePatternBrush(bitmap) : nullptr;
        if (out.brush && xorSelected) {
            dc->SetRop2(platform::RasterOp2::NotXorPen);
            out.ropChanged = true;
        }
    }
    return out;
}

// Fills with the brush under a null pen, then puts the device back as it was.
template <typename Draw> void FillWith(Viewport* viewport, Graphic* graphic, FillBrush& fill, Draw draw) {
    platform::DeviceContext* dc = viewport->dc;
    platform::BrushPtr previousBrush = dc->SelectObject(fill.brush);
    platform::FillMode previousFill = dc->SetPolyFillMode(
        GraphicGetBrushWinding(graphic) == 0 ? platform::FillMode::Alternate : platform::FillMode::Winding);
    platform::PenPtr previousPen = dc->SelectObject(platform::CreatePen(platform::PenStyle::Null, 0, 0));
    draw(dc);
    dc->SetPolyFillMode(previousFill);
    dc->SelectObject(previousBrush);
    dc->SelectObject(previousPen);
    if (fill.ropChanged) {
        dc->SetRop2(static_cast<platform::RasterOp2>(ViewportPenCache().rop));
    }
}

struct WorldPoint {
    double x, y;
};

// One stage of the polygon clipper: keeps the part of the closed point list between lo and hi on
// one axis, with the crossing points on the bounds.
std::vector<WorldPoint> ClipStage(const std::vector<WorldPoint>& in, bool onX, double lo, double hi) {
    auto coord = [onX](const WorldPoint& p) { return onX ? p.x : p.y; };
    auto side = [&](const WorldPoint& p) { return coord(p) < lo ? -1 : (coord(p) > hi ? 1 : 0); };
    auto crossing = [&](const WorldPoint& a, const WorldPoint& b, double bound) {
        double t = (bound - coord(a)) / (coord(b) - coord(a));
        return onX ? WorldPoint{bound, a.y + t * (b.y - a.y)} : WorldPoint{a.x + t * (b.x - a.x), bound};
    };
    std::vector<WorldPoint> out;
    out.reserve(in.size() * 2);
    for (size_t i = 0; i < in.size(); ++i) {
        const WorldPoint& cur = in[i];
        int curSide = side(cur);
        if (i > 0) {
            const WorldPoint& prev = in[i - 1];
            int prevSide = side(prev);
            if (prevSide != curSide) {
                // Leaving through the bound on prev's side, entering through the one on cur's side.
                if (prevSide != 0) {
                    out.push_back(crossing(prev, cur, prevSide < 0 ? lo : hi));
                }
                if (curSide != 0) {
                    out.push_back(crossing(prev, cur, curSide < 0 ? lo : hi));
                }
            }
        }
        if (curSide == 0) {
            out.push_back(cur);
        }
    }
    return out;
}

platform::Point Logical(const Viewport* viewport, double x, double y) {
    return {static_cast<int>(std::lround((x - viewport->originX) * viewport->scaleX)),
            static_cast<int>(std::lround((y - viewport->originY) * viewport->scaleY))};
}

std::string FindBitmapFile(const char* fileName) {
    std::string name = platform::NormalizePath(fileName);
    if (name.find('/') != std::string::npos) {
        return platform::FindFileCaseBlind(name);
    }
    // A bare name is looked for in the current folder, then in the program folder.
    std::string found = platform::FindFileCaseBlind(name);
    if (found.empty()) {
        found = platform::FindFileCaseBlind(platform::JoinPath(platform::ProgramFolder(), name));
    }
    return found;
}

uint32_t Dword(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

} // namespace

// Whether the device shows world counter-clockwise arcs clockwise: the world-to-device mapping
// keeps the sense of turning that a y axis pointing down reverses.
bool ViewportTurnsArcs(const Viewport* viewport) {
    platform::Point p[3] = {{0, 0}, {1000, 0}, {0, 1000}};
    viewport->dc->LogicalToDevice(p, 3);
    double det = double(p[1].x - p[0].x) * (p[2].y - p[0].y) - double(p[1].y - p[0].y) * (p[2].x - p[0].x);
    return det * viewport->scaleX * viewport->scaleY > 0;
}

platform::BitmapPtr BitmapBrushLoad(platform::DeviceContext* dc, const char* fileName) {
    if (!dc || !fileName || !*fileName ||
        dc->GetDeviceCaps(platform::DeviceCap::Technology) == int(platform::DeviceTechnology::Metafile)) {
        return nullptr;
    }
    std::string path = FindBitmapFile(fileName);
    if (path.empty()) {
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return nullptr;
    }
    in.seekg(0, std::ios::end);
    std::streamoff length = in.tellg();
    if (length <= 0 || uint64_t(length) > kMaxBitmapFileBytes) {
        return nullptr;
    }
    in.seekg(0);
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    for (size_t done = 0; done < bytes.size();) {
        size_t piece = std::min(kReadPiece, bytes.size() - done);
        if (!in.read(reinterpret_cast<char*>(bytes.data() + done), static_cast<std::streamsize>(piece))) {
            return nullptr;
        }
        done += piece;
    }
    // Without the file header's "BM" the file is a bare device-independent bitmap.
    bool fileHeader = bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
    size_t infoAt = fileHeader ? kFileHeaderSize : 0;
    if (bytes.size() < infoAt + 4) {
        return nullptr;
    }
    uint32_t headerSize = Dword(bytes, infoAt);
    if (headerSize != kInfoHeaderSize && headerSize != kCoreHeaderSize) {
        return nullptr;
    }
    // The reader bounds every size, count and offset by the data and refuses what does not fit, and
    // a pattern larger than a brush needs.
    platform::DibReadResult dib =
        fileHeader ? platform::ReadBmpFile(bytes.data(), bytes.size(), platform::kDibBrushMaxPixels)
                   : platform::ReadPackedDib(bytes.data(), bytes.size(), platform::kDibBrushMaxPixels);
    return dib.bitmap;
}

void GraphicFillPolygon(Viewport* viewport, Graphic* graphic, const Matrix* matrix, int32_t limit) {
    if (!viewport || !viewport->dc || !viewport->worldWindow || !graphic) {
        return;
    }
    const Graphic* source = graphic->kind == GK_ARC ? ScratchGraphic() : graphic;
    if (!source || !source->firstVertex) {
        return;
    }
    uint32_t n = source->vertexCount;
    if (n == 0 || n > static_cast<uint32_t>(kFillVertexLimit)) {
        return;
    }
    if (limit > 0 && static_cast<uint32_t>(limit) < n) {
        n = static_cast<uint32_t>(limit);
    }
    std::vector<WorldPoint> points;
    points.reserve(n + 1);
    const Vertex* vertex = source->firstVertex;
    for (uint32_t i = 0; i < n && vertex; ++i) {
        Vertex world = *vertex;
        if (matrix) {
            VertexTransform(&world, matrix);
        }
        points.push_back({world.x, world.y});
        vertex = vertex->next == source->firstVertex ? nullptr : vertex->next;
    }
    points.push_back(points.front());
    const Extents* window = viewport->worldWindow;
    std::vector<WorldPoint> clipped =
        ClipStage(ClipStage(points, true, window->x1, window->x2), false, window->y1, window->y2);
    if (clipped.size() <= 2) {
        return;
    }
    FillBrush fill = MakeBrush(viewport, graphic);
    if (!fill.brush) {
        return;
    }
    std::vector<platform::Point> logical;
    logical.reserve(clipped.size());
    for (const WorldPoint& p : clipped) {
        logical.push_back(Logical(viewport, p.x, p.y));
    }
    FillWith(viewport, graphic, fill,
             [&](platform::DeviceContext* dc) { dc->Polygon(logical.data(), logical.size()); });
}

void ArcFill(Viewport* viewport, Graphic* graphic, const ArcParams& params) {
    if (!viewport || !viewport->dc || !graphic) {
        return;
    }
    FillBrush fill = MakeBrush(viewport, graphic);
    if (!fill.brush) {
        return;
    }
    platform::Point topLeft = Logical(viewport, params.centerX - params.major, params.centerY + params.minor);
    platform::Point bottomRight =
        Logical(viewport, params.centerX + params.major, params.centerY - params.minor);
    FillWith(viewport, graphic, fill, [&](platform::DeviceContext* dc) {
        if (params.complete) {
            dc->Ellipse(topLeft.x, topLeft.y, bottomRight.x + 1, bottomRight.y + 1);
            return;
        }
        platform::Point start = Logical(viewport, params.startX, params.startY);
        platform::Point end = Logical(viewport, params.endX, params.endY);
        if ((params.flipped != 0) != ViewportTurnsArcs(viewport)) {
            std::swap(start, end);
        }
        dc->Chord(topLeft.x, topLeft.y, bottomRight.x + 1, bottomRight.y + 1, start.x, start.y, end.x, end.y);
    });
}

} // namespace kddb
