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
// After the blank's wait was given up it is tried again this long after, and
// twice as long after each time it was given up again without a good second
// between, up to the longest.
constexpr std::uint64_t FIRST_RETRY_SECONDS = 2;
constexpr std::uint64_t LONGEST_RETRY_SECONDS = 32;
// Gaps in a row between the returns of swaps that waited, none as short as
// blanks of 60 Hz make them, that show a display of unknown rate to be
// slower: few enough that a try on a display of 50 Hz costs a frame at most,
// enough that no run of frames a load makes late for their blanks does.
constexpr std::uint64_t LONG_GAPS_OF_A_SLOW_DISPLAY = 8;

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
      m_frequency(system.GetCounterFrequency()),
      m_retry_after(FIRST_RETRY_SECONDS * m_frequency) {}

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
    if (m_retry_at != 0 && called >= m_retry_at) TryTheBlankAgain();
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
    m_display_plan = plan;
    m_watch = S_Watch();
    m_retry_at = 0;
    m_retry_after = FIRST_RETRY_SECONDS * m_frequency;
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
    const std::uint64_t released = WaitUntil(now, until);
    m_held = until > now;
    now = released;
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

// Where the display says its rate, the rate is trusted, and what the swaps'
// timing could add, from a slow frame, a load or a frame the driver finishes
// late, would only ever be a guess against it: all that is watched there is
// whether the driver waits at all, where the blank paces. Where the rate is
// unknown, the returns tell it.
void C_GpuPresentPacer::Watch(std::uint64_t called, std::uint64_t swap_time, std::uint64_t returned) {
    if (m_last_return == 0 || m_plan.m_swap_interval <= 0) return;
    if (m_plan.m_path == PRESENT_PATH_BLANK) {
        WatchTheSecond(called, swap_time, returned);
    } else if (m_planned_rate <= 0.0) {
        WatchTheRate(called, returned);
    }
}

// Counts over a second of swaps those that returned without waiting, far
// sooner than a sixteenth of a period, which is far less than any wait for a
// blank the game's work leaves, and far more than a swap that only hands the
// frame over. Only frames whose own work took half a period at most count:
// a waiting driver has most of a period left to wait for their blank, while
// a frame that took nearly the period, its swap asked for just before the
// blank, returns at once from a driver that waits too. Where most of a
// second's swaps returned at once so, the driver took the interval and does
// not wait for it (a user's setting that turns the wait off), and the clock,
// which has bounded it all along, paces alone until the plan is made again
// for another display.
void C_GpuPresentPacer::WatchTheSecond(std::uint64_t called, std::uint64_t swap_time, std::uint64_t returned) {
    if (m_watch.m_start == 0) m_watch.m_start = m_last_return;
    ++m_watch.m_frames;
    const std::uint64_t period = m_frequency / UPDATES_A_SECOND;
    const bool spare = called - m_last_return <= period / 2;
    const bool at_once = spare && swap_time * UPDATES_A_SECOND * 16 < m_frequency;
    const bool let_go_at_once = at_once && m_held;
    if (let_go_at_once && m_watch.m_let_go_at_once && !m_watch.m_moved) {
        MoveOffTheBlank();
        m_watch.m_moved = true;
    }
    m_watch.m_let_go_at_once = let_go_at_once;
    if (at_once) ++m_watch.m_at_once;
    if (returned - m_watch.m_start < m_frequency) return;
    if (m_watch.m_at_once * 2 > m_watch.m_frames) {
        m_display_plan = PacedPlan(m_planned_rate);
        ChangePlan(m_display_plan);
        return;
    }
    m_watch.m_start = 0;
    m_watch.m_frames = 0;
    m_watch.m_at_once = 0;
    m_watch.m_moved = false;
}

// A display that does not say its rate still has its blanks, and the swaps
// that wait for them return no closer together than they come. A slow frame,
// a load, a busy stretch or a frame the driver finishes late only parts two
// returns further; so where the blanks come 60 times a second or more, gaps
// of 1/60 s or less come whenever a frame leaves time for one (every frame
// that meets its blank at 60 Hz, one in four at 165 Hz), and where they come
// more seldom none do. A run of frames that left time, none of their gaps
// that short, gives the wait up; a second of waiting kept makes its next
// giving-up be tried again soon. A frame that took nearly a period or more of
// its own may miss its blank on any display: it starts the run anew. A return
// the machine was late to wake up for shortens the gap after it, which may
// hide a display just below 60 Hz for a while, and lengthens the one before,
// so that only wake-ups each later than the last make a run of them.
void C_GpuPresentPacer::WatchTheRate(std::uint64_t called, std::uint64_t returned) {
    S_Watch& watch = m_watch;
    if (watch.m_waiting_since == 0) {
        // The gap before the first return of the wait is the last swap that
        // did not wait, or the last one on another display.
        watch.m_waiting_since = returned;
        return;
    }
    if (returned - watch.m_waiting_since >= m_frequency) m_retry_after = FIRST_RETRY_SECONDS * m_frequency;
    const std::uint64_t period = m_frequency / UPDATES_A_SECOND;
    if ((called - m_last_return) * 16 > period * 15) {
        watch.m_long_gaps = 0;
        return;
    }
    // Gaps of 1/59.2 s: between 59.94 Hz, which the game takes for 60, and
    // 58.5 Hz, which would slow it by a fortieth, with a fifth of a
    // millisecond either side for the clock's readings.
    const std::uint64_t short_gap = period + m_frequency / (UPDATES_A_SECOND * 75);
    if (returned - m_last_return <= short_gap) {
        watch.m_long_gaps = 0;
    } else if (++watch.m_long_gaps == LONG_GAPS_OF_A_SLOW_DISPLAY) {
        GiveUpTheBlank(returned);
    }
}

// A driver that waits returns as soon as one that does not where the clock
// lets the swaps go just before the blanks, its deadlines in step with them
// (as a hitch may leave them). At the second swap in a row that returns so,
// once a second at most, the deadlines are put half a blank later, which
// costs such a driver one blank and leaves its swaps half a blank's wait:
// only a driver that does not wait goes on returning at once.
void C_GpuPresentPacer::MoveOffTheBlank() {
    m_deadline_base += m_frequency / (UPDATES_A_SECOND * 2 * static_cast<std::uint64_t>(m_plan.m_swap_interval));
}

// The blanks come too seldom for the game: the swaps wait for none and the
// clock paces, until the wait is tried again.
void C_GpuPresentPacer::GiveUpTheBlank(std::uint64_t now) {
    S_PresentPlan plan;
    plan.m_path = PRESENT_PATH_PACED;
    ChangePlan(plan);
    m_retry_at = now + m_retry_after;
    m_retry_after = std::min(2 * m_retry_after, LONGEST_RETRY_SECONDS * m_frequency);
}

// What made the wait be given up may have passed (a display that changed its
// mode without saying, or a stretch of frames too heavy to meet any blank).
// On a display that is slow indeed, the first row of frames gives it up again.
void C_GpuPresentPacer::TryTheBlankAgain() {
    m_retry_at = 0;
    ChangePlan(m_display_plan);
}

}  // namespace Gpu
}  // namespace Platform
