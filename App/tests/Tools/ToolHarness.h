// The headless tool harness: fakes of the view, the edit bar and the shell over the engine fixture,
// recording what the interaction core asks of the window system.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "Tools/Core/DrawingFunctions.h"
#include "Tools/Core/ToolHost.h"

namespace kdwtest {

// Stands in for the view, the edit bar and the shell so that interaction code can run without
// windows. Requests are mostly kept in public fields as counts, lists or last values, and other
// public fields hold the answers that queries and dialogs give back. A test sets the answers,
// drives the code and then reads the records. ShellFixture joins the parts: it points the view and
// the shell at the engine fixture's drawing and viewport, and registers the shell with the drawing
// functions from set-up to tear-down. The fakes hold plain pointers to the engine objects and do
// not free them.
class FakeGrid : public ToolGrid {
public:
    bool CanSnap() const override { return on; }
    // Rounds each coordinate to the nearest multiple of the spacing, halves away from zero: with
    // 10, 22.5 gives 20 and 25 gives 30. Only x and y are written, so the rest of out keeps its
    // value. The spacing must not be zero.
    void SnapPoint(const Vertex* cursor, Vertex* out) const override {
        out->x = std::round(cursor->x / spacing) * spacing;
        out->y = std::round(cursor->y / spacing) * spacing;
    }
    bool on = true;
    double spacing = 10;
};

class FakeView : public ToolView {
public:
    Viewport* GetViewport() override { return viewport; }
    Drawing* GetDrawing() override { return drawing; }
    ToolGrid* GetGrid() override { return &grid; }
    void RedrawView() override { ++redraws; }
    bool IsOleDragOver() const override { return oleDragOver; }
    bool HasFocus() const override { return focus; }
    void SetCursor(int id) override { cursor = id; }
    // Only counts the request. No pointer move comes back from here.
    void ReplayPointerMove() override { ++replays; }
    void MoveOriginTo(double x, double y) override { origin = {x, y}; }
    void ShowOriginMarker(bool show) override { originMarkerShown = show; }

    Viewport* viewport = nullptr;
    Drawing* drawing = nullptr;
    FakeGrid grid;
    int redraws = 0;
    bool oleDragOver = false;
    bool focus = true;
    int cursor = 0;
    int replays = 0;
    Point2 origin{0, 0};
    bool originMarkerShown = false;
};

class FakeEditBar : public ToolEditBar {
public:
    struct Field {
        // A field is addressed in two ways: by this token, which stays with it, and by its index
        // in the list, which shifts when an earlier field is removed.
        int token;
        std::string label;
        std::string text;
    };
    void SetTitle(unsigned commandId) override { title = commandId; }
    // The descriptor id serves as the token and, in decimal, as the label. The return value is the
    // position of the new field, not its token: id 1002 added second returns 1.
    int AddStandardField(int descriptorId, int) override {
        fields.push_back({descriptorId, std::to_string(descriptorId), ""});
        return static_cast<int>(fields.size()) - 1;
    }
    int AddField(const std::string& label, int, char, bool) override {
        // The token comes from the count before the insertion: the first field of an empty bar
        // gets 2000, and a field added after two others gets 2002.
        fields.push_back({2000 + static_cast<int>(fields.size()), label, ""});
        return static_cast<int>(fields.size()) - 1;
    }
    void RemoveField(int token) override {
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            if (it->token == token) {
                fields.erase(it);
                // Leaving at once matters, because the erase has invalidated the iterator. An
                // unknown token changes nothing.
                return;
            }
        }
    }
    std::string GetFieldText(int index, int) override {
        return index >= 0 && index < static_cast<int>(fields.size()) ? fields[index].text : std::string();
    }
    // As an edit control does, the bar reports its own change of the text at once.
    void SetFieldText(int token, const std::string& text) override {
        // Recorded before the lookup, so a write to a token that the bar does not hold still shows
        // up in the list.
        sets.push_back(std::to_string(token) + "=" + text);
        for (size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].token != token)
                continue;
            // The text is stored before the callback runs, so a handler that reads the field back
            // sees the new value.
            fields[i].text = text;
            if (onTextChanged)
                onTextChanged(static_cast<int>(i));
        }
    }
    // Saves the whole field list and leaves the bar empty, so indexes start at 0 again for the
    // next set. Sets nest, and the last one saved is the first restored.
    bool PushFieldSet() override {
        saved.push_back(fields);
        fields.clear();
        return true;
    }
    // Replaces the current fields with the last saved set, dropping those added since the push.
    // With nothing saved it returns false and leaves the bar as it is.
    bool PopFieldSet() override {
        if (saved.empty())
            return false;
        fields = saved.back();
        saved.pop_back();
        return true;
    }
    bool IsTypingMode() const override { return typing; }
    void CancelTyping() override { typing = false; }
    // Characters collect in one string apart from the fields: no field text changes and no text
    // event is raised.
    void TypeIntoField(unsigned character, unsigned, unsigned) override { typed += static_cast<char>(character); }
    // The text of the field with that token.
    std::string Text(int token) const {
        for (const Field& f : fields) {
            if (f.token == token)
                return f.text;
        }
        // Tells a missing field from one whose text is empty.
        return "<none>";
    }

    unsigned title = 0;
    std::vector<Field> fields;
    std::vector<std::vector<Field>> saved;
    std::vector<std::string> sets;
    bool typing = false;
    std::string typed;
    // Receives the index of the field, not its token. While it is empty, text changes are stored
    // silently.
    std::function<void(int index)> onTextChanged;
};

