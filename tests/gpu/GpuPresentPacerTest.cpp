#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu/GpuPresentPacer.h"
#include "platform/gpu/GpuPresentSystem.h"

using namespace Platform::Gpu;

namespace {

constexpr std::uint64_t SECOND = 1000000000;  // the fake clock counts nanoseconds
constexpr std::uint64_t FRAME_WORK = 2000000;  // what the game does between two presents

// A display and a driver on a clock that runs only as the presenter uses it:
// every reading of the counter costs a microsecond, a delay its length, and a
// swap waits for the blanks the interval asks for where the driver does.
class C_FakePresentSystem : public IC_GpuPresentSystem {
public:
    // The display's true rate; the rate reported is the same unless set apart.
    void SetDisplay(double rate, double reported_rate) {
        m_rate = rate;
        m_reported_rate = reported_rate;
    }
    void SetDisplay(double rate) { SetDisplay(rate, rate); }

    bool m_driver_waits = true;  // a software rasteriser does not
    int m_largest_interval = 8;  // larger ones are refused
    int m_held_interval = 8;     // larger ones are taken, but this one held
    int m_wait_every = 1;        // only every so many swaps wait; the others return at once

    // What the driver spends inside each swap before it waits for the blank (a
    // frame it finishes late), taken in turn; none when empty.
    std::vector<std::uint64_t> m_swap_work;
    // How long after the blank it was due at the driver finishes each frame,
    // taken in turn (0: in time); a frame finished late flips at a later blank.
    std::vector<std::uint64_t> m_finish_late;
    // A loaded machine: in this many of a hundred wake-ups (from a delay, from
    // the swap's wait) and frames of work, another thread holds the processor
    // for up to m_slice more.
    int m_load = 0;
    std::uint64_t m_slice = 3000000;
    std::uint32_t m_random = 12345;

    std::vector<int> m_intervals_asked;
    std::vector<std::uint64_t> m_swaps;  // when each swap was asked for
    std::uint64_t m_now = SECOND;

    void Work(std::uint64_t work) { m_now += work + Preempted(); }

    double GetDisplayRate() override { return m_reported_rate; }
    bool SetSwapInterval(int interval) override {
        m_intervals_asked.push_back(interval);
        if (interval > m_largest_interval) return false;
        m_interval = std::min(interval, m_held_interval);
        return true;
    }
    // The frame flips at the first blank that is both not before now and the
    // interval's number of blanks after the last flip.
    void SwapWindow() override {
        m_swaps.push_back(m_now);
        const std::size_t swap = m_swaps.size() - 1;
        if (!m_swap_work.empty()) m_now += m_swap_work[swap % m_swap_work.size()];
        if (m_driver_waits && m_interval > 0 && m_rate > 0.0 && m_swaps.size() % m_wait_every == 0) {
            const double blank = static_cast<double>(SECOND) / m_rate;
            const double earliest = std::max(static_cast<double>(m_now), m_last_flip + m_interval * blank - 1.0);
            m_last_flip = std::ceil(earliest / blank) * blank;
            const std::uint64_t late = m_finish_late.empty() ? 0 : m_finish_late[swap % m_finish_late.size()];
            if (late > 0) m_last_flip = std::ceil((m_last_flip + late) / blank) * blank;
            m_now = static_cast<std::uint64_t>(m_last_flip);
        }
        m_now += Preempted();
    }
    std::uint64_t GetCounter() override { return m_now += 1000; }
    std::uint64_t GetCounterFrequency() override { return SECOND; }
    void Delay(std::uint32_t milliseconds) override { m_now += std::uint64_t{milliseconds} * 1000000 + Preempted(); }

private:
    std::uint64_t Preempted() {
        if (m_load <= 0) return 0;
        m_random = m_random * 1103515245u + 12345u;
        if ((m_random >> 16) % 100 >= static_cast<std::uint32_t>(m_load)) return 0;
        m_random = m_random * 1103515245u + 12345u;
        return (m_random >> 8) % m_slice;
    }

    double m_rate = 60.0;
    double m_reported_rate = 60.0;
    int m_interval = 0;
    double m_last_flip = 0.0;
};

// Frames of the game presented with sync interval 1 over the given seconds of
// the clock, the game's work before each present taken in turn from `work`
// (counted from the first present of the run).
int PresentsOver(C_GpuPresentPacer& pacer, C_FakePresentSystem& system, double seconds,
                 const std::vector<std::uint64_t>& work = {FRAME_WORK}) {
    const std::uint64_t end = system.m_now + static_cast<std::uint64_t>(seconds * SECOND);
    int presents = 0;
    while (system.m_now < end) {
        system.Work(work[system.m_swaps.size() % work.size()]);
        pacer.Present(1);
        ++presents;
    }
    return presents;
}

// The most presents in any second of the swaps, and the fewest in any second
// that starts at or after `from` (and ends before the last swap).
struct S_PerSecond {
    int m_most = 0;
    int m_fewest = 0;
    std::uint64_t m_shortest_sixty = 0;  // of any 60 intervals between swaps
};
S_PerSecond PresentsPerSecond(const std::vector<std::uint64_t>& swaps, std::uint64_t from) {
    S_PerSecond counts;
    counts.m_fewest = 1 << 30;
    std::size_t end = 0;
    for (std::size_t start = 0; start < swaps.size(); ++start) {
        while (end < swaps.size() && swaps[end] < swaps[start] + SECOND) ++end;
        const int presents = static_cast<int>(end - start);
        counts.m_most = std::max(counts.m_most, presents);
        if (swaps[start] >= from && end < swaps.size()) counts.m_fewest = std::min(counts.m_fewest, presents);
    }
    counts.m_shortest_sixty = ~std::uint64_t{0};
    for (std::size_t i = 60; i < swaps.size(); ++i) {
        counts.m_shortest_sixty = std::min(counts.m_shortest_sixty, swaps[i] - swaps[i - 60]);
    }
    return counts;
}

std::uint64_t Seconds(double seconds) { return static_cast<std::uint64_t>(seconds * SECOND); }

// A second and 20 microseconds: the clock that counts the presents may run
// some millionths apart from the pacer's.
constexpr std::uint64_t SIXTY_SWAPS_AT_LEAST = SECOND + 20000;

const char* PathName(ePresentPath path) {
    switch (path) {
        case PRESENT_PATH_FREE:
            return "free";
        case PRESENT_PATH_BLANK:
            return "blank";
        case PRESENT_PATH_PACED:
            return "paced";
    }
    return "?";
}

}  // namespace

