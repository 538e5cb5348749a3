// A small shape at a world point of a drawing view (plus, cross, square, circle or diamond, filled or
// not), drawn in XOR (drawing it twice removes it) or in copy mode over a saved background; and the
// Select tool's handles, which can be hit-tested, with the operations on the handle set.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kddb/KddbRecords.h"

namespace platform {
class DeviceContext;
class RasterContext;
class Bitmap;
} // namespace platform

class CPointMarker {
public:
    enum Kind { kPlus = 1, kCross, kFilledSquare, kSquare, kFilledCircle, kCircle, kFilledDiamond, kDiamond };

    CPointMarker(int kind, uint32_t color, int xorMode);
    virtual ~CPointMarker();
    CPointMarker(const CPointMarker&) = delete;
    CPointMarker& operator=(const CPointMarker&) = delete;

    virtual void SetPosition(double x, double y);
    virtual void Show(Viewport* viewport);
    virtual void Hide(int update);
    virtual void Paint(Viewport* window, platform::DeviceContext* dc);
    virtual void CopyPosition(Vertex* vertex) const;

    bool IsShown() const { return shown_; }
    int DeviceX() const { return deviceX_; }
    int DeviceY() const { return deviceY_; }
    int GetKind() const { return kind_; }

    // The base size in pixels from the screen's width (3 up to 700, 5 above 1100, else 4); set once
    // at start.
    static void SetScreenWidth(int pixels);
    static int BaseSize();
    // The half-size in logical units of the last viewport a marker was shown in.
    static int HalfSize();

protected:
    int deviceX_ = -100;
    int deviceY_ = -100;
    int mappedX_ = -100;
    int mappedY_ = -100;
    Vertex* world_ = nullptr;
    int xor_ = 1;
    bool shown_ = false;
    int kind_ = kDiamond;
    uint32_t color_ = 0;
    Viewport* window_ = nullptr; // the view the marker was last painted in

private:
    // With refresh, a marker shown again where it stands takes only the part inside the context's
    // clip as its new background.
    void SaveBackground(platform::DeviceContext* dc, bool refresh);
    bool RestoreBackground();
    std::unique_ptr<platform::RasterContext> saved_;
    int savedX_ = 0, savedY_ = 0, savedSize_ = 0;
    Viewport* savedWindow_ = nullptr;
    bool refreshing_ = false;
};

// A selection handle: a marker with a hit test in device pixels and a tag.
class CHandleMarker : public CPointMarker {
public:
    CHandleMarker(int kind, uint32_t color, int xorMode, int tag = 0)
        : CPointMarker(kind, color, xorMode), tag_(tag) {}
    virtual int HitTest(int x, int y) const;
    int GetTag() const { return tag_; }

private:
    int tag_;
};

// The Select tool's handle set: shown first to last, hidden last to first, and its reference points.
class CSelectHandles {
public:
    ~CSelectHandles();
    void SetViewport(Viewport* viewport) { viewport_ = viewport; }
    // Takes the handle (owned).
    void Add(CHandleMarker* handle);
    void Clear();
    int Count() const { return static_cast<int>(handles_.size()); }
    CHandleMarker* At(int index) const { return handles_[index]; }
    void ShowHandles();
    void EraseHandles();
    bool HandlesShown() const { return shownMark_; }
    // x and y of the first (second) reference handle, z 0; 0 when there are no handles.
    int GetReferencePoint(Vertex* vertex) const;
    int GetSecondReferencePoint(Vertex* vertex) const;
    void SetReferenceHandles(int first, int second) { first_ = first, second_ = second; }
    Graphic* GetDragGraphic() const { return dragGraphic_; }
    void SetDragGraphic(Graphic* graphic) { dragGraphic_ = graphic; }

private:
    Viewport* viewport_ = nullptr;
    std::vector<CHandleMarker*> handles_;
    bool shownMark_ = false;
    int first_ = 0, second_ = 1;
    Graphic* dragGraphic_ = nullptr;
};