class FakeShell : public ToolShell {
public:
    ToolView* GetActiveView() override { return activeView; }
    Drawing* GetActiveDrawing() override { return activeDrawing; }
    App* GetEngineApp() override { return app; }
    ToolEditBar* GetEditBar() override { return &editBar; }
    void SetMessageString(unsigned id) override { messages.push_back(id); }
    void RefreshCommandUI() override { ++commandUiRefreshes; }
    void FocusMainWindow() override { ++focusCalls; }
    void RefreshSelectionUI() override { ++selectionRefreshes; }
    void SendCommand(unsigned id) override { commands.push_back(id); }
    // Keeps a copy of the items for the test. The answer is preset, and no command is added to the
    // command list even when it is true.
    bool TrackPopupMenu(ToolView*, int, int, const std::vector<LocalMenuItem>& items) override {
        menus.push_back(items);
        return menuChoosesCommand;
    }
    void UpdateMenuItem(const LocalMenuItem& item) override { updatedItems.push_back(item); }
    bool GetNewBlockName(Drawing*, std::string* name, int* replace) override {
        // A refusal leaves both outputs untouched, as a cancelled dialog would.
        if (!blockNameAnswer)
            return false;
        *name = blockName;
        *replace = blockReplace;
        return true;
    }
    void RefreshBlocksWindow(Drawing*) override { ++blocksRefreshes; }
    bool RunGroupNameDialog(Drawing*, std::string* name, bool* promptNext) override {
        // The name is both input and output: it is noted here before the answer overwrites it, and
        // it is noted even when the dialog is then cancelled.
        dialogNames.push_back(*name);
        if (!dialogAnswer)
            return false;
        *name = dialogName;
        *promptNext = dialogPromptNext;
        return true;
    }
    bool RunBlockNameDialog(Drawing*, std::string* name, bool insertAllowed, bool* insert) override {
        // Shares the list with the group dialog, so the names stand in the order in which the two
        // dialogs were opened.
        dialogNames.push_back(*name);
        dialogInsertAllowed = insertAllowed;
        if (!dialogAnswer)
            return false;
        *name = dialogName;
        *insert = dialogInsert;
        return true;
    }
    void RequestNamedView(Drawing* drawing, const Extents* extents) override {
        if (onNamedView)
            onNamedView(drawing, extents);
    }
    void TransformSelectionWithAssociates(Drawing* drawing, const Matrix* matrix, Viewport* viewport,
                                          int copy) override {
        if (onTransformSelection)
            onTransformSelection(drawing, matrix, viewport, copy);
    }
    void OnOutOfMemory() override { ++outOfMemory; }
    unsigned SetTimer(unsigned milliseconds, TimerCallback callback) override {
        timerInterval = milliseconds;
        timerCallback = callback;
        // The id returned is also the one that KillTimer compares. Starts count up from 1, while a
        // failing start returns 0 and resets the count, so the next successful one gets 1 again.
        return timerId = timerFails ? 0 : timerId + 1;
    }
    void KillTimer(unsigned id) override {
        // A stale id is ignored, so killing an earlier timer does not stop the one started after
        // it. The id itself is kept, which gives the next timer a new number.
        if (id == timerId)
            timerCallback = nullptr;
    }
    // One tick of the running timer.
    void Tick() {
        if (timerCallback)
            timerCallback(timerId);
    }
    int ExternalTextAlignDialog(int position) override {
        alignDialogPositions.push_back(position);
        return alignAnswer;
    }

