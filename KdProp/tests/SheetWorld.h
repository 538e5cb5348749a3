// A drawing to edit with the entity property sheet: an App over a copy of the test settings file, a
// drawing with a root group, the program's colour table, and graphics made on request (lines, arcs,
// texts, insertions), selected as the editor selects what the user picked. The screenshot program and
// the tests share it.
#pragma once

#include <QDir>
#include <QFile>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kddb/App.h"
#include "kddb/Arc.h"
#include "kddb/Block.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Insert.h"
#include "kddb/Layer.h"
#include "kddb/LineStyle.h"
#include "kddb/Matrix.h"
#include "kddb/Style.h"
#include "kddb/Table.h"
#include "kddb/Text.h"
#include "kddb/Vertex.h"

#include "platform/Profile.h"

namespace kdprop::test {

class SheetWorld {
public:
    // `folder` holds the settings file; `regenMethods` lines go into [RegenMethod_Table32].
    explicit SheetWorld(const std::string& folder, const std::vector<std::string>& regenMethods = {}) {
        ini_ = folder + "/KDW30.INI";
        QFile::remove(QString::fromStdString(ini_));
        QFile::copy(QStringLiteral(KDW_TESTDATA_DIR "/KDW30.INI"), QString::fromStdString(ini_));
        QFile(QString::fromStdString(ini_)).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        for (const std::string& line : regenMethods) {
            const std::size_t equals = line.find('=');
            platform::ProfileWriteString(ini_, "RegenMethod_Table32", line.substr(0, equals).c_str(),
                                         line.substr(equals + 1).c_str());
        }
        LoadColours();
        app = AppNewEx(nullptr, nullptr, ini_.c_str(), nullptr, "Zandorin", 3);
        drawing = AppDrawingNew(app, 1);
        root = GraphicNewEx(GK_GROUP, nullptr, 1);
        DrawingSetGraphic(drawing, root);
    }
    ~SheetWorld() {
        DrawingDispose(&drawing);
        AppDispose(&app);
        TableDispose(&colours);
    }
    SheetWorld(const SheetWorld&) = delete;
    SheetWorld& operator=(const SheetWorld&) = delete;

    // A polyline of two points on layer "0" with a thin continuous pen of the colour.
    Graphic* AddLine(double x1, double y1, double x2, double y2, uint32_t colour = 0x0000FF, bool selected = true) {
        Graphic* line = GraphicNewEx(GK_GROUP, nullptr, 0);
        AddPoint(line, x1, y1, false);
        AddPoint(line, x2, y2, true);
        return Place(line, colour, selected);
    }
    Graphic* AddCircle(double x, double y, double radius, uint32_t colour = 0, bool selected = true) {
        Graphic* arc = GraphicNewEx(GK_ARC, nullptr, 1);
        Place(arc, colour, selected);
        ArcSetXYR(arc, x, y, 0, radius);
        return arc;
    }
    Graphic* AddText(const char* text, double height, const char* face = "Arial", bool selected = true) {
        Graphic* graphic = GraphicNewEx(GK_TEXT, nullptr, 1);
        Place(graphic, 0, selected);
        const Vertex origin{nullptr, VF_DEFAULT, nullptr, nullptr, nullptr, 0, 0, 0};
        GraphicSetTextFont(graphic, face);
        TextSetVWHAEx(graphic, &origin, 0.0, height, 0.0, text);
        return graphic;
    }
    // An insertion of a small square block, placed by the matrix (none: at the origin).
    Graphic* AddInsertion(const Matrix* placement, bool selected = true) {
        Table* blocks = BlocksFromDrawing(drawing);
        TableEntryID block = BlocksFindBlock(blocks, "SQUARE");
        if (block == 0) {
            Graphic* square = GraphicNewEx(GK_GROUP, nullptr, 0);
            for (const auto& p : {std::pair{0.0, 0.0}, std::pair{1.0, 0.0}, std::pair{1.0, 1.0}, std::pair{0.0, 0.0}})
                AddPoint(square, p.first, p.second, true);
            block = BlocksAddBlock(blocks, "SQUARE", square);
        }
        Graphic* insertion = GraphicNewEx(GK_INSERT, nullptr, 0);
        InsertSetData(insertion, blocks, block, placement);
        return Place(insertion, 0, selected);
    }

    App* app = nullptr;
    Drawing* drawing = nullptr;
    Graphic* root = nullptr;
    Table* colours = nullptr;

private:
    static void AddPoint(Graphic* graphic, double x, double y, bool down) {
        const Vertex vertex{nullptr, static_cast<uint16_t>(down ? VF_DEFAULT : VF_DEFAULT & ~VF_PEN_DOWN), nullptr,
                            nullptr, nullptr, x, y, 0};
        GraphicVertexAdd(graphic, &vertex);
    }
    Graphic* Place(Graphic* graphic, uint32_t colour, bool selected) {
        GraphicSetLayer(graphic, LayerGetID(drawing, "0"));
        GraphicSetPenColor(graphic, colour);
        GraphicSetPenStyle(graphic, LineStyleGetID(LineStyleGetHandle(drawing), "CONTINUOUS"));
        GraphicSetPenWidth(graphic, 0.0);
        GraphicSetPenScale(graphic, 1.0);
        GraphicSetScaleSystem(graphic, 2);
        GraphicSetBrushStyle(graphic, 0);
        GraphicAdd(root, graphic);
        GraphicSetSelected(graphic, selected ? 1 : 0);
        return graphic;
    }
    // The colour table as the editor loads it from [Color_Palette]: "name,r,g,b", -1 for no colour.
    void LoadColours() {
        colours = TableNew("Color_Palette", 64, 8450);
        values_ = std::make_unique<std::vector<uint32_t>>();
        values_->reserve(100);
        for (int i = 1; i <= 100; ++i) {
            const std::string entry = platform::ProfileGetString(ini_, "Color_Palette", ("Color" + std::to_string(i)).c_str(), "");
            if (entry.empty())
                break;
            std::vector<std::string> parts;
            std::size_t start = 0;
            for (std::size_t comma; (comma = entry.find(',', start)) != std::string::npos; start = comma + 1)
                parts.push_back(entry.substr(start, comma - start));
            parts.push_back(entry.substr(start));
            if (parts.size() != 4)
                continue;
            const int r = std::stoi(parts[1]), g = std::stoi(parts[2]), b = std::stoi(parts[3]);
            values_->push_back(r < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(r | (g << 8) | (b << 16)));
            TableEntryNew(colours, parts[0].c_str(), &values_->back());
        }
    }

    std::string ini_;
    std::unique_ptr<std::vector<uint32_t>> values_;
};

} // namespace kdprop::test
