/*
 * Estimates from the first measurable clock advance how long an operation will take, and turns on
 * the progress display only if it looks long. Begin supplies the total that Step divides by;
 * BeginWait restarts clock and count but keeps that total. End closes both the display and the
 * wait cursor.
 */
#include "Tools/Core/ProgressTimer.h"

#include <algorithm>

#include "kddb/AppCallbacks.h"
#include "platform/HostServices.h"
#include "Tools/Core/ToolStrings.h"

CProgressTimer::~CProgressTimer() {
    if (waiting_)
        platform::Host().EndWaitCursor();
}

void CProgressTimer::Begin(App* app, uint32_t total, uint32_t percentStep, unsigned messageId) {
    app_ = app;
    total_ = total;
    // A step above 100 percent would make the interval divide by zero.
    percentStep_ = std::clamp<uint32_t>(percentStep, 1, 100);
    message_ = LoadToolString(messageId);
    measured_ = showing_ = false;
    startTick_ = platform::Host().TickCount();
    count_ = 0;
}

void CProgressTimer::BeginWait() {
    // Repeated calls take the wait cursor once, matching the single release in End or the
    // destructor.
    if (!waiting_)
        platform::Host().BeginWaitCursor();
    waiting_ = true;
    startTick_ = platform::Host().TickCount();
    count_ = 0;
    measured_ = showing_ = false;
}

int CProgressTimer::Step() {
    ++count_;
    AppCallbacks* callbacks = AppGetCallbacks(app_);
    if (!measured_) {
        const uint32_t elapsed = platform::Host().TickCount() - startTick_;
        if (elapsed != 0) {
            measured_ = true;
            // Units between reports: a total of 1000 at 5 percent gives 1000 / 20 = 50. The
            // minimum of 1 keeps the modulo below valid for small totals.
            reportInterval_ = std::max<uint32_t>(1, total_ / (100 / percentStep_));
            // Rearranged from total / count * elapsed > 3000 ms: 10 of 2000 units in 20 ms gives
            // 200 > 150, about 4 seconds, so the display starts.
            if (total_ / count_ > 3000 / elapsed) {
                showing_ = true;
                if (callbacks && callbacks->progressStart)
                    callbacks->progressStart(static_cast<int32_t>(total_), message_.c_str());
            }
        }
    }
    if (showing_ && count_ % reportInterval_ == 0) {
        if (callbacks && callbacks->progressStep)
            return callbacks->progressStep(static_cast<int32_t>(count_), message_.c_str()) != 0 ? 1 : 0;
        return 1;
    }
    return 1;
}

void CProgressTimer::End() {
    if (showing_) {
        AppCallbacks* callbacks = AppGetCallbacks(app_);
        if (callbacks && callbacks->progressEnd)
            callbacks->progressEnd();
    }
    showing_ = false;
    if (waiting_)
        platform::Host().EndWaitCursor();
    waiting_ = false;
}
