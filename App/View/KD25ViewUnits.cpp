// The drawing view's user-unit conversions (the rulers and the coordinate fields use them): user
// values of the drawing's units in model space, or of the paper unit ($LUPAPER1) in paper space.
#include "View/KD25View.h"

#include <algorithm>
#include <cmath>

#include "Common/VariableIds.h"
#include "Document/KD25Doc.h"
#include "kddb/Drawing.h"
#include "kddb/Units.h"
#include "kddb/Viewport.h"

namespace {

constexpr uint16_t kPaperUnit = 20532; // $LUPAPER1

Table* UnitTable(const CKD25View& view) {
    CKD25Doc* document = view.GetKdDocument();
    Drawing* drawing = document != nullptr ? document->GetDrawing() : nullptr;
    return drawing != nullptr ? DrawingGetTable(drawing, "_DrawingDefaults_") : nullptr;
}

} // namespace

// Paper-space user values times this are in the drawing's linear unit: the paper unit's
// millimetres over those of $LUNAME (each 1.0 when unknown).
double CKD25View::PaperUnitFactor(int space) const {
    CKD25Doc* document = GetKdDocument();
    if (space < 0)
        space = document != nullptr ? document->GetCoordSpace() : 0;
    Table* variables = UnitTable(*this);
    if (space != 1 || variables == nullptr)
        return 0.0;
    double paper = 1.0;
    double linear = 1.0;
    if (!UnitsGetLUnitValue(variables, kPaperUnit, &paper) || !(paper > 0))
        paper = 1.0;
    if (!UnitsGetLUnitValue(variables, var::kLUName, &linear) || !(linear > 0))
        linear = 1.0;
    return paper / linear;
}

QPoint CKD25View::UserToWindow(const Vertex& user, int space) const {
    Vertex point = user;
    if (const double factor = PaperUnitFactor(space); factor > 0) {
        UnitsVertexUToI(UnitTable(*this), &user, &point);
        point.x *= factor;
        point.y *= factor;
    }
    Vertex window{};
    ViewportEVtoWV(viewport_, &point, &window);
    // Far outside the window a value is held at the edge of what a pixel coordinate can hold.
    const auto toInt = [](double v) { return static_cast<int>(std::floor(std::clamp(v + 0.5, -2.0e9, 2.0e9))); };
    return QPoint(toInt(window.x), toInt(window.y));
}

double CKD25View::UserToWindowDistance(double distance, char axis, int space) const {
    if (const double factor = PaperUnitFactor(space); factor > 0)
        distance = UnitsDistanceUToI(UnitTable(*this), distance, axis) * factor;
    return ViewportDistanceEtoW(viewport_, distance, axis);
}

Vertex CKD25View::WindowToUser(QPoint window, int space) const {
    Vertex logical{};
    logical.x = window.x();
    logical.y = window.y();
    Vertex world{};
    ViewportWVtoEV(viewport_, &logical, &world);
    if (const double factor = PaperUnitFactor(space); factor > 0) {
        Vertex user{};
        UnitsVertexIToU(UnitTable(*this), &world, &user);
        user.x /= factor;
        user.y /= factor;
        return user;
    }
    return world;
}

double CKD25View::WindowToUserDistance(double distance, char axis, int space) const {
    double user = ViewportDistanceWtoE(viewport_, distance, axis);
    if (const double factor = PaperUnitFactor(space); factor > 0)
        user = UnitsDistanceIToU(UnitTable(*this), user, axis) / factor;
    return user;
}
