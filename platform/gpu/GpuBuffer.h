#pragma once

#include <cstdint>
#include <vector>

#include "platform/gpu/GpuObject.h"
#include "platform/gpu/GpuTypes.h"

namespace Platform {
namespace Gpu {

// A vertex, index or constant buffer.
class C_GpuBuffer : public C_GpuResource {
public:
    eResourceDimension GetDimension() const override { return RESOURCE_DIMENSION_BUFFER; }
    void GetDesc(S_BufferDesc* desc) const;

    std::uint32_t GetGlName() const { return m_gl_name; }
    bool IsMapped() const { return m_mapped; }
    void SetMapped(bool mapped) { m_mapped = mapped; }

    C_GpuBuffer(C_GpuDevice* device, const S_BufferDesc& desc, std::uint32_t gl_name);

private:
    ~C_GpuBuffer() override;

    S_BufferDesc m_desc;
    std::uint32_t m_gl_name;
    bool m_mapped = false;
};

// The buffer's contents as the GPU holds them (tests).
GpuResult ReadBufferData(C_GpuBuffer* buffer, std::vector<std::uint8_t>* data);

}  // namespace Gpu
}  // namespace Platform
