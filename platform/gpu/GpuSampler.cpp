/*
 * Turns a sampler description into a GL sampler object and ties that object's life to a
 * reference-counted wrapper. Creation checks the whole description before it touches GL,
 * translates filter bits and address modes, and hands the finished name to the wrapper. The
 * wrapper keeps the description as the caller gave it, not the clamped values GL received, and
 * deletes the name when its last reference goes.
 */
#include "platform/gpu/GpuSampler.h"

#include <algorithm>

#include "platform/gpu/GpuCallLog.h"
#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/GpuInternal.h"

namespace Platform {
namespace Gpu {

namespace {

bool IsValidFilter(std::uint32_t filter) {
    // Point/linear bits for mip (0x01), magnification (0x04) and
    // minification (0x10), or anisotropic; comparison filters are not offered.
    return (filter & ~0x15u) == 0 || filter == FILTER_ANISOTROPIC;
}

bool IsValidAddress(std::uint32_t address) {
    return address >= TEXTURE_ADDRESS_WRAP && address <= TEXTURE_ADDRESS_MIRROR_ONCE;
}

// A mode without a case of its own clamps to the edge.
GLint GlAddress(eTextureAddressMode address, bool mirror_clamp) {
    switch (address) {
        case TEXTURE_ADDRESS_WRAP:
            return GL_REPEAT;
        case TEXTURE_ADDRESS_MIRROR:
            return GL_MIRRORED_REPEAT;
        case TEXTURE_ADDRESS_BORDER:
            return GL_CLAMP_TO_BORDER;
        case TEXTURE_ADDRESS_MIRROR_ONCE:
            // Where the driver lacks the mirror-clamp mode, coordinates from 0 up look the same,
            // but negative ones repeat the edge texel instead of mirroring.
            return mirror_clamp ? GL_MIRROR_CLAMP_TO_EDGE : GL_CLAMP_TO_EDGE;
        default:
            return GL_CLAMP_TO_EDGE;
    }
}

}  // namespace

GpuResult C_GpuDevice::CreateSamplerState(const S_SamplerDesc* desc, C_GpuSamplerState** sampler) {
    // Cleared before the checks, so a rejected description leaves the caller with null.
    if (sampler != nullptr) *sampler = nullptr;
    if (desc == nullptr || !IsValidFilter(desc->m_filter) || !IsValidAddress(desc->m_address_u) ||
        !IsValidAddress(desc->m_address_v) || !IsValidAddress(desc->m_address_w) || desc->m_max_anisotropy > 16 ||
        desc->m_mip_lod_bias < -16.0f || desc->m_mip_lod_bias > 15.99f || desc->m_comparison_func < COMPARISON_NEVER ||
        desc->m_comparison_func > COMPARISON_ALWAYS || desc->m_min_lod > desc->m_max_lod) {
        LogGpuCall(CALL_CREATE_SAMPLER_STATE, nullptr);
        return GPU_E_INVALIDARG;
    }
    // With nowhere to put a sampler the call only validates: a good description gives GPU_FALSE,
    // and no GL object is made.
    if (sampler == nullptr) return GPU_FALSE;
    MakeCurrent();
    GLuint name = 0;
    glGenSamplers(1, &name);
    const bool anisotropic = desc->m_filter == FILTER_ANISOTROPIC;
    const bool min_linear = anisotropic || (desc->m_filter & 0x10) != 0;
    const bool mag_linear = anisotropic || (desc->m_filter & 0x04) != 0;
    const bool mip_linear = anisotropic || (desc->m_filter & 0x01) != 0;
    // GL folds minification and mip filtering into one value. A filter of 0x14 has the 0x10 and
    // 0x04 bits but not 0x01, so it gives GL_LINEAR_MIPMAP_NEAREST here and GL_LINEAR for
    // magnification.
    const GLint min_filter = min_linear ? (mip_linear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                                        : (mip_linear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
    glSamplerParameteri(name, GL_TEXTURE_MIN_FILTER, min_filter);
    glSamplerParameteri(name, GL_TEXTURE_MAG_FILTER, mag_linear ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(name, GL_TEXTURE_WRAP_S, GlAddress(desc->m_address_u, State().m_mirror_clamp));
    glSamplerParameteri(name, GL_TEXTURE_WRAP_T, GlAddress(desc->m_address_v, State().m_mirror_clamp));
    glSamplerParameteri(name, GL_TEXTURE_WRAP_R, GlAddress(desc->m_address_w, State().m_mirror_clamp));
    glSamplerParameterfv(name, GL_TEXTURE_BORDER_COLOR, desc->m_border_color);
    glSamplerParameterf(name, GL_TEXTURE_LOD_BIAS, desc->m_mip_lod_bias);
    // GL takes any level-of-detail range; clamp the unlimited one to what a
    // float parameter holds without trouble.
    glSamplerParameterf(name, GL_TEXTURE_MIN_LOD, std::max(desc->m_min_lod, -1000.0f));
    glSamplerParameterf(name, GL_TEXTURE_MAX_LOD, std::min(desc->m_max_lod, 1000.0f));
    // Without driver support an anisotropic sampler stays trilinear. A maximum of 0 passes the
    // checks above but GL rejects values below 1, so it is raised to 1.
    if (anisotropic && State().m_anisotropy) {
        glSamplerParameterf(name, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                            static_cast<float>(std::max<std::uint32_t>(desc->m_max_anisotropy, 1)));
    }
    *sampler = new C_GpuSamplerState(this, *desc, name);
    LogGpuCall(CALL_CREATE_SAMPLER_STATE, *sampler);
    return GPU_OK;
}

C_GpuSamplerState::C_GpuSamplerState(C_GpuDevice* device, const S_SamplerDesc& desc, std::uint32_t gl_name)
    : C_GpuDeviceChild(device), m_desc(desc), m_gl_name(gl_name) {}

C_GpuSamplerState::~C_GpuSamplerState() {
    m_device->MakeCurrent();
    GLuint name = m_gl_name;
    // The tracked GL state must drop the name before it is deleted, since GL may give the same
    // number to a later sampler.
    ForgetGlSampler(m_device->State().m_gl, name);
    glDeleteSamplers(1, &name);
}

void C_GpuSamplerState::GetDesc(S_SamplerDesc* desc) const {
    if (desc != nullptr) *desc = m_desc;
}

}  // namespace Gpu
}  // namespace Platform
