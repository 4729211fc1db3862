/*
 * Declares the object through which the engine sets state and draws. Setters fill the private
 * members, and Draw and DrawIndexed read them through PrepareDraw, which calls the Bind and Apply
 * helpers. Callers may therefore bind in any order, as long as everything is in place before the
 * draw. Bindings stay until replaced, and the get methods let a caller save them and put them back
 * later.
 */
#pragma once

// The immediate context: bindings, buffer updates, draws and clears. It holds
// a reference on everything bound, as the engine expects of it.

#include <cstdint>

#include "platform/gpu/GpuObject.h"
#include "platform/gpu/GpuTypes.h"

namespace Platform {
namespace Gpu {

class C_GpuBuffer;
class C_GpuInputLayout;
class C_GpuVertexShader;
class C_GpuPixelShader;
class C_GpuShaderResourceView;
class C_GpuSamplerState;
class C_GpuRasterizerState;
class C_GpuDepthStencilState;
class C_GpuBlendState;
class C_GpuRenderTargetView;
class C_GpuDepthStencilView;
struct S_GpuProgram;

// Slots at or beyond these limits are ignored when set. The get methods for constant buffers,
// views and samplers return null for them.
constexpr std::uint32_t kVertexBufferSlots = 16;
constexpr std::uint32_t kTextureSlots = 16;
constexpr std::uint32_t kContextConstantSlots = 4;

class C_GpuContext : public C_GpuDeviceChild {
public:
    explicit C_GpuContext(C_GpuDevice* device);

    void IASetInputLayout(C_GpuInputLayout* layout);
    void IASetPrimitiveTopology(ePrimitiveTopology topology);
    // The three arrays run in parallel, one entry per slot from start_slot on. A null buffers
    // array unbinds the slots.
    void IASetVertexBuffers(std::uint32_t start_slot, std::uint32_t count, C_GpuBuffer* const* buffers,
                            const std::uint32_t* strides, const std::uint32_t* offsets);
    void IASetIndexBuffer(C_GpuBuffer* buffer, eFormat format, std::uint32_t offset);
    // The class instances and their count are accepted but not used.
    void VSSetShader(C_GpuVertexShader* shader, void* const* class_instances, std::uint32_t instance_count);
    void PSSetShader(C_GpuPixelShader* shader, void* const* class_instances, std::uint32_t instance_count);
    void VSSetConstantBuffers(std::uint32_t start_slot, std::uint32_t count, C_GpuBuffer* const* buffers);
    void PSSetConstantBuffers(std::uint32_t start_slot, std::uint32_t count, C_GpuBuffer* const* buffers);
    void PSSetShaderResources(std::uint32_t start_slot, std::uint32_t count, C_GpuShaderResourceView* const* views);
    void PSSetSamplers(std::uint32_t start_slot, std::uint32_t count, C_GpuSamplerState* const* samplers);
    void RSSetState(C_GpuRasterizerState* state);
    void RSSetViewports(std::uint32_t count, const S_Viewport* viewports);
    void OMSetDepthStencilState(C_GpuDepthStencilState* state, std::uint32_t stencil_reference);
    void OMSetBlendState(C_GpuBlendState* state, const float blend_factor[4], std::uint32_t sample_mask);
    void OMSetRenderTargets(std::uint32_t count, C_GpuRenderTargetView* const* views, C_GpuDepthStencilView* depth_view);

    // Maps a whole DYNAMIC buffer for writing: subresource and flags must be 0, and a constant
    // buffer accepts only the discarding map type. A successful call has to be paired with Unmap.
    GpuResult Map(C_GpuResource* resource, std::uint32_t subresource, eMap map_type, std::uint32_t flags,
                  S_MappedSubresource* mapped);
    void Unmap(C_GpuResource* resource, std::uint32_t subresource);
    // Replaces a DEFAULT buffer's contents whole (no box).
    void UpdateSubresource(C_GpuResource* resource, std::uint32_t subresource, const void* box, const void* data,
                           std::uint32_t row_pitch, std::uint32_t depth_pitch);

    void Draw(std::uint32_t vertex_count, std::uint32_t start_vertex);
    // start_index counts indices from the offset given to IASetIndexBuffer, and base_vertex is
    // added to each index before the vertex is fetched.
    void DrawIndexed(std::uint32_t index_count, std::uint32_t start_index, std::int32_t base_vertex);

