/*
 * Turns Direct3D 11 style calls into OpenGL calls. Binding calls are stored in members, and
 * PrepareDraw brings GL in line with them only when a draw arrives, comparing against the GL state
 * remembered in the device so that unchanged values are not sent again. Map, Unmap,
 * UpdateSubresource and the clears act at once instead. Rasterizer, depth-stencil and blend states
 * are applied together behind one dirty flag, which the clears also raise because they change the
 * write masks. Calls that cannot be carried out are dropped quietly, except Map, which returns an
 * error.
 */
#include "platform/gpu/GpuContext.h"

#include <cstring>

#include "platform/gpu/GpuBuffer.h"
#include "platform/gpu/GpuCallLog.h"
#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/GpuDriverTime.h"
#include "platform/gpu/GpuInternal.h"
#include "platform/gpu/GpuSampler.h"
#include "platform/gpu/GpuShader.h"
#include "platform/gpu/GpuState.h"
#include "platform/gpu/GpuSwapChain.h"
#include "platform/gpu/GpuTexture.h"

namespace Platform {
namespace Gpu {

namespace {

// Holds a reference on what is bound to a slot.
template <typename T>
void Rebind(T*& slot, T* value) {
    // Binding the same object again leaves its count alone. Otherwise the new object gains its
    // reference before the old one loses its own, and the slot is already updated when Release
    // runs, so it never points at an object that Release has just destroyed.
    if (slot == value) return;
    if (value != nullptr) value->AddRef();
    T* old = slot;
    slot = value;
    if (old != nullptr) old->Release();
}

// Binds items to slots start_slot on, one logged call each; slots past the
// array are ignored and a null list clears the slots.
template <typename T, std::size_t N>
void RebindSlots(T* (&slots)[N], eGpuCall call, std::uint32_t start_slot, std::uint32_t count, T* const* items) {
    // With 16 slots, start_slot 14 and count 4, items 0 and 1 go to slots 14 and 15, and the other
    // two are neither bound nor logged.
    for (std::uint32_t i = 0; i < count && start_slot + i < N; ++i) {
        T* item = items != nullptr ? items[i] : nullptr;
        LogGpuCall(call, item, start_slot + i);
        Rebind(slots[start_slot + i], item);
    }
}

// The caller owns the added reference and has to release it. A null out pointer means the caller
// does not want this value, and then no reference is taken.
template <typename T>
void GetBound(T* bound, T** out) {
    if (out == nullptr) return;
    *out = bound;
    if (bound != nullptr) bound->AddRef();
}

// What slots start_slot on hold, each with a reference added; null past the array.
template <typename T, std::size_t N>
void GetBoundSlots(T* const (&slots)[N], std::uint32_t start_slot, std::uint32_t count, T** out) {
    // Writes all count entries of out, even those past the slot array, so out needs room for count
    // pointers.
    for (std::uint32_t i = 0; i < count; ++i) GetBound(start_slot + i < N ? slots[start_slot + i] : nullptr, &out[i]);
}

// For a topology without a GL counterpart here, including the initial undefined one, returns false
// and leaves mode untouched; PrepareDraw then drops the draw.
bool GlMode(ePrimitiveTopology topology, std::uint32_t* mode) {
    switch (topology) {
        case PRIMITIVE_TOPOLOGY_POINTLIST: *mode = GL_POINTS; return true;
        case PRIMITIVE_TOPOLOGY_LINELIST: *mode = GL_LINES; return true;
        case PRIMITIVE_TOPOLOGY_LINESTRIP: *mode = GL_LINE_STRIP; return true;
        case PRIMITIVE_TOPOLOGY_TRIANGLELIST: *mode = GL_TRIANGLES; return true;
        case PRIMITIVE_TOPOLOGY_TRIANGLESTRIP: *mode = GL_TRIANGLE_STRIP; return true;
        default: return false;
    }
}

// The dimension is checked before the cast because a C_GpuResource need not be a buffer. Map,
// Unmap and UpdateSubresource treat the null result as a resource they do not handle.
C_GpuBuffer* AsBuffer(C_GpuResource* resource) {
    if (resource == nullptr || resource->GetDimension() != RESOURCE_DIMENSION_BUFFER) return nullptr;
    return static_cast<C_GpuBuffer*>(resource);
}

}  // namespace

C_GpuContext::C_GpuContext(C_GpuDevice* device) : C_GpuDeviceChild(device) {}

C_GpuContext::~C_GpuContext() {
    // Rebinding to null gives back the reference each slot holds. The casts are needed because
    // Rebind deduces T from both arguments, and a bare nullptr has no pointee type to deduce.
    Rebind(m_input_layout, static_cast<C_GpuInputLayout*>(nullptr));
    for (S_VertexBufferBinding& binding : m_vertex_buffers) Rebind(binding.m_buffer, static_cast<C_GpuBuffer*>(nullptr));
    Rebind(m_index_buffer, static_cast<C_GpuBuffer*>(nullptr));
    Rebind(m_vertex_shader, static_cast<C_GpuVertexShader*>(nullptr));
    Rebind(m_pixel_shader, static_cast<C_GpuPixelShader*>(nullptr));
    for (C_GpuBuffer*& buffer : m_vs_constant_buffers) Rebind(buffer, static_cast<C_GpuBuffer*>(nullptr));
    for (C_GpuBuffer*& buffer : m_ps_constant_buffers) Rebind(buffer, static_cast<C_GpuBuffer*>(nullptr));
    for (C_GpuShaderResourceView*& view : m_ps_views) Rebind(view, static_cast<C_GpuShaderResourceView*>(nullptr));
    for (C_GpuSamplerState*& sampler : m_ps_samplers) Rebind(sampler, static_cast<C_GpuSamplerState*>(nullptr));
    Rebind(m_rasterizer, static_cast<C_GpuRasterizerState*>(nullptr));
    Rebind(m_depth_stencil, static_cast<C_GpuDepthStencilState*>(nullptr));
    Rebind(m_blend, static_cast<C_GpuBlendState*>(nullptr));
    Rebind(m_render_target, static_cast<C_GpuRenderTargetView*>(nullptr));
    Rebind(m_depth_view, static_cast<C_GpuDepthStencilView*>(nullptr));
    // The device's state keeps a plain pointer to its context. It is cleared only if it still
    // names this one, so that a different context registered there stays.
    if (m_device->State().m_context == this) m_device->State().m_context = nullptr;
}

void C_GpuContext::IASetInputLayout(C_GpuInputLayout* layout) {
    LogGpuCall(CALL_IA_SET_INPUT_LAYOUT, layout);
    Rebind(m_input_layout, layout);
}

void C_GpuContext::IASetPrimitiveTopology(ePrimitiveTopology topology) {
    LogGpuCall(CALL_IA_SET_PRIMITIVE_TOPOLOGY, nullptr, topology);
    m_topology = topology;
}

// A null strides or offsets array stands for zeros. No dirty flag is needed: BindVertexInputs
// compares the bindings with the GL attribute state at each draw.
void C_GpuContext::IASetVertexBuffers(std::uint32_t start_slot, std::uint32_t count, C_GpuBuffer* const* buffers,
                                      const std::uint32_t* strides, const std::uint32_t* offsets) {
    for (std::uint32_t i = 0; i < count && start_slot + i < kVertexBufferSlots; ++i) {
        S_VertexBufferBinding& binding = m_vertex_buffers[start_slot + i];
        C_GpuBuffer* buffer = buffers != nullptr ? buffers[i] : nullptr;
        binding.m_stride = strides != nullptr ? strides[i] : 0;
        binding.m_offset = offsets != nullptr ? offsets[i] : 0;
        LogGpuCall(CALL_IA_SET_VERTEX_BUFFER, buffer, start_slot + i, binding.m_stride, binding.m_offset);
        Rebind(binding.m_buffer, buffer);
    }
}

// Any format is accepted here. DrawIndexed checks it and draws only with 16-bit or 32-bit unsigned
// indices.
void C_GpuContext::IASetIndexBuffer(C_GpuBuffer* buffer, eFormat format, std::uint32_t offset) {
    LogGpuCall(CALL_IA_SET_INDEX_BUFFER, buffer, format, offset);
    Rebind(m_index_buffer, buffer);
    m_index_format = format;
    m_index_offset = offset;
}

void C_GpuContext::VSSetShader(C_GpuVertexShader* shader, void* const*, std::uint32_t) {
    LogGpuCall(CALL_VS_SET_SHADER, shader);
    // The cached program belongs to the old shader pair, so a different shader drops it and the
    // next PrepareDraw looks the pair up again. The comparison has to come before Rebind
    // overwrites the member.
    if (shader != m_vertex_shader) m_program = nullptr;
    Rebind(m_vertex_shader, shader);
}

void C_GpuContext::PSSetShader(C_GpuPixelShader* shader, void* const*, std::uint32_t) {
    LogGpuCall(CALL_PS_SET_SHADER, shader);
    if (shader != m_pixel_shader) m_program = nullptr;
    Rebind(m_pixel_shader, shader);
}

void C_GpuContext::VSSetConstantBuffers(std::uint32_t start_slot, std::uint32_t count, C_GpuBuffer* const* buffers) {
    RebindSlots(m_vs_constant_buffers, CALL_VS_SET_CONSTANT_BUFFER, start_slot, count, buffers);
}

void C_GpuContext::PSSetConstantBuffers(std::uint32_t start_slot, std::uint32_t count, C_GpuBuffer* const* buffers) {
    RebindSlots(m_ps_constant_buffers, CALL_PS_SET_CONSTANT_BUFFER, start_slot, count, buffers);
}

void C_GpuContext::PSSetShaderResources(std::uint32_t start_slot, std::uint32_t count,
                                        C_GpuShaderResourceView* const* views) {
    RebindSlots(m_ps_views, CALL_PS_SET_SHADER_RESOURCE, start_slot, count, views);
}

void C_GpuContext::PSSetSamplers(std::uint32_t start_slot, std::uint32_t count, C_GpuSamplerState* const* samplers) {
    RebindSlots(m_ps_samplers, CALL_PS_SET_SAMPLER, start_slot, count, samplers);
}

void C_GpuContext::RSSetState(C_GpuRasterizerState* state) {
    LogGpuCall(CALL_RS_SET_STATE, state);
    // The bound object is held, so the same pointer is the same state.
    if (state != m_rasterizer) m_states_dirty = true;
    Rebind(m_rasterizer, state);
}

void C_GpuContext::RSSetViewports(std::uint32_t count, const S_Viewport* viewports) {
    // An empty call keeps the previous viewport and, unlike the other setters, returns before
    // anything is logged. Of several viewports only the first is used.
    if (count == 0 || viewports == nullptr) return;
    m_viewport = viewports[0];
    m_has_viewport = true;
    // ApplyViewport flips the vertical position using the drawable height, so the height is
    // brought up to date along with the viewport.
    RefreshDrawableHeight(m_device->State());
    LogGpuCall(CALL_RS_SET_VIEWPORT, nullptr, static_cast<std::uint32_t>(m_viewport.m_top_left_x),
               static_cast<std::uint32_t>(m_viewport.m_top_left_y), static_cast<std::uint32_t>(m_viewport.m_width),
               static_cast<std::uint32_t>(m_viewport.m_height));
}

void C_GpuContext::OMSetDepthStencilState(C_GpuDepthStencilState* state, std::uint32_t stencil_reference) {
    LogGpuCall(CALL_OM_SET_DEPTH_STENCIL_STATE, state, stencil_reference);
    // The stencil reference counts as part of the state: the same object with another reference
    // has to be applied again.
    if (state != m_depth_stencil || stencil_reference != m_stencil_reference) m_states_dirty = true;
    Rebind(m_depth_stencil, state);
    m_stencil_reference = stencil_reference;
}

void C_GpuContext::OMSetBlendState(C_GpuBlendState* state, const float blend_factor[4], std::uint32_t sample_mask) {
    LogGpuCall(CALL_OM_SET_BLEND_STATE, state, sample_mask);
    if (state != m_blend || sample_mask != m_sample_mask) m_states_dirty = true;
    Rebind(m_blend, state);
    for (int i = 0; i < 4; ++i) {
        // A null factor array stands for 1.0 in each channel. The channels are compared one by
        // one, so a changed factor raises the dirty flag even when the blend object stays the
        // same.
        const float factor = blend_factor != nullptr ? blend_factor[i] : 1.0f;
        if (factor != m_blend_factor[i]) m_states_dirty = true;
        m_blend_factor[i] = factor;
    }
    m_sample_mask = sample_mask;
}

void C_GpuContext::OMSetRenderTargets(std::uint32_t count, C_GpuRenderTargetView* const* views,
                                      C_GpuDepthStencilView* depth_view) {
    // Only the first view is kept; a count of 0 or a null list unbinds it.
    C_GpuRenderTargetView* view = count > 0 && views != nullptr ? views[0] : nullptr;
    LogGpuCall(CALL_OM_SET_RENDER_TARGETS, view, depth_view != nullptr ? 1 : 0);
    Rebind(m_render_target, view);
    Rebind(m_depth_view, depth_view);
    // Raised even for unchanged views. The depth-stencil state is applied differently with and
    // without a depth view, so a change of target can alter it although the state object is the
    // same.
    m_states_dirty = true;
}

// The call is logged before any check, so refused calls appear in the log too. On failure mapped,
// if given, holds a default S_MappedSubresource and the buffer is not marked as mapped by this
// call.
GpuResult C_GpuContext::Map(C_GpuResource* resource, std::uint32_t subresource, eMap map_type, std::uint32_t flags,
                            S_MappedSubresource* mapped) {
    LogGpuCall(CALL_MAP, resource, map_type, subresource);
    if (mapped != nullptr) *mapped = S_MappedSubresource();
    C_GpuBuffer* buffer = AsBuffer(resource);
    // A buffer can be mapped once at a time; a second Map before Unmap is refused.
    if (buffer == nullptr || mapped == nullptr || subresource != 0 || flags != 0 || buffer->IsMapped()) {
        return GPU_E_INVALIDARG;
    }
    const S_BufferDesc& desc = buffer->Desc();
    // Only dynamic buffers are mapped, for writing; a constant buffer is
    // always discarded whole.
    const bool constant = (desc.m_bind_flags & BIND_CONSTANT_BUFFER) != 0;
    if (desc.m_usage != USAGE_DYNAMIC ||
        (map_type != MAP_WRITE_DISCARD && (map_type != MAP_WRITE_NO_OVERWRITE || constant))) {
        return GPU_E_INVALIDARG;
    }
    // Tested after the arguments, so a wrong call still reports GPU_E_INVALIDARG while the fail
    // point is set.
    if (IsGpuFailPointSet(FAIL_MAP)) return GPU_E_FAIL;
    if (buffer->IsPersistent()) return MapPersistent(buffer, map_type, mapped);
    m_device->MakeCurrent();
    // The copy-write target serves only as a handle for the mapping. Using it leaves the array,
    // element and uniform buffer bindings that draws depend on as they were.
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer->GetGlName());
    // Discarding orphans the old storage; not overwriting needs no wait for
    // draws still reading the buffer.
    const GLbitfield access = GL_MAP_WRITE_BIT | (map_type == MAP_WRITE_DISCARD ? GL_MAP_INVALIDATE_BUFFER_BIT
                                                                                : GL_MAP_UNSYNCHRONIZED_BIT);
    void* data = glMapBufferRange(GL_COPY_WRITE_BUFFER, 0, desc.m_byte_width, access);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    if (data == nullptr) return GPU_E_OUTOFMEMORY;
    // Marked only once GL has returned a pointer. Until Unmap clears the mark, draws that take
    // vertices or indices from this buffer are dropped and UpdateSubresource ignores it.
    buffer->SetMapped(true);
    mapped->m_data = data;
    mapped->m_row_pitch = desc.m_byte_width;
    mapped->m_depth_pitch = desc.m_byte_width;
    return GPU_OK;
}

// Not overwriting writes where the storage is mapped already. Discarding
// moves the buffer to other storage, as a driver renames a discarded buffer:
// the draws queued before keep reading the old contents.
GpuResult C_GpuContext::MapPersistent(C_GpuBuffer* buffer, eMap map_type, S_MappedSubresource* mapped) {
    if (map_type == MAP_WRITE_DISCARD) {
        S_GpuDeviceState& state = m_device->State();
        m_device->MakeCurrent();
        S_GpuStorage fresh;
        // The new storage is acquired before the old is retired, so when the pool has none to
        // give, the buffer keeps its current storage and contents and stays unmapped.
        if (!state.m_storage_pool.Acquire(buffer->Desc().m_byte_width, nullptr, &fresh)) return GPU_E_OUTOFMEMORY;
        state.m_storage_pool.Retire(buffer->Storage());
        buffer->SetStorage(fresh);
    }
    // Both map types end here. For no-overwrite the pointer is that of the storage already in use,
    // and no GL call was needed; the caller must keep away from ranges that queued draws still
    // read.
    buffer->SetMapped(true);
    mapped->m_data = buffer->Storage().m_data;
    mapped->m_row_pitch = buffer->Desc().m_byte_width;
    mapped->m_depth_pitch = buffer->Desc().m_byte_width;
    return GPU_OK;
}

void C_GpuContext::Unmap(C_GpuResource* resource, std::uint32_t subresource) {
    LogGpuCall(CALL_UNMAP, resource, subresource);
    C_GpuBuffer* buffer = AsBuffer(resource);
    // Unmapping something that is not mapped does nothing, so an Unmap after a failed Map has no
    // effect.
    if (buffer == nullptr || !buffer->IsMapped() || subresource != 0) return;
    if (buffer->IsPersistent()) {
        // Coherent storage: the writes need no flush.
        buffer->SetMapped(false);
        return;
    }
    // The GL mapping has to end before a draw reads the buffer, and the mark is cleared only after
    // that.
    m_device->MakeCurrent();
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer->GetGlName());
    glUnmapBuffer(GL_COPY_WRITE_BUFFER);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    buffer->SetMapped(false);
}

