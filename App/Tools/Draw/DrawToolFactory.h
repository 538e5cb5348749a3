// The creation tools by command id: lines, arcs and circles, rectangles and polygons, double lines,
// curves, points, text and dimensions.
#pragma once

class CTool;

// A new tool for the command, or null when the command has none here.
CTool* CreateDrawTool(int commandId);
