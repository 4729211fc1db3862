#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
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

    std::vector<int> m_intervals_asked;
    std::uint64_t m_now = SECOND;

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
        if (!m_driver_waits || m_interval <= 0 || m_rate <= 0.0) return;
        const double blank = static_cast<double>(SECOND) / m_rate;
        const double earliest = std::max(static_cast<double>(m_now), m_last_flip + m_interval * blank - 1.0);
        m_last_flip = std::ceil(earliest / blank) * blank;
        m_now = static_cast<std::uint64_t>(m_last_flip);
    }
    std::uint64_t GetCounter() override { return m_now += 1000; }
    std::uint64_t GetCounterFrequency() override { return SECOND; }
    void Delay(std::uint32_t milliseconds) override { m_now += std::uint64_t{milliseconds} * 1000000; }

private:
    double m_rate = 60.0;
    double m_reported_rate = 60.0;
    int m_interval = 0;
    double m_last_flip = 0.0;
};

// Frames of the game presented with sync interval 1 over the given seconds of the clock.
int PresentsOver(C_GpuPresentPacer& pacer, C_FakePresentSystem& system, double seconds) {
    const std::uint64_t end = system.m_now + static_cast<std::uint64_t>(seconds * SECOND);
    int presents = 0;
    while (system.m_now < end) {
        system.m_now += FRAME_WORK;
        pacer.Present(1);
        ++presents;
    }
    return presents;
}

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

// Whatever the display's rate and the driver, a second holds 60 presents: the
// blank is trusted only where a whole number of blanks lasts 1/60 s on a driver
// that waits for it; elsewhere the clock holds each present back. Counted
// after two seconds, in which a driver that trusted with the blank does not
// wait as it said is found out and the clock takes over.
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
        bool m_found_out = false;  // the clock, interval 1, has taken over by the count
    };
    const eDriverType HARDWARE = DRIVER_TYPE_HARDWARE;
    const eDriverType SOFTWARE = DRIVER_TYPE_WARP;
    const S_Case cases[] = {
        {"60 Hz", HARDWARE, WAITS, 60.0, 60.0, 8, PRESENT_PATH_BLANK, 1, 60.0},
        {"59.94 Hz", HARDWARE, WAITS, 59.94, 59.94, 8, PRESENT_PATH_BLANK, 1, 59.94},
        {"59.94 Hz read as 59", HARDWARE, WAITS, 59.94, 59.0, 8, PRESENT_PATH_BLANK, 1, 59.94},
        {"120 Hz", HARDWARE, WAITS, 120.0, 120.0, 8, PRESENT_PATH_BLANK, 2, 60.0},
        {"119.88 Hz", HARDWARE, WAITS, 119.88, 119.88, 8, PRESENT_PATH_BLANK, 2, 59.94},
        {"240 Hz", HARDWARE, WAITS, 240.0, 240.0, 8, PRESENT_PATH_BLANK, 4, 60.0},
        {"120 Hz, interval 2 refused", HARDWARE, WAITS, 120.0, 120.0, 1, PRESENT_PATH_PACED, 1, 60.0},
        {"120 Hz, interval 1 held for 2", HARDWARE, WAITS_ONE, 120.0, 120.0, 8, PRESENT_PATH_BLANK, 2, 60.0, true},
        {"60 Hz, interval taken, no wait", HARDWARE, NO_WAIT, 60.0, 60.0, 8, PRESENT_PATH_BLANK, 1, 60.0, true},
        {"144 Hz", HARDWARE, WAITS, 144.0, 144.0, 8, PRESENT_PATH_PACED, 1, 60.0},
        {"165 Hz", HARDWARE, WAITS, 165.0, 165.0, 8, PRESENT_PATH_PACED, 1, 60.0},
        {"75 Hz", HARDWARE, WAITS, 75.0, 75.0, 8, PRESENT_PATH_PACED, 1, 60.0},
        {"unknown rate, 144 Hz", HARDWARE, WAITS, 144.0, 0.0, 8, PRESENT_PATH_PACED, 1, 60.0},
        {"50 Hz", HARDWARE, WAITS, 50.0, 50.0, 8, PRESENT_PATH_PACED, 0, 60.0},
        {"software, 60 Hz", SOFTWARE, NO_WAIT, 60.0, 60.0, 8, PRESENT_PATH_PACED, 1, 60.0},
        {"software, 144 Hz", SOFTWARE, NO_WAIT, 144.0, 144.0, 8, PRESENT_PATH_PACED, 1, 60.0},
        {"software, 50 Hz", SOFTWARE, NO_WAIT, 50.0, 50.0, 8, PRESENT_PATH_PACED, 1, 60.0},
    };
    for (const S_Case& test : cases) {
        SCOPED_TRACE(test.m_name);
        C_FakePresentSystem system;
        system.SetDisplay(test.m_rate, test.m_reported_rate);
        system.m_largest_interval = test.m_largest_interval;
        system.m_driver_waits = test.m_wait != NO_WAIT;
        if (test.m_wait == WAITS_ONE) system.m_held_interval = 1;
        C_GpuPresentPacer pacer(system, test.m_driver, false);
        pacer.Present(1);
        EXPECT_STREQ(PathName(pacer.GetPlan().m_path), PathName(test.m_path));
        EXPECT_EQ(pacer.GetPlan().m_swap_interval, test.m_interval);
        ASSERT_FALSE(system.m_intervals_asked.empty());
        EXPECT_EQ(system.m_intervals_asked.back(), test.m_interval);
        PresentsOver(pacer, system, 2.0);
        const int presents = PresentsOver(pacer, system, 10.0);
        const S_PresentPlan settled = pacer.GetPlan();
        EXPECT_STREQ(PathName(settled.m_path), PathName(test.m_found_out ? PRESENT_PATH_PACED : test.m_path));
        EXPECT_EQ(settled.m_swap_interval, test.m_found_out ? 1 : test.m_interval);
        EXPECT_EQ(system.m_intervals_asked.back(), settled.m_swap_interval);
        EXPECT_NEAR(presents, test.m_presents_a_second * 10.0, 2.0);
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
