// The text of a dimension as one unit during a regeneration: the value text with its optional
// column of tolerance texts, their angle and anchor, their measures, and the enclosing text box
// that decides whether the text fits and that keeps lines and arrowheads out of the text.
#pragma once

#include "DimGeometry.h"

#include <string>

namespace kddim {

class DimTextBlock {
public:
    DimTextBlock() = default;
    DimTextBlock(const DimTextBlock&) = delete;
    DimTextBlock& operator=(const DimTextBlock&) = delete;

    // Takes the texts (the tolerance texts may be null), gives each the dimension's text font, and
    // starts with the reference point at the value text's anchor, angle 0, no margins.
    void Attach(Graphic* dimension, Graphic* main, Graphic* upper, Graphic* lower);
    void SetMargins(double horizontal, double verticalTrim);
    // Turns every text to the angle in place.
    void SetAngle(double angle);
    double Angle() const { return angle_; }
    double Height() const;
    double Width() const;
    // The box corner 0 top-left, 1 bottom-left, 2 bottom-right, 3 top-right.
    Point BoxCorner(int index) const { return At(&box_[index & 3]); }
    Point Reference() const { return At(&reference_); }
    // Moves the reference point to the point (when given) and anchors the texts there with the
    // justification code (the bits of TextExternalJustify); then recomputes the box.
    void Place(const Point* reference, uint16_t code);
    // Fills the tolerance texts: "+plus" over "-minus", or one text with the plus-minus sign when
    // both are equal; nothing when show is 0.
    void MakeTolerances(double plus, double minus, uint32_t show, double factor, double height);

    // Where the line through p and q crosses the box: 1 with the range [t0, t1] along p to q when
    // it crosses within the segment, else 0.
    int ClipSegment(const Point& p, const Point& q, double& t0, double& t1);
    // The number of crossings of the circle with the box edges (within the arc's span), with the
    // least and greatest crossing angle.
    int ClipArc(const Point& centre, double radius, double start, double end, double& low, double& high);
    // Makes the parts of the graphic's segments (and its children's) inside the box pen-up moves.
    void SplitAtBox(Graphic* graphic);
    // Hides the whole graphic when one of its vertices lies inside the box.
    void HideIfOverlapping(Graphic* graphic);

private:
    void ComputeBox();
    double H(Graphic* text) const;
    double W(Graphic* text) const;

    Graphic* dimension_ = nullptr;
    Graphic* main_ = nullptr;
    Graphic* upper_ = nullptr;
    Graphic* lower_ = nullptr;
    Vertex reference_ = AsVertex({});
    double angle_ = 0.0;
    double margin_ = 0.0;
    double trim_ = 0.0;
    Vertex box_[5] = {AsVertex({}), AsVertex({}), AsVertex({}), AsVertex({}), AsVertex({})};
};

// The dimension's own text (the text a user typed in place of the measured value), at most
// maxLength characters; empty when it has none.
std::string DimOwnText(Graphic* dimension, std::size_t maxLength = 255);

// Sets the text's anchor (vertex 0) to the point.
void SetTextAnchor(Graphic* text, const Point& point);

} // namespace kddim
