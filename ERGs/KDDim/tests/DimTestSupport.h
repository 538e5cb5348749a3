// Helpers of the dimension tests on the plug-ins' shared fixture: dimensions of each method, the
// drawing's dimension variables, texts and their boxes.
#pragma once

#include "DimGeometry.h"
#include "DimProperties.h"

#include "erg/PluginTestSupport.h"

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

using erg::test::TestFolder;

constexpr const char* kMethodKeys[] = {"KDW25DimLin", "KDW25DimAng", "KDW25DimDia",
                                       "KDW25DimRad", "KDW25DimDat", "KDW25DimLead"};

class DimFixture : public erg::test::PluginFixture {
protected:
    const char* ProbeMethod() const override { return "KDW25DIMLIN"; }

    // The drawing's dimension variables as a new dimension record holds them, so that the worked
    // examples' defaults apply.
    void UseRecordDefaults(Drawing* drawing = nullptr) {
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

    // A dimension of the method with the vertices, in the drawing (the current one for null).
    Graphic* NewDimension(const char* key, std::initializer_list<Point> points, Drawing* drawing = nullptr) {
        return NewEntity(key, points, drawing);
    }

    // Whether a drawn segment of the graphic passes through the inside of the box (x1..x2, y1..y2).
    static bool CrossesBox(Graphic* graphic, double x1, double x2, double y1, double y2) {
        for (const Segment& s : Drawn(graphic)) {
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
        char buffer[256] = "";
        TextGetText(text, buffer, sizeof buffer);
        return buffer;
    }
    // The centre of a text's box.
    static Point TextCentre(Graphic* text) {
        return Midpoint(At(GraphicVertexAt(text, 1)), At(GraphicVertexAt(text, 3)));
    }
};

} // namespace kddim::test
