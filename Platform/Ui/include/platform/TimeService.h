// Time of the window system: window timers by id, the clock they run on, and the idle work of the
// event loop. Normally timers are real and idle work runs whenever the event loop is about to wait.
// A test switches the service to manual time: then the clock stands still until the test advances
// it (timers due on the way fire in order, inside Advance), the engine's tick count follows the same
// clock, and idle work runs only when the test asks for it. No test waits for real time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/Wnd.h"

namespace ui {

class TimeService {
public:
    static TimeService& Instance();

    void SetManual(bool manual);
    bool IsManual() const;
    // Milliseconds: the real tick count, or the manual clock.
    uint32_t Now() const;
    // Manual time only: moves the clock and fires the timers that fall due, earliest first (a timer
    // due several times fires each time). A handler may set or kill timers.
    void Advance(uint32_t milliseconds);

    // Sets (or replaces) the window's timer; intervals below 10 ms count as 10 ms.
    bool SetTimer(WindowHandle window, unsigned id, unsigned milliseconds);
    bool KillTimer(WindowHandle window, unsigned id);
    void KillTimers(WindowHandle window);
    bool HasTimer(WindowHandle window, unsigned id) const;

    // The idle work (the application installs it): called with a count that starts at 0 after other
    // work and grows while it answers true (more to do).
    using IdleHandler = std::function<bool(long count)>;
    void SetIdleHandler(IdleHandler handler);
    // Runs the idle work until it answers false (at most `limit` passes); answers the passes made.
    int RunIdle(int limit = 100);

    // Used by the event-loop hook: whether idle work runs by itself now.
    bool AutomaticIdle() const;

    ~TimeService();

private:
    TimeService();
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace ui
