#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gpu/GpuPresentPacer.h"
#include "platform/gpu/SdlPresentSystem.h"
#include "platform/window/LoadedModules.h"

using namespace Platform::Gpu;

namespace {

// What the stubbed SDL answers, and what it was asked; one test at a time.
struct S_StubSdl {
    int m_display_index = 0;
    int m_mode_result = 0;
    int m_refresh_rate = 60;
    int m_set_result = 0;
    int m_read_back = 1;  // SDL_GL_GetSwapInterval
    std::vector<int> m_displays_asked;
    std::vector<int> m_intervals_asked;
    std::vector<std::uint64_t> m_swaps;
    std::uint64_t m_now = 1000000000;  // nanoseconds; a reading costs one microsecond
};
S_StubSdl g_sdl;
int g_window;  // the window handed to the system

const S_SdlPresentCalls STUB_CALLS = {
    [](void* window) {
        EXPECT_EQ(window, &g_window);
        return g_sdl.m_display_index;
    },
    [](int display, int* refresh_rate) {
        g_sdl.m_displays_asked.push_back(display);
        if (g_sdl.m_mode_result == 0) *refresh_rate = g_sdl.m_refresh_rate;
        return g_sdl.m_mode_result;
    },
    [](int interval) {
        g_sdl.m_intervals_asked.push_back(interval);
        return g_sdl.m_set_result;
    },
    [] { return g_sdl.m_read_back; },
    [](void* window) {
        EXPECT_EQ(window, &g_window);
        g_sdl.m_swaps.push_back(g_sdl.m_now);
    },
    [] { return g_sdl.m_now += 1000; },
    [] { return std::uint64_t{1000000000}; },
    [](std::uint32_t milliseconds) { g_sdl.m_now += std::uint64_t{milliseconds} * 1000000; },
};

}  // namespace

// The display's rate as SDL reports it: 0, which SDL gives for a mode whose
// rate it cannot tell, and every failure read as unknown.
TEST(SdlPresentSystemTest, ReadsTheRateOfTheWindowsDisplay) {
    struct S_Case {
        const char* m_name;
        int m_display_index;
        int m_mode_result;
        int m_refresh_rate;
        double m_rate;
    };
    const S_Case cases[] = {
        {"60 Hz", 0, 0, 60, 60.0},
        {"144 Hz on the second display", 1, 0, 144, 144.0},
        {"rate unspecified", 0, 0, 0, 0.0},
        {"negative rate", 0, 0, -1, 0.0},
        {"no display", -1, 0, 60, 0.0},
        {"no mode", 0, -1, 60, 0.0},
    };
    for (const S_Case& test : cases) {
        SCOPED_TRACE(test.m_name);
        g_sdl = S_StubSdl();
        g_sdl.m_display_index = test.m_display_index;
        g_sdl.m_mode_result = test.m_mode_result;
        g_sdl.m_refresh_rate = test.m_refresh_rate;
        const auto system = MakeSdlPresentSystem(&g_window, STUB_CALLS);
        EXPECT_EQ(system->GetDisplayRate(), test.m_rate);
        if (test.m_display_index >= 0) {
            EXPECT_EQ(g_sdl.m_displays_asked, std::vector<int>{test.m_display_index});
        }
    }
}

// An interval counts as taken only where SDL took it and reads back the same
// one, late swaps let through (adaptive, read back negative) or not.
TEST(SdlPresentSystemTest, TakesAnIntervalOnlyAsReadBack) {
    struct S_Case {
        const char* m_name;
        int m_interval;
        int m_set_result;
        int m_read_back;
        bool m_taken;
    };
    const S_Case cases[] = {
        {"1", 1, 0, 1, true},
        {"1, adaptive", 1, 0, -1, true},
        {"2, adaptive", 2, 0, -2, true},
        {"0", 0, 0, 0, true},
        {"1 refused", 1, -1, 1, false},
        {"1, wait forced off", 1, 0, 0, false},
        {"2, one held", 2, 0, 1, false},
        {"2, one held, adaptive", 2, 0, -1, false},
        {"0, adaptive held", 0, 0, -1, false},
    };
    for (const S_Case& test : cases) {
        SCOPED_TRACE(test.m_name);
        g_sdl = S_StubSdl();
        g_sdl.m_set_result = test.m_set_result;
        g_sdl.m_read_back = test.m_read_back;
        const auto system = MakeSdlPresentSystem(&g_window, STUB_CALLS);
        EXPECT_EQ(system->SetSwapInterval(test.m_interval), test.m_taken);
        EXPECT_EQ(g_sdl.m_intervals_asked, std::vector<int>{test.m_interval});
    }
}

