/*
 * Maps a command id to a newly allocated tool, which then belongs to the caller. An id the switch
 * does not list gives null.
 */
#include "Tools/Edit/EditToolFactory.h"

#include "Tools/Edit/SelectTool.h"
#include "Tools/Edit/ViewTools.h"

CTool* CreateEditTool(int commandId) {
    switch (commandId) {
    case 35999: return new CSelectTool();
    case 38174: return new CSelectFenceTool();
    case 34107: return new CZoomWindowTool();
    case 34124: return new CSaveNamedViewTool();
    case 34118: return new CPointPanTool();
    case 34119: return new CVectorPanTool();
    case 34120: return new CRelocateOriginTool();
    default: return nullptr;
    }
}
