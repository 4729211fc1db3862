#pragma once

// What presenting a window's frames relies on of the system: the rate of the
// display the window is on, the driver's swap interval, the swap itself, and a
// clock to hold frames back against.

#include <cstdint>

namespace Platform {
namespace Gpu {

class IC_GpuPresentSystem {
public:
    virtual ~IC_GpuPresentSystem() = default;

    // Refresh rate in hertz of the display the window is on now; 0 when
    // unknown. Asked before every present, so it must be cheap.
    virtual double GetDisplayRate() = 0;
    // Asks the driver to wait for this many vertical blanks a swap (0: none);
    // false when the driver refused it or reports another interval.
    virtual bool SetSwapInterval(int interval) = 0;
    virtual void SwapWindow() = 0;

    virtual std::uint64_t GetCounter() = 0;
    virtual std::uint64_t GetCounterFrequency() = 0;  // counts a second
    virtual void Delay(std::uint32_t milliseconds) = 0;
};

}  // namespace Gpu
}  // namespace Platform
