/*
 * Pairs a sampler description with the GL sampler name made for it, so that either can be read
 * back; the private destructor rules out deleting it directly.
 */
#pragma once

#include <cstdint>

#include "platform/gpu/GpuObject.h"
#include "platform/gpu/GpuTypes.h"

namespace Platform {
namespace Gpu {

class C_GpuSamplerState : public C_GpuDeviceChild {
public:
    void GetDesc(S_SamplerDesc* desc) const;
    std::uint32_t GetGlName() const { return m_gl_name; }

    C_GpuSamplerState(C_GpuDevice* device, const S_SamplerDesc& desc, std::uint32_t gl_name);

private:
    ~C_GpuSamplerState() override;

    S_SamplerDesc m_desc;
    std::uint32_t m_gl_name;
};

}  // namespace Gpu
}  // namespace Platform