// Whatever the display's rate and the driver, no second holds more than 60
// presents, from the first on, and none fewer than 59 (59.94 Hz makes 59 or
// 60) once the pacer has seen a second of what the driver does: the blank is
// trusted only where a whole number of blanks lasts 1/60 s on a hardware
// driver, the clock bounds it even there, and a swap that holds the game
// below 60 a second is asked to wait for fewer blanks.
TEST(GpuPresentPacerTest, SixtyPresentsASecondOnEveryDisplay) {
    enum eDriverWait { WAITS, WAITS_ONE, NO_WAIT };  // WAITS_ONE: holds interval 1 for any larger
    struct S_Case {
        const char* m_name;
        eDriverType m_driver;
        eDriverWait m_wait;
        double m_rate;           // the display's true rate
        double m_reported_rate;  // what the system says it is
        int m_largest_interval;
        ePresentPath m_path;  // as planned at the first present
        int m_interval;
        double m_presents_a_second;
        ePresentPath m_settled_path;  // after a second and more of presents
        int m_settled_interval;
        double m_settling = 0.0;  // seconds before which a second may hold fewer than 59
    };
    const eDriverType HARDWARE = DRIVER_TYPE_HARDWARE;
    const eDriverType SOFTWARE = DRIVER_TYPE_WARP;
    const ePresentPath BLANK = PRESENT_PATH_BLANK;
    const ePresentPath PACED = PRESENT_PATH_PACED;
    const S_Case cases[] = {
        {"60 Hz", HARDWARE, WAITS, 60.0, 60.0, 8, BLANK, 1, 60.0, BLANK, 1},
        {"59.94 Hz", HARDWARE, WAITS, 59.94, 59.94, 8, BLANK, 1, 59.94, BLANK, 1},
        {"59.94 Hz read as 59", HARDWARE, WAITS, 59.94, 59.0, 8, BLANK, 1, 59.94, BLANK, 1},
        {"120 Hz", HARDWARE, WAITS, 120.0, 120.0, 8, BLANK, 2, 60.0, BLANK, 2},
        {"119.88 Hz", HARDWARE, WAITS, 119.88, 119.88, 8, BLANK, 2, 59.94, BLANK, 2},
        {"240 Hz", HARDWARE, WAITS, 240.0, 240.0, 8, BLANK, 4, 60.0, BLANK, 4},
        {"120 Hz, interval 2 refused", HARDWARE, WAITS, 120.0, 120.0, 1, PACED, 1, 60.0, PACED, 1},
        // Held to 60 by the clock from the first present, the driver's single
        // blank shows no tearing: nothing is left to change.
        {"120 Hz, interval 2 read back, one blank waited", HARDWARE, WAITS_ONE, 120.0, 120.0, 8, BLANK, 2, 60.0, BLANK,
         2},
        {"60 Hz, interval taken, blank's wait forced off", HARDWARE, NO_WAIT, 60.0, 60.0, 8, BLANK, 1, 60.0, PACED, 1},
        {"144 Hz", HARDWARE, WAITS, 144.0, 144.0, 8, PACED, 1, 60.0, PACED, 1},
        {"165 Hz", HARDWARE, WAITS, 165.0, 165.0, 8, PACED, 1, 60.0, PACED, 1},
        {"75 Hz", HARDWARE, WAITS, 75.0, 75.0, 8, PACED, 1, 60.0, PACED, 1},
        {"unknown rate, 144 Hz", HARDWARE, WAITS, 144.0, 0.0, 8, PACED, 1, 60.0, PACED, 1},
        {"unknown rate, 50 Hz", HARDWARE, WAITS, 50.0, 0.0, 8, PACED, 1, 60.0, PACED, 0, 1.5},
        {"unknown rate, 58 Hz", HARDWARE, WAITS, 58.0, 0.0, 8, PACED, 1, 60.0, PACED, 0, 1.5},
        {"unknown rate, 59.94 Hz", HARDWARE, WAITS, 59.94, 0.0, 8, PACED, 1, 59.94, PACED, 1},
        {"50 Hz", HARDWARE, WAITS, 50.0, 50.0, 8, PACED, 0, 60.0, PACED, 0},
        {"software, 60 Hz", SOFTWARE, NO_WAIT, 60.0, 60.0, 8, PACED, 1, 60.0, PACED, 1},
        {"software, 144 Hz", SOFTWARE, NO_WAIT, 144.0, 144.0, 8, PACED, 1, 60.0, PACED, 1},
        {"software, 50 Hz", SOFTWARE, NO_WAIT, 50.0, 50.0, 8, PACED, 0, 60.0, PACED, 0},
        {"software that waits, 50 Hz", SOFTWARE, WAITS, 50.0, 50.0, 8, PACED, 0, 60.0, PACED, 0},
        {"software that waits, unknown rate, 50 Hz", SOFTWARE, WAITS, 50.0, 0.0, 8, PACED, 1, 60.0, PACED, 0, 1.5},
    };
    for (const S_Case& test : cases) {
        SCOPED_TRACE(test.m_name);
        C_FakePresentSystem system;
        system.SetDisplay(test.m_rate, test.m_reported_rate);
        system.m_largest_interval = test.m_largest_interval;
        system.m_driver_waits = test.m_wait != NO_WAIT;
        if (test.m_wait == WAITS_ONE) system.m_held_interval = 1;
        C_GpuPresentPacer pacer(system, test.m_driver, false);
        const std::uint64_t start = system.m_now;
        pacer.Present(1);
        EXPECT_STREQ(PathName(pacer.GetPlan().m_path), PathName(test.m_path));
        EXPECT_EQ(pacer.GetPlan().m_swap_interval, test.m_interval);
        ASSERT_FALSE(system.m_intervals_asked.empty());
        EXPECT_EQ(system.m_intervals_asked.back(), test.m_interval);
        PresentsOver(pacer, system, 2.0);
        const int presents = PresentsOver(pacer, system, 10.0);
        const S_PresentPlan settled = pacer.GetPlan();
        EXPECT_STREQ(PathName(settled.m_path), PathName(test.m_settled_path));
        EXPECT_EQ(settled.m_swap_interval, test.m_settled_interval);
        EXPECT_EQ(system.m_intervals_asked.back(), settled.m_swap_interval);
        EXPECT_NEAR(presents, test.m_presents_a_second * 10.0, 2.0);
        const S_PerSecond per_second = PresentsPerSecond(system.m_swaps, start + Seconds(test.m_settling));
        EXPECT_LE(per_second.m_most, 60);
        EXPECT_GE(per_second.m_fewest, 59);
        EXPECT_GE(per_second.m_shortest_sixty, SIXTY_SWAPS_AT_LEAST);
    }
}

