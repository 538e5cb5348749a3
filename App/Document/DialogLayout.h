// Layout operations of the file and template dialogs: controls addressed by id in a window shown,
// hidden, enabled, and the window grown to take in a control that lies outside it.
#pragma once

class QWidget;
class CFilePreview;

// Shows or hides the control when it exists.
void ShowDlgItem(QWidget* window, int id, bool show);
// Enables the control and shows it; disabling hides it unless keepVisible.
void EnableDlgItem(QWidget* window, int id, bool enable, bool keepVisible = false);
// Grows the window (a side at a time, by what the child sticks out, the child's rectangle inflated
// by a positive margin) so that its client area holds the child, which must be its descendant; a
// window that is itself a child grows its parent the same way, with no margin.
void GrowToInclude(QWidget* window, QWidget* child, int margin);
// GrowToInclude of the control with a margin of 5; then shown and enabled when asked.
void GrowDialogToControl(QWidget* window, int id, bool show);
// Puts the pane in the place of control 111 of the window with a sunken frame, sized so that its
// client area is 128 x 128 pixels (its place kept); false when there is no control 111. The pane is
// owned by its caller, not by the window.
bool AttachPreviewPane(QWidget* window, CFilePreview& pane);