// Works on buffers only, so the two pitches go unused. The data has to hold the buffer's full byte
// width, since the whole buffer is replaced; a call with a box is ignored rather than treated as a
// partial update.
void C_GpuContext::UpdateSubresource(C_GpuResource* resource, std::uint32_t subresource, const void* box,
                                     const void* data, std::uint32_t, std::uint32_t) {
    LogGpuCall(CALL_UPDATE_SUBRESOURCE, resource, subresource);
    C_GpuBuffer* buffer = AsBuffer(resource);
    if (buffer == nullptr || subresource != 0 || box != nullptr || data == nullptr || buffer->IsMapped()) return;
    S_BufferDesc desc;
    buffer->GetDesc(&desc);
    // Dynamic buffers are written through Map instead; between them the two paths handle DEFAULT
    // and DYNAMIC usage and refuse the rest.
    if (desc.m_usage != USAGE_DEFAULT) return;
    m_device->MakeCurrent();
    S_GpuDeviceState& state = m_device->State();
    const bool constant = (desc.m_bind_flags & BIND_CONSTANT_BUFFER) != 0;
    if (constant && state.m_buffer_storage) {
        // Each update gets its own range of the constant stream, as a driver
        // renames a constant buffer: no wait for the draws still reading the
        // previous contents.
        GLuint name = 0;
        std::uint32_t offset = 0;
        // The buffer then only remembers where in the stream its contents are. BindConstantBuffers
        // reads that name and offset at each draw, so an update after binding takes effect without
        // binding again. If the write fails, control falls through to the buffer's own storage.
        if (state.m_uniform_stream.Write(state.m_storage_pool, data, desc.m_byte_width, &name, &offset)) {
            buffer->SetStreamSource(name, offset);
            return;
        }
    }
    // An earlier update may have left the buffer pointing into the stream, so it is turned back to
    // its own GL object before that object is filled.
    buffer->SetStreamSource(buffer->OwnGlName(), 0);
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer->OwnGlName());
    if (constant) {
        // New storage for the whole block instead of waiting for the draws
        // that read the old one.
        glBufferData(GL_COPY_WRITE_BUFFER, desc.m_byte_width, data, GL_DYNAMIC_DRAW);
    } else {
        // Keeps the storage and replaces its bytes; GL orders this after the draws already issued,
        // so those still see the old contents.
        glBufferSubData(GL_COPY_WRITE_BUFFER, 0, desc.m_byte_width, data);
    }
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