// Presents that ask for no wait, and every present of a headless run, are not
// held back at all.
TEST(GpuPresentPacerTest, NothingHoldsBackUnsyncedOrHeadlessPresents) {
    struct S_Case {
        const char* m_name;
        bool m_headless;
        std::uint32_t m_sync_interval;
        int m_interval;
    };
    const S_Case cases[] = {
        {"sync interval 0", false, 0, 0},
        {"headless", true, 1, 1},
        {"headless, sync interval 0", true, 0, 0},
    };
    for (const S_Case& test : cases) {
        SCOPED_TRACE(test.m_name);
        C_FakePresentSystem system;
        system.SetDisplay(144.0);
        system.m_driver_waits = false;
        C_GpuPresentPacer pacer(system, DRIVER_TYPE_WARP, test.m_headless);
        const std::uint64_t start = system.m_now;
        for (int i = 0; i < 100; ++i) pacer.Present(test.m_sync_interval);
        EXPECT_EQ(pacer.GetPlan().m_path, PRESENT_PATH_FREE);
        EXPECT_EQ(pacer.GetPlan().m_swap_interval, test.m_interval);
        EXPECT_EQ(system.m_intervals_asked, std::vector<int>{test.m_interval});
        EXPECT_EQ(system.m_now, start);
    }
}

// The window moved to another display (or the display to another mode): the
// next present plans for the new rate, and every stretch keeps 60 a second.
// The driver is asked again only when the interval changes.
TEST(GpuPresentPacerTest, FollowsTheWindowToAnotherDisplay) {
    struct S_Stretch {
        double m_rate;
        ePresentPath m_path;
        int m_interval;
    };
    const S_Stretch stretches[] = {
        {60.0, PRESENT_PATH_BLANK, 1},  {144.0, PRESENT_PATH_PACED, 1}, {120.0, PRESENT_PATH_BLANK, 2},
        {75.0, PRESENT_PATH_PACED, 1},  {0.0, PRESENT_PATH_PACED, 1},   {59.94, PRESENT_PATH_BLANK, 1},
        {240.0, PRESENT_PATH_BLANK, 4}, {60.0, PRESENT_PATH_BLANK, 1},
    };
    C_FakePresentSystem system;
    C_GpuPresentPacer pacer(system, DRIVER_TYPE_HARDWARE, false);
    for (const S_Stretch& stretch : stretches) {
        SCOPED_TRACE(stretch.m_rate);
        // A display whose rate is unknown still has blanks of its own.
        system.SetDisplay(stretch.m_rate > 0.0 ? stretch.m_rate : 144.0, stretch.m_rate);
        pacer.Present(1);
        EXPECT_STREQ(PathName(pacer.GetPlan().m_path), PathName(stretch.m_path));
        EXPECT_EQ(pacer.GetPlan().m_swap_interval, stretch.m_interval);
        const int presents = PresentsOver(pacer, system, 5.0);
        EXPECT_STREQ(PathName(pacer.GetPlan().m_path), PathName(stretch.m_path));
        EXPECT_NEAR(presents, 300.0, 2.0);
    }
    EXPECT_EQ(system.m_intervals_asked, (std::vector<int>{1, 2, 1, 4, 1}));
}

