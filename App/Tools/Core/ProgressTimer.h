// The wait cursor of a long tool operation, and the engine App's progress display once the operation
// turns out to take more than about three seconds. Begin, BeginWait, Step per unit of work (stop when
// it answers 0: the user pressed Esc), End.
#pragma once

#include <cstdint>
#include <string>

#include "kddb/KddbTypes.h"

class CProgressTimer {
public:
    CProgressTimer() = default;
    ~CProgressTimer();
    CProgressTimer(const CProgressTimer&) = delete;
    CProgressTimer& operator=(const CProgressTimer&) = delete;

    // percentStep: how many percent of the total lie between two reports (clamped to 1-100).
    void Begin(App* app, uint32_t total, uint32_t percentStep, unsigned messageId);
    void BeginWait();
    // 0 when the user aborted, else 1.
    int Step();
    void End();

    bool IsShowing() const { return showing_; }
    uint32_t ReportInterval() const { return reportInterval_; }

private:
    App* app_ = nullptr;
    bool measured_ = false;
    bool showing_ = false;
    uint32_t total_ = 0;
    uint32_t startTick_ = 0;
    uint32_t reportInterval_ = 1;
    uint32_t count_ = 0;
    std::string message_;
    bool waiting_ = false;
    uint32_t percentStep_ = 1;
};
