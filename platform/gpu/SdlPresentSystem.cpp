#include <SDL.h>

#include "platform/gpu/SdlPresentSystem.h"

namespace Platform {
namespace Gpu {

namespace {

class C_SdlPresentSystem : public IC_GpuPresentSystem {
public:
    explicit C_SdlPresentSystem(SDL_Window* window) : m_window(window) {}

    // SDL keeps the window's position and every display's bounds and mode
    // itself, so this reads no more than its own tables.
    double GetDisplayRate() override {
        const int display = SDL_GetWindowDisplayIndex(m_window);
        SDL_DisplayMode mode;
        if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0.0;
        return mode.refresh_rate > 0 ? static_cast<double>(mode.refresh_rate) : 0.0;
    }

    // A driver may accept an interval and hold a smaller one (its largest, or
    // a user's setting that turns the wait off): read it back. A negative
    // reading is the same interval with late swaps let through at once.
    bool SetSwapInterval(int interval) override {
        if (SDL_GL_SetSwapInterval(interval) != 0) return false;
        const int held = SDL_GL_GetSwapInterval();
        return held == interval || -held == interval;
    }

    void SwapWindow() override { SDL_GL_SwapWindow(m_window); }

    std::uint64_t GetCounter() override { return SDL_GetPerformanceCounter(); }
    std::uint64_t GetCounterFrequency() override { return SDL_GetPerformanceFrequency(); }
    void Delay(std::uint32_t milliseconds) override { SDL_Delay(milliseconds); }

private:
    SDL_Window* m_window;
};

}  // namespace

std::unique_ptr<IC_GpuPresentSystem> MakeSdlPresentSystem(SDL_Window* window) {
    return std::make_unique<C_SdlPresentSystem>(window);
}

}  // namespace Gpu
}  // namespace Platform
