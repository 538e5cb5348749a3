// Printing a drawing to a PDF file on an A3 sheet at 300 dpi, the world window fitted to the sheet,
// as the print benchmarks do it.
#pragma once

#include "kddb/Draw.h"
#include "kddb/Drawing.h"
#include "kddb/Viewport.h"

#include "platform/DeviceContext.h"

#include <string>

namespace bench {

inline void PrintToPdf(Drawing* drawing, const std::string& path, double x1, double y1, double x2, double y2) {
    platform::PdfContext pdf(path, 420, 297, 300);
    pdf.StartDoc();
    pdf.StartPage();
    Viewport* viewport = ViewportNewEx();
    ViewportSetGDIStuff(viewport, nullptr, &pdf, 1, 1);
    KddbRect rect{0, 0, pdf.GetDeviceCaps(platform::DeviceCap::HorzRes),
                  pdf.GetDeviceCaps(platform::DeviceCap::VertRes)};
    ViewportSetRect(viewport, &rect);
    ViewportSetExtentsEx(viewport, x1, y1, 0, x2, y2, 0, 3);
    ViewportSetDrawing(viewport, drawing);
    DrawingRedraw(drawing, viewport, nullptr, 1);
    ViewportDispose(&viewport);
    pdf.EndPage();
    pdf.EndDoc();
}

} // namespace bench
