// The editing and view tools by command id, for the view's tool factory.
#pragma once

class CTool;

// 35999 Select, 38174 Select by Fence, 34107 Zoom Window, 34124 Save Named View, 34118 Pan to
// Point, 34119 Vector Pan, 34120 Relocate Origin; null for other ids.
CTool* CreateEditTool(int commandId);
