// The corner button of the horizontal ruler: it shows the picture of the drawing's coordinate space
// (bitmap 998 for model space, 999 for paper space) in a sunken frame, and a click tells its ruler
// (command 101), which switches the drawing to the other space.
#pragma once

#include <QAbstractButton>
#include <QImage>

class CRuler;

class CCoordSpaceButton : public QAbstractButton {
public:
    explicit CCoordSpaceButton(CRuler* ruler);
    ~CCoordSpaceButton() override;

    CRuler* Ruler() const { return ruler_; }
    // The pictures for model space (normal) and paper space (selected); false when either is
    // missing.
    bool LoadBitmaps(unsigned normal, unsigned selected);
    // The picture shown now: the selected one while the ruler's drawing is in paper space.
    const QImage& CurrentImage() const;
    // The button as it paints itself.
    QImage Render() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CRuler* ruler_;
    QImage normal_;
    QImage selected_;
};
