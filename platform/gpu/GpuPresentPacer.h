#pragma once

// Keeps a window's presents at 60 a second, the rate the game counts its
// updates in, on whatever display the window is on: the driver's wait for the
// vertical blank where the display's rate allows it, a clock always, so that
// no second holds more than 60 presents whatever the driver does.

#include <array>
#include <cstdint>

#include "platform/gpu/GpuTypes.h"

namespace Platform {
namespace Gpu {

class IC_GpuPresentSystem;

enum ePresentPath {
    PRESENT_PATH_FREE,   // nothing holds the present back
    PRESENT_PATH_BLANK,  // the driver's wait for the blank makes 60 a second; the clock only bounds it
    PRESENT_PATH_PACED,  // the clock holds each present back to 1/60 s
};

struct S_PresentPlan {
    ePresentPath m_path = PRESENT_PATH_FREE;
    int m_swap_interval = 0;  // blanks the driver is asked to wait a swap
};

// The plan for a sync interval (0: present at once) on a driver of the type,
// with or without a window system that shows the frames, on a display of the
// rate in hertz (0: unknown). Only a hardware driver is trusted to wait for
// the blank, and only where a whole number of blanks lasts 1/60 s.
S_PresentPlan ChoosePresentPlan(std::uint32_t sync_interval, eDriverType driver_type, bool headless,
                                double display_rate);

class C_GpuPresentPacer {
public:
    C_GpuPresentPacer(IC_GpuPresentSystem& system, eDriverType driver_type, bool headless);

    // Holds the present back as planned for the display the window is on
    // now, then swaps the window's buffers.
    void Present(std::uint32_t sync_interval);
    const S_PresentPlan& GetPlan() const { return m_plan; }

private:
    // What the presents since the plan was last made showed of the driver.
    struct S_Watch {
        // One second of swaps, where the blank is trusted: how many returned
        // at once although their frame left the swap time to wait.
        std::uint64_t m_start = 0;  // when the first frame counted began; 0: none counted yet
        std::uint64_t m_frames = 0;
        std::uint64_t m_at_once = 0;
        bool m_let_go_at_once = false;  // the last swap, held back by the clock, returned at once
        bool m_moved = false;           // the deadlines were moved off the blanks in this second
        // Where the display's rate is unknown: what the returns showed of it.
        std::uint64_t m_waiting_since = 0;  // the first return of the wait; 0: none yet
        std::uint64_t m_long_gaps = 0;      // in a row since the last of 1/60 s or less
    };

    void Replan(std::uint32_t sync_interval);
    bool SetSwapInterval(int interval);
    void ChangePlan(const S_PresentPlan& plan);
    std::uint64_t HoldForTheClock(std::uint64_t now);
    std::uint64_t WaitUntil(std::uint64_t now, std::uint64_t until);
    void Watch(std::uint64_t called, std::uint64_t swap_time, std::uint64_t returned);
    void WatchTheSecond(std::uint64_t called, std::uint64_t swap_time, std::uint64_t returned);
    void WatchTheRate(std::uint64_t called, std::uint64_t returned);
    void MoveOffTheBlank();
    void GiveUpTheBlank(std::uint64_t now);
    void TryTheBlankAgain();

    IC_GpuPresentSystem& m_system;
    eDriverType m_driver_type;
    bool m_headless;
    std::uint64_t m_frequency;  // counts a second
    S_PresentPlan m_plan;          // in force
    S_PresentPlan m_display_plan;  // what the display allows; m_plan unless the blank was given up
    // What the plan was made for, so it is made again only when either changes.
    bool m_planned = false;
    std::uint32_t m_planned_sync_interval = 0;
    double m_planned_rate = 0.0;
    int m_swap_interval = -1;  // the interval the driver holds; -1 unknown
    // The deadlines of the presents: m_deadline_base (0: none yet) plus
    // m_deadline_index sixtieths of a second, exact, so 60 of them last a second.
    std::uint64_t m_deadline_base = 0;
    std::uint32_t m_deadline_index = 0;
    // When the last 60 swaps were asked for, oldest at m_swap_next once full.
    std::array<std::uint64_t, 60> m_swaps{};
    std::uint32_t m_swap_next = 0;
    std::uint32_t m_swaps_known = 0;
    std::uint64_t m_last_return = 0;  // when the last swap returned; 0 before the first held one
    bool m_held = false;              // the clock held the last swap back
    // When the blank's wait, given up, is tried again (0: not given up), and
    // how long after the next time it is given up.
    std::uint64_t m_retry_at = 0;
    std::uint64_t m_retry_after = 0;
    S_Watch m_watch;
};

}  // namespace Gpu
}  // namespace Platform