// Runs at each draw rather than in RSSetViewports, so a new drawable height moves the viewport
// even when the engine does not set it again. Without a viewport or a present window GL's viewport
// stays as it is.
void C_GpuContext::ApplyViewport() {
    S_GpuDeviceState& state = m_device->State();
    if (!m_has_viewport || state.m_present_window == nullptr) return;
    // The viewport's top edge is measured from the top of the window, GL's
    // from the bottom.
    S_GlViewport viewport;
    viewport.m_x = static_cast<int>(m_viewport.m_top_left_x);
    viewport.m_width = static_cast<int>(m_viewport.m_width);
    viewport.m_height = static_cast<int>(m_viewport.m_height);
    // In a window 720 pixels high, a viewport with top 0 and height 600 gets y = 720 - 0 - 600 =
    // 120, which leaves the free strip at the bottom.
    viewport.m_y = state.m_drawable_height - static_cast<int>(m_viewport.m_top_left_y) - viewport.m_height;
    S_GlState& gl = state.m_gl;
    // Set records the value and tells whether GL needs the call; a glViewport made elsewhere
    // without going through it would leave the record wrong.
    if (gl.m_viewport.Set(viewport)) glViewport(viewport.m_x, viewport.m_y, viewport.m_width, viewport.m_height);
    const std::array<double, 2> range = {m_viewport.m_min_depth, m_viewport.m_max_depth};
    if (gl.m_depth_range.Set(range)) glDepthRange(range[0], range[1]);
}

