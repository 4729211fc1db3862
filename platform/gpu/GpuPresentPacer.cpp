#include "platform/gpu/GpuPresentPacer.h"

#include <algorithm>
#include <cmath>

#include "platform/gpu/GpuPresentSystem.h"

namespace Platform {
namespace Gpu {

namespace {

constexpr std::uint64_t UPDATES_A_SECOND = 60;
constexpr double UPDATE_RATE = 60.0;
// Displays sold as 60 Hz run at 59.94 or thereabouts, and SDL reports whole
// hertz: a game a thousandth slower is not seen in play.
constexpr double RATE_TOLERANCE = 1.0;
// Fewer presents a second than this, where the swaps' waits cost a share of
// the second, are the swap interval's doing. A loaded machine at 60 Hz stays above it; a
// 59.94 Hz display is well above it.
constexpr std::uint64_t FEWEST_PRESENTS_A_SECOND = 58;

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
    // blank under Xvfb and most window systems; where it does wait, a slower
    // display would hold it to the display's rate.
    if (driver_type != DRIVER_TYPE_HARDWARE) return PacedPlan(display_rate);
    const double blanks = std::round(display_rate / UPDATE_RATE);
    if (blanks < 1.0 || std::fabs(display_rate - blanks * UPDATE_RATE) > RATE_TOLERANCE) {
        return PacedPlan(display_rate);
    }
    plan.m_path = PRESENT_PATH_BLANK;
    plan.m_swap_interval = static_cast<int>(blanks);
    return plan;
}

C_GpuPresentPacer::C_GpuPresentPacer(IC_GpuPresentSystem& system, eDriverType driver_type, bool headless)
    : m_system(system),
      m_driver_type(driver_type),
      m_headless(headless),
      m_frequency(system.GetCounterFrequency()) {}

// The clock bounds every path but the free one, the trusted blank's too: a
// driver that takes the interval and does not wait is held to 60 a second
// from its first present, not after a second of counting. It holds the swap
// back, not the frame after it, so that it bounds the swaps themselves; where
// the blank does its work, the swap still shows the frame at the first blank
// after the clock let it go.
void C_GpuPresentPacer::Present(std::uint32_t sync_interval) {
    Replan(sync_interval);
    if (m_plan.m_path == PRESENT_PATH_FREE) {
        m_system.SwapWindow();
        m_last_return = 0;
        return;
    }
    const std::uint64_t called = m_system.GetCounter();
    const std::uint64_t swapping = HoldForTheClock(called);
    m_system.SwapWindow();
    const std::uint64_t swapped = m_system.GetCounter();
    Watch(called, swapped - swapping, swapped);
    m_last_return = swapped;
}

// The display's rate is read at every present, so the plan follows the window
// to another display and the display to another mode. The clock's deadlines
// and its record of the last second go on across the change, so the
// hand-over neither hurries nor stalls a present.
void C_GpuPresentPacer::Replan(std::uint32_t sync_interval) {
    const double rate = sync_interval > 0 && !m_headless ? m_system.GetDisplayRate() : 0.0;
    if (m_planned && sync_interval == m_planned_sync_interval && rate == m_planned_rate) return;
    m_planned = true;
    m_planned_sync_interval = sync_interval;
    m_planned_rate = rate;
    S_PresentPlan plan = ChoosePresentPlan(sync_interval, m_driver_type, m_headless, rate);
    // A driver that will not wait the blanks asked for cannot be trusted with the rate.
    if (!SetSwapInterval(plan.m_swap_interval) && plan.m_path == PRESENT_PATH_BLANK) {
        plan = PacedPlan(rate);
        SetSwapInterval(plan.m_swap_interval);
    }
    m_plan = plan;
    m_watch = S_Watch();
}

bool C_GpuPresentPacer::SetSwapInterval(int interval) {
    if (interval == m_swap_interval) return true;
    const bool taken = m_system.SetSwapInterval(interval);
    m_swap_interval = taken ? interval : -1;
    return taken;
}

void C_GpuPresentPacer::ChangePlan(const S_PresentPlan& plan) {
    m_plan = plan;
    SetSwapInterval(plan.m_swap_interval);
    m_watch = S_Watch();
}

// Holds the swap back to its deadline, one of steady sixtieths of a second
// that do not drift. A frame late by less than a period is caught up by the
// next ones, so work that is uneven but fits 60 a second on average keeps 60;
// one later than that starts the deadlines anew. And no swap is asked for
// within a second of the 60th before it, so no second holds more than 60, not
// even where a late frame was caught up.
std::uint64_t C_GpuPresentPacer::HoldForTheClock(std::uint64_t now) {
    const std::uint64_t period = m_frequency / UPDATES_A_SECOND;
    std::uint64_t until = m_deadline_base + m_deadline_index * m_frequency / UPDATES_A_SECOND;
    if (m_deadline_base == 0 || now > until + period) {
        m_deadline_base = now;
        m_deadline_index = 0;
        until = now;
    }
    // A second and 20 microseconds: the clock that counts the presents may run
    // some millionths apart from this one (SDL's counter is the raw one, the
    // system's clock is slewed).
    const std::uint64_t second = m_frequency + m_frequency / 50000;
    if (m_swaps_known == m_swaps.size()) until = std::max(until, m_swaps[m_swap_next] + second);
    now = WaitUntil(now, until);
    if (++m_deadline_index == UPDATES_A_SECOND) {
        m_deadline_base += m_frequency;
        m_deadline_index = 0;
    }
    m_swaps[m_swap_next] = now;
    m_swap_next = (m_swap_next + 1) % m_swaps.size();
    if (m_swaps_known < m_swaps.size()) ++m_swaps_known;
    return now;
}

std::uint64_t C_GpuPresentPacer::WaitUntil(std::uint64_t now, std::uint64_t until) {
    while (now < until) {
        const std::uint64_t remaining_ms = (until - now) * 1000 / m_frequency;
        if (remaining_ms > 1) m_system.Delay(static_cast<std::uint32_t>(remaining_ms - 1));
        now = m_system.GetCounter();
    }
    return now;
}

// Counts over a second of frames, each from the return of one swap to the
// return of the next, what the swaps' waits cost: the time a frame took
// beyond the longer of the game's own work and a period, which a swap that
// waits for no blank would not have taken. And how many swaps did not wait.
void C_GpuPresentPacer::Watch(std::uint64_t called, std::uint64_t swap_time, std::uint64_t returned) {
    if (m_last_return == 0) return;
    if (m_watch.m_start == 0) m_watch.m_start = m_last_return;
    ++m_watch.m_frames;
    const std::uint64_t needed = std::max(called - m_last_return, m_frequency / UPDATES_A_SECOND);
    const std::uint64_t took = returned - m_last_return;
    if (took > needed) m_watch.m_lost += took - needed;
    // A sixteenth of a period is far less than any wait for a blank the game's
    // work leaves, and far more than a swap that only hands the frame over.
    if (swap_time * UPDATES_A_SECOND * 16 < m_frequency) ++m_watch.m_at_once;
    if (returned - m_watch.m_start < m_frequency) return;
    JudgeTheSecond(returned - m_watch.m_start);
    m_watch = S_Watch();
}

// What a second of presents says of the driver and the display:
// - the blank was trusted, yet most swaps returned at once: the driver took
//   the interval and does not wait for it (a user's setting that turns the
//   wait off), and the clock, which has bounded it all along, paces alone;
// - fewer than 58 a second came, and the swaps' waits cost a fortieth of the
//   second or more: the blanks the swap waits for come too seldom for the
//   game (a display slower than it said, frames that miss their blank), so
//   it waits for none and the clock paces. A frame the game itself made long
//   (a scene loading) costs the wait for one blank at most, too little to be
//   a reason.
// Both hold until the plan is made again for another display.
void C_GpuPresentPacer::JudgeTheSecond(std::uint64_t elapsed) {
    if (m_plan.m_swap_interval <= 0) return;
    if (m_plan.m_path == PRESENT_PATH_BLANK && m_watch.m_at_once * 2 > m_watch.m_frames) {
        ChangePlan(PacedPlan(m_planned_rate));
        return;
    }
    const std::uint64_t frames_in_counts = m_watch.m_frames * m_frequency;
    const bool fewer = frames_in_counts < FEWEST_PRESENTS_A_SECOND * elapsed;
    const bool waits_cost = m_watch.m_lost * 40 >= elapsed;
    if (!fewer || !waits_cost) return;
    S_PresentPlan plan;
    plan.m_path = PRESENT_PATH_PACED;
    ChangePlan(plan);
}

}  // namespace Gpu
}  // namespace Platform
