/*
 * Checks how commands, window messages, timers and idle work reach their handlers. The command
 * tests call OnCmdMsg directly on a target, while the window tests send or post messages and move
 * a manual clock forward with TimeService::Advance. Handlers append to the shared list calls,
 * which MessageTest clears in SetUp and the routing test clears before each case. The clock is a
 * single shared instance, so its mode matters to the idle tests, which switch between manual and
 * automatic time.
 */
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include "platform/Clock.h"
#include "platform/CmdTarget.h"
#include "platform/TimeService.h"
#include "platform/UiIds.h"
#include "platform/UiTesting.h"
#include "platform/WinApp.h"
#include "platform/Wnd.h"

namespace ui {
namespace {

std::vector<std::string> calls;

class BaseTarget : public CmdTarget {
public:
    void OnTen() { calls.push_back("base 10"); }
    void OnUpdateTen(CmdUI& ui) {
        ui.Enable(enableTen);
        ui.SetCheck(1);
    }
    bool enableTen = true;

protected:
    const CommandMap* GetCommandMap() const override {
        static const CommandEntry kEntries[] = {
            ui::OnCommand<&BaseTarget::OnTen>(10),
            ui::OnUpdate<&BaseTarget::OnUpdateTen>(10),
        };
        static const CommandMap kMap{CmdTarget::GetCommandMap(), kEntries};
        return &kMap;
    }
};

class DerivedTarget : public BaseTarget {
public:
    void OnRange(unsigned id) { calls.push_back("range " + std::to_string(id)); }
    // The returned bool becomes the answer of OnCmdMsg, so a handler can run and still let the
    // routing go on.
    bool OnMaybe(unsigned id) {
        calls.push_back("maybe " + std::to_string(id));
        return handleMaybe;
    }
    void OnSelChange() { calls.push_back("selchange 40"); }
    bool handleMaybe = false;

protected:
    // Ids missing here are looked up in the parent map, which is how a DerivedTarget answers id 10
    // with the handler of BaseTarget.
    const CommandMap* GetCommandMap() const override {
        static const CommandEntry kEntries[] = {
            ui::OnCommandRange<&DerivedTarget::OnRange>(20, 29),
            ui::OnCommand<&DerivedTarget::OnMaybe>(30),
            ui::OnCommand<&DerivedTarget::OnSelChange>(40, kCbnSelChange),
        };
        static const CommandMap kMap{BaseTarget::GetCommandMap(), kEntries};
        return &kMap;
    }
};

TEST(CommandTables, AClassAndItsBasesAnswerFromTheirTables) {
    DerivedTarget target;
    struct Case {
        unsigned id;
        int code;
        bool handled;
        std::vector<std::string> log;
    };
    // Ids 19 and 29 test the edges of the range 20 to 29. The probe code asks only whether a
    // command handler exists: id 20 answers yes without logging anything, and id 40 answers no
    // because its handler serves the notification alone.
    const Case cases[] = {
        {10, 0, true, {"base 10"}},
        {20, 0, true, {"range 20"}},
        {29, 0, true, {"range 29"}},
        {19, 0, false, {}},
        {30, 0, false, {"maybe 30"}}, // answers "not handled": routing goes on
        {40, 0, false, {}},           // only the notification is handled
        {40, static_cast<int>(kCbnSelChange), true, {"selchange 40"}},
        {20, kCnCommandProbe, true, {}},
        {40, kCnCommandProbe, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        calls.clear();
        EXPECT_EQ(target.OnCmdMsg(c.id, c.code, nullptr), c.handled);
        EXPECT_EQ(calls, c.log);
    }
    target.handleMaybe = true;
    EXPECT_TRUE(target.OnCmdMsg(30, 0, nullptr));
}

TEST(CommandTables, UpdateHandlersDecideEnabledAndChecked) {
    DerivedTarget target;
    CmdUI ten(10);
    EXPECT_TRUE(target.OnCmdMsg(10, kCnUpdateCommandUI, &ten));
    EXPECT_TRUE(ten.Handled());
    EXPECT_TRUE(ten.IsEnabled());
    EXPECT_EQ(ten.Checked(), 1);
    // A fresh CmdUI is used for the second query, so nothing is left over from the first answer.
    target.enableTen = false;
    CmdUI off(10);
    target.OnCmdMsg(10, kCnUpdateCommandUI, &off);
    EXPECT_FALSE(off.IsEnabled());
    // No update handler: nothing decided here (the frame then asks whether a handler exists).
    CmdUI range(25);
    EXPECT_FALSE(target.OnCmdMsg(25, kCnUpdateCommandUI, &range));
    EXPECT_FALSE(range.Handled());
}

// A window that logs its messages.
class LogWindow : public QWidget, public Wnd {
public:
    LogWindow() : Wnd(this) {}
    static unsigned registered;
    // Only wparam 1 posts a further message. The posted one carries 2, so the handler does not
    // keep posting to itself.
    intptr_t OnUser(uintptr_t wparam, intptr_t) {
        calls.push_back("user " + std::to_string(wparam));
        if (wparam == 1) {
            PostMessage(kWmUser, 2, 0);
            calls.push_back("user 1 done");
        }
        return 7;
    }
    intptr_t OnRegistered(uintptr_t wparam, intptr_t lparam) {
        calls.push_back("registered " + std::to_string(wparam) + " " + std::to_string(lparam));
        return 8;
    }
    // Logs the time relative to start, which makes the expected numbers independent of where the
    // clock stood.
    void OnTimer(unsigned id) override { calls.push_back("timer " + std::to_string(id) + " at " + std::to_string(TimeService::Instance().Now() - start)); }
    uint32_t start = 0;

protected:
    // The table takes the registered id when it is first asked for. The static member has its
    // value by then, since it is initialized before the tests run.
    const CommandMap* GetCommandMap() const override {
        static const CommandEntry kEntries[] = {
            ui::OnMessage<&LogWindow::OnUser>(kWmUser),
            ui::OnRegisteredMessage<&LogWindow::OnRegistered>(registered),
        };
        static const CommandMap kMap{Wnd::GetCommandMap(), kEntries};
        return &kMap;
    }
};
unsigned LogWindow::registered = RegisterWindowMessage("KdwTestMessage");

class MessageTest : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        calls.clear();
    }
};

TEST_F(MessageTest, RegisteredMessagesAreOneIdPerName) {
    EXPECT_GE(LogWindow::registered, kFirstRegisteredMessage);
    // Names are compared without regard to case, and an empty or null name gives 0 instead of an
    // id.
    EXPECT_EQ(RegisterWindowMessage("kdwtestMESSAGE"), LogWindow::registered);
    const unsigned other = RegisterWindowMessage("KdwOtherMessage");
    EXPECT_NE(other, LogWindow::registered);
    EXPECT_GE(other, kFirstRegisteredMessage);
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
    EXPECT_EQ(RegisterWindowMessage(nullptr), 0u);

    LogWindow window;
    EXPECT_EQ(window.SendMessage(LogWindow::registered, 3, -4), 8);
    EXPECT_EQ(SendMessage(window.Handle(), LogWindow::registered, 5, 6), 8);
    EXPECT_EQ(window.SendMessage(other), 0); // nobody handles it
    EXPECT_EQ(calls, (std::vector<std::string>{"registered 3 -4", "registered 5 6"}));
}

TEST_F(MessageTest, APostedMessageArrivesAfterTheCurrentHandler) {
    LogWindow window;
    EXPECT_EQ(window.SendMessage(kWmUser, 1), 7);
    EXPECT_EQ(calls, (std::vector<std::string>{"user 1", "user 1 done"}));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, (std::vector<std::string>{"user 1", "user 1 done", "user 2"}));

