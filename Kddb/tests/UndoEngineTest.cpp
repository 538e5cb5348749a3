/*
 * Runs the undo engine against a drawing built for the purpose and checks what undo and redo leave
 * behind: which graphics are live, which links exist, what the prompts say and how much the pools
 * still hold. A command is recorded by starting a record, changing the drawing, adding an entry
 * for what changed and ending the record; the replays then walk those records back and forth.
 * Links live in a process-wide set that the engine reaches through a table of functions, so the
 * set has to be cleared before a test starts. The fixture reads the history's length from a
 * settings file, and a test that wants another length must stop it and start it again.
 */
#include "kddb/Undo.h"

#include "AppRecord.h"
#include "DisplayListInternal.h"
#include "GraphicInternal.h"
#include "Memory.h"
#include "Records.h"
#include "TableTestSupport.h"
#include "UndoInternal.h"
#include "kddb/App.h"
#include "kddb/Drawing.h"
#include "kddb/Graphic.h"
#include "kddb/Variables.h"
#include "kddb/Vertex.h"

#include "platform/HostServices.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using kddb::test::TempFolder;

// A stand-in for the drawing's links: pairs of subject and associate ids.
std::set<std::pair<uint32_t, uint32_t>>& Links() {
    static std::set<std::pair<uint32_t, uint32_t>> links;
    return links;
}

// A graphic that has the id but is deleted counts as not found. The null then makes LinkFind
// answer 0, so no link is found through a deleted end.
Graphic* FindLive(Drawing* drawing, uint32_t id) {
    Graphic* root = drawing->root;
    for (Graphic* c = root ? root->firstChild : nullptr; c; c = kddb::NextChild(root, c)) {
        if (c->id == id && kddb::IsLive(c)) {
            return c;
        }
    }
    return nullptr;
}

// Grows by one at every successful LinkFind, even for a pair already listed, so ids handed out
// earlier keep their meaning until Start clears the list.
std::vector<std::pair<uint32_t, uint32_t>> g_linkIds; // link id - 1 -> pair

uint16_t LinkFind(Drawing*, Graphic* subject, Graphic* associate) {
    if (!subject || !associate || !Links().count({subject->id, associate->id})) {
        return 0;
    }
    g_linkIds.push_back({subject->id, associate->id});
    // The size after the push is the id: the first pair found gets 1, which leaves 0 free to mean
    // no link.
    return static_cast<uint16_t>(g_linkIds.size());
}

void LinkDelete(Drawing*, uint16_t link) {
    // Only ids from LinkFind belong here; 0 would turn into a huge index, on which at() throws.
    Links().erase(g_linkIds.at(link - 1));
}

// Both ends must be non-null. Making a link that exists changes nothing, since the set holds a
// pair once, and the constant 1 is not an id to pass to LinkDelete.
uint16_t LinkNew(Drawing*, Graphic* subject, Graphic* associate) {
    Links().insert({subject->id, associate->id});
    return 1;
}

const kddb::UndoLinkOperations kLinkOperations = {FindLive, LinkFind, LinkDelete, LinkNew};

// Collects what the progress callbacks receive. They are plain function pointers without a
// fixture, hence the global, which a test must reset before the replay it wants to look at.
struct Progress {
    std::vector<std::pair<int32_t, std::string>> starts;
    std::vector<int32_t> steps;
    int ends = 0;
};
Progress g_progress;

int32_t OnStart(int32_t total, const char* caption) {
    // The caption is copied into a string, so it can be compared after the replay has ended.
    g_progress.starts.push_back({total, caption});
    return 1;
}
uint16_t OnStep(int32_t index, const char*) {
    g_progress.steps.push_back(index);
    return 0; // asks to stop: a replay does not
}
void OnEnd() {
    ++g_progress.ends;
}

// A host whose clock moves by a millisecond at every reading.
class TickingHost : public platform::HeadlessHost {
public:
    // Time depends on the number of readings and not on the speed of the machine, which makes a
    // long replay look equally long in every run.
    uint32_t TickCount() override { return ++ticks_; }

private:
    uint32_t ticks_ = 0;
};

// Gives a test its own application, drawing and root group, with a history of 100 records unless
// the test calls Stop and then Start with another number.
class UndoEngineTest : public ::testing::Test {
protected:
    void SetUp() override { Start("100"); }
    void TearDown() override { Stop(); }

