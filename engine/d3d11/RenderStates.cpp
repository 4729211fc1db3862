/*
 * Holds the shared constant buffers and fixed pipeline states in globals, and makes, fills, binds
 * and releases them. CreateRenderStates needs a working g_device; until it has run, the transform
 * setters return without effect because their buffer pointer is still null. Each setter packs its
 * matrices into a local block and passes it to one helper, which uploads and binds it.
 * ReleaseRenderStates sets the globals back to null, so the setters become inert again.
 */
#include "engine/d3d11/RenderStates.h"

#include <cstring>

#include "engine/d3d11/Device.h"
#include "engine/d3d11/SafeRelease.h"
#include "engine/memory/Allocator.h"

namespace Orvin::D3D11 {

using namespace Platform::Gpu;

GeneralBuffer* g_transform_buffer = nullptr;
GeneralBuffer* g_model_transform_buffer = nullptr;
GeneralBuffer* g_material_buffer = nullptr;
GeneralBuffer* g_light_buffer = nullptr;

C_GpuRasterizerState* g_rasterizer_cull_none = nullptr;
C_GpuRasterizerState* g_rasterizer_cull_front = nullptr;
C_GpuRasterizerState* g_rasterizer_cull_back = nullptr;
C_GpuDepthStencilState* g_depth_test_write = nullptr;
C_GpuDepthStencilState* g_depth_test_no_write = nullptr;
C_GpuDepthStencilState* g_depth_write_no_test = nullptr;
C_GpuDepthStencilState* g_depth_off = nullptr;
C_GpuBlendState* g_blend_alpha = nullptr;
C_GpuBlendState* g_blend_add = nullptr;
C_GpuBlendState* g_blend_subtract = nullptr;
C_GpuBlendState* g_blend_multiply = nullptr;

namespace {

// None of the four fixed blend states uses a blend-factor operand, so these values do not affect
// their result. OMSetBlendState still takes them, together with a mask that lets every sample
// through.
const float kBlendFactor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr std::uint32_t kSampleMask = 0xFFFFFFFFu;

// The object comes from the general pool and must go back through ReleaseConstantBuffer. Default
// usage means the CPU cannot map it: contents are replaced with UpdateSubresource, never with
// Append, so the ring offsets stay 0.
GeneralBuffer* MakeConstantBuffer(std::uint32_t byte_width) {
    GeneralBuffer* buffer = Memory::NewInPool<GeneralBuffer>();
    buffer->m_capacity = byte_width;
    CreateBuffer(&buffer->m_buffer, byte_width, USAGE_DEFAULT, BIND_CONSTANT_BUFFER, 0, nullptr);
    return buffer;
}

// Takes the pointer by reference so that the global itself becomes null; a second call then
// returns at once instead of freeing the object twice.
void ReleaseConstantBuffer(GeneralBuffer*& buffer) {
    if (buffer == nullptr) return;
    Utility::S_DefaultDeleter<GeneralBuffer>()(buffer);
    buffer = nullptr;
}

void MakeRasterizerState(C_GpuRasterizerState** state, eCullMode cull_mode) {
    S_RasterizerDesc desc;
    desc.m_fill_mode = FILL_SOLID;
    desc.m_cull_mode = cull_mode;
    // Clockwise triangles count as front faces, which decides what CULL_FRONT and CULL_BACK
    // remove.
    desc.m_front_counter_clockwise = false;
    desc.m_depth_bias = 0;
    // The clamp limits a computed bias; with both bias terms 0 there is nothing to limit.
    desc.m_depth_bias_clamp = 1.0f;
    desc.m_slope_scaled_depth_bias = 0.0f;
    desc.m_depth_clip_enable = true;
    desc.m_scissor_enable = false;
    desc.m_multisample_enable = false;
    desc.m_antialiased_line_enable = false;
    g_device->m_device->CreateRasterizerState(&desc, state);
}

// The two parameters are the only difference between the depth states; the comparison and the
// stencil part are common to all of them.
void MakeDepthStencilState(C_GpuDepthStencilState** state, bool depth_test, eDepthWriteMask write_mask) {
    S_DepthStencilDesc desc;
    desc.m_depth_enable = depth_test;
    desc.m_depth_write_mask = write_mask;
    // Equal depth passes too, so geometry drawn again at exactly the same depth is not rejected.
    desc.m_depth_func = COMPARISON_LESS_EQUAL;
    desc.m_stencil_enable = false;
    desc.m_stencil_read_mask = 0xFF;
    desc.m_stencil_write_mask = 0xFF;
    // Stencil testing is off; the face operations only need to be valid.
    const S_DepthStencilOpDesc face{STENCIL_OP_KEEP, STENCIL_OP_KEEP, STENCIL_OP_KEEP, COMPARISON_ALWAYS};
    desc.m_front_face = face;
    desc.m_back_face = face;
    g_device->m_device->CreateDepthStencilState(&desc, state);
}

// The null box replaces the whole buffer, so the block must hold at least the buffer's full size:
// 192 bytes for the plain transforms, 256 with the normal matrix. Binding on each call puts this
// buffer into slot 0 even if the other transform buffer was there before.
void UpdateAndBindTransform(GeneralBuffer* buffer, const void* block) {
    if (buffer == nullptr || buffer->m_context == nullptr) return;
    buffer->m_context->UpdateSubresource(buffer->m_buffer, 0, nullptr, block, 0, 0);
    buffer->m_context->VSSetConstantBuffers(0, 1, &buffer->m_buffer);
}

}  // namespace

// The caller owns the state written through the pointer and must release it. Returns false without
// touching the pointer when there is no device or no place to store the result.
bool CreateBlendState(C_GpuBlendState** state, eBlend src_blend, eBlend dest_blend, eBlendOp blend_op,
                      eBlend dest_blend_alpha) {
    if (state == nullptr || g_device == nullptr || g_device->m_device == nullptr) return false;
    S_BlendDesc desc;
    desc.m_alpha_to_coverage_enable = false;
    desc.m_independent_blend_enable = false;
    // With independent blending off, the settings of target 0 apply to every bound target, so the
    // other entries need no values.
    S_RenderTargetBlendDesc& target = desc.m_render_target[0];
    target.m_blend_enable = true;
    target.m_src_blend = src_blend;
    target.m_dest_blend = dest_blend;
    target.m_blend_op = blend_op;
    target.m_src_blend_alpha = BLEND_ONE;
    target.m_dest_blend_alpha = dest_blend_alpha;
    target.m_blend_op_alpha = BLEND_OP_ADD;
    target.m_render_target_write_mask = COLOR_WRITE_ENABLE_ALL;
    return Succeeded(g_device->m_device->CreateBlendState(&desc, state));
}

// Without a device nothing is made and the globals stay null. The states must exist before the
// binding calls at the end, which pass them to the context. A second call without
// ReleaseRenderStates between would overwrite the pointers and lose the first set.
void CreateRenderStates() {
    if (g_device == nullptr || g_device->m_device == nullptr) return;
    g_transform_buffer = MakeConstantBuffer(kTransformBufferSize);
    g_model_transform_buffer = MakeConstantBuffer(kModelTransformBufferSize);
    g_material_buffer = MakeConstantBuffer(kMaterialBufferSize);
    g_light_buffer = MakeConstantBuffer(kLightBufferSize);

    MakeRasterizerState(&g_rasterizer_cull_none, CULL_NONE);
    MakeRasterizerState(&g_rasterizer_cull_front, CULL_FRONT);
    MakeRasterizerState(&g_rasterizer_cull_back, CULL_BACK);

    MakeDepthStencilState(&g_depth_test_write, true, DEPTH_WRITE_MASK_ALL);
    MakeDepthStencilState(&g_depth_test_no_write, true, DEPTH_WRITE_MASK_ZERO);
    MakeDepthStencilState(&g_depth_write_no_test, false, DEPTH_WRITE_MASK_ALL);
    MakeDepthStencilState(&g_depth_off, false, DEPTH_WRITE_MASK_ZERO);

    // Source * alpha + target * (1 - alpha): source 0.8 with alpha 0.25 over 0.4 gives 0.2 + 0.3 =
    // 0.5.
    CreateBlendState(&g_blend_alpha, BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA, BLEND_OP_ADD, BLEND_ONE);
    CreateBlendState(&g_blend_add, BLEND_SRC_ALPHA, BLEND_ONE, BLEND_OP_ADD, BLEND_ONE);
    // Reverse subtraction takes the source from the target: 0.4 - 0.8 * 0.25 = 0.2. The stored
    // alpha is the source's alone, as the target's factor is ZERO.
    CreateBlendState(&g_blend_subtract, BLEND_SRC_ALPHA, BLEND_ONE, BLEND_OP_REV_SUBTRACT, BLEND_ZERO);
    // The source term drops out and the target is scaled by the source colour: 0.4 * 0.8 = 0.32.
    CreateBlendState(&g_blend_multiply, BLEND_ZERO, BLEND_SRC_COLOR, BLEND_OP_ADD, BLEND_ZERO);

    C_GpuContext* context = g_device->m_immediate_context;
    context->RSSetState(g_rasterizer_cull_back);
    context->OMSetDepthStencilState(g_depth_test_write, 0);
    context->OMSetBlendState(g_blend_alpha, kBlendFactor, kSampleMask);
    context->OMSetDepthStencilState(g_depth_test_write, 0);
    // Replaces the cull-back state bound above; the last call for a stage is the one in force.
    context->RSSetState(g_rasterizer_cull_front);
}

// Call this while the general memory pool still exists: the deleter returns the buffer objects to
// it and skips that step when the pool is gone.
void ReleaseRenderStates() {
    ReleaseConstantBuffer(g_transform_buffer);
    ReleaseConstantBuffer(g_model_transform_buffer);
    ReleaseConstantBuffer(g_material_buffer);
    ReleaseConstantBuffer(g_light_buffer);
    SafeRelease(g_rasterizer_cull_front);
    SafeRelease(g_rasterizer_cull_none);
    SafeRelease(g_rasterizer_cull_back);
    SafeRelease(g_depth_test_write);
    SafeRelease(g_depth_test_no_write);
    SafeRelease(g_depth_write_no_test);
    SafeRelease(g_depth_off);
    SafeRelease(g_blend_add);
    SafeRelease(g_blend_multiply);
    SafeRelease(g_blend_alpha);
    SafeRelease(g_blend_subtract);
}

void SetTransformConstants(const Math::S_Matrix4x4& world, const Math::S_Matrix4x4& view,
                           const Math::S_Matrix4x4& projection) {
    // 48 floats are 192 bytes, the size of the buffer; the matrices start at bytes 0, 64 and 128.
    float block[48];
    std::memcpy(&block[0], world.Data(), 64);
    std::memcpy(&block[16], view.Data(), 64);
    std::memcpy(&block[32], projection.Data(), 64);
    UpdateAndBindTransform(g_transform_buffer, block);
}

void SetModelTransformConstants(const Math::S_Matrix4x4& world, const Math::S_Matrix4x4& view,
                                const Math::S_Matrix4x4& projection, const Math::S_Matrix3x3& normal) {
    float block[64];
    std::memcpy(&block[0], world.Data(), 64);
    std::memcpy(&block[16], view.Data(), 64);
    std::memcpy(&block[32], projection.Data(), 64);
    // The 3x3 matrix is widened to 4x4 so that it fills the last 64 bytes, from 192 to 256, in the
    // same layout as the others.
    std::memcpy(&block[48], Math::ToMatrix4x4(normal).Data(), 64);
    UpdateAndBindTransform(g_model_transform_buffer, block);
}

// Binds on every call, since S_RenderStateCache does not record blend states.
void SetBlendMode(std::uint32_t mode) {
    if (g_device == nullptr || g_device->m_immediate_context == nullptr) return;
    C_GpuBlendState* state = g_blend_alpha;
    if (mode == 1) state = g_blend_add;
    if (mode == 2) state = g_blend_subtract;
    if (mode == 3) state = g_blend_multiply;
    g_device->m_immediate_context->OMSetBlendState(state, kBlendFactor, kSampleMask);
}

}  // namespace Orvin::D3D11