// The game's work changes from frame to frame. A frame late by less than a
// period is caught up by the frames after it, so work that fits 60 a second
// on average keeps 60 where the clock paces (a deadline started anew at every
// late frame makes 54.6 of alternating 10 and 20 ms). Where the driver waits
// for the blank, a frame late by its own work waits for the next blank: the
// blanks come as often as ever, so the wait is kept, and the frames are what
// the blanks make of them. Catching up never crowds 61 into a second: a frame
// late by 13 ms every seventh, with 60 presents in every second, would need
// 60 intervals of every second to last the same, so those rows keep 58 or
// more.
TEST(GpuPresentPacerTest, UnevenWorkKeepsSixtyASecond) {
    struct S_Case {
        const char* m_name;
        eDriverType m_driver;
        bool m_driver_waits;
        double m_rate;
        std::vector<std::uint64_t> m_work;  // milliseconds, in turn
        int m_settled_interval;
        double m_settling;  // seconds before which a second may hold fewer
        int m_fewest;       // presents in any second after that
    };
    const std::vector<std::uint64_t> ALTERNATING = {10, 20};
    const std::vector<std::uint64_t> NOW_AND_THEN = {30, 2, 2, 2, 2, 2, 2};
    std::vector<std::uint64_t> LOADING(2000, 2);
    LOADING[60] = 900;
    const S_Case cases[] = {
        {"software, 10 and 20 ms", DRIVER_TYPE_WARP, false, 60.0, ALTERNATING, 1, 0.0, 59},
        {"60 Hz, wait forced off, 10 and 20 ms", DRIVER_TYPE_HARDWARE, false, 60.0, ALTERNATING, 1, 0.0, 59},
        // Each 20 ms frame waits for the second blank after the one before:
        // 40, 56 and 48 a second.
        {"60 Hz, 10 and 20 ms", DRIVER_TYPE_HARDWARE, true, 60.0, ALTERNATING, 1, 0.0, 39},
        {"144 Hz, 10 and 20 ms", DRIVER_TYPE_HARDWARE, true, 144.0, ALTERNATING, 1, 0.0, 55},
        {"120 Hz, 10 and 20 ms", DRIVER_TYPE_HARDWARE, true, 120.0, ALTERNATING, 2, 0.0, 47},
        // Frames that miss every blank: 30 a second.
        {"60 Hz, 20 ms", DRIVER_TYPE_HARDWARE, true, 60.0, {20}, 1, 0.0, 29},
        // A scene that loads is no reason to stop waiting for the blank.
        {"60 Hz, a second of loading", DRIVER_TYPE_HARDWARE, true, 60.0, LOADING, 1, 2.0, 59},
        {"software, 30 ms now and then", DRIVER_TYPE_WARP, false, 60.0, NOW_AND_THEN, 1, 0.0, 58},
        {"60 Hz, wait forced off, 30 ms now and then", DRIVER_TYPE_HARDWARE, false, 60.0, NOW_AND_THEN, 1, 0.0, 58},
    };
    for (const S_Case& test : cases) {
        SCOPED_TRACE(test.m_name);
        C_FakePresentSystem system;
        system.SetDisplay(test.m_rate);
        system.m_driver_waits = test.m_driver_waits;
        C_GpuPresentPacer pacer(system, test.m_driver, false);
        std::vector<std::uint64_t> work;
        for (std::uint64_t milliseconds : test.m_work) work.push_back(milliseconds * 1000000);
        const std::uint64_t start = system.m_now;
        PresentsOver(pacer, system, 2.0, work);
        const int presents = PresentsOver(pacer, system, 10.0, work);
        EXPECT_LE(presents, 602);
        EXPECT_GE(presents, test.m_fewest * 10 + 8);
        EXPECT_EQ(pacer.GetPlan().m_swap_interval, test.m_settled_interval);
        const S_PerSecond per_second = PresentsPerSecond(system.m_swaps, start + Seconds(test.m_settling));
        EXPECT_LE(per_second.m_most, 60);
        EXPECT_GE(per_second.m_fewest, test.m_fewest);
        EXPECT_GE(per_second.m_shortest_sixty, SIXTY_SWAPS_AT_LEAST);
    }
}

// The window goes to another display while the game runs: the first present
// there is planned for the new rate, and the seconds across each change hold
// 59 or 60 presents with no frame kept waiting longer than a period and a
// half, whether the driver waits for the blank or its wait is forced off.
TEST(GpuPresentPacerTest, HandsOverToAnotherDisplayAtOnce) {
    struct S_Stretch {
        double m_rate;  // reported; 0 is a display of 144 Hz that does not say
        ePresentPath m_path;
        int m_interval;
    };
    const S_Stretch stretches[] = {
        {60.0, PRESENT_PATH_BLANK, 1},  {144.0, PRESENT_PATH_PACED, 1}, {120.0, PRESENT_PATH_BLANK, 2},
        {75.0, PRESENT_PATH_PACED, 1},  {0.0, PRESENT_PATH_PACED, 1},   {59.94, PRESENT_PATH_BLANK, 1},
        {240.0, PRESENT_PATH_BLANK, 4}, {50.0, PRESENT_PATH_PACED, 0},  {60.0, PRESENT_PATH_BLANK, 1},
    };
    for (bool driver_waits : {true, false}) {
        SCOPED_TRACE(driver_waits ? "the driver waits" : "the blank's wait forced off");
        C_FakePresentSystem system;
        system.m_driver_waits = driver_waits;
        C_GpuPresentPacer pacer(system, DRIVER_TYPE_HARDWARE, false);
        const std::uint64_t start = system.m_now;
        std::vector<std::size_t> changes;
        for (const S_Stretch& stretch : stretches) {
            SCOPED_TRACE(stretch.m_rate);
            system.SetDisplay(stretch.m_rate > 0.0 ? stretch.m_rate : 144.0, stretch.m_rate);
            changes.push_back(system.m_swaps.size());
            pacer.Present(1);
            EXPECT_STREQ(PathName(pacer.GetPlan().m_path), PathName(stretch.m_path));
            EXPECT_EQ(pacer.GetPlan().m_swap_interval, stretch.m_interval);
            EXPECT_EQ(system.m_intervals_asked.back(), stretch.m_interval);
            PresentsOver(pacer, system, 3.0);
        }
        const S_PerSecond per_second = PresentsPerSecond(system.m_swaps, start);
        EXPECT_LE(per_second.m_most, 60);
        EXPECT_GE(per_second.m_fewest, 59);
        std::uint64_t longest = 0;
        for (std::size_t change : changes) {
            for (std::size_t i = std::max<std::size_t>(change, 1); i < change + 60; ++i) {
                longest = std::max(longest, system.m_swaps[i] - system.m_swaps[i - 1]);
            }
        }
        EXPECT_LE(longest, SECOND / 40);
    }
}

