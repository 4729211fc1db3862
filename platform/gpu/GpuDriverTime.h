#pragma once

// Time the driver spends inside the draw calls, for the benchmarks. On a
// software rasteriser the driver shades the vertices and sets up and bins the
// triangles on the thread that issues the draw (work a GPU does on its own
// elsewhere), so a figure for the engine's own submission has to take it out.
// Off unless switched on; while off a draw pays one test of a flag.

#include <cstdint>

namespace Platform {
namespace Gpu {

struct S_GpuDriverTime {
    std::uint64_t m_draws = 0;
    std::uint64_t m_nanoseconds = 0;
};

void SetDriverTiming(bool on);
bool IsDriverTiming();
// What was counted since the last call, and starts counting afresh.
S_GpuDriverTime TakeDriverTime();
// Waits until the driver has done all the work issued so far on this thread's
// context. A software rasteriser draws the frames before on threads of its
// own, beside whatever runs next on the same processors and caches: a
// benchmark waits for it before it times the engine's own work.
void FinishDriverWork();

namespace Detail {
std::uint64_t DriverClockNow();
void AddDriverTime(std::uint64_t elapsed);  // in DriverClockNow's units
}  // namespace Detail

// Times the driver's work in its scope when timing is on.
class C_GpuDriverTimer {
public:
    C_GpuDriverTimer() : m_start(IsDriverTiming() ? Detail::DriverClockNow() : 0) {}
    ~C_GpuDriverTimer() {
        if (m_start != 0) Detail::AddDriverTime(Detail::DriverClockNow() - m_start);
    }
    C_GpuDriverTimer(const C_GpuDriverTimer&) = delete;
    C_GpuDriverTimer& operator=(const C_GpuDriverTimer&) = delete;

private:
    std::uint64_t m_start;
};

}  // namespace Gpu
}  // namespace Platform
