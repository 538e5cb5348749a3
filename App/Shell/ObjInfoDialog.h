// The inside of the Selection Info window: the selected graphics of the active drawing as a tree
// (their members below them, filled when a branch is opened), the measures of the graphic chosen in
// it (or of the whole selection) as a field/value list with a heading, and Copy, which puts the
// engine's report on the clipboard. Without the platform's tree and list views the measures fill a
// plain list box whose tab stops make the columns.
#pragma once

#include <QPointer>

#include <cstdint>
#include <string>
#include <vector>

#include "kddb/KddbTypes.h"
#include "platform/CommonControls.h"
#include "platform/Dialog.h"

class QFontMetrics;

namespace ui {
class ListBox;
}

// The most items the tree holds.
inline constexpr int kMaxGraphicTreeItems = 200;

// Inserts the children of the graphic that pass the filter under the parent item (null: the root
// level), after the items already there. The new number of items of the tree; -2 when it reached
// the limit (the children beyond it are left out); -1 when an insertion failed.
int FillGraphicTree(ui::TreeCtrl& tree, ui::TreeCtrl::Item* parent, Graphic* graphic, uint32_t filter);

// The engine's tagged report cut into its lines: each line runs to a ">" followed by a line break,
// the rest after the last such mark being the last line.
std::vector<std::string> SplitMetricsLines(const std::string& text);
// What the first tag of a line makes of it.
enum class MetricsLineKind { Heading, Label, Value };
MetricsLineKind ClassifyMetricsLine(const std::string& line);
// The line without its tags.
std::string StripMetricsTags(const std::string& line);
// A value's lines (split at its line breaks).
std::vector<std::string> SplitValueLines(const std::string& value);
// The text unchanged when it fits the width; else cut from its end, with no blanks left before the
// "..." appended, until it fits (only "..." when nothing of it does).
std::string FitTextToWidth(const std::string& text, int width, const QFontMetrics& metrics);

class CObjInfoDialog : public ui::Dialog {
public:
    // With the tree and the report list (template 31854), or with the plain list (31855).
    explicit CObjInfoDialog(bool treeAndList = TreeAndListAvailable());
    ~CObjInfoDialog() override;

    // Whether the platform has its tree view and list view controls.
    static bool TreeAndListAvailable();
    // Makes the dialog as a child window of the parent.
    bool CreateChild(QWidget* parent);

    // The tree filled again from the active drawing's selection, and the selection's measures.
    void Refresh();
    // Replaces the report by the engine's for the graphic and shows it.
    void ShowMetrics(Graphic* graphic, uint32_t filter, uint16_t kind);
    // Shows a tagged report as the list and the heading.
    void ShowMetricsText(const std::string& text);
    // The report on the clipboard as plain text; the focus goes back to the window that had it.
    void OnCopy();
    // The drawing is going: nothing of it is shown any more.
    void ForgetDrawing(Drawing* drawing);

    bool HasTree() const { return treeAndList_; }
    ui::TreeCtrl* Tree() const;
    ui::ListCtrl* ReportList() const;
    ui::ListBox* PlainList() const;
    // The rows of the list as (field, value); the plain list's rows split at their tab.
    std::vector<std::pair<std::string, std::string>> Rows() const;
    std::string Heading() const;
    const char* MetricsText() const { return metrics_; }
    Graphic* RootGraphic() const { return root_; }
    // Places the controls inside the dialog's client area.
    void LayoutControls();

protected:
    bool OnInitDialog() override;
    // Enter and Esc do not end the window.
    void OnOK() override {}
    void OnCancel() override {}
    void resizeEvent(QResizeEvent* event) override;
    const ui::CommandMap* GetCommandMap() const override;

private:
    bool OnExpanding(ui::TreeCtrl::Item* item);
    void OnTreeSelection(ui::TreeCtrl::Item* item);
    std::string TreeItemText(uintptr_t data);
    // The rows of a label and its value; false when the list refused one.
    bool AddRows(const std::string& label, const std::string& value);
    void SetMetrics(char* text);

    bool treeAndList_;
    Graphic* root_ = nullptr;
    Drawing* drawing_ = nullptr;
    char* metrics_ = nullptr;
    // The window that had the focus before this one.
    QPointer<QWidget> previous_;
    std::string textBuffer_;
    QMetaObject::Connection focusWatch_;
};