// A hitch (a slow frame, a scene that loads, a busy stretch, a swap the
// driver finishes late, a loaded machine) says nothing of the display:
// wherever it falls against the blanks, on every display whose blanks allow
// 60 a second, its rate reported or not, the swaps go on waiting for the
// blank as they did before it, and the seconds after it hold 59 or 60
// presents again.
namespace {
void ExpectEveryHitchKeepsTheWait(bool reported) {
    struct S_Frame {
        std::uint64_t m_work;         // milliseconds of the game's work before the present
        std::uint64_t m_in_swap = 0;  // milliseconds the driver spends in the swap before its wait
        std::uint64_t m_late = 0;     // milliseconds after its blank the driver finishes the frame
    };
    struct S_Hitch {
        const char* m_name;
        std::vector<S_Frame> m_frames;  // in turn, from where it falls
        int m_load = 0;                 // of the machine, from the first present on
    };
    const auto repeated = [](const std::vector<S_Frame>& cycle, int times) {
        std::vector<S_Frame> frames;
        for (int i = 0; i < times; ++i) frames.insert(frames.end(), cycle.begin(), cycle.end());
        return frames;
    };
    std::vector<S_Frame> busy;
    std::uint64_t busy_time = 0;
    for (std::uint64_t random = 1; busy_time < 2000; random = random * 48271 % 2147483647) {
        busy.push_back({5 + random % 21});
        busy_time += busy.back().m_work;
    }
    const S_Hitch hitches[] = {
        {"two of 18 ms", {{18}, {18}}},
        {"three of 17 ms", {{17}, {17}, {17}}},
        {"one of 40 ms", {{40}}},
        {"one of 50 ms", {{50}}},
        {"one of 60 ms", {{60}}},
        {"one of 300 ms", {{300}}},
        {"18 ms every fourth for a second", repeated({{18}, {2}, {2}, {2}}, 15)},
        {"17 ms in every fourth swap for a second", repeated({{2, 17}, {2}, {2}, {2}}, 15)},
        {"18 ms in every fourth swap for a second", repeated({{2, 18}, {2}, {2}, {2}}, 15)},
        {"18 ms in every fourth swap for a second, load 15", repeated({{2, 18}, {2}, {2}, {2}}, 15), 15},
        {"a swap finished 3 ms after its blank, then 18 ms in the next, every fourth for 5 s",
         repeated({{2, 0, 3}, {2, 18}, {2}, {2}}, 75)},
        {"the same, load 15", repeated({{2, 0, 3}, {2, 18}, {2}, {2}}, 75), 15},
        {"a swap finished 3 ms after its blank, then a frame of 18 ms, every fourth for 5 s",
         repeated({{2, 0, 3}, {18}, {2}, {2}}, 75)},
        {"busy for 2 s", busy},
        {"nothing added, load 81", {{2}}, 81},
        {"busy for 2 s, load 81", busy, 81},
        {"a hog that holds the processor in every wake-up and frame", {{2}}, 100},
    };
    for (const S_Hitch& hitch : hitches) {
        for (const double rate : {60.0, 59.94, 75.0, 120.0, 144.0, 165.0, 180.0, 240.0}) {
            {
                SCOPED_TRACE(std::string(hitch.m_name) + ", " + std::to_string(rate) + " Hz");
                // Falls at 12 places against the blanks and the clock.
                for (std::uint64_t place = 0; place < 12; ++place) {
                    SCOPED_TRACE(place);
                    C_FakePresentSystem system;
                    system.SetDisplay(rate, reported ? rate : 0.0);
                    system.m_load = hitch.m_load;
                    system.m_random += static_cast<std::uint32_t>(place);
                    C_GpuPresentPacer pacer(system, DRIVER_TYPE_HARDWARE, false);
                    PresentsOver(pacer, system, 2.0);
                    const S_PresentPlan before = pacer.GetPlan();
                    system.m_now += place * 1390000;
                    for (const S_Frame& frame : hitch.m_frames) {
                        system.m_swap_work = {frame.m_in_swap * 1000000};
                        system.m_finish_late = {frame.m_late * 1000000};
                        system.Work(frame.m_work * 1000000);
                        pacer.Present(1);
                        ASSERT_EQ(pacer.GetPlan().m_swap_interval, before.m_swap_interval);
                    }
                    system.m_swap_work.clear();
                    system.m_finish_late.clear();
                    const std::uint64_t after = system.m_now;
                    for (int i = 0; i < 600; ++i) {
                        system.Work(FRAME_WORK);
                        pacer.Present(1);
                        ASSERT_EQ(pacer.GetPlan().m_swap_interval, before.m_swap_interval);
                    }
                    EXPECT_EQ(pacer.GetPlan().m_path, before.m_path);
                    const S_PerSecond per_second = PresentsPerSecond(system.m_swaps, after + Seconds(1.0));
                    EXPECT_LE(per_second.m_most, 60);
                    EXPECT_GE(per_second.m_fewest, 59);
                    EXPECT_GE(per_second.m_shortest_sixty, SIXTY_SWAPS_AT_LEAST);
                }
            }
        }
    }
}
}  // namespace