    // A message for a window that went away is dropped.
    auto* gone = new LogWindow;
    // The handle is saved before the window is deleted. The message with 9 is accepted while the
    // window lives and dropped later; the one with 10 is refused at once, so calls stays at three
    // entries.
    const WindowHandle handle = gone->Handle();
    EXPECT_TRUE(PostMessage(handle, kWmUser, 9));
    delete gone;
    EXPECT_EQ(Wnd::FromHandle(handle), nullptr);
    EXPECT_FALSE(PostMessage(handle, kWmUser, 10));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(MessageTest, TimersFireByIdAndStopWhenKilled) {
    LogWindow window;
    TimeService& time = TimeService::Instance();
    window.start = time.Now();
    EXPECT_EQ(platform::TickCount(), time.Now()); // the engine's clock follows
    ASSERT_TRUE(window.SetTimer(1234, 250));
    ASSERT_TRUE(window.SetTimer(20, 3000));
    // At 249 nothing is due, and one more step reaches 250. The jump of 500 then covers two
    // periods, and the timer must fire for both, at 500 and at 750, not once at the end.
    time.Advance(249);
    EXPECT_TRUE(calls.empty());
    time.Advance(1);
    time.Advance(500);
    EXPECT_EQ(calls, (std::vector<std::string>{"timer 1234 at 250", "timer 1234 at 500", "timer 1234 at 750"}));
    EXPECT_TRUE(window.KillTimer(1234));
    EXPECT_FALSE(window.KillTimer(1234));
    calls.clear();
    // 750 + 2250 = 3000, the first time the slower timer is due.
    time.Advance(2250);
    EXPECT_EQ(calls, (std::vector<std::string>{"timer 20 at 3000"}));
    // Setting an id again starts it anew.
    calls.clear();
    // The new period of 100 replaces the old 3000 and counts from now, so the timer fires at 3100.
    window.SetTimer(20, 100);
    time.Advance(100);
    EXPECT_EQ(calls, (std::vector<std::string>{"timer 20 at 3100"}));
    EXPECT_EQ(platform::TickCount(), time.Now());
}

TEST_F(MessageTest, AWindowTakesItsTimersWithIt) {
    auto* window = new LogWindow;
    const WindowHandle handle = window->Handle();
    window->SetTimer(1, 10);
    EXPECT_TRUE(TimeService::Instance().HasTimer(handle, 1));
    delete window;
    EXPECT_FALSE(TimeService::Instance().HasTimer(handle, 1));
    TimeService::Instance().Advance(100);
    EXPECT_TRUE(calls.empty());
}

class IdleApp : public WinApp {
public:
    // Asks for more after counts 0 and 1 and stops at 2, so one idle run makes three calls, the
    // number RunIdle returns.
    bool OnIdle(long count) override {
        counts.push_back(count);
        return count < 2;
    }
    std::vector<long> counts;
};

TEST_F(MessageTest, IdleWorkRunsWhileItWantsMoreAndNeverInAModalLoop) {
    IdleApp app;
    app.InstallHooks();
    TimeService& time = TimeService::Instance();
    EXPECT_EQ(time.RunIdle(), 3);
    EXPECT_EQ(app.counts, (std::vector<long>{0, 1, 2}));
    EXPECT_FALSE(time.AutomaticIdle()); // manual time: only when the test asks
    // Automatic idle work needs real time and no modal loop. Manual mode is restored at the end
    // because the service is shared.
    time.SetManual(false);
    EXPECT_TRUE(time.AutomaticIdle());
    {
        ModalScope modal;
        EXPECT_FALSE(time.AutomaticIdle());
    }
    time.SetManual(true);
}

class QuittingIdleApp : public WinApp {
public:
    explicit QuittingIdleApp(QEventLoop& loop) : loop_(loop) {}
    // Quits the loop in the same call that reports no more work, so the test ends once the third
    // pass is done.
    bool OnIdle(long count) override {
        counts.push_back(count);
        if (count == 2)
            loop_.quit();
        return count < 2;
    }
    std::vector<long> counts;

private:
    QEventLoop& loop_;
};

TEST_F(MessageTest, TheEventLoopRunsIdleWorkWhenItIsAboutToWait) {
    // Idle work starts by itself only outside manual mode. The loop is declared before the app,
    // which keeps a reference to it, and so outlives it.
    TimeService::Instance().SetManual(false);
    QEventLoop loop;
    QuittingIdleApp app(loop);
    app.InstallHooks();
    // Only a broken idle hook lets this guard end the loop.
    QTimer::singleShot(5000, &loop, [&loop] {
        ADD_FAILURE() << "no idle work ran";
        loop.quit();
    });
    loop.exec();
    EXPECT_EQ(app.counts, (std::vector<long>{0, 1, 2}));
}

} // namespace
} // namespace ui
