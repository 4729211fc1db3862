/*
 * Validates rasterizer, depth-stencil and blend descriptions, wraps them in state objects, and
 * turns those objects into GL state when they are applied. Values are checked at creation, so the
 * translation functions mostly serve as plain lookups. The Apply functions record each setting in
 * the S_GlState they are given and issue the GL call only when its Set reports true, so GL state
 * changed elsewhere must be recorded there too. A null state object means a default-constructed
 * description.
 */
#include "platform/gpu/GpuState.h"

#include "platform/gpu/GpuCallLog.h"
#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/GpuInternal.h"

namespace Platform {
namespace Gpu {

namespace {

bool IsValidComparison(eComparisonFunc func) { return func >= COMPARISON_NEVER && func <= COMPARISON_ALWAYS; }
bool IsValidStencilOp(eStencilOp op) { return op >= STENCIL_OP_KEEP && op <= STENCIL_OP_DECR; }
bool IsValidFaceOps(const S_DepthStencilOpDesc& face) {
    return IsValidStencilOp(face.m_stencil_fail_op) && IsValidStencilOp(face.m_stencil_depth_fail_op) &&
           IsValidStencilOp(face.m_stencil_pass_op) && IsValidComparison(face.m_stencil_func);
}
// The two blend-factor values are tested separately from the range that ends at
// BLEND_SRC_ALPHA_SAT.
bool IsValidBlend(eBlend blend) {
    return (blend >= BLEND_ZERO && blend <= BLEND_SRC_ALPHA_SAT) || blend == BLEND_BLEND_FACTOR ||
           blend == BLEND_INV_BLEND_FACTOR;
}
bool IsValidBlendOp(eBlendOp op) { return op >= BLEND_OP_ADD && op <= BLEND_OP_MAX; }

GLenum GlComparison(eComparisonFunc func) {
    // Indexed directly by the enum's value, so the order must follow the enum. Entry 0 only fills
    // the place before the first comparison.
    static const GLenum table[] = {GL_NEVER, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return func <= COMPARISON_ALWAYS ? table[func] : GL_ALWAYS;
}

GLenum GlStencilOp(eStencilOp op) {
    // Also indexed by enum value. GL_INCR and GL_DECR stop at the ends of the stencil range, while
    // the _WRAP forms at the end of the table roll over, so the two pairs must not be swapped.
    static const GLenum table[] = {GL_KEEP, GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return op <= STENCIL_OP_DECR ? table[op] : GL_KEEP;
}

GLenum GlBlend(eBlend blend) {
    switch (blend) {
        case BLEND_ZERO: return GL_ZERO;
        case BLEND_ONE: return GL_ONE;
        case BLEND_SRC_COLOR: return GL_SRC_COLOR;
        case BLEND_INV_SRC_COLOR: return GL_ONE_MINUS_SRC_COLOR;
        case BLEND_SRC_ALPHA: return GL_SRC_ALPHA;
        case BLEND_INV_SRC_ALPHA: return GL_ONE_MINUS_SRC_ALPHA;
        case BLEND_DEST_ALPHA: return GL_DST_ALPHA;
        case BLEND_INV_DEST_ALPHA: return GL_ONE_MINUS_DST_ALPHA;
        case BLEND_DEST_COLOR: return GL_DST_COLOR;
        case BLEND_INV_DEST_COLOR: return GL_ONE_MINUS_DST_COLOR;
        case BLEND_SRC_ALPHA_SAT: return GL_SRC_ALPHA_SATURATE;
        case BLEND_BLEND_FACTOR: return GL_CONSTANT_COLOR;
        case BLEND_INV_BLEND_FACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    }
    // Reached only for a value outside the cases above. CreateBlendState refuses such factors when
    // blending is enabled, and ApplyBlendState translates none when it is disabled.
    return GL_ONE;
}

GLenum GlBlendOp(eBlendOp op) {
    switch (op) {
        case BLEND_OP_ADD: return GL_FUNC_ADD;
        case BLEND_OP_SUBTRACT: return GL_FUNC_SUBTRACT;
        case BLEND_OP_REV_SUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
        case BLEND_OP_MIN: return GL_MIN;
        case BLEND_OP_MAX: return GL_MAX;
    }
    return GL_FUNC_ADD;
}

}  // namespace

GpuResult C_GpuDevice::CreateRasterizerState(const S_RasterizerDesc* desc, C_GpuRasterizerState** state) {
    if (state != nullptr) *state = nullptr;
    if (desc == nullptr || (desc->m_fill_mode != FILL_SOLID && desc->m_fill_mode != FILL_WIREFRAME) ||
        desc->m_cull_mode < CULL_NONE || desc->m_cull_mode > CULL_BACK) {
        LogGpuCall(CALL_CREATE_RASTERIZER_STATE, nullptr);
        return GPU_E_INVALIDARG;
    }
    // A null out pointer asks only for validation, so a good description returns here before any
    // object is made.
    if (state == nullptr) return GPU_FALSE;
    *state = new C_GpuRasterizerState(this, *desc);
    LogGpuCall(CALL_CREATE_RASTERIZER_STATE, *state);
    return GPU_OK;
}

GpuResult C_GpuDevice::CreateDepthStencilState(const S_DepthStencilDesc* desc, C_GpuDepthStencilState** state) {
    if (state != nullptr) *state = nullptr;
    // The comparisons and stencil operations of both faces are checked even if depth or stencil
    // testing is disabled, so unused fields must hold valid values too.
    if (desc == nullptr ||
        (desc->m_depth_write_mask != DEPTH_WRITE_MASK_ZERO && desc->m_depth_write_mask != DEPTH_WRITE_MASK_ALL) ||
        !IsValidComparison(desc->m_depth_func) || !IsValidFaceOps(desc->m_front_face) ||
        !IsValidFaceOps(desc->m_back_face)) {
        LogGpuCall(CALL_CREATE_DEPTH_STENCIL_STATE, nullptr);
        return GPU_E_INVALIDARG;
    }
    if (state == nullptr) return GPU_FALSE;
    *state = new C_GpuDepthStencilState(this, *desc);
    LogGpuCall(CALL_CREATE_DEPTH_STENCIL_STATE, *state);
    return GPU_OK;
}

GpuResult C_GpuDevice::CreateBlendState(const S_BlendDesc* desc, C_GpuBlendState** state) {
    if (state != nullptr) *state = nullptr;
    // Independent blending is refused because ApplyBlendState reads only the first render target's
    // description.
    bool valid = desc != nullptr && !desc->m_independent_blend_enable;
    if (valid) {
        const S_RenderTargetBlendDesc& target = desc->m_render_target[0];
        // Factors and operations matter only while blending is enabled; a disabled target passes
        // with any values in them.
        valid = !target.m_blend_enable ||
                (IsValidBlend(target.m_src_blend) && IsValidBlend(target.m_dest_blend) &&
                 IsValidBlend(target.m_src_blend_alpha) && IsValidBlend(target.m_dest_blend_alpha) &&
                 IsValidBlendOp(target.m_blend_op) && IsValidBlendOp(target.m_blend_op_alpha));
    }
    if (!valid) {
        LogGpuCall(CALL_CREATE_BLEND_STATE, nullptr);
        return GPU_E_INVALIDARG;
    }
    if (state == nullptr) return GPU_FALSE;
    *state = new C_GpuBlendState(this, *desc);
    LogGpuCall(CALL_CREATE_BLEND_STATE, *state);
    return GPU_OK;
}

void C_GpuRasterizerState::GetDesc(S_RasterizerDesc* desc) const {
    if (desc != nullptr) *desc = m_desc;
}
void C_GpuDepthStencilState::GetDesc(S_DepthStencilDesc* desc) const {
    if (desc != nullptr) *desc = m_desc;
}
void C_GpuBlendState::GetDesc(S_BlendDesc* desc) const {
    if (desc != nullptr) *desc = m_desc;
}

void ApplyRasterizerState(S_GlState& gl, const C_GpuRasterizerState* state) {
    // Declared at function scope because desc may refer to it until the end.
    const S_RasterizerDesc defaults;
    const S_RasterizerDesc& desc = state != nullptr ? state->Desc() : defaults;
    SetCapability(gl.m_cull, GL_CULL_FACE, desc.m_cull_mode != CULL_NONE);
    // With culling off GL ignores the face, so both the GL value and its recorded copy are left as
    // they were.
    if (desc.m_cull_mode != CULL_NONE) {
        const GLenum face = desc.m_cull_mode == CULL_FRONT ? GL_FRONT : GL_BACK;
        if (gl.m_cull_face.Set(face)) glCullFace(face);
    }
    // The window's y axis points up, the screen's down: a triangle that turns
    // clockwise on the screen turns clockwise in GL window coordinates too.
    const GLenum front_face = desc.m_front_counter_clockwise ? GL_CCW : GL_CW;
    if (gl.m_front_face.Set(front_face)) glFrontFace(front_face);
    const GLenum polygon_mode = desc.m_fill_mode == FILL_WIREFRAME ? GL_LINE : GL_FILL;
    if (gl.m_polygon_mode.Set(polygon_mode)) glPolygonMode(GL_FRONT_AND_BACK, polygon_mode);
    const bool offset = desc.m_depth_bias != 0 || desc.m_slope_scaled_depth_bias != 0.0f;
    SetCapability(gl.m_polygon_offset, GL_POLYGON_OFFSET_FILL, offset);
    if (offset) {
        // GL takes the slope factor first and the constant units second: a depth bias of 2 with a
        // slope-scaled bias of 1.5 becomes glPolygonOffset(1.5, 2).
        const std::array<float, 2> values = {desc.m_slope_scaled_depth_bias, static_cast<float>(desc.m_depth_bias)};
        if (gl.m_polygon_offset_values.Set(values)) glPolygonOffset(values[0], values[1]);
    }
    // The sense is inverted: GL's depth clamp replaces clipping at the near and far planes, so it
    // is on exactly when depth clipping is off.
    SetCapability(gl.m_depth_clamp, GL_DEPTH_CLAMP, !desc.m_depth_clip_enable);
}

void ApplyDepthStencilState(S_GlState& gl, const C_GpuDepthStencilState* state, std::uint32_t stencil_reference,
                            bool has_depth_view) {
    const S_DepthStencilDesc defaults;
    const S_DepthStencilDesc& desc = state != nullptr ? state->Desc() : defaults;
    // Without a depth view there is nothing to test against or write to.
    const bool depth = desc.m_depth_enable && has_depth_view;
    SetCapability(gl.m_depth_test, GL_DEPTH_TEST, depth);
    if (depth) {
        const GLenum func = GlComparison(desc.m_depth_func);
        if (gl.m_depth_func.Set(func)) glDepthFunc(func);
    }
    // Writing needs the test enabled, a depth view and the full write mask all at once. The mask
    // is set in every case, since GL applies it to depth clears as well as draws.
    SetGlDepthMask(gl, depth && desc.m_depth_write_mask == DEPTH_WRITE_MASK_ALL);
    const bool stencil = desc.m_stencil_enable && has_depth_view;
    SetCapability(gl.m_stencil_test, GL_STENCIL_TEST, stencil);
    if (stencil) {
        const S_DepthStencilOpDesc* faces[2] = {&desc.m_front_face, &desc.m_back_face};
        const GLenum gl_faces[2] = {GL_FRONT, GL_BACK};
        for (int i = 0; i < 2; ++i) {
            S_GlStencilFace face;
            face.m_func = GlComparison(faces[i]->m_stencil_func);
            // Both faces share the one reference value passed in; their functions and operations
            // may differ.
            face.m_reference = static_cast<GLint>(stencil_reference);
            face.m_read_mask = desc.m_stencil_read_mask;
            face.m_fail = GlStencilOp(faces[i]->m_stencil_fail_op);
            face.m_depth_fail = GlStencilOp(faces[i]->m_stencil_depth_fail_op);
            face.m_pass = GlStencilOp(faces[i]->m_stencil_pass_op);
            // Function and operations of a face are recorded as one value, so a change in any
            // field, such as a new reference, sends both calls for that face.
            if (gl.m_stencil_faces[i].Set(face)) {
                glStencilFuncSeparate(gl_faces[i], face.m_func, face.m_reference, face.m_read_mask);
                glStencilOpSeparate(gl_faces[i], face.m_fail, face.m_depth_fail, face.m_pass);
            }
        }
    }
    // A zero mask blocks all stencil writes when stencil testing is off or there is no depth view.
    SetGlStencilMask(gl, stencil ? desc.m_stencil_write_mask : 0u);
}

void ApplyBlendState(S_GlState& gl, const C_GpuBlendState* state, const float blend_factor[4]) {
    const S_BlendDesc defaults;
    const S_RenderTargetBlendDesc& target = (state != nullptr ? state->Desc() : defaults).m_render_target[0];
    SetCapability(gl.m_blend, GL_BLEND, target.m_blend_enable);
    // While blending is off the factors and equations are not touched, so the recorded values
    // still describe what GL holds when it is enabled again.
    if (target.m_blend_enable) {
        S_GlBlendFunc func;
        func.m_src = GlBlend(target.m_src_blend);
        func.m_dest = GlBlend(target.m_dest_blend);
        func.m_src_alpha = GlBlend(target.m_src_blend_alpha);
        func.m_dest_alpha = GlBlend(target.m_dest_blend_alpha);
        if (gl.m_blend_func.Set(func)) glBlendFuncSeparate(func.m_src, func.m_dest, func.m_src_alpha, func.m_dest_alpha);
        const std::array<GLenum, 2> equation = {GlBlendOp(target.m_blend_op), GlBlendOp(target.m_blend_op_alpha)};
        if (gl.m_blend_equation.Set(equation)) glBlendEquationSeparate(equation[0], equation[1]);
    }
    const std::uint8_t mask = target.m_render_target_write_mask;
    // Bits 0 to 3 allow red, green, blue and alpha: a mask of 7 writes colour but leaves alpha
    // alone. This applies with blending off too.
    SetGlColorMask(gl, {(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0});
    // Copied into an array so that all four components are compared as one value. The caller must
    // pass four floats, even if no factor uses the constant colour.
    const std::array<float, 4> color = {blend_factor[0], blend_factor[1], blend_factor[2], blend_factor[3]};
    if (gl.m_blend_color.Set(color)) glBlendColor(color[0], color[1], color[2], color[3]);
}

}  // namespace Gpu
}  // namespace Platform