// The pacer over SDL as a hardware driver on a display of unknown rate, and
// on one of 60 Hz whose driver reads the interval back as adaptive: planned
// once, the interval asked for once, and 59 or 60 swaps in every second of
// two (the stub's swap waits for no blank, so the clock does it all).
TEST(SdlPresentSystemTest, PacesOverSdl) {
    struct S_Case {
        const char* m_name;
        int m_refresh_rate;
        int m_read_back;
        ePresentPath m_path;
    };
    const S_Case cases[] = {
        {"rate 0", 0, 1, PRESENT_PATH_PACED},
        {"rate 0, adaptive", 0, -1, PRESENT_PATH_PACED},
        {"60 Hz, adaptive", 60, -1, PRESENT_PATH_BLANK},
    };
    for (const S_Case& test : cases) {
        SCOPED_TRACE(test.m_name);
        g_sdl = S_StubSdl();
        g_sdl.m_refresh_rate = test.m_refresh_rate;
        g_sdl.m_read_back = test.m_read_back;
        const auto system = MakeSdlPresentSystem(&g_window, STUB_CALLS);
        C_GpuPresentPacer pacer(*system, DRIVER_TYPE_HARDWARE, false);
        pacer.Present(1);
        EXPECT_EQ(pacer.GetPlan().m_path, test.m_path);
        EXPECT_EQ(pacer.GetPlan().m_swap_interval, 1);
        const std::uint64_t end = g_sdl.m_now + 2000000000;
        while (g_sdl.m_now < end) {
            g_sdl.m_now += 2000000;
            pacer.Present(1);
        }
        EXPECT_EQ(g_sdl.m_intervals_asked, std::vector<int>{1});
        for (std::size_t i = 60; i < g_sdl.m_swaps.size(); ++i) {
            const std::uint64_t sixty = g_sdl.m_swaps[i] - g_sdl.m_swaps[i - 60];
            EXPECT_GE(sixty, 1000020000u);
            EXPECT_LT(sixty, 1020000000u);
        }
    }
}

// The table of the calls the game makes is SDL's own, each entry the call its
// place names: the stand-in above cannot see a table whose entries change
// places, and the headless runs never present through it.
TEST(SdlPresentSystemTest, CallsAreSdlsOwn) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("present calls", 0, 0, 64, 64, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    // As the platform's own windows do: the GL driver this loads stays for the leak check.
    Platform::KeepLoadedModulesForLeakCheck();
    const S_SdlPresentCalls& calls = GetSdlPresentCalls();

    EXPECT_EQ(calls.m_get_window_display_index(window), SDL_GetWindowDisplayIndex(window));
    const int display = SDL_GetWindowDisplayIndex(window);
    SDL_DisplayMode mode;
    int refresh_rate = -7;
    const int mode_result = SDL_GetCurrentDisplayMode(display, &mode);
    EXPECT_EQ(calls.m_get_current_display_rate(display, &refresh_rate), mode_result);
    if (mode_result == 0) {
        EXPECT_EQ(refresh_rate, mode.refresh_rate);
    }

    EXPECT_EQ(calls.m_get_performance_frequency(), SDL_GetPerformanceFrequency());
    const std::uint64_t before = SDL_GetPerformanceCounter();
    const std::uint64_t counter = calls.m_get_performance_counter();
    const std::uint64_t after = SDL_GetPerformanceCounter();
    EXPECT_LE(before, counter);
    EXPECT_LE(counter, after);
    const std::uint32_t ticks = SDL_GetTicks();
    calls.m_delay(20);
    EXPECT_GE(SDL_GetTicks() - ticks, 20u);

    SDL_GLContext context = SDL_GL_CreateContext(window);
    Platform::KeepLoadedModulesForLeakCheck();
    if (context != nullptr) {
        for (int interval : {1, 0}) {
            SCOPED_TRACE(interval);
            const int result = calls.m_gl_set_swap_interval(interval);
            EXPECT_EQ(result == 0, SDL_GL_GetSwapInterval() == interval);
            EXPECT_EQ(calls.m_gl_get_swap_interval(), SDL_GL_GetSwapInterval());
        }
        calls.m_gl_swap_window(window);
        SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
