// Drawing variables on import: the header variables the drawing takes over, the grid and visible
// area of the active viewport, and the paper, scale and limits fitted to what was imported.
#include "ImportContext.h"

#include "Records.h"
#include "kddb/Drawing.h"
#include "kddb/DrawingScale.h"
#include "kddb/Extents.h"
#include "kddb/Graphic.h"
#include "kddb/Paper.h"
#include "kddb/RegenMethod.h"
#include "kddb/Variables.h"
#include "kddb/Vertex.h"

#include <algorithm>
#include <cmath>

namespace dxf {

namespace {

// PaperAndScale treats a box side no longer than this as having no length, so a lone point or an
// axis-parallel line does not make it divide by zero.
constexpr double kTiny = 1e-7;

// The header variables the drawing takes over, in the order they are written.
constexpr const char* kCopiedVariables[] = {
    "$ACADVER",  "$ANGBASE",   "$ANGDIR",    "$ATTDIA",     "$ATTMODE",   "$ATTREQ",     "$AUNITS",
    "$AUPREC",   "$AXISMODE",  "$AXISUNIT",  "$CECOLOR",    "$DIMALT",    "$DIMALTD",    "$DIMALTF",
    "$DIMASO",   "$DIMASZ",    "$DIMCLRD",   "$DIMCLRE",    "$DIMCLRT",   "$DIMDLE",     "$DIMDLI",
    "$DIMEXE",   "$DIMEXO",    "$DIMGAP",    "$DIMLFAC",    "$DIMLIM",    "$DIMRND",     "$DIMSAH",
    "$DIMSCALE", "$DIMSE1",    "$DIMSE2",    "$DIMSHO",     "$DIMSOXD",   "$DIMTAD",     "$DIMTFAC",
    "$DIMTIH",   "$DIMTIX",    "$DIMTM",     "$DIMTOFL",    "$DIMTOH",    "$DIMTOL",     "$DIMTP",
    "$DIMTVP",   "$DIMTXT",    "$DIMZIN",    "$DRAGMODE",   "$ELEVATION", "$EXTMIN",     "$EXTMAX",
    "$FILLETRAD", "$FILLMODE", "$GRIDMODE",  "$INSBASE",    "$LIMMAX",    "$LIMMIN",     "$LTSCALE",
    "$LUNITS",   "$LUPREC",    "$MIRRTEXT",  "$ORTHOMODE",  "$OSMODE",    "$PDMODE",     "$PDSIZE",
    "$PEXTMIN",  "$PEXTMAX",   "$PLIMCHECK", "$PLINEWID",   "$PUCSXDIR",  "$PUCSYDIR",   "$QTEXTMODE",
    "$SHADEDGE", "$SHADEDIF",  "$SKETCHINC", "$SPLFRAME",   "$SPLINESEGS", "$SPLINETYPE", "$SURFTAB1",
    "$SURFTAB2", "$TDINDWG",   "$TDUPDATE",  "$TDUSRTIMER", "$TEXTSIZE",  "$TILEMODE",   "$TRACEWID",
    "$UCSORG",   "$UCSXDIR",   "$UCSYDIR",   "$UNITMODE",   "$WORLDVIEW", "$PINSBASE",   "$PSLTSCALE",
    "$TREEDEPTH",
};

// HeaderVariables sends these four through ConvertedColour before storing them. Other integers go
// in as read, so a colour variable added to kCopiedVariables needs an entry here too.
bool IsColourVariable(std::string_view name) {
    return name == "$CECOLOR" || name == "$DIMCLRD" || name == "$DIMCLRE" || name == "$DIMCLRT";
}

// Paper of letter size in tenths of a millimetre.
constexpr int32_t kLetterShort = 2159;
// 11 inches at 254 tenths of a millimetre each, as 2159 is 8.5 inches. PaperAndScale's 8.5, 11 and
// 508 depend on this unit.
constexpr int32_t kLetterLong = 2794;

} // namespace

// Works through kCopiedVariables in order and picks the setter by the variable's kind and count.
// Without the overwrite option, a header or a variable table, nothing changes.
void ImportContext::HeaderVariables(HeaderRecord* header) {
    if (!(options_ & kImportOverwriteSysVars) || !header || !variables_) {
        return;
    }
    for (const char* name : kCopiedVariables) {
        const int row = HeaderRowOf(name);
        // The row is tested before it is cast and used as an index. A variable the header did not
        // carry is skipped too, so the drawing keeps its own value for it.
        if (row < 0 || row >= kHeaderFieldRows || !header->Present(static_cast<HeaderRow>(row))) {
            continue;
        }
        const HeaderVariable& variable = HeaderVariableAt(row);
        const HeaderValue& value = header->values[static_cast<std::size_t>(row)];
        const std::string_view view(name);
        if (variable.kind == kHeaderText) {
            TableSetStringVarEx(variables_, name, value.text.c_str());
        } else if (variable.kind == kHeaderInteger) {
            int32_t number = value.integer;
            if (IsColourVariable(view)) {
                number = static_cast<int32_t>(ConvertedColour(number));
            }
            // The grid switch is stored under another name, the one ActiveViewportVariables also
            // writes, so the later of the two calls decides.
            if (view == "$GRIDMODE") {
                TableSetIntVarEx(variables_, "$GRIDS", number);
            } else {
                TableSetIntVarEx(variables_, name, number);
            }
            // Quick text also sets or clears bit 0 of $REGENMODE and leaves the other bits alone:
            // 6 becomes 7 when the value is non-zero and stays 6 when it is 0. The result is
            // passed to the regeneration method as well.
            if (view == "$QTEXTMODE") {
                int32_t regen = 0;
                TableGetIntVarEx(variables_, "$REGENMODE", &regen);
                regen = number != 0 ? (regen | 0x1) : (regen & ~0x1);
                TableSetIntVarEx(variables_, "$REGENMODE", regen);
                RegenMethodSetDetail(app_, 0, static_cast<uint32_t>(regen));
            }
        } else if (view == "$DIMALTF") {
            TableSetIntVarEx(variables_, name, static_cast<int32_t>(std::trunc(value.real[0])));
        } else if (variable.count == 1) {
            TableSetNumericVarEx(variables_, name, value.real[0]);
        } else {
            Vertex point{};
            point.x = value.real[0];
            point.y = value.real[1];
            // A variable with two coordinates gets z = 0, and its third real is not read.
            point.z = variable.count == 3 ? value.real[2] : 0.0;
            TableSetVertexVarEx(variables_, name, &point);
        }
    }
}

// Besides storing the rectangle this raises viewportLimitsSet_, which stops PaperAndScale from
// replacing the view with the extents. It therefore has to run before PaperAndScale to have that
// effect.
void ImportContext::SetViewLimits(double xMin, double xMax, double yMin, double yMax) {
    TableSetNumericVarEx(variables_, "$VPXMIN", xMin);
    TableSetNumericVarEx(variables_, "$VPXMAX", xMax);
    TableSetNumericVarEx(variables_, "$VPYMIN", yMin);
    TableSetNumericVarEx(variables_, "$VPYMAX", yMax);
    viewportLimitsSet_ = true;
}

// Writes the step and base angle of the chosen grid type and leaves those of the other type as
// they were.
void ImportContext::ActiveViewportVariables(const VportRecord& v) {
    TableSetIntVarEx(variables_, "$GRIDS", v.gridOn);
    Vertex step{};
    if (v.snapStyle != 1) {
        TableSetIntVarEx(variables_, "$GRIDTYPE", 0);
        step.x = v.gridSpacing.x;
        step.y = v.gridSpacing.y;
        TableSetVertexVarEx(variables_, "$GRIDORTHOSTEP", &step);
        TableSetNumericVarEx(variables_, "$GRIDORTHOBASEANG", v.snapRotation);
    } else {
        TableSetIntVarEx(variables_, "$GRIDTYPE", 1);
        // The isometric step takes both components from the y spacing, doubled: 0.5 gives 1 by 1.
        // The x spacing plays no part.
        step.x = 2 * v.gridSpacing.y;
        step.y = 2 * v.gridSpacing.y;
        TableSetVertexVarEx(variables_, "$GRIDISOSTEP", &step);
        TableSetNumericVarEx(variables_, "$GRIDISOBASEANG", v.snapRotation);
    }
    const double h = v.viewHeight;
    const double k = v.aspectRatio;
    // The width is the height times the aspect ratio. Height 10, ratio 1.5 and centre (20, 5) give
    // x from 12.5 to 27.5 and y from 0 to 10.
    SetViewLimits(v.viewCentre.x - h * k / 2, v.viewCentre.x + h * k / 2, v.viewCentre.y - h / 2,
                  v.viewCentre.y + h / 2);
}

// Fits a letter sheet around the extents of the target root and derives scale, limits and paper
// size from it. Every early return leaves all of these untouched.
void ImportContext::PaperAndScale() {
    if (!variables_) {
        return;
    }
    // A root without bounded children has the drawing's limits for its box: nothing to fit.
    if (targetRoot_->liveChildCount == targetRoot_->unlimitedChildCount) {
        return;
    }
    const Extents* box = GraphicGetExtentsSel(targetRoot_, 0);
    if (!box || !ExtentsValid(box)) {
        return;
    }
    double x1 = box->x1, y1 = box->y1, x2 = box->x2, y2 = box->y2;
    double w = x2 - x1;
    double h = y2 - y1;
    // The scale below divides by w and h, so a side without length is replaced by 1 and its range
    // by one sheet side.
    if (std::fabs(w) <= kTiny) {
        x1 = 0;
        x2 = 8.5;
        w = 1;
    }
    if (std::fabs(h) <= kTiny) {
        y1 = 0;
        y2 = 11;
        h = 1;
    }
    int32_t paperWidth = kLetterShort;
    int32_t paperHeight = kLetterLong;
    double s = 0.0;
    // A tall or square box gets an upright sheet, a wide one a sheet on its side. The smaller
    // ratio wins so that both sides fit: h = 22 and w = 10 give min(0.5, 0.85) = 0.5.
    if (h >= w) {
        s = std::min(11 / h, 8.5 / w);
    } else {
        paperWidth = kLetterLong;
        paperHeight = kLetterShort;
        s = std::min(8.5 / h, 11 / w);
    }
    if (!viewportLimitsSet_) {
        TableSetNumericVarEx(variables_, "$VPXMIN", x1);
        TableSetNumericVarEx(variables_, "$VPXMAX", x2);
        TableSetNumericVarEx(variables_, "$VPYMIN", y1);
        TableSetNumericVarEx(variables_, "$VPYMAX", y2);
    }
    const double cx = (x1 + x2) / 2;
    const double cy = (y1 + y2) / 2;
    // 508 is twice 254, so this is half the sheet in inches divided by the scale. With s = 0.5 the
    // upright sheet gives 8.5 and 11, hence limits of 17 by 22 units centred on the box.
    const double halfWidth = paperWidth / (508 * s);
    const double halfHeight = paperHeight / (508 * s);
    Vertex low{};
    low.x = cx - halfWidth;
    low.y = cy - halfHeight;
    Vertex high{};
    high.x = cx + halfWidth;
    high.y = cy + halfHeight;
    TableSetVertexVarEx(variables_, "$LIMMIN", &low);
    TableSetVertexVarEx(variables_, "$LIMMAX", &high);
    DrawingSetScale(drawing_, s);
    DrawingSetPaperSize(drawing_, paperWidth, paperHeight);
}

} // namespace dxf