    void Start(const std::string& undoBuffers) {
        std::string ini = TempFolder::ReadFile(std::string(KDW_TESTDATA_DIR) + "/KDW30.INI");
        const std::string key = "$UNDOBUFFERS=100";
        size_t at = ini.find(key);
        // Ends Start here if the settings text lacks the key, because replace would throw on npos.
        ASSERT_NE(at, std::string::npos);
        ini.replace(at, key.size(), "$UNDOBUFFERS=" + undoBuffers);
        folder_.Write("KDW30.INI", ini);
        app_ = AppNewEx(nullptr, nullptr, folder_.File("KDW30.INI").c_str(), nullptr, "Zandorin", 3);
        ASSERT_NE(app_, nullptr);
        drawing_ = AppDrawingNew(app_, 0);
        ASSERT_NE(drawing_, nullptr);
        // Taken after the drawing is made and before the root, so Allocated counts the root and
        // the test's graphics but nothing that was there earlier.
        baseGraphics_ = kddb::PoolInUse(kddb::PoolKind::Graphic);
        root_ = GraphicNewEx(GK_GROUP, nullptr, 0);
        DrawingSetGraphic(drawing_, root_);
        UndoEngineNew(drawing_);
        // Links and their ids outlive a fixture, and the names are keyed by ids of the previous
        // drawing; leftovers would show up in State.
        Links().clear();
        g_linkIds.clear();
        names_.clear();
        kddb::UndoSetLinkOperations(&kLinkOperations);
    }

    void Stop() {
        if (!drawing_) {
            return;
        }
        UndoEngineDispose(drawing_);
        // The engine goes first, so that anything left in the three undo pools is something it
        // failed to give back. The counts are absolute: no other undo history may exist at this
        // moment.
        EXPECT_EQ(kddb::PoolInUse(kddb::PoolKind::UndoEntry), 0u);
        EXPECT_EQ(kddb::PoolInUse(kddb::PoolKind::UndoRecord), 0u);
        EXPECT_EQ(kddb::PoolInUse(kddb::PoolKind::UndoLink), 0u);
        kddb::DisplayListDispose(drawing_);
        DrawingDispose(&drawing_);
        AppDispose(&app_);
        kddb::UndoSetLinkOperations(nullptr);
    }

    // Puts a group with two vertices at the end of the root, or right behind the given graphic. It
    // records nothing; a caller that wants it undone has to add the entry itself.
    Graphic* NewLine(const std::string& name, Graphic* after = nullptr) {
        Graphic* g = GraphicNewEx(GK_GROUP, nullptr, 0);
        Vertex v{};
        v.flags = VF_DEFAULT;
        GraphicVertexAdd(g, &v);
        // The same vertex is reused with only x changed, so the line runs from x 0 to x 1.
        v.x = 1;
        GraphicVertexAdd(g, &v);
        if (after) {
            GraphicInsert(root_, after, g);
        } else {
            GraphicAdd(root_, g);
        }
        names_[g->id] = name;
        return g;
    }

    // Records one command: the graphics it creates and deletes.
    void Command(const std::string& name, const std::vector<std::string>& creates,
                 const std::vector<Graphic*>& deletes = {}) {
        ASSERT_NE(UndoEngineStartRecord(drawing_, name.c_str()), nullptr);
        // A created graphic is handed to the engine while live, a deleted one after its normal
        // flag is cleared: in both cases the entry is made when the change is already done.
        for (const std::string& created : creates) {
            graphics_[created] = NewLine(created);
            ASSERT_NE(UndoEngineAddGraphic(drawing_, graphics_[created]), nullptr);
        }
        for (Graphic* g : deletes) {
            GraphicSetNormal(g, 0);
            ASSERT_NE(UndoEngineAddGraphic(drawing_, g), nullptr);
        }
        // An ended record without entries returns 0, so Command needs at least one created or
        // deleted graphic.
        EXPECT_NE(UndoEngineEndRecord(drawing_), 0);
    }

    // The top-level graphics in order (deleted ones marked *), then the links.
    std::string State() {
        std::string state;
        for (Graphic* c = root_->firstChild; c; c = kddb::NextChild(root_, c)) {
            // Deleted graphics stay in the list and keep their name, so a deleted a before a live
            // b reads "a* b".
            state += (state.empty() ? "" : " ") + names_[c->id] + (kddb::IsLive(c) ? "" : "*");
        }
        // The set orders links by subject id, then by associate id, so the text does not depend on
        // the order in which they were made.
        for (const auto& [subject, associate] : Links()) {
            state += " " + names_[subject] + "-" + names_[associate];
        }
        return state;
    }