// Feeds the program's vertex inputs from the bound buffers as the matched layout prescribes. False
// means the draw must be dropped: the layout does not fit the program, or a needed buffer is still
// mapped.
bool C_GpuContext::BindVertexInputs(S_GpuProgram& program) {
    const S_GpuLayoutMatch& match = MatchLayout(program, m_input_layout);
    if (!match.m_valid) return false;
    S_GlState& gl = m_device->State().m_gl;
    // Bit n stands for attribute location n. Inputs skipped below keep their bit at 0 and so end
    // up disabled, which makes GL supply the constant attribute value.
    GLuint wanted = 0;
    for (const S_GpuAttributeFeed& feed : match.m_feeds) {
        const S_VertexBufferBinding& binding = m_vertex_buffers[feed.m_slot];
        if (binding.m_buffer == nullptr || feed.m_location >= kGlAttributes) continue;  // reads the default input
        if (binding.m_buffer->IsMapped()) return false;
        S_GlAttributePointer pointer;
        pointer.m_buffer = binding.m_buffer->GetGlName();
        pointer.m_components = feed.m_format.m_components;
        pointer.m_type = feed.m_format.m_gl_type;
        pointer.m_normalized = feed.m_format.m_normalized;
        pointer.m_integer = feed.m_format.m_integer;
        pointer.m_stride = static_cast<GLsizei>(binding.m_stride);
        // The byte position of the first element: a binding offset of 64 and a layout offset of 12
        // give 76.
        pointer.m_offset = static_cast<std::uintptr_t>(binding.m_offset) + feed.m_offset;
        if (gl.m_attributes[feed.m_location].Set(pointer)) {
            // glVertexAttribPointer takes its buffer from the array binding at the time of the
            // call, so the right buffer has to be bound first.
            BindGlArrayBuffer(gl, pointer.m_buffer);
            const void* offset = reinterpret_cast<const void*>(pointer.m_offset);
            if (pointer.m_integer) {
                glVertexAttribIPointer(feed.m_location, pointer.m_components, pointer.m_type, pointer.m_stride, offset);
            } else {
                glVertexAttribPointer(feed.m_location, pointer.m_components, pointer.m_type,
                                      pointer.m_normalized ? GL_TRUE : GL_FALSE, pointer.m_stride, offset);
            }
        }
        wanted |= 1u << feed.m_location;
    }
    GLuint& enabled = gl.m_enabled_attributes;
    // Only locations that differ are switched. With locations 0, 1 and 2 enabled (binary 111) and
    // 0 and 2 wanted (101), changed is 010 and only location 1 is disabled.
    const GLuint changed = wanted ^ enabled;
    for (GLuint location = 0; changed >> location != 0; ++location) {
        const GLuint bit = 1u << location;
        if ((changed & bit) == 0) continue;
        if ((wanted & bit) != 0) {
            glEnableVertexAttribArray(location);
        } else {
            glDisableVertexAttribArray(location);
        }
    }
    enabled = wanted;
    return true;
}