    ToolView* activeView = nullptr;
    Drawing* activeDrawing = nullptr;
    App* app = nullptr;
    FakeEditBar editBar;
    std::vector<unsigned> messages;
    int commandUiRefreshes = 0;
    int focusCalls = 0;
    int selectionRefreshes = 0;
    std::vector<unsigned> commands;
    std::vector<std::vector<LocalMenuItem>> menus;
    bool menuChoosesCommand = false;
    std::vector<LocalMenuItem> updatedItems;
    bool blockNameAnswer = true;
    std::string blockName = "Block1";
    int blockReplace = 0;
    int blocksRefreshes = 0;
    int outOfMemory = 0;
    unsigned timerInterval = 0;
    TimerCallback timerCallback = nullptr;
    unsigned timerId = 0;
    bool timerFails = false;
    std::vector<int> alignDialogPositions;
    int alignAnswer = 0;
    // The name dialogs: the name each opened with, and what the user answers.
    std::vector<std::string> dialogNames;
    bool dialogAnswer = true;
    std::string dialogName = "Named";
    bool dialogPromptNext = true;
    bool dialogInsert = false;
    bool dialogInsertAllowed = false;
    std::function<void(Drawing*, const Extents*)> onNamedView;
    std::function<void(Drawing*, const Matrix*, Viewport*, int)> onTransformSelection;
};

// The engine fixture with the fakes wired to its drawing and viewport.
class ShellFixture : public EngineFixture {
protected:
    void SetUp() override {
        // The base runs first because its pointers are copied below. A drawing or viewport swapped
        // in later by a test would have to be set on the fakes as well.
        EngineFixture::SetUp();
        view_.viewport = viewport_;
        view_.drawing = drawing_;
        shell_.activeView = &view_;
        shell_.activeDrawing = drawing_;
        shell_.app = app_;
        SetDrawingFunctionShell(&shell_);
    }
    void TearDown() override {
        // The registered shell is a member of this fixture, so the pointer must be cleared before
        // the fixture is destroyed.
        SetDrawingFunctionShell(nullptr);
        EngineFixture::TearDown();
    }
    std::vector<std::string> Messages() {
        std::vector<std::string> texts;
        for (const platform::HostCall& call : platform::DefaultHeadlessHost().CallsNamed("MessageBox"))
            texts.push_back(call.args.empty() ? std::string() : call.args.front());
        return texts;
    }
    size_t Beeps() { return platform::DefaultHeadlessHost().CallsNamed("Beep").size(); }

    FakeView view_;
    FakeShell shell_;
};

} // namespace kdwtest
