#include "platform/gpu/GpuPresentPacer.h"

#include <cmath>

#include "platform/gpu/GpuPresentSystem.h"

namespace Platform {
namespace Gpu {

namespace {

constexpr double UPDATE_RATE = 60.0;
// Displays sold as 60 Hz run at 59.94 or thereabouts, and SDL reports whole
// hertz: a game a thousandth slower is not seen in play.
constexpr double RATE_TOLERANCE = 1.0;

S_PresentPlan PacedPlan(double display_rate) {
    S_PresentPlan plan;
    plan.m_path = PRESENT_PATH_PACED;
    // Waiting for the blank as well spares the picture from tearing where
    // blanks come at least as often as updates; on a slower display it would
    // hold the game below 60 a second.
    const bool slower = display_rate > 0.0 && display_rate < UPDATE_RATE - RATE_TOLERANCE;
    plan.m_swap_interval = slower ? 0 : 1;
    return plan;
}

}  // namespace

S_PresentPlan ChoosePresentPlan(std::uint32_t sync_interval, eDriverType driver_type, bool headless,
                                double display_rate) {
    S_PresentPlan plan;
    if (sync_interval == 0) return plan;
    plan.m_swap_interval = 1;
    if (headless) return plan;
    // Mesa's software rasteriser presents without waiting for the vertical
    // blank (under Xvfb and most window systems).
    if (driver_type != DRIVER_TYPE_HARDWARE) {
        plan.m_path = PRESENT_PATH_PACED;
        return plan;
    }
    const double blanks = std::round(display_rate / UPDATE_RATE);
    if (blanks < 1.0 || std::fabs(display_rate - blanks * UPDATE_RATE) > RATE_TOLERANCE) {
        return PacedPlan(display_rate);
    }
    plan.m_path = PRESENT_PATH_BLANK;
    plan.m_swap_interval = static_cast<int>(blanks);
    return plan;
}

C_GpuPresentPacer::C_GpuPresentPacer(IC_GpuPresentSystem& system, eDriverType driver_type, bool headless)
    : m_system(system), m_driver_type(driver_type), m_headless(headless) {}

void C_GpuPresentPacer::Present(std::uint32_t sync_interval) {
    Replan(sync_interval);
    m_system.SwapWindow();
    if (m_plan.m_path == PRESENT_PATH_PACED) {
        Pace();
    } else if (m_plan.m_path == PRESENT_PATH_BLANK) {
        WatchBlank();
    }
}

// The display's rate is read at every present, so the plan follows the window
// to another display and the display to another mode.
void C_GpuPresentPacer::Replan(std::uint32_t sync_interval) {
    const double rate = sync_interval > 0 && !m_headless ? m_system.GetDisplayRate() : 0.0;
    if (m_planned && sync_interval == m_planned_sync_interval && rate == m_planned_rate) return;
    m_planned = true;
    m_planned_sync_interval = sync_interval;
    m_planned_rate = rate;
    m_watched_presents = 0;
    S_PresentPlan plan = ChoosePresentPlan(sync_interval, m_driver_type, m_headless, rate);
    // A driver that will not wait the blanks asked for cannot be trusted with the rate.
    if (!SetSwapInterval(plan.m_swap_interval) && plan.m_path == PRESENT_PATH_BLANK) {
        plan = PacedPlan(rate);
        SetSwapInterval(plan.m_swap_interval);
    }
    m_plan = plan;
}

bool C_GpuPresentPacer::SetSwapInterval(int interval) {
    if (interval == m_swap_interval) return true;
    const bool taken = m_system.SetSwapInterval(interval);
    m_swap_interval = taken ? interval : -1;
    return taken;
}

// A driver may take an interval and still not wait for it (a user's setting
// that turns the wait off, a largest interval it keeps quiet about): where a
// second brings a tenth more presents than updates, the clock takes over until
// the plan is made again.
void C_GpuPresentPacer::WatchBlank() {
    const std::uint64_t now = m_system.GetCounter();
    if (m_watched_presents == 0) m_watch_start = now;
    ++m_watched_presents;
    const std::uint64_t frequency = m_system.GetCounterFrequency();
    const std::uint64_t elapsed = now - m_watch_start;
    if (elapsed < frequency) return;
    const double presents_a_second =
        static_cast<double>(m_watched_presents - 1) * static_cast<double>(frequency) / static_cast<double>(elapsed);
    m_watch_start = now;
    m_watched_presents = 1;
    if (presents_a_second <= UPDATE_RATE * 1.1) return;
    m_plan = PacedPlan(m_planned_rate);
    SetSwapInterval(m_plan.m_swap_interval);
}

// Holds the frame back to 1/60 s against a steady deadline that does not drift;
// a frame that ran late by more than a period starts a new deadline.
void C_GpuPresentPacer::Pace() {
    const std::uint64_t frequency = m_system.GetCounterFrequency();
    const std::uint64_t period = frequency / 60;
    std::uint64_t now = m_system.GetCounter();
    if (m_next_deadline == 0 || now > m_next_deadline + period) m_next_deadline = now;
    while (now < m_next_deadline) {
        const std::uint64_t remaining_ms = (m_next_deadline - now) * 1000 / frequency;
        if (remaining_ms > 1) m_system.Delay(static_cast<std::uint32_t>(remaining_ms - 1));
        now = m_system.GetCounter();
    }
    m_next_deadline += period;
}

}  // namespace Gpu
}  // namespace Platform