// Gives each uniform block of the program the buffer in the slot of its own stage. A block whose
// slot lies beyond the context's slots is treated like one with nothing bound.
void C_GpuContext::BindConstantBuffers(const S_GpuProgram& program) {
    S_GpuDeviceState& state = m_device->State();
    for (const S_GpuBlock& block : program.m_blocks) {
        C_GpuBuffer* buffer = block.m_slot < kContextConstantSlots
                                  ? (block.m_vertex_stage ? m_vs_constant_buffers : m_ps_constant_buffers)[block.m_slot]
                                  : nullptr;
        if (buffer != nullptr) {
            BindGlUniformBuffer(state.m_gl, block.m_binding,
                                S_GlBufferRange{buffer->GetGlName(), buffer->GetGlOffset(), buffer->Desc().m_byte_width});
            continue;
        }
        // Nothing bound reads as zeros.
        if (state.m_zero_buffer_size < block.m_data_size) {
            // One zero-filled buffer serves all unbound blocks and grows to the largest size asked
            // for: if it holds 64 bytes and a block needs 256, it is refilled at 256 under the
            // same name, and smaller blocks go on using it.
            if (state.m_zero_buffer == 0) glGenBuffers(1, &state.m_zero_buffer);
            std::vector<std::uint8_t> zeros(static_cast<std::size_t>(block.m_data_size), 0);
            glBindBuffer(GL_UNIFORM_BUFFER, state.m_zero_buffer);
            glBufferData(GL_UNIFORM_BUFFER, block.m_data_size, zeros.data(), GL_STATIC_DRAW);
            state.m_zero_buffer_size = block.m_data_size;
        }
        BindGlUniformBuffer(state.m_gl, block.m_binding,
                            S_GlBufferRange{state.m_zero_buffer, 0, static_cast<std::uint32_t>(state.m_zero_buffer_size)});
    }
}