    std::string UndoPrompt() {
        // Longer than the 31 characters a record keeps of its name, so the helper itself never
        // cuts a prompt.
        char buffer[64];
        UndoEngineUndoPrompt(drawing_, buffer, sizeof buffer);
        return buffer;
    }
    std::string RedoPrompt() {
        char buffer[64];
        UndoEngineRedoPrompt(drawing_, buffer, sizeof buffer);
        return buffer;
    }

    // Graphics made by the test that are still allocated.
    size_t Allocated() const { return kddb::PoolInUse(kddb::PoolKind::Graphic) - baseGraphics_; }

    TempFolder folder_;
    App* app_ = nullptr;
    Drawing* drawing_ = nullptr;
    Graphic* root_ = nullptr;
    std::map<uint32_t, std::string> names_;
    // Filled by Command and not emptied when the history disposes a graphic, so look up only names
    // whose graphic must still exist.
    std::map<std::string, Graphic*> graphics_;
    size_t baseGraphics_ = 0;
};

TEST_F(UndoEngineTest, ScriptedUndoAndRedoFollowTheDrawing) {
    Command("Add a", {"a"});
    Command("Add b c", {"b", "c"});
    Command("Delete a", {}, {graphics_["a"]});

    // A change: the edited copy takes the place of b, which is kept deleted.
    ASSERT_NE(UndoEngineStartRecord(drawing_, "Change b"), nullptr);
    // Inserted behind b, not at the end, which is why the states below show b and b' side by side
    // before c.
    Graphic* copy = NewLine("b'", graphics_["b"]);
    UndoEngineAddGraphic(drawing_, copy);
    GraphicSetNormal(graphics_["b"], 0);
    UndoEngineAddGraphic(drawing_, graphics_["b"]);
    UndoEngineEndRecord(drawing_);

    ASSERT_NE(UndoEngineStartRecord(drawing_, "Link"), nullptr);
    LinkNew(drawing_, copy, graphics_["c"]);
    // The link was made by the test just before; the entry only tells the engine that it exists
    // now, so undo has to delete it and redo to make it again.
    EXPECT_EQ(UndoEngineAddLink(drawing_, UNDO_LINK_EXISTS, copy->id, graphics_["c"]->id), 1);
    UndoEngineEndRecord(drawing_);

    // One move through the history: its return value, then the drawing and both prompts as they
    // must be after it.
    struct Step {
        int (*action)(Drawing*);
        int result;
        const char* state;
        const char* undo;
        const char* redo;
    };
    // Five records are done at the start. Undoing "Change b" turns "b* b'" into "b b'*", so the
    // two swap places without being moved. The rows that return 0 run past an end of the history
    // and must change nothing.
    const Step script[] = {
        {UndoEngineUndo, 1, "a* b* b' c", "Change b", "Link"},
        {UndoEngineUndo, 1, "a* b b'* c", "Delete a", "Change b"},
        {UndoEngineUndo, 1, "a b b'* c", "Add b c", "Delete a"},
        {UndoEngineRedo, 1, "a* b b'* c", "Delete a", "Change b"},
        {UndoEngineRedo, 1, "a* b* b' c", "Change b", "Link"},
        {UndoEngineRedo, 1, "a* b* b' c b'-c", "Link", ""},
        {UndoEngineRedo, 0, "a* b* b' c b'-c", "Link", ""},
        {UndoEngineUndo, 1, "a* b* b' c", "Change b", "Link"},
        {UndoEngineUndo, 1, "a* b b'* c", "Delete a", "Change b"},
        {UndoEngineUndo, 1, "a b b'* c", "Add b c", "Delete a"},
        {UndoEngineUndo, 1, "a b* b'* c*", "Add a", "Add b c"},
        {UndoEngineUndo, 1, "a* b* b'* c*", "", "Add a"},
        {UndoEngineUndo, 0, "a* b* b'* c*", "", "Add a"},
        {UndoEngineRedo, 1, "a b* b'* c*", "Add a", "Add b c"},
        {UndoEngineRedo, 1, "a b b'* c", "Add b c", "Delete a"},
    };
    int index = 0;
    for (const Step& step : script) {
        EXPECT_EQ(step.action(drawing_), step.result) << "step " << index;
        EXPECT_EQ(State(), step.state) << "step " << index;
        EXPECT_EQ(UndoPrompt(), step.undo) << "step " << index;
        EXPECT_EQ(RedoPrompt(), step.redo) << "step " << index;
        // Replays only mark graphics live or deleted; they neither allocate nor free them, so the
        // count stays the same in every step.
        EXPECT_EQ(Allocated(), 5u) << "step " << index; // root, a, b, b', c
        ++index;
    }

    // A new command drops the redo part; the copy, deleted and held by nothing else, goes.
    Command("Add d", {"d"});
    EXPECT_EQ(State(), "a b c d");
    // Still five, but other ones: b' went with the dropped "Change b" record and d came.
    EXPECT_EQ(Allocated(), 5u);
    // "Add a", "Add b c" and "Add d"; the three undone records are gone.
    EXPECT_EQ(kddb::UndoRecordCount(drawing_), 3);
    EXPECT_EQ(RedoPrompt(), "");
    EXPECT_EQ(UndoEngineUndo(drawing_), 1);
    EXPECT_EQ(State(), "a b c d*");
    EXPECT_EQ(UndoEngineRedo(drawing_), 1);
    EXPECT_EQ(UndoEngineRedo(drawing_), 0);
}

