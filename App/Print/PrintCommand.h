// File > Print of a drawing view: the print dialog (unless printing directly), the part of the
// drawing to print, the page layout fitted to it, and the pages printed through the framework's
// print loop on the chosen printer; the PDF file printer writes a file that the user names (or
// the caller gives).
#pragma once

#include <string>

#include "kddb/KddbTypes.h"

class CGrid;
class CKD25Doc;
class CPageLayout;
namespace ui {
class View;
}

struct PrintRequest {
    CKD25Doc* doc = nullptr;
    // The layout to print with (Page Setup's Print...); none: the document's.
    const CPageLayout* layout = nullptr;
    // Straight to the application's printer without the dialog.
    bool direct = false;
    // The world window of the view that prints (the "current view" range); none: the drawing.
    const Extents* currentView = nullptr;
    // The grid printed with the grid option; none: no grid.
    CGrid* grid = nullptr;
    // Where the PDF file printer writes; empty: the user is asked.
    std::string pdfPath;
};

// True when pages were printed; false when cancelled, nothing to print, or the printer failed
// (the user has been told what went wrong).
bool RunPrintCommand(const PrintRequest& request);
