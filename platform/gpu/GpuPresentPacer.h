#pragma once

// Keeps a window's presents at 60 a second, the rate the game counts its
// updates in, on whatever display the window is on: the driver's wait for the
// vertical blank where the display's rate allows it, a clock otherwise.

#include <cstdint>

#include "platform/gpu/GpuTypes.h"

namespace Platform {
namespace Gpu {

class IC_GpuPresentSystem;

enum ePresentPath {
    PRESENT_PATH_FREE,   // nothing holds the present back
    PRESENT_PATH_BLANK,  // the driver's wait for the blank alone makes 60 a second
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

    // Swaps the window's buffers, then holds the present back as planned for
    // the display the window is on now.
    void Present(std::uint32_t sync_interval);
    const S_PresentPlan& GetPlan() const { return m_plan; }

private:
    void Replan(std::uint32_t sync_interval);
    bool SetSwapInterval(int interval);
    void WatchBlank();
    void Pace();

    IC_GpuPresentSystem& m_system;
    eDriverType m_driver_type;
    bool m_headless;
    S_PresentPlan m_plan;
    // What the plan was made for, so it is made again only when either changes.
    bool m_planned = false;
    std::uint32_t m_planned_sync_interval = 0;
    double m_planned_rate = 0.0;
    int m_swap_interval = -1;  // the interval the driver holds; -1 unknown
    // Presents counted since the start of the present rate's current check.
    std::uint64_t m_watch_start = 0;
    std::uint64_t m_watched_presents = 0;
    std::uint64_t m_next_deadline = 0;
};

}  // namespace Gpu
}  // namespace Platform
