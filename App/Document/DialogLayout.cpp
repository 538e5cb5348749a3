/*
 * Shows, enables and places dialog controls by id, and enlarges windows around them. Missing
 * windows or controls are passed over quietly, so callers may address controls that a given dialog
 * lacks. Growth starts at a child's rectangle and travels up through the parents, while the
 * preview pane takes over the position and id of a placeholder control.
 */
#include "Document/DialogLayout.h"

#include <QFrame>
#include <QRect>
#include <QWidget>

#include "Document/FilePreview.h"
#include "platform/Dialog.h"
#include "platform/Wnd.h"

namespace {

constexpr int kPreviewId = 111;
constexpr int kPreviewSide = 128;
constexpr int kFrameWidth = 2;

} // namespace

void ShowDlgItem(QWidget* window, int id, bool show) {
    if (QWidget* control = window != nullptr ? ui::FindControl(window, id) : nullptr)
        control->setVisible(show);
}

void EnableDlgItem(QWidget* window, int id, bool enable, bool keepVisible) {
    QWidget* control = window != nullptr ? ui::FindControl(window, id) : nullptr;
    if (control == nullptr)
        return;
    control->setEnabled(enable);
    if (enable)
        control->setVisible(true);
    else if (!keepVisible)
        control->setVisible(false);
}

void GrowToInclude(QWidget* window, QWidget* child, int margin) {
    if (window == nullptr || child == nullptr || !window->isAncestorOf(child))
        return;
    // The child may sit several levels down, so its corner is mapped into the window's coordinates
    // before the comparison.
    QRect wanted(child->mapTo(window, QPoint(0, 0)), child->size());
    if (margin > 0)
        wanted.adjust(-margin, -margin, margin, margin);
    const QRect client = window->rect();
    // In a 200 x 100 window, a child at (190, 20) sized 40 x 20 with margin 5 reaches x = 234. The
    // client's last column is 199, so right is 35 and the other sides are 0.
    const int left = std::max(0, client.left() - wanted.left());
    const int top = std::max(0, client.top() - wanted.top());
    const int right = std::max(0, wanted.right() - client.right());
    const int bottom = std::max(0, wanted.bottom() - client.bottom());
    if (left == 0 && top == 0 && right == 0 && bottom == 0)
        return;
    QRect frame = window->geometry();
    frame.adjust(-left, -top, right, bottom);
    // The children keep their places on the screen when the window grows to the left or upwards.
    if (left != 0 || top != 0) {
        for (QObject* object : window->children()) {
            if (auto* widget = qobject_cast<QWidget*>(object); widget != nullptr && !widget->isWindow())
                widget->move(widget->pos() + QPoint(left, top));
        }
    }
    // A dialog's size is fixed from its template: growing moves the fixed size too.
    if (window->minimumSize() == window->maximumSize())
        window->setFixedSize(frame.size());
    // Must follow the fixed-size change, because Qt holds setGeometry within the minimum and
    // maximum sizes.
    window->setGeometry(frame);
    // The climb ends at a top-level window, or at the first ancestor that already holds its child
    // and so returns early.
    if (!window->isWindow() && window->parentWidget() != nullptr)
        GrowToInclude(window->parentWidget(), window, 0);
}

void GrowDialogToControl(QWidget* window, int id, bool show) {
    QWidget* control = window != nullptr ? ui::FindControl(window, id) : nullptr;
    if (control == nullptr)
        return;
    GrowToInclude(window, control, 5);
    if (show)
        EnableDlgItem(window, id, true);
}

bool AttachPreviewPane(QWidget* window, CFilePreview& pane) {
    auto* dialog = dynamic_cast<ui::Dialog*>(window);
    QWidget* place = window != nullptr ? ui::FindControl(window, kPreviewId) : nullptr;
    if (place == nullptr)
        return false;
    // Read before the placeholder is replaced or handed to deleteLater, since the geometry is set
    // after that.
    const QPoint at = place->pos();
    if (dialog != nullptr) {
        if (dialog->ReplaceDlgItem(kPreviewId, &pane, false) == nullptr)
            return false;
    } else {
        pane.setParent(window);
        // The pane takes over the placeholder's id, so later lookups by id can reach it.
        ui::SetControlId(&pane, kPreviewId);
        place->deleteLater();
    }
    pane.setContentsMargins(kFrameWidth, kFrameWidth, kFrameWidth, kFrameWidth);
    // The outer side is 128 + 2 * 2 = 132; the margins of 2 on each side leave 128 for the
    // picture.
    pane.setGeometry(at.x(), at.y(), kPreviewSide + 2 * kFrameWidth, kPreviewSide + 2 * kFrameWidth);
    return true;
}
