#pragma once

#include <cstdint>

#include "engine/d3d11/GeneralBuffer.h"
#include "engine/math/Matrix.h"
#include "platform/gpu/GpuState.h"

namespace Orvin::D3D11 {

// The four constant buffers every drawer shares. The two transform buffers
// share vertex-shader slot 0: the one set last is in force.
extern GeneralBuffer* g_transform_buffer;        // 192 bytes: world, view, projection
extern GeneralBuffer* g_model_transform_buffer;  // 256 bytes: world, view, projection, normal matrix
extern GeneralBuffer* g_material_buffer;         // 64 bytes, pixel-shader slot 0
extern GeneralBuffer* g_light_buffer;            // 16 bytes, pixel-shader slot 1

constexpr std::uint32_t kTransformBufferSize = 192;
constexpr std::uint32_t kModelTransformBufferSize = 256;
constexpr std::uint32_t kMaterialBufferSize = 64;
constexpr std::uint32_t kLightBufferSize = 16;

// The fixed states, made once by CreateRenderStates.
extern Platform::Gpu::C_GpuRasterizerState* g_rasterizer_cull_none;
extern Platform::Gpu::C_GpuRasterizerState* g_rasterizer_cull_front;
extern Platform::Gpu::C_GpuRasterizerState* g_rasterizer_cull_back;
extern Platform::Gpu::C_GpuDepthStencilState* g_depth_test_write;
extern Platform::Gpu::C_GpuDepthStencilState* g_depth_test_no_write;
extern Platform::Gpu::C_GpuDepthStencilState* g_depth_write_no_test;
extern Platform::Gpu::C_GpuDepthStencilState* g_depth_off;
extern Platform::Gpu::C_GpuBlendState* g_blend_alpha;
extern Platform::Gpu::C_GpuBlendState* g_blend_add;
extern Platform::Gpu::C_GpuBlendState* g_blend_subtract;
extern Platform::Gpu::C_GpuBlendState* g_blend_multiply;

// A blend state of the fixed kind: blending on for target 0, source alpha
// factor ONE, alpha operation ADD, all channels written.
bool CreateBlendState(Platform::Gpu::C_GpuBlendState** state, Platform::Gpu::eBlend src_blend,
                      Platform::Gpu::eBlend dest_blend, Platform::Gpu::eBlendOp blend_op,
                      Platform::Gpu::eBlend dest_blend_alpha);

// Makes the constant buffers and the eleven states, then binds the start-up
// states: front faces culled, depth test and write, alpha blending.
void CreateRenderStates();
// Releases all of them and clears their pointers; safe when never made.
void ReleaseRenderStates();

// The matrices are stored exactly as handed (already transposed).
void SetTransformConstants(const Math::S_Matrix4x4& world, const Math::S_Matrix4x4& view,
                           const Math::S_Matrix4x4& projection);
void SetModelTransformConstants(const Math::S_Matrix4x4& world, const Math::S_Matrix4x4& view,
                                const Math::S_Matrix4x4& projection, const Math::S_Matrix3x3& normal);

// 1 additive, 2 subtractive, 3 multiplicative, anything else alpha blending.
void SetBlendMode(std::uint32_t mode);

}  // namespace Orvin::D3D11
