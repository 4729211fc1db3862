/*
 * Creates sampler states and wraps each in a shared handle whose destructor releases it.
 * CreateSampler returns a handle even when there is no device or creation fails, so callers must
 * look at Get to learn whether a sampler exists.
 */
#include "engine/draw/SamplerHandle.h"

#include <cfloat>

#include "engine/d3d11/Device.h"
#include "engine/d3d11/SafeRelease.h"
#include "engine/utility/DebugPrint.h"

C_SamplerHandle::~C_SamplerHandle() { Orvin::D3D11::SafeRelease(m_sampler); }

namespace Orvin::Draw::SamplerManager {

using namespace Platform::Gpu;

Utility::C_SharedPtr<IC_SamplerHandle> CreateSampler(eFilter filter, eTextureAddressMode address) {
    Utility::C_SharedPtr<C_SamplerHandle> handle = Utility::MakeShared<C_SamplerHandle>();
    S_SamplerDesc desc;
    desc.m_filter = filter;
    desc.m_address_u = address;
    desc.m_address_v = address;
    desc.m_address_w = address;
    desc.m_mip_lod_bias = 0.0f;
    // Takes effect only with an anisotropic filter; the comparison function likewise matters only
    // for comparison filters.
    desc.m_max_anisotropy = 16;
    desc.m_comparison_func = COMPARISON_NEVER;
    for (float& channel : desc.m_border_color) channel = 0.0f;
    desc.m_min_lod = -FLT_MAX;
    desc.m_max_lod = FLT_MAX;
    if (D3D11::g_device != nullptr && D3D11::g_device->m_device != nullptr) {
        D3D11::g_device->m_device->CreateSamplerState(&desc, &handle->m_sampler);
    }
    // Failure is only reported here, and the empty handle is still returned.
    if (handle->m_sampler == nullptr) DebugPrint("sampler could not be made (filter 0x%x, address %u)\n", filter, address);
    return Utility::C_SharedPtr<IC_SamplerHandle>(handle);
}

}  // namespace Orvin::Draw::SamplerManager
