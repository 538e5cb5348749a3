// A drawing's reference grid: orthogonal, isometric or polar, drawn behind the drawing as dots,
// markers or lines with major and minor divisions, left out when its points would lie closer on the
// device than the grid greeking size, and the grid the snap engine snaps to.
//
// Grid coordinates (u, v): along the first and second grid axes, or for the polar kind the radius
// and the angle (radians, from the base angle; clockwise when the drawing's $ANGDIR is set).
#pragma once

#include <cstdint>

#include "kddb/KddbTypes.h"
#include "Model/GridPalette.h"
#include "Model/GridSettings.h"
#include "Tools/Core/ToolHost.h"

class CGrid : public ToolGrid {
public:
    // The most primitives (points, markers, lines, circles) one Draw makes, and the most steps its
    // loops take, whatever the spacing.
    static constexpr int kMaxPrimitivesPerDraw = 200000;
    static constexpr int kMaxStepsPerDraw = 1000000;

    CGrid();
    ~CGrid() override;
    CGrid(const CGrid&) = delete;
    CGrid& operator=(const CGrid&) = delete;

    const CGridSettings& GetSettings() const { return settings_; }
    // Takes a copy of the settings and invalidates the density.
    void SetSettings(const CGridSettings& settings);
    void Invalidate();
    // The drawing whose $ANGDIR the polar kind follows (Draw and CheckDensity set it too).
    void SetDrawing(Drawing* drawing) { drawing_ = drawing; }

    // ---- the snap engine's grid ----
    bool CanSnap() const override { return true; }
    void SnapPoint(const Vertex* cursor, Vertex* out) const override;

    // ---- coordinates ----
    // The world point of grid coordinates into out's x and y (its z and flags stay).
    void GridToWorld(double u, double v, Vertex* out) const;
    void WorldToGrid(const Vertex* point, double* u, double* v) const;
    // The grid coordinates the world box covers.
    void GetVisibleRange(const Extents* box, double* umin, double* vmin, double* umax, double* vmax) const;

    // ---- drawing ----
    // Sets the too-dense state for this viewport.
    void CheckDensity(Drawing* drawing, Viewport* viewport);
    bool IsTooDense() const { return tooDense_ != 0; }
    // Draws the grid on the viewport's device context (nothing when too dense, unless drawWhenDense).
    void Draw(Drawing* drawing, Viewport* viewport);
    // The primitives the last Draw made, and whether it stopped at the cap.
    int LastPrimitiveCount() const { return lastPrimitives_; }
    bool LastDrawCapped() const { return lastCapped_; }
    // The palette that takes the grid colours on palette devices (none: direct colours).
    void SetPaletteManager(GridPalette* manager) { palette_ = manager; }
    // The colours for the palette manager.
    GridColors GetColors() const;

    int32_t shown = 0;
    int32_t drawWhenDense = 0;
    int32_t isPreview = 0;
    int32_t printing = 0;
    int32_t adjustColours = 1;

private:
    class Painter;
    bool AngleClockwise() const;
    // The world direction of a polar angle: from the base angle, turned clockwise with $ANGDIR.
    double RayDirection(double angle) const;
    void DrawOrthogonal(Painter& painter, double umin, double vmin, double umax, double vmax);
    void DrawPolar(Painter& painter, double umin, double vmin, double umax, double vmax);

    CGridSettings settings_;
    Graphic* lineMark_ = nullptr;
    Graphic* circleMark_ = nullptr;
    Drawing* drawing_ = nullptr;
    GridPalette* palette_ = nullptr;
    int32_t tooDense_ = 0;
    int32_t needsCheck_ = 1;
    int clockwiseDuringDraw_ = -1; // $ANGDIR as read at the start of Draw, -1 outside it
    int lastPrimitives_ = 0;
    bool lastCapped_ = false;
};
