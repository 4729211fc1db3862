#include <SDL.h>

#include "platform/gpu/SdlPresentSystem.h"

namespace Platform {
namespace Gpu {

namespace {

class C_SdlPresentSystem : public IC_GpuPresentSystem {
public:
    C_SdlPresentSystem(void* window, const S_SdlPresentCalls& calls) : m_window(window), m_calls(calls) {}

    // SDL keeps the window's position and every display's bounds and mode
    // itself, so this reads no more than its own tables.
    double GetDisplayRate() override {
        const int display = m_calls.m_get_window_display_index(m_window);
        int refresh_rate = 0;
        if (display < 0 || m_calls.m_get_current_display_rate(display, &refresh_rate) != 0) return 0.0;
        return refresh_rate > 0 ? static_cast<double>(refresh_rate) : 0.0;
    }

    // A driver may accept an interval and hold a smaller one (its largest, or
    // a user's setting that turns the wait off): read it back. A negative
    // reading is the same interval with late swaps let through at once.
    bool SetSwapInterval(int interval) override {
        if (m_calls.m_gl_set_swap_interval(interval) != 0) return false;
        const int held = m_calls.m_gl_get_swap_interval();
        return held == interval || -held == interval;
    }

    void SwapWindow() override { m_calls.m_gl_swap_window(m_window); }

    std::uint64_t GetCounter() override { return m_calls.m_get_performance_counter(); }
    std::uint64_t GetCounterFrequency() override { return m_calls.m_get_performance_frequency(); }
    void Delay(std::uint32_t milliseconds) override { m_calls.m_delay(milliseconds); }

private:
    void* m_window;
    const S_SdlPresentCalls& m_calls;
};

int GetWindowDisplayIndex(void* window) { return SDL_GetWindowDisplayIndex(static_cast<SDL_Window*>(window)); }

int GetCurrentDisplayRate(int display, int* refresh_rate) {
    SDL_DisplayMode mode;
    const int result = SDL_GetCurrentDisplayMode(display, &mode);
    if (result == 0) *refresh_rate = mode.refresh_rate;
    return result;
}

void SwapWindow(void* window) { SDL_GL_SwapWindow(static_cast<SDL_Window*>(window)); }

}  // namespace

const S_SdlPresentCalls& GetSdlPresentCalls() {
    static const S_SdlPresentCalls calls = {
        GetWindowDisplayIndex,
        GetCurrentDisplayRate,
        SDL_GL_SetSwapInterval,
        SDL_GL_GetSwapInterval,
        SwapWindow,
        SDL_GetPerformanceCounter,
        SDL_GetPerformanceFrequency,
        SDL_Delay,
    };
    return calls;
}

std::unique_ptr<IC_GpuPresentSystem> MakeSdlPresentSystem(void* window, const S_SdlPresentCalls& calls) {
    return std::make_unique<C_SdlPresentSystem>(window, calls);
}

}  // namespace Gpu
}  // namespace Platform
