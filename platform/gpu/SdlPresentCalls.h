#pragma once

// The SDL calls the SDL present system makes, in SDL's own terms but without
// its types, so that tests can stand in for SDL and its driver.

#include <cstdint>

namespace Platform {
namespace Gpu {

struct S_SdlPresentCalls {
    int (*m_get_window_display_index)(void* window);  // SDL_GetWindowDisplayIndex
    // SDL_GetCurrentDisplayMode's result, and the mode's refresh rate (0: unspecified).
    int (*m_get_current_display_rate)(int display, int* refresh_rate);
    int (*m_gl_set_swap_interval)(int interval);
    int (*m_gl_get_swap_interval)();
    void (*m_gl_swap_window)(void* window);
    std::uint64_t (*m_get_performance_counter)();
    std::uint64_t (*m_get_performance_frequency)();
    void (*m_delay)(std::uint32_t milliseconds);
};

// SDL itself.
const S_SdlPresentCalls& GetSdlPresentCalls();

}  // namespace Gpu
}  // namespace Platform