// Only the units the program samples are set. A unit without a view gets the device's transparent
// texture and one without a sampler the default sampler, so leftovers from an earlier draw are not
// sampled.
void C_GpuContext::BindTextures(const S_GpuProgram& program) {
    S_GpuDeviceState& state = m_device->State();
    for (const GLint unit : program.m_texture_units) {
        const C_GpuShaderResourceView* view = m_ps_views[unit];
        const C_GpuSamplerState* sampler = m_ps_samplers[unit];
        const GLuint gl_unit = static_cast<GLuint>(unit);
        BindGlTexture(state.m_gl, gl_unit, view != nullptr ? view->Texture()->GetGlName() : state.m_transparent_texture);
        BindGlSampler(state.m_gl, gl_unit, sampler != nullptr ? sampler->GetGlName() : state.m_default_sampler);
    }
}

bool C_GpuContext::PrepareDraw(std::uint32_t* gl_mode) {
    // These checks need no GL, so a draw without a usable topology or shader pair ends before the
    // context is made current.
    if (!GlMode(m_topology, gl_mode) || m_vertex_shader == nullptr || m_pixel_shader == nullptr) return false;
    m_device->MakeCurrent();
    S_GpuDeviceState& state = m_device->State();
    // The generation changes when the device's program list does, after which the cached pointer
    // may no longer be valid and must not be followed.
    if (m_program == nullptr || m_program_generation != state.m_program_generation) {
        m_program = FindProgram(state, m_vertex_shader, m_pixel_shader);
        // Read after the lookup, so that a change made during the lookup does not force another
        // one at the next draw.
        m_program_generation = state.m_program_generation;
    }
    if (m_program == nullptr || !m_program->m_linked) return false;
    // Attribute pointers, enabled attributes and the element buffer binding all belong to the
    // vertex array object, so it has to be bound before any of them is set.
    BindGlVertexArray(state.m_gl, state.m_vertex_array);
    if (!BindVertexInputs(*m_program)) return false;
    UseGlProgram(state.m_gl, m_program->m_program);
    BindConstantBuffers(*m_program);
    BindTextures(*m_program);
    // The flag is cleared only here, after the states were applied; a draw dropped earlier leaves
    // it raised for the next one.
    if (m_states_dirty) {
        ApplyRasterizerState(state.m_gl, m_rasterizer);
        ApplyDepthStencilState(state.m_gl, m_depth_stencil, m_stencil_reference, m_depth_view != nullptr);
        ApplyBlendState(state.m_gl, m_blend, m_blend_factor);
        m_states_dirty = false;
    }
    ApplyViewport();
    return true;
}

