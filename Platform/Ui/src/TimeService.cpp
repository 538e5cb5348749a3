/*
 * Runs window timers and idle work on one of two clocks. In real mode a QTimer backs each timer,
 * and idle passes follow the event loop's aboutToBlock signal. In manual mode the QTimers are
 * stopped and time moves by calls to Advance, which fires the due timers in order and keeps the
 * fake tick count in step. Both paths end in Fire, which finds the window by its handle and sends
 * it kWmTimer. The list of timers, the clock and the idle state are shared in one State object.
 */
#include "platform/TimeService.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <vector>

#include "platform/Clock.h"
#include "platform/ModalRunner.h"
#include "platform/UiIds.h"

namespace ui {

namespace {

// Shorter intervals are raised to this. It also keeps Advance finite: with an interval of 0 a
// timer would stay due at the same time and the loop there would never end.
constexpr unsigned kMinimumInterval = 10;

// Window and id together identify a timer. The QTimer is held by a bare pointer, so StopReal has
// to run before an entry is dropped.
struct Timer {
    WindowHandle window = 0;
    unsigned id = 0;
    unsigned interval = 0;
    uint64_t due = 0;    // manual time
    uint64_t serial = 0; // order of setting, for timers due at the same time
    QTimer* real = nullptr;
};

} // namespace

struct TimeService::State {
    bool manual = false;
    // Kept in 64 bits so that due times still sort correctly when the 32-bit tick count wraps:
    // 4294967290 plus an interval of 10 is due at 4294967300, which is published as tick 4.
    uint64_t now = 0;
    uint64_t serial = 0;
    std::vector<Timer> timers;
    IdleHandler idle;
    bool inIdle = false;
    long idleCount = 0;
    bool hooked = false;

