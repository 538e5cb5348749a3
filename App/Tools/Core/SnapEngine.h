// Moves a world point onto the nearest point of interest of the bound drawing within the pick
// aperture (grid point, vertex, middle point, arc centre, quadrant point, intersection, nearest point
// of a graphic) and constrains it to ortho directions. The mode word's kinds and coordinate modes:
#pragma once

#include "kddb/KddbRecords.h"

class ToolGrid;

enum : int {
    kSnapNone = 0x0001,
    kSnapOrtho = 0x0002,
    kSnapGrid = 0x0004,
    kSnapVertex = 0x0008,
    kSnapIntersection = 0x0010,
    kSnapMiddle = 0x0020,
    kSnapCenter = 0x0040,
    kSnapQuadrant = 0x0080,
    kSnapNearest = 0x0100,
    kSnapPointKinds = 0x00FC,
    kCoordAbsolute = 0x1000,
    kCoordRelative = 0x2000,
    kCoordPolar = 0x4000,
    kCoordBits = 0xF000,
};

class CSnapEngine {
public:
    CSnapEngine() = default;
    ~CSnapEngine();
    CSnapEngine(const CSnapEngine&) = delete;
    CSnapEngine& operator=(const CSnapEngine&) = delete;

    // Binds the engine (and the process-wide snap drawing) to the drawing; null unbinds.
    void SetDrawing(Drawing* drawing);
    Drawing* GetDrawing() const { return drawing_; }

    int GetMode() const { return mode_; }
    int GetSavedMode() const { return savedMode_; }
    int SetMode(int mode);
    int SetOneShotMode(int mode);
    int RestoreMode();
    int SetOrtho(double step, double base);
    double GetOrthoStep() const { return orthoStep_; }
    double GetOrthoBase() const { return orthoBase_; }

    // 0 refused, 2 the nearest point of a graphic, 3 snapped (or No Snap); x and y move in place.
    int FindSnapPoint(Vertex* vertex, ToolGrid* grid);
    void ApplyOrtho(Vertex* vertex, const Vertex* reference) const;

private:
    static int OnCrossing(Vertex* vertex, void* user);

    int mode_ = kSnapNone;
    int savedMode_ = 0;
    Drawing* drawing_ = nullptr;
    Graphic* list_ = nullptr;
    double orthoBase_ = 0.0;
    double orthoStep_ = 1.5707963267948966;
    Vertex* candidate_ = nullptr;
    const Vertex* reference_ = nullptr;
    double bestDistance_ = -1.0;
};

// The mode a snap command of the kind (No Snap, Nearest or a point kind) makes of the mode in force,
// before normalisation; -1 when the command changes nothing (No Snap or Nearest in force already).
int SnapCommandMode(int mode, int kind);

// The drawing the snap engine is bound to (aperture and ortho angles are read from it); null when none.
Drawing* GetSnapDrawing();
