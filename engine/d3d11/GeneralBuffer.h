#pragma once

#include <cstdint>

#include "engine/utility/Deleter.h"
#include "platform/gpu/GpuBuffer.h"
#include "platform/gpu/GpuContext.h"

namespace Orvin::D3D11 {

// One GPU buffer with its fill state. Its maker sets the capacity and creates
// the buffer with CreateBuffer; dynamic buffers are filled as rings.
struct GeneralBuffer {
    GeneralBuffer();

    // Appends the bytes at the write offset: without overwriting while they
    // fit before the end, else restarting at 0 with a discarding map. The last
    // offset then tells where they went. An append larger than the whole
    // capacity is refused (false, nothing mapped or moved).
    bool Append(const void* source, std::uint32_t size);

    Platform::Gpu::C_GpuBuffer* m_buffer = nullptr;
    Platform::Gpu::C_GpuContext* m_context = nullptr;
    std::uint32_t m_capacity = 0;
    std::uint32_t m_write_offset = 0;
    std::uint32_t m_last_offset = 0;
};

}  // namespace Orvin::D3D11

namespace Orvin::Utility {

// Releases the GPU buffer, then returns the object to the general pool.
template <>
struct S_DefaultDeleter<D3D11::GeneralBuffer> : S_DefaultDeleterBase {
    virtual void operator()(D3D11::GeneralBuffer* pointer) const;
};

}  // namespace Orvin::Utility