    std::vector<Timer>::iterator Find(WindowHandle window, unsigned id) {
        return std::find_if(timers.begin(), timers.end(),
                            [&](const Timer& t) { return t.window == window && t.id == id; });
    }
};

namespace {

// Takes the handle and id by value, because the handler may change the list and with it the entry
// they came from. A timer whose window no longer exists is removed here, at its next firing.
void Fire(WindowHandle window, unsigned id) {
    Wnd* target = Wnd::FromHandle(window);
    if (target == nullptr) {
        TimeService::Instance().KillTimer(window, id);
        return;
    }
    GuardedCall("timer", [&] { target->SendMessage(kWmTimer, id, 0); });
}

// Expects timer.real to be null; an older QTimer would be lost and go on firing. The lambda
// captures handle and id, not the Timer, since entries move when the vector grows or shrinks.
void StartReal(Timer& timer) {
    timer.real = new QTimer;
    const WindowHandle window = timer.window;
    const unsigned id = timer.id;
    QObject::connect(timer.real, &QTimer::timeout, [window, id] { Fire(window, id); });
    timer.real->start(static_cast<int>(timer.interval));
}

void StopReal(Timer& timer) {
    if (timer.real != nullptr) {
        timer.real->stop();
        // A handler may kill its own timer while the QTimer is still emitting timeout, so the
        // object must not be deleted on the spot.
        timer.real->deleteLater();
        timer.real = nullptr;
    }
}

} // namespace

TimeService::TimeService() : state_(std::make_unique<State>()) {}

TimeService::~TimeService() = default;

TimeService& TimeService::Instance() {
    static TimeService* service = new TimeService;
    return *service;
}

void TimeService::SetManual(bool manual) {
    State& s = *state_;
    // Besides saving work, this keeps a repeated SetManual(false) from starting a second QTimer
    // for each entry.
    if (s.manual == manual)
        return;
    s.manual = manual;
    if (manual) {
        s.now = platform::TickCount();
        platform::SetFakeTickCount(static_cast<uint32_t>(s.now));
        // Time already waited is not carried over: on a switch either way each timer begins a full
        // interval.
        for (Timer& timer : s.timers) {
            StopReal(timer);
            timer.due = s.now + timer.interval;
        }
    } else {
        platform::ClearFakeClock();
        for (Timer& timer : s.timers)
            StartReal(timer);
    }
}

bool TimeService::IsManual() const {
    return state_->manual;
}

uint32_t TimeService::Now() const {
    return state_->manual ? static_cast<uint32_t>(state_->now) : platform::TickCount();
}

// Fires in order of due time, then of setting. With timers of 10 and 25 set at time 0, Advance(30)
// fires at 10, 20, 25 and 30.
void TimeService::Advance(uint32_t milliseconds) {
    State& s = *state_;
    if (!s.manual)
        return;
    const uint64_t target = s.now + milliseconds;
    // The search starts afresh after each firing, as a handler may add or remove timers and so
    // invalidate iterators. A timer it sets fires in this same call if it falls due by the target.
    for (;;) {
        auto next = s.timers.end();
        for (auto it = s.timers.begin(); it != s.timers.end(); ++it) {
            if (it->due <= target &&
                (next == s.timers.end() || it->due < next->due ||
                 (it->due == next->due && it->serial < next->serial)))
                next = it;
        }
        if (next == s.timers.end())
            break;
        s.now = next->due;
        // Moved on before Fire, so that a handler which sets this timer again has the last word on
        // its due time.
        next->due += next->interval;
        platform::SetFakeTickCount(static_cast<uint32_t>(s.now));
        const WindowHandle window = next->window;
        const unsigned id = next->id;
        Fire(window, id); // may change the list
    }
    s.now = target;
    platform::SetFakeTickCount(static_cast<uint32_t>(s.now));
}

// Setting an existing pair restarts it with the new interval and a new serial, so it goes behind
// others due at the same time.
bool TimeService::SetTimer(WindowHandle window, unsigned id, unsigned milliseconds) {
    if (Wnd::FromHandle(window) == nullptr)
        return false;
    State& s = *state_;
    auto it = s.Find(window, id);
    if (it == s.timers.end()) {
        s.timers.push_back(Timer{window, id});
        it = std::prev(s.timers.end());
    } else {
        StopReal(*it);
    }
    it->interval = std::max(milliseconds, kMinimumInterval);
    it->serial = s.serial++;
    if (s.manual)
        it->due = s.now + it->interval;
    else
        StartReal(*it);
    return true;
}

bool TimeService::KillTimer(WindowHandle window, unsigned id) {
    State& s = *state_;
    auto it = s.Find(window, id);
    if (it == s.timers.end())
        return false;
    StopReal(*it);
    s.timers.erase(it);
    return true;
}

void TimeService::KillTimers(WindowHandle window) {
    State& s = *state_;
    for (auto it = s.timers.begin(); it != s.timers.end();) {
        if (it->window == window) {
            StopReal(*it);
            it = s.timers.erase(it);
        } else {
            ++it;
        }
    }
}

bool TimeService::HasTimer(WindowHandle window, unsigned id) const {
    return state_->Find(window, id) != state_->timers.end();
}

void TimeService::SetIdleHandler(IdleHandler handler) {
    State& s = *state_;
    s.idle = std::move(handler);
    s.idleCount = 0;
    // The signal is connected once; later calls only swap the handler. Without an application or
    // dispatcher the handler is stored, and the connection is left to a later call.
    if (s.hooked || QCoreApplication::instance() == nullptr)
        return;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher == nullptr)
        return;
    s.hooked = true;
    // The loop is about to wait: one idle pass. When the work wants more, the loop is woken at once
    // for the next pass (other events first); otherwise it waits, so idle work never spins.
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] {
        State& st = *state_;
        // inIdle keeps a handler that runs a nested event loop from being entered again.
        if (!AutomaticIdle() || !st.idle || st.inIdle)
            return;
        st.inIdle = true;
        bool more = false;
        GuardedCall("idle", [&] { more = st.idle(st.idleCount); });
        st.inIdle = false;
        if (more) {
            ++st.idleCount;
            QTimer::singleShot(0, [] {});
        } else {
            st.idleCount = 0;
        }
    });
}

// Runs passes directly, in manual mode too, and counts the pass that asks for no more: a handler
// that wants more after passes 0 and 1 but not after 2 gives 3, if the limit allows.
int TimeService::RunIdle(int limit) {
    State& s = *state_;
    if (!s.idle || s.inIdle)
        return 0;
    s.inIdle = true;
    int passes = 0;
    bool more = true;
    while (more && passes < limit) {
        GuardedCall("idle", [&] { more = s.idle(passes); });
        ++passes;
    }
    s.inIdle = false;
    s.idleCount = 0;
    return passes;
}

bool TimeService::AutomaticIdle() const {
    return !state_->manual && ModalDepth() == 0;
}

} // namespace ui