void C_GpuContext::Draw(std::uint32_t vertex_count, std::uint32_t start_vertex) {
    LogGpuCall(CALL_DRAW, nullptr, vertex_count, start_vertex);
    std::uint32_t mode = 0;
    if (vertex_count == 0 || !PrepareDraw(&mode)) return;
    // Created after PrepareDraw and alive until the function returns, so its scope covers the GL
    // draw but not the state setup.
    const C_GpuDriverTimer timer;
    glDrawArrays(mode, static_cast<GLint>(start_vertex), static_cast<GLsizei>(vertex_count));
}

void C_GpuContext::DrawIndexed(std::uint32_t index_count, std::uint32_t start_index, std::int32_t base_vertex) {
    // The log holds unsigned arguments, so a negative base vertex appears wrapped: -1 is logged as
    // 4294967295.
    LogGpuCall(CALL_DRAW_INDEXED, nullptr, index_count, start_index, static_cast<std::uint32_t>(base_vertex));
    if (index_count == 0 || m_index_buffer == nullptr || m_index_buffer->IsMapped() ||
        (m_index_format != FORMAT_R32_UINT && m_index_format != FORMAT_R16_UINT)) {
        return;
    }
    std::uint32_t mode = 0;
    if (!PrepareDraw(&mode)) return;
    const std::uint32_t index_size = m_index_format == FORMAT_R32_UINT ? 4 : 2;
    // Has to follow PrepareDraw, because the element buffer binding is stored in the vertex array
    // object bound there.
    BindGlElementBuffer(m_device->State().m_gl, m_index_buffer->GetGlName());
    // With an element buffer bound, GL reads this pointer as a byte offset. For 16-bit indices, a
    // buffer offset of 100 and start index 6 give 100 + 6 * 2 = 112.
    const void* offset =
        reinterpret_cast<const void*>(static_cast<std::uintptr_t>(m_index_offset) + static_cast<std::uintptr_t>(start_index) * index_size);
    const C_GpuDriverTimer timer;
    glDrawElementsBaseVertex(mode, static_cast<GLsizei>(index_count),
                             index_size == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, offset, base_vertex);
}

