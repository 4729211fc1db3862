#pragma once

#include "engine/utility/SharedPtr.h"
#include "platform/gpu/GpuSampler.h"

namespace Orvin::Draw::SamplerManager {

class IC_SamplerHandle {
public:
    virtual ~IC_SamplerHandle() = default;
    // The sampler state; null when it could not be made (binding null selects
    // the default sampler).
    virtual Platform::Gpu::C_GpuSamplerState* Get() const = 0;
};

// A sampler from a filter and one address mode for U, V and W: no level bias,
// anisotropy up to 16, unlimited level-of-detail range, transparent black border.
Utility::C_SharedPtr<IC_SamplerHandle> CreateSampler(Platform::Gpu::eFilter filter,
                                                     Platform::Gpu::eTextureAddressMode address);

}  // namespace Orvin::Draw::SamplerManager

class C_SamplerHandle : public Orvin::Draw::SamplerManager::IC_SamplerHandle {
public:
    C_SamplerHandle() = default;
    C_SamplerHandle(const C_SamplerHandle&) = delete;
    C_SamplerHandle& operator=(const C_SamplerHandle&) = delete;
    ~C_SamplerHandle() override;
    Platform::Gpu::C_GpuSamplerState* Get() const override { return m_sampler; }

    Platform::Gpu::C_GpuSamplerState* m_sampler = nullptr;
};