TEST_F(UndoEngineTest, TheRingKeepsUndoBuffersRecordsAndDisposesWhatLeavesIt) {
    // SetUp has already started a history of 100, which must be taken down before one of 2 can
    // replace it.
    Stop();
    Start("2");
    // Graphics from before any command.
    Graphic* first = NewLine("1");
    Graphic* second = NewLine("2");
    Graphic* third = NewLine("3");
    Command("A", {}, {first});
    Command("B", {}, {second});
    Command("C", {}, {third});
    // With room for two, recording C pushes A out. Only A's record still held the deleted first
    // graphic, so that is disposed too, leaving the root, 2 and 3.
    EXPECT_EQ(kddb::UndoRecordCount(drawing_), 2);
    EXPECT_EQ(State(), "2* 3*"); // the first left with its record
    EXPECT_EQ(Allocated(), 3u);

    EXPECT_EQ(UndoEngineUndo(drawing_), 1);
    EXPECT_EQ(UndoEngineUndo(drawing_), 1);
    EXPECT_EQ(UndoEngineUndo(drawing_), 0);
    EXPECT_EQ(State(), "2 3");
    Command("D", {"d"});
    // Both old records had been undone, so D drops them. Graphics 2 and 3 are live again by then
    // and survive the loss of their records.
    EXPECT_EQ(kddb::UndoRecordCount(drawing_), 1);
    EXPECT_EQ(UndoPrompt(), "D");
    EXPECT_EQ(RedoPrompt(), "");
    EXPECT_EQ(State(), "2 3 d");
}

TEST_F(UndoEngineTest, ALongHistoryOverflowsWithoutKeepingWhatLeftIt) {
    Stop();
    Start("3");
    // Every command replaces the previous graphic by a new one.
    Graphic* previous = NewLine("g0");
    // Record i holds two graphics, the new one and the one before it. After 200 rounds the records
    // 198 to 200 remain, with g197, g198 and g199 deleted and g200 live.
    for (int i = 1; i <= 200; ++i) {
        std::string name = "g" + std::to_string(i);
        Command(name, {name}, {previous});
        previous = graphics_[name];
        ASSERT_LE(kddb::UndoRecordCount(drawing_), 3);
    }
    // The root, the live graphic and the three deleted ones the records hold.
    EXPECT_EQ(Allocated(), 5u);
    EXPECT_EQ(kddb::PoolInUse(kddb::PoolKind::UndoEntry), 6u);
    EXPECT_EQ(UndoEngineUndo(drawing_), 1);
    EXPECT_EQ(UndoEngineUndo(drawing_), 1);
    EXPECT_EQ(State(), "g197* g198 g199* g200*");
    // Clearing disposes the deleted graphics the records held, and leaves the live g198 beside the
    // root.
    EXPECT_EQ(UndoEngineClear(drawing_), 1);
    EXPECT_EQ(State(), "g198");
    EXPECT_EQ(Allocated(), 2u);
    EXPECT_EQ(kddb::PoolInUse(kddb::PoolKind::UndoEntry), 0u);
    EXPECT_EQ(UndoEngineUndo(drawing_), 0);
}