TEST(GpuPresentPacerTest, AHitchKeepsTheWaitForTheBlank) { ExpectEveryHitchKeepsTheWait(true); }
TEST(GpuPresentPacerTest, AHitchKeepsTheWaitOnADisplayOfUnknownRate) { ExpectEveryHitchKeepsTheWait(false); }

// Frames the driver finishes inside the swap after their blank, now and then
// or two in a row, say nothing of the display: the wait is kept.
TEST(GpuPresentPacerTest, FramesTheDriverFinishesLateKeepTheWait) {
    const std::uint64_t MS = 1000000;
    const struct {
        const char* m_name;
        std::vector<std::uint64_t> m_swap_work;
    } patterns[] = {
        {"one of 20 ms in three", {MS, MS, 20 * MS}},
        {"two of 20 ms in ten", {20 * MS, 20 * MS, MS, MS, MS, MS, MS, MS, MS, MS}},
        {"one of 35 ms in seven", {35 * MS, MS, MS, MS, MS, MS, MS}},
    };
    for (const double rate : {60.0, 59.94, 120.0, 144.0}) {
        for (const auto& pattern : patterns) {
            for (const bool reported : {true, false}) {
                SCOPED_TRACE(std::to_string(rate) + " Hz, " + pattern.m_name + (reported ? "" : ", rate unknown"));
                C_FakePresentSystem system;
                system.SetDisplay(rate, reported ? rate : 0.0);
                C_GpuPresentPacer pacer(system, DRIVER_TYPE_HARDWARE, false);
                PresentsOver(pacer, system, 1.0);
                const S_PresentPlan before = pacer.GetPlan();
                system.m_swap_work = pattern.m_swap_work;
                const std::uint64_t end = system.m_now + 10 * SECOND;
                while (system.m_now < end) {
                    system.m_now += FRAME_WORK;
                    pacer.Present(1);
                    ASSERT_EQ(pacer.GetPlan().m_swap_interval, before.m_swap_interval);
                }
            }
        }
    }
}

// A display that does not say its rate and is slow: the wait is given up
// within a few frames, and tried again now and then, a try costing a few
// frames, not a second at the display's rate; once the display is at 60 Hz
// (a mode changed without a word), a try keeps it.
TEST(GpuPresentPacerTest, TriesTheBlankAgain) {
    C_FakePresentSystem system;
    system.SetDisplay(50.0, 0.0);
    C_GpuPresentPacer pacer(system, DRIVER_TYPE_HARDWARE, false);
    const std::uint64_t start = system.m_now;
    int waiting = 0;  // presents that waited for a blank while it was slow
    while (system.m_now < start + Seconds(9.0)) {
        system.m_now += FRAME_WORK;
        pacer.Present(1);
        if (pacer.GetPlan().m_swap_interval > 0) ++waiting;
    }
    EXPECT_EQ(pacer.GetPlan().m_swap_interval, 0);
    // The first few, then tries at 2 and 6 s.
    EXPECT_LE(waiting, 30);
    const S_PerSecond slow = PresentsPerSecond(system.m_swaps, start + Seconds(0.5));
    EXPECT_LE(slow.m_most, 60);
    EXPECT_GE(slow.m_fewest, 59);
    system.SetDisplay(60.0, 0.0);
    PresentsOver(pacer, system, 8.0);
    EXPECT_STREQ(PathName(pacer.GetPlan().m_path), PathName(PRESENT_PATH_PACED));
    EXPECT_EQ(pacer.GetPlan().m_swap_interval, 1);
}

// After each giving-up of the wait on a slow display of unknown rate, the
// next try comes 2 s later, then twice as long after each try that finds the
// display still slow, up to 32 s; a try costs a few frames. A second of the
// wait kept, or a move to another display, brings the next try back to 2 s
// after the wait is given up again.
TEST(GpuPresentPacerTest, TriesTheBlankAgainOnASchedule) {
    enum eBetween { SLOW_ALL_ALONG, A_GOOD_STRETCH, ANOTHER_DISPLAY };
    struct S_Case {
        const char* m_name;
        eBetween m_between;          // what happens after the third giving-up
        std::vector<double> m_gaps;  // seconds from each giving-up to the try after it
    };
    const S_Case cases[] = {
        {"slow all along", SLOW_ALL_ALONG, {2, 4, 8, 16, 32, 32}},
        // The third try finds the display at 60 Hz for a second and a half.
        {"a good stretch", A_GOOD_STRETCH, {2, 4, 8, 2, 4, 8, 16, 32}},
        // Half a second on a display that says it is of 50 Hz, before the third try.
        {"another display", ANOTHER_DISPLAY, {2, 4, 2, 4, 8, 16, 32}},
    };
    for (const S_Case& test : cases) {
        SCOPED_TRACE(test.m_name);
        C_FakePresentSystem system;
        system.SetDisplay(50.0, 0.0);
        C_GpuPresentPacer pacer(system, DRIVER_TYPE_HARDWARE, false);
        const std::uint64_t start = system.m_now;
        std::vector<double> gaps;
        std::uint64_t given_up = 0;
        int give_ups = 0;
        int waited = 0;  // presents of the try now
        int interval = 1;
        while (system.m_now < start + Seconds(100.0)) {
            system.m_now += FRAME_WORK;
            pacer.Present(1);
            int now_interval = pacer.GetPlan().m_swap_interval;
            if (now_interval > 0) ++waited;
            if (interval > 0 && now_interval == 0) {
                given_up = system.m_now;
                ++give_ups;
                EXPECT_LE(waited, 10);
                if (give_ups == 3 && test.m_between == ANOTHER_DISPLAY) {
                    system.SetDisplay(50.0, 50.0);
                    PresentsOver(pacer, system, 0.5);
                    // Back on a display of unknown rate, its plan waits for the blank again.
                    system.SetDisplay(50.0, 0.0);
                    pacer.Present(1);
                    now_interval = pacer.GetPlan().m_swap_interval;
                    waited = 1;
                }
            }
            if (interval == 0 && now_interval > 0) {
                gaps.push_back(std::round(static_cast<double>(system.m_now - given_up) / SECOND * 10.0) / 10.0);
                waited = 1;
                if (give_ups == 3 && test.m_between == A_GOOD_STRETCH) {
                    system.SetDisplay(60.0, 0.0);
                    PresentsOver(pacer, system, 1.5);
                    system.SetDisplay(50.0, 0.0);
                }
            }
            interval = now_interval;
        }
        EXPECT_EQ(gaps, test.m_gaps);
    }
}

