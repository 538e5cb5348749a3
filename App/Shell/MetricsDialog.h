// The Selection Info window: a palette tied to `$METRICS` around the object information dialog,
// with Copy in its system menu. The application keeps the single instance.
#pragma once

#include <memory>

#include "Shell/KDPalette.h"

class CObjInfoDialog;

class CMetricsDialog : public CKDPalette {
public:
    // With the tree and the report list when the platform has them (or as asked).
    explicit CMetricsDialog(bool treeAndList);
    CMetricsDialog();
    ~CMetricsDialog() override;

    // Makes the window hidden (shown at once when asked) as a palette of the main frame; the owner
    // window, when given, owns it instead.
    bool CreateWindow(QWidget* mainFrame, QWidget* owner, bool visible = false);

    bool OnCreate() override;
    void OnSize(int width, int height) override;
    // The selection changed: the dialog shows it again (a hidden window when it is shown next).
    void Refresh();
    void OnCopy();
    CObjInfoDialog* InfoDialog() const { return dialog_.get(); }

protected:
    const ui::CommandMap* GetCommandMap() const override;
    void showEvent(QShowEvent* event) override;

private:
    bool treeAndList_;
    bool stale_ = false;
    std::unique_ptr<CObjInfoDialog> dialog_;
};