TEST_F(UndoEngineTest, NoUndoBuffersIsStoredBackAsOne) {
    Stop();
    Start("0");
    Command("A", {"a"});
    Command("B", {"b"});
    // A history of zero still holds one record, so B pushes A out. Its graphic is live and stays.
    EXPECT_EQ(kddb::UndoRecordCount(drawing_), 1);
    int32_t buffers = 0;
    EXPECT_EQ(TableGetIntVarEx(app_->systemDefaults, "$UNDOBUFFERS", &buffers), 1);
    EXPECT_EQ(buffers, 1);
    EXPECT_EQ(UndoPrompt(), "B");
}

TEST_F(UndoEngineTest, ARecordWithoutEntriesLeavesNoTrace) {
    Command("Add a", {"a"});
    ASSERT_NE(UndoEngineStartRecord(drawing_, "Nothing"), nullptr);
    // A started record is the current one at once, before it has any entry; ending it empty brings
    // the previous prompt back.
    EXPECT_EQ(UndoPrompt(), "Nothing");
    EXPECT_EQ(UndoEngineEndRecord(drawing_), 0);
    EXPECT_EQ(UndoPrompt(), "Add a");
    EXPECT_EQ(kddb::UndoRecordCount(drawing_), 1);
    EXPECT_EQ(UndoEngineEndRecord(nullptr), 0);
}

TEST_F(UndoEngineTest, EntriesNeedAnOpenRecord) {
    Graphic* g = NewLine("g");
    EXPECT_EQ(UndoEngineAddGraphic(drawing_, g), nullptr); // none started
    EXPECT_EQ(UndoEngineAddLink(drawing_, UNDO_LINK_EXISTS, 1, 2), 0);
    // A refused entry must not leave a reference behind, while the accepted one below raises the
    // count to exactly 1.
    EXPECT_EQ(g->undoRefCount, 0);
    Command("Delete g", {}, {g});
    EXPECT_EQ(g->undoRefCount, 1);
    EXPECT_EQ(UndoEngineUndo(drawing_), 1);
    EXPECT_EQ(UndoEngineAddGraphic(drawing_, g), nullptr); // everything undone
    EXPECT_EQ(UndoEngineAddLink(drawing_, UNDO_LINK_REMOVED, 1, 2), 0);
    EXPECT_EQ(g->undoRefCount, 1);
    // The undone record still waits for redo with its single entry; the refused calls added
    // nothing to it.
    EXPECT_EQ(kddb::UndoEntryCount(static_cast<UndoRecord*>(drawing_->undoOldest)), 1);
    EXPECT_EQ(UndoEngineAddGraphic(nullptr, g), nullptr);
}

TEST_F(UndoEngineTest, LinkRemovalIsUndoneByMakingTheLinkAgain) {
    Graphic* subject = NewLine("s");
    Graphic* associate = NewLine("t");
    LinkNew(drawing_, subject, associate);
    ASSERT_NE(UndoEngineStartRecord(drawing_, "Unlink"), nullptr);
    // The test removes the link itself. Undo then makes it again through LinkNew, for which both
    // ends must be live, and redo finds and deletes it.
    Links().clear();
    EXPECT_EQ(UndoEngineAddLink(drawing_, UNDO_LINK_REMOVED, subject->id, associate->id), 8);
    UndoEngineEndRecord(drawing_);
    EXPECT_EQ(State(), "s t");
    EXPECT_EQ(UndoEngineUndo(drawing_), 1);
    EXPECT_EQ(State(), "s t s-t");
    EXPECT_EQ(UndoEngineRedo(drawing_), 1);
    EXPECT_EQ(State(), "s t");
}

TEST_F(UndoEngineTest, DropLastDropsTheCurrentRecord) {
    Command("A", {"a"});
    Command("B", {"b"});
    EXPECT_EQ(UndoEngineUndo(drawing_), 1);
    // The current record is the oldest and B waits for redo: dropping A leaves nothing done.
    EXPECT_EQ(UndoEngineDropLast(drawing_), 1);
    EXPECT_EQ(UndoPrompt(), "");
    EXPECT_EQ(RedoPrompt(), "B");
    EXPECT_EQ(State(), "a b*"); // a is live and stays
    EXPECT_EQ(UndoEngineRedo(drawing_), 1);
    EXPECT_EQ(State(), "a b");
    EXPECT_EQ(UndoEngineDropLast(drawing_), 1);
    EXPECT_EQ(kddb::UndoRecordCount(drawing_), 0);
    // Dropping from an empty history still reports 1, whereas reselecting a record there reports
    // 0.
    EXPECT_EQ(UndoEngineDropLast(drawing_), 1);
    EXPECT_EQ(UndoEngineReselectUndo(drawing_), 0);
}