// Where the system says the display's rate, the rate is trusted, whatever
// the swaps' timing might suggest: a display slower than it says (a mode
// changed without a word) is left at its own rate, never over 60 a second.
TEST(GpuPresentPacerTest, TrustsTheRateTheSystemReports) {
    struct S_Case {
        double m_rate;
        double m_reported_rate;
        ePresentPath m_path;
        int m_interval;
        double m_presents_a_second;
    };
    const S_Case cases[] = {
        {50.0, 60.0, PRESENT_PATH_BLANK, 1, 50.0},
        {58.0, 59.94, PRESENT_PATH_BLANK, 1, 58.0},
        {100.0, 120.0, PRESENT_PATH_BLANK, 2, 50.0},
        {55.0, 75.0, PRESENT_PATH_PACED, 1, 55.0},
    };
    for (const S_Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.m_rate) + " Hz, said to be " + std::to_string(test.m_reported_rate));
        C_FakePresentSystem system;
        system.SetDisplay(test.m_rate, test.m_reported_rate);
        C_GpuPresentPacer pacer(system, DRIVER_TYPE_HARDWARE, false);
        int presents = 0;
        const std::uint64_t end = system.m_now + 10 * SECOND;
        while (system.m_now < end) {
            system.m_now += FRAME_WORK;
            pacer.Present(1);
            ++presents;
            ASSERT_STREQ(PathName(pacer.GetPlan().m_path), PathName(test.m_path));
            ASSERT_EQ(pacer.GetPlan().m_swap_interval, test.m_interval);
        }
        EXPECT_NEAR(presents, test.m_presents_a_second * 10.0, 2.0);
        EXPECT_LE(PresentsPerSecond(system.m_swaps, 0).m_most, 60);
    }
}

// A display that does not say its rate: one slower than 60 Hz is found
// within a second (58.5 Hz within two) whatever each frame's work up to
// nearly a period, on a quiet machine or a loaded one; the clock then paces
// alone, never over 60 a second. One of 60 Hz or more keeps the wait with any
// of that work where a whole number of its blanks lasts 1/60 s, and with work
// that leaves a blank to spare at any other rate.
TEST(GpuPresentPacerTest, FindsASlowDisplayOfUnknownRate) {
    struct S_Case {
        double m_rate;
        std::vector<std::uint64_t> m_works;  // milliseconds, one run each
        double m_found_within;               // seconds; 0: the wait is kept
    };
    const std::vector<std::uint64_t> ANY = {2, 5, 8, 12, 15};
    const std::vector<std::uint64_t> LIGHT = {2, 5, 8};
    const S_Case cases[] = {
        {24.0, ANY, 1.0},  {30.0, ANY, 1.0},   {40.0, ANY, 1.0},    {50.0, ANY, 1.0},
        {55.0, ANY, 1.0},  {57.5, ANY, 1.0},   {58.0, ANY, 1.0},    {58.5, ANY, 2.0},
        {59.94, ANY, 0.0}, {60.0, ANY, 0.0},   {120.0, ANY, 0.0},   {180.0, ANY, 0.0},
        {240.0, ANY, 0.0}, {75.0, LIGHT, 0.0}, {144.0, LIGHT, 0.0}, {165.0, LIGHT, 0.0},
    };
    for (const S_Case& test : cases) {
        for (const std::uint64_t work : test.m_works) {
            for (const int load : {0, 15}) {
                SCOPED_TRACE(std::to_string(test.m_rate) + " Hz, " + std::to_string(work) + " ms of work, load " +
                             std::to_string(load));
                C_FakePresentSystem system;
                system.SetDisplay(test.m_rate, 0.0);
                system.m_load = load;
                C_GpuPresentPacer pacer(system, DRIVER_TYPE_HARDWARE, false);
                const std::uint64_t start = system.m_now;
                double found = 0.0;
                while (system.m_now < start + 5 * SECOND) {
                    system.Work(work * 1000000);
                    pacer.Present(1);
                    if (found == 0.0 && pacer.GetPlan().m_swap_interval == 0) {
                        found = static_cast<double>(system.m_now - start) / SECOND;
                    }
                }
                if (test.m_found_within > 0.0) {
                    EXPECT_GT(found, 0.0);
                    EXPECT_LE(found, test.m_found_within);
                } else {
                    EXPECT_EQ(found, 0.0);
                    EXPECT_EQ(pacer.GetPlan().m_swap_interval, 1);
                }
                EXPECT_LE(PresentsPerSecond(system.m_swaps, 0).m_most, 60);
            }
        }
    }
}

