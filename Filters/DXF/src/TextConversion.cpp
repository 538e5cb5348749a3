// Texts: TEXT and MTEXT become text graphics. The file places a text by its alignment point and the
// height of its capitals; a text graphic by one anchor, a justification code and a cell height
// 4/3 of the capitals' height with the baseline a third of the capitals' height above the cell's
// bottom.
#include "ImportContext.h"

#include "OcsMatrix.h"
#include "TextRules.h"

#include "Records.h"
#include "kddb/Graphic.h"
#include "kddb/Style.h"
#include "kddb/Text.h"
#include "kddb/Vertex.h"

#include <cmath>

namespace dxf {

namespace {

constexpr double kTiny = 1e-7;

// The justification codes of the text graphic by vertical (rows: baseline, bottom, middle, top)
// and horizontal (columns: left, center, right, aligned, middle, fit) justification.
constexpr uint16_t kJustification[4][6] = {
    {8, 9, 10, 8, 8, 8},
    {8, 9, 10, 8, 8, 8},
    {4, 5, 6, 8, 8, 8},
    {0, 1, 2, 8, 8, 8},
};

// The number of lines of a text: a carriage return or line feed breaks the line unless the
// character before it was itself a counted break.
int LineCount(const std::string& text) {
    int lines = 1;
    bool lastWasBreak = false;
    for (char c : text) {
        if ((c == '\r' || c == '\n') && !lastWasBreak) {
            ++lines;
            lastWasBreak = true;
        } else {
            lastWasBreak = false;
        }
    }
    return lines;
}

} // namespace

const StyleRecord* ImportContext::FindTextStyle(std::string_view name) const {
    if (!tables_) {
        return nullptr;
    }
    for (const auto& style : tables_->styles) {
        if (EqualNoCase(style->name.str(), name)) {
            return style.get();
        }
    }
    return nullptr;
}

bool ImportContext::TextHeight(std::string_view styleName, double height, double& h) {
    const StyleRecord* style = FindTextStyle(styleName);
    if (!style) {
        status_ |= kStatusMissing;
        return false;
    }
    h = height * unitScale_;
    if (std::fabs(h) <= kTiny) {
        h = style->fixedHeight * unitScale_;
        if (std::fabs(h) <= kTiny) {
            h = style->lastHeight * unitScale_;
        }
    }
    return true;
}

bool ImportContext::PlaceText(Graphic* text, const Vertex& anchor, uint16_t code, const EntityRecord& record,
                              Asks& asks) {
    if (Vertex* first = GraphicVertexAt(text, 0)) {
        VertexSet(first, anchor.x, anchor.y, anchor.z);
    }
    TextExternalJustify(text, code);
    GraphicSetTextFormat(text, code);
    if (!OcsTransform(text, record.extrusion)) {
        return false;
    }
    GraphicAdd(currentParent_, text);
    asks.penColour = true;
    return true;
}

bool ImportContext::ConvertText(const EntityRecord& record, Asks& asks) {
    const TextData& data = record.As<TextData>();
    Graphic* text = NewCurrent(GK_TEXT, nullptr);
    if (!text) {
        return false;
    }
    const Point3 insertion{data.insertion.x * unitScale_, data.insertion.y * unitScale_,
                           (data.insertion.z + record.elevation) * unitScale_};
    const Point3 alignment{data.alignment.x * unitScale_, data.alignment.y * unitScale_,
                           (data.alignment.z + record.elevation) * unitScale_};
    double h = 0.0;
    if (!TextHeight(data.style.IsNull() ? "STANDARD" : data.style.str(), data.height, h)) {
        return false;
    }
    // The point is chosen with the justifications as read.
    const bool atInsertion = (data.horizontal == 0 || data.horizontal >= 3) && data.vertical == 0;
    Point3 p = atInsertion ? insertion : alignment;
    const int horizontal = data.horizontal >= 0 && data.horizontal <= 5 ? data.horizontal : 0;
    const int vertical = data.vertical >= 0 && data.vertical <= 3 ? data.vertical : 0;
    const uint16_t code = kJustification[vertical][horizontal];
    double width = 0.0;
    if (vertical == 0 && horizontal >= 3) {
        const double d = std::hypot(alignment.x - p.x, alignment.y - p.y);
        width = horizontal == 4 ? 2 * d : d;
    }
    const double r = data.rotation;
    if (vertical == 0) {
        p.x += h / 3 * std::sin(r);
        p.y -= h / 3 * std::cos(r);
    } else if (vertical == 2) {
        p.x += h / 6 * std::sin(r);
        p.y -= h / 6 * std::cos(r);
    }
    Vertex anchor{};
    anchor.x = p.x;
    anchor.y = p.y;
    anchor.z = p.z;
    const char* string = data.text.c_str();
    TextSetVWHAEx(text, &anchor, width, 4 * h / 3, r, string);
    if (width == 0.0 && data.widthFactor != 1.0) {
        const double natural = TextGetW(text, nullptr);
        TextSetVWHAEx(text, &anchor, natural * data.widthFactor, 4 * h / 3, r, string);
    }
    return PlaceText(text, anchor, code, record, asks);
}

bool ImportContext::ConvertMtext(const EntityRecord& record, Asks& asks) {
    const MtextData& data = record.As<MtextData>();
    Graphic* text = NewCurrent(GK_TEXT, nullptr);
    if (!text) {
        return false;
    }
    Point3 p{data.insertion.x * unitScale_, data.insertion.y * unitScale_,
             (data.insertion.z + record.elevation) * unitScale_};
    double h = 0.0;
    if (!TextHeight(data.style.IsNull() || data.style.str().empty() ? "STANDARD" : data.style.str(), data.height,
                    h)) {
        return false;
    }
    const double r = (data.xAxis.x == 0.0 && data.xAxis.y == 0.0) ? 0.0 : std::atan2(data.xAxis.y, data.xAxis.x);
    uint16_t code = 0;
    double shift = 0.0;
    switch (data.attachment) {
    case 1:
    case 2:
    case 3:
        code = static_cast<uint16_t>(data.attachment - 1);
        break;
    case 4:
    case 5:
    case 6:
        code = static_cast<uint16_t>(data.attachment);
        shift = h / 6;
        break;
    case 7:
    case 8:
    case 9:
        code = static_cast<uint16_t>(data.attachment + 1);
        shift = h / 3;
        break;
    default:
        break;
    }
    p.x += shift * std::sin(r);
    p.y -= shift * std::cos(r);
    const std::string& string = data.text.str();
    const int lines = LineCount(string);
    const double height = (lines * 5 * h / 3 - h / 3) / lines;
    Vertex anchor{};
    anchor.x = p.x;
    anchor.y = p.y;
    anchor.z = p.z;
    TextSetVWHAEx(text, &anchor, 0.0, height, r, string.c_str());
    return PlaceText(text, anchor, code, record, asks);
}

} // namespace dxf
