#include "platform/gpu/GpuDriverTime.h"

#include <chrono>

namespace Platform {
namespace Gpu {

namespace {

// The layer draws from one thread.
bool g_timing = false;
S_GpuDriverTime g_time;

}  // namespace

void SetDriverTiming(bool on) {
    g_timing = on;
    g_time = S_GpuDriverTime();
}

bool IsDriverTiming() { return g_timing; }

S_GpuDriverTime TakeDriverTime() {
    const S_GpuDriverTime taken = g_time;
    g_time = S_GpuDriverTime();
    return taken;
}

namespace Detail {

std::uint64_t DriverClockNow() {
    // Never 0 on a running clock: 0 marks a timer made while timing was off.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()) | 1u;
}

void AddDriverTime(std::uint64_t nanoseconds) {
    ++g_time.m_draws;
    g_time.m_nanoseconds += nanoseconds;
}

}  // namespace Detail

}  // namespace Gpu
}  // namespace Platform