// A driver that waits, and frames of nearly a period each: their swaps are
// asked for just before the blank and return soon after, as a driver's that
// does not wait would, but the frames left it no time to wait, so they say
// nothing of the driver. The blank stays trusted and every blank shows a frame.
TEST(GpuPresentPacerTest, HeavyFramesKeepAWaitingDriverTrusted) {
    for (const double rate : {60.0, 59.94}) {
        for (const std::uint64_t work : {15750000, 16000000, 16250000, 16500000}) {
            SCOPED_TRACE(std::to_string(rate) + " Hz, " + std::to_string(work) + " ns of work");
            C_FakePresentSystem system;
            system.SetDisplay(rate);
            C_GpuPresentPacer pacer(system, DRIVER_TYPE_HARDWARE, false);
            PresentsOver(pacer, system, 2.0, {work});
            const int presents = PresentsOver(pacer, system, 10.0, {work});
            EXPECT_STREQ(PathName(pacer.GetPlan().m_path), PathName(PRESENT_PATH_BLANK));
            EXPECT_NEAR(presents, rate * 10.0, 2.0);
        }
    }
}

// Hitches now and then each leave the clock's deadlines anywhere against the
// blanks, in step with them too, where a waiting driver's swaps return at once:
// each time the deadlines are moved off the blanks again, and the driver
// stays trusted.
TEST(GpuPresentPacerTest, HitchesNowAndThenKeepAWaitingDriverTrusted) {
    for (const double rate : {60.0, 120.0}) {
        for (std::uint64_t place = 0; place < 24; ++place) {
            SCOPED_TRACE(std::to_string(rate) + " Hz, place " + std::to_string(place));
            C_FakePresentSystem system;
            system.SetDisplay(rate);
            C_GpuPresentPacer pacer(system, DRIVER_TYPE_HARDWARE, false);
            PresentsOver(pacer, system, 2.0);
            for (int hitch = 0; hitch < 3; ++hitch) {
                system.m_now += place * 695000;
                system.Work(300000000);
                pacer.Present(1);
                PresentsOver(pacer, system, 3.0);
                EXPECT_STREQ(PathName(pacer.GetPlan().m_path), PathName(PRESENT_PATH_BLANK));
            }
        }
    }
}

// What the swaps did on one display counts for nothing on the next: after
// most of a second of swaps that returned at once, or of blanks too seldom,
// a good display's blank is trusted.
TEST(GpuPresentPacerTest, ForgetsTheLastDisplay) {
    struct S_Case {
        const char* m_name;
        bool m_driver_waits;
        double m_rate;
        double m_reported_rate;
    };
    const S_Case cases[] = {
        {"swaps at once", false, 60.0, 60.0},
        {"a slow display", true, 50.0, 0.0},
    };
    for (const S_Case& test : cases) {
        SCOPED_TRACE(test.m_name);
        C_FakePresentSystem system;
        system.m_driver_waits = test.m_driver_waits;
        system.SetDisplay(test.m_rate, test.m_reported_rate);
        C_GpuPresentPacer pacer(system, DRIVER_TYPE_HARDWARE, false);
        PresentsOver(pacer, system, 0.7);
        system.m_driver_waits = true;
        system.SetDisplay(120.0);
        PresentsOver(pacer, system, 1.0);
        EXPECT_STREQ(PathName(pacer.GetPlan().m_path), PathName(PRESENT_PATH_BLANK));
        EXPECT_EQ(pacer.GetPlan().m_swap_interval, 2);
    }
}

// Unsynced presents between synced ones, ending anywhere against the blanks:
// the first synced second counts from the first synced swap, and the waiting
// driver stays trusted.
TEST(GpuPresentPacerTest, UnsyncedPresentsLeaveTheBlankTrusted) {
    for (std::uint64_t place = 0; place < 40; ++place) {
        SCOPED_TRACE(place);
        C_FakePresentSystem system;
        C_GpuPresentPacer pacer(system, DRIVER_TYPE_HARDWARE, false);
        PresentsOver(pacer, system, 1.0);
        const std::uint64_t end = system.m_now + Seconds(1.2);
        while (system.m_now < end) {
            system.m_now += FRAME_WORK;
            pacer.Present(0);
        }
        system.m_now += place * 417000;
        PresentsOver(pacer, system, 2.0);
        EXPECT_STREQ(PathName(pacer.GetPlan().m_path), PathName(PRESENT_PATH_BLANK));
    }
}

// A driver that lets some swaps through at once and waits for others: it is
// taken as not waiting only where more than half of a second's swaps return
// at once.
TEST(GpuPresentPacerTest, MostSwapsAtOnceAreADriverThatDoesNotWait) {
    struct S_Case {
        int m_wait_every;
        ePresentPath m_path;
    };
    const S_Case cases[] = {
        {1, PRESENT_PATH_BLANK},
        {2, PRESENT_PATH_BLANK},
        {3, PRESENT_PATH_PACED},
    };
    for (const S_Case& test : cases) {
        SCOPED_TRACE(test.m_wait_every);
        C_FakePresentSystem system;
        system.m_wait_every = test.m_wait_every;
        C_GpuPresentPacer pacer(system, DRIVER_TYPE_HARDWARE, false);
        PresentsOver(pacer, system, 3.0);
        EXPECT_STREQ(PathName(pacer.GetPlan().m_path), PathName(test.m_path));
        EXPECT_EQ(pacer.GetPlan().m_swap_interval, 1);
    }
}

// The clock's deadlines go on, steady, from one second to the next: a frame
// late by a fifth of a period now and then is caught up by the next ones,
// whichever of the second's frames it is, so a minute of them holds 3600
// presents.
TEST(GpuPresentPacerTest, DeadlinesRunOnFromSecondToSecond) {
    C_FakePresentSystem system;
    system.m_driver_waits = false;
    C_GpuPresentPacer pacer(system, DRIVER_TYPE_WARP, false);
    std::vector<std::uint64_t> work(13, FRAME_WORK);
    work[0] = 20000000;
    PresentsOver(pacer, system, 1.0, work);
    EXPECT_NEAR(PresentsOver(pacer, system, 60.0, work), 3600, 1);
}