TEST_F(UndoEngineTest, PromptsAreCutToTheirBuffers) {
    // Filled beforehand, so the empty string below proves that the call wrote to the buffer even
    // without a drawing.
    char buffer[8] = "x";
    EXPECT_EQ(UndoEngineUndoPrompt(nullptr, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(UndoEngineUndoPrompt(drawing_, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    Command("A very long command name that goes on and on", {"a"});
    EXPECT_EQ(UndoPrompt(), "A very long command name that g"); // 31 characters kept
    // Four bytes hold three characters and the terminator, and the result is the number of
    // characters written.
    EXPECT_EQ(UndoEngineUndoPrompt(drawing_, buffer, 4), 3);
    EXPECT_STREQ(buffer, "A v");
}

TEST_F(UndoEngineTest, AGraphicOfANestedRecordIsDisposedOnceWithItsParent) {
    // A deleted group whose deleted child is held by the same record.
    Graphic* group = NewLine("group");
    Graphic* child = GraphicNewEx(GK_GROUP, nullptr, 0);
    GraphicAdd(group, child);
    ASSERT_NE(UndoEngineStartRecord(drawing_, "Delete both"), nullptr);
    GraphicSetNormal(child, 0);
    // The child's entry comes before its parent's. Disposing the group also takes its child, so
    // the record must not dispose that child a second time.
    UndoEngineAddGraphic(drawing_, child);
    GraphicSetNormal(group, 0);
    UndoEngineAddGraphic(drawing_, group);
    UndoEngineEndRecord(drawing_);
    EXPECT_EQ(Allocated(), 3u);
    UndoEngineClear(drawing_);
    EXPECT_EQ(State(), "");
    // Only the root is left: the group and its child are both gone.
    EXPECT_EQ(Allocated(), 1u);
}

TEST_F(UndoEngineTest, LongReplaysShowProgressAndShortOnesDoNot) {
    app_->callbacks.progressStart = OnStart;
    app_->callbacks.progressStep = OnStep;
    app_->callbacks.progressEnd = OnEnd;
    TickingHost host;
    platform::InstallHost(&host);
    struct Case {
        int entries;
        // The same steps run with few and with many entries, and only the second case may call the
        // callbacks.
        bool progress;
    } cases[] = {{3, false}, {5000, true}};
    for (const Case& c : cases) {
        g_progress = {};
        ASSERT_NE(UndoEngineStartRecord(drawing_, "Many"), nullptr);
        for (int i = 0; i < c.entries; ++i) {
            UndoEngineAddGraphic(drawing_, NewLine("n"));
        }
        UndoEngineEndRecord(drawing_);
        // Compared as a difference, because the 3 graphics of the first case are live again when
        // the second one counts.
        uint32_t live = GraphicCount(root_, 0, GF_NORMAL);
        EXPECT_EQ(UndoEngineUndo(drawing_), 1);
        // Wait cursors must be taken off as often as they were put on, with or without progress.
        EXPECT_EQ(host.WaitCursorDepth(), 0);
        EXPECT_EQ(GraphicCount(root_, 0, GF_NORMAL), live - c.entries); // the replay ran to its end
        if (c.progress) {
            ASSERT_EQ(g_progress.starts.size(), 1u);
            EXPECT_EQ(g_progress.starts[0].first, c.entries);
            EXPECT_EQ(g_progress.starts[0].second, "Undo in progress...");
            // One step for every 500 entries, the last at 5000. OnStep answers 0 at the first of
            // them and the replay still goes on.
            EXPECT_EQ(g_progress.steps,
                      (std::vector<int32_t>{500, 1000, 1500, 2000, 2500, 3000, 3500, 4000, 4500, 5000}));
            EXPECT_EQ(g_progress.ends, 1);
        } else {
            EXPECT_TRUE(g_progress.starts.empty());
            EXPECT_TRUE(g_progress.steps.empty());
            EXPECT_EQ(g_progress.ends, 0);
        }
        // Cleared between the replays, so starts[0] below is the caption of the redo.
        g_progress = {};
        EXPECT_EQ(UndoEngineRedo(drawing_), 1);
        EXPECT_EQ(g_progress.starts.empty(), !c.progress);
        if (c.progress) {
            EXPECT_EQ(g_progress.starts[0].second, "Redo in progress...");
        }
    }
    // The host is a local of this test and must be uninstalled before it goes out of scope.
    platform::InstallHost(nullptr);
}

} // namespace
