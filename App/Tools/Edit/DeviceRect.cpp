/*
 * Both functions take a graphic's extents in logical units and map two opposite corners to device
 * units, through the given context or, without one, through the viewport. The size is the
 * difference of those corners.
 */
#include "Tools/Edit/DeviceRect.h"

#include "platform/DeviceContext.h"

int GraphicGetDeviceRect(Graphic* graphic, Viewport* viewport, platform::DeviceContext* dc, KddbRect* rect,
                         const Matrix* matrix) {
    KddbRect box{};
    if (!rect || !ViewportGraphicToLP(viewport, graphic, matrix, &box))
        return 0;
    if (dc) {
        platform::Point corners[2] = {{box.left, box.top}, {box.right, box.bottom}};
        dc->LogicalToDevice(corners, 2);
        *rect = KddbRect{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    } else {
        KddbPoint corners[2] = {{box.left, box.top}, {box.right, box.bottom}};
        ViewportLPtoDP(viewport, corners, 2);
        *rect = KddbRect{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    }
    return 1;
}

int GraphicGetDeviceSize(Graphic* graphic, Viewport* viewport, platform::DeviceContext* dc, KddbSize* size,
                         const Matrix* matrix) {
    KddbRect rect{};
    if (!size || !GraphicGetDeviceRect(graphic, viewport, dc, &rect, matrix))
        return 0;
    size->cx = rect.right - rect.left;
    // Neither difference is made positive. With a top of 10 and a bottom of 4, cy comes out as -6.
    size->cy = rect.bottom - rect.top;
    return 1;
}