    // Clears ignore the write masks and the bound states.
    void ClearRenderTargetView(C_GpuRenderTargetView* view, const float color[4]);
    void ClearDepthStencilView(C_GpuDepthStencilView* view, std::uint32_t clear_flags, float depth,
                               std::uint8_t stencil);

    // What is bound, each with a reference added (null when nothing is).
    void RSGetState(C_GpuRasterizerState** state);
    void OMGetDepthStencilState(C_GpuDepthStencilState** state, std::uint32_t* stencil_reference);
    void OMGetBlendState(C_GpuBlendState** state, float blend_factor[4], std::uint32_t* sample_mask);
    void VSGetConstantBuffers(std::uint32_t start_slot, std::uint32_t count, C_GpuBuffer** buffers);
    void PSGetConstantBuffers(std::uint32_t start_slot, std::uint32_t count, C_GpuBuffer** buffers);
    void PSGetShaderResources(std::uint32_t start_slot, std::uint32_t count, C_GpuShaderResourceView** views);
    void PSGetSamplers(std::uint32_t start_slot, std::uint32_t count, C_GpuSamplerState** samplers);
    void RSGetViewports(std::uint32_t* count, S_Viewport* viewports);

private:
    // Private, so code outside the class can neither delete a context directly nor create one on
    // the stack. Lets go of everything still bound.
    ~C_GpuContext() override;

    struct S_VertexBufferBinding {
        C_GpuBuffer* m_buffer = nullptr;
        std::uint32_t m_stride = 0;
        std::uint32_t m_offset = 0;
    };

    // Makes GL match the bound state for a draw; false when the draw cannot
    // draw anything (no program, no matching layout, a buffer still mapped).
    bool PrepareDraw(std::uint32_t* gl_mode);
    // The part of Map for buffers whose storage stays mapped. Map has checked the arguments before
    // calling it.
    GpuResult MapPersistent(C_GpuBuffer* buffer, eMap map_type, S_MappedSubresource* mapped);
    // Takes the program as non-const because the layout match is looked up through it.
    bool BindVertexInputs(S_GpuProgram& program);
    void BindConstantBuffers(const S_GpuProgram& program);
    void BindTextures(const S_GpuProgram& program);
    void ApplyViewport();

    C_GpuInputLayout* m_input_layout = nullptr;
    ePrimitiveTopology m_topology = PRIMITIVE_TOPOLOGY_UNDEFINED;
    S_VertexBufferBinding m_vertex_buffers[kVertexBufferSlots];
    C_GpuBuffer* m_index_buffer = nullptr;
    eFormat m_index_format = FORMAT_UNKNOWN;
    // In bytes, not in indices.
    std::uint32_t m_index_offset = 0;
    C_GpuVertexShader* m_vertex_shader = nullptr;
    C_GpuPixelShader* m_pixel_shader = nullptr;
    // The two stages have separate slots, so a buffer needed by both has to be bound to each.
    C_GpuBuffer* m_vs_constant_buffers[kContextConstantSlots] = {};
    C_GpuBuffer* m_ps_constant_buffers[kContextConstantSlots] = {};
    C_GpuShaderResourceView* m_ps_views[kTextureSlots] = {};
    C_GpuSamplerState* m_ps_samplers[kTextureSlots] = {};
    C_GpuRasterizerState* m_rasterizer = nullptr;
    C_GpuDepthStencilState* m_depth_stencil = nullptr;
    std::uint32_t m_stencil_reference = 0;
    C_GpuBlendState* m_blend = nullptr;
    // Starts at the value that OMSetBlendState also uses for a null factor array.
    float m_blend_factor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::uint32_t m_sample_mask = 0xFFFFFFFFu;
    C_GpuRenderTargetView* m_render_target = nullptr;
    C_GpuDepthStencilView* m_depth_view = nullptr;
    S_Viewport m_viewport;
    // False until the first viewport is set; until then draws leave GL's viewport alone and
    // RSGetViewports reports 0.
    bool m_has_viewport = false;
    // Starts raised so that the first draw applies the rasterizer, depth-stencil and blend states
    // even if none was ever set. Any new code that changes GL's write masks has to raise it too.
    bool m_states_dirty = true;
    // The linked program of the bound shader pair, while the device's list
    // of programs has not changed.
    S_GpuProgram* m_program = nullptr;
    std::uint64_t m_program_generation = 0;
};

}  // namespace Gpu
}  // namespace Platform