// The clears set the write masks they need and leave them: the next draw
// applies the bound states again.
void C_GpuContext::ClearRenderTargetView(C_GpuRenderTargetView* view, const float color[4]) {
    LogGpuCall(CALL_CLEAR_RENDER_TARGET_VIEW, view);
    if (view == nullptr || color == nullptr) return;
    m_device->MakeCurrent();
    S_GpuDeviceState& state = m_device->State();
    // A frame starts here: the window may have been resized since the last.
    RefreshDrawableHeight(state);
    // glClear obeys the color mask, so all four channels are opened first; otherwise a blend state
    // that masks channels would leave them uncleared.
    SetGlColorMask(state.m_gl, {true, true, true, true});
    glClearColor(color[0], color[1], color[2], color[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    m_states_dirty = true;
}

void C_GpuContext::ClearDepthStencilView(C_GpuDepthStencilView* view, std::uint32_t clear_flags, float depth,
                                         std::uint8_t stencil) {
    LogGpuCall(CALL_CLEAR_DEPTH_STENCIL_VIEW, view, clear_flags);
    // Without a depth or stencil flag there is nothing to clear, and the bound states stay valid.
    if (view == nullptr || (clear_flags & (CLEAR_DEPTH | CLEAR_STENCIL)) == 0) return;
    m_device->MakeCurrent();
    S_GlState& gl = m_device->State().m_gl;
    GLbitfield bits = 0;
    if ((clear_flags & CLEAR_DEPTH) != 0) {
        // Depth and stencil writes are opened only for the parts being cleared, since glClear
        // obeys these masks as well.
        SetGlDepthMask(gl, true);
        glClearDepth(depth);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if ((clear_flags & CLEAR_STENCIL) != 0) {
        SetGlStencilMask(gl, 0xFF);
        glClearStencil(stencil);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(bits);
    m_states_dirty = true;
}

void C_GpuContext::RSGetState(C_GpuRasterizerState** state) { GetBound(m_rasterizer, state); }

void C_GpuContext::OMGetDepthStencilState(C_GpuDepthStencilState** state, std::uint32_t* stencil_reference) {
    GetBound(m_depth_stencil, state);
    if (stencil_reference != nullptr) *stencil_reference = m_stencil_reference;
}

void C_GpuContext::OMGetBlendState(C_GpuBlendState** state, float blend_factor[4], std::uint32_t* sample_mask) {
    GetBound(m_blend, state);
    if (blend_factor != nullptr) std::memcpy(blend_factor, m_blend_factor, sizeof(m_blend_factor));
    if (sample_mask != nullptr) *sample_mask = m_sample_mask;
}

void C_GpuContext::VSGetConstantBuffers(std::uint32_t start_slot, std::uint32_t count, C_GpuBuffer** buffers) {
    GetBoundSlots(m_vs_constant_buffers, start_slot, count, buffers);
}

void C_GpuContext::PSGetConstantBuffers(std::uint32_t start_slot, std::uint32_t count, C_GpuBuffer** buffers) {
    GetBoundSlots(m_ps_constant_buffers, start_slot, count, buffers);
}

void C_GpuContext::PSGetShaderResources(std::uint32_t start_slot, std::uint32_t count, C_GpuShaderResourceView** views) {
    GetBoundSlots(m_ps_views, start_slot, count, views);
}

void C_GpuContext::PSGetSamplers(std::uint32_t start_slot, std::uint32_t count, C_GpuSamplerState** samplers) {
    GetBoundSlots(m_ps_samplers, start_slot, count, samplers);
}

// On entry count is the room in viewports, on return the number of viewports set, 0 or 1. Passing
// a null array therefore just asks for the number.
void C_GpuContext::RSGetViewports(std::uint32_t* count, S_Viewport* viewports) {
    if (count == nullptr) return;
    if (viewports != nullptr && *count > 0 && m_has_viewport) viewports[0] = m_viewport;
    *count = m_has_viewport ? 1 : 0;
}

}  // namespace Gpu
}  // namespace Platform
