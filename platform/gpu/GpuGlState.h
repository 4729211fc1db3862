#pragma once

// What the device's GL context has bound and enabled, as far as the layer has
// set it. Every binding the layer makes goes through these helpers, so a draw
// issues only the GL calls that change something. A value that is not known
// (at start, or after GL may have changed it behind the record) is always set.

#include <epoxy/gl.h>

#include <array>
#include <cstdint>

namespace Platform {
namespace Gpu {

// One recorded GL value and whether it is known.
template <typename T>
struct S_Known {
    T m_value{};
    bool m_known = false;

    // Records the value; true when GL has to be told (it differs or was not known).
    bool Set(const T& value) {
        if (m_known && m_value == value) return false;
        m_value = value;
        m_known = true;
        return true;
    }
    void Forget() { m_known = false; }
    bool Is(const T& value) const { return m_known && m_value == value; }
};

// Where one vertex attribute reads from.
struct S_GlAttributePointer {
    GLuint m_buffer = 0;
    GLint m_components = 0;
    GLenum m_type = 0;
    bool m_normalized = false;
    bool m_integer = false;
    GLsizei m_stride = 0;
    std::uintptr_t m_offset = 0;

    bool operator==(const S_GlAttributePointer& other) const {
        return m_buffer == other.m_buffer && m_components == other.m_components && m_type == other.m_type &&
               m_normalized == other.m_normalized && m_integer == other.m_integer && m_stride == other.m_stride &&
               m_offset == other.m_offset;
    }
};

// A range of a buffer bound to a uniform-block binding point.
struct S_GlBufferRange {
    GLuint m_buffer = 0;
    std::uint32_t m_offset = 0;
    std::uint32_t m_size = 0;

    bool operator==(const S_GlBufferRange& other) const {
        return m_buffer == other.m_buffer && m_offset == other.m_offset && m_size == other.m_size;
    }
};

struct S_GlStencilFace {
    GLenum m_func = GL_ALWAYS;
    GLint m_reference = 0;
    GLuint m_read_mask = 0xFF;
    GLenum m_fail = GL_KEEP;
    GLenum m_depth_fail = GL_KEEP;
    GLenum m_pass = GL_KEEP;

    bool operator==(const S_GlStencilFace& other) const {
        return m_func == other.m_func && m_reference == other.m_reference && m_read_mask == other.m_read_mask &&
               m_fail == other.m_fail && m_depth_fail == other.m_depth_fail && m_pass == other.m_pass;
    }
};

struct S_GlBlendFunc {
    GLenum m_src = GL_ONE;
    GLenum m_dest = GL_ZERO;
    GLenum m_src_alpha = GL_ONE;
    GLenum m_dest_alpha = GL_ZERO;

    bool operator==(const S_GlBlendFunc& other) const {
        return m_src == other.m_src && m_dest == other.m_dest && m_src_alpha == other.m_src_alpha &&
               m_dest_alpha == other.m_dest_alpha;
    }
};

struct S_GlViewport {
    GLint m_x = 0;
    GLint m_y = 0;
    GLsizei m_width = 0;
    GLsizei m_height = 0;

    bool operator==(const S_GlViewport& other) const {
        return m_x == other.m_x && m_y == other.m_y && m_width == other.m_width && m_height == other.m_height;
    }
};

constexpr std::uint32_t kGlAttributes = 32;
constexpr std::uint32_t kGlTextureUnits = 16;
constexpr std::uint32_t kGlUniformBindings = 8;

struct S_GlState {
    S_Known<GLuint> m_program;
    S_Known<GLuint> m_vertex_array;
    S_Known<GLuint> m_array_buffer;
    S_Known<GLuint> m_element_buffer;  // of the device's one vertex array
    S_Known<GLuint> m_active_unit;
    S_Known<GLuint> m_textures[kGlTextureUnits];
    S_Known<GLuint> m_samplers[kGlTextureUnits];
    S_Known<S_GlAttributePointer> m_attributes[kGlAttributes];
    GLuint m_enabled_attributes = 0;  // a new vertex array has every array disabled
    S_Known<S_GlBufferRange> m_uniform_buffers[kGlUniformBindings];

    // Rasterizer.
    S_Known<bool> m_cull;
    S_Known<GLenum> m_cull_face;
    S_Known<GLenum> m_front_face;
    S_Known<GLenum> m_polygon_mode;
    S_Known<bool> m_polygon_offset;
    S_Known<std::array<float, 2>> m_polygon_offset_values;
    S_Known<bool> m_depth_clamp;
    // Depth and stencil.
    S_Known<bool> m_depth_test;
    S_Known<GLenum> m_depth_func;
    S_Known<bool> m_depth_mask;
    S_Known<bool> m_stencil_test;
    S_Known<S_GlStencilFace> m_stencil_faces[2];  // front, back
    S_Known<GLuint> m_stencil_mask;
    // Output merger.
    S_Known<bool> m_blend;
    S_Known<S_GlBlendFunc> m_blend_func;
    S_Known<std::array<GLenum, 2>> m_blend_equation;
    S_Known<std::array<bool, 4>> m_color_mask;
    S_Known<std::array<float, 4>> m_blend_color;
    S_Known<S_GlViewport> m_viewport;
    S_Known<std::array<double, 2>> m_depth_range;
};

inline void SetCapability(S_Known<bool>& known, GLenum capability, bool enabled) {
    if (!known.Set(enabled)) return;
    if (enabled) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}

inline void UseGlProgram(S_GlState& gl, GLuint program) {
    if (gl.m_program.Set(program)) glUseProgram(program);
}

inline void BindGlVertexArray(S_GlState& gl, GLuint vertex_array) {
    if (gl.m_vertex_array.Set(vertex_array)) glBindVertexArray(vertex_array);
}

inline void BindGlArrayBuffer(S_GlState& gl, GLuint buffer) {
    if (gl.m_array_buffer.Set(buffer)) glBindBuffer(GL_ARRAY_BUFFER, buffer);
}

inline void BindGlElementBuffer(S_GlState& gl, GLuint buffer) {
    if (gl.m_element_buffer.Set(buffer)) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
}

inline void SetGlActiveUnit(S_GlState& gl, GLuint unit) {
    if (gl.m_active_unit.Set(unit)) glActiveTexture(GL_TEXTURE0 + unit);
}

// Binds a texture to the active unit (textures are made and read there).
inline void BindGlTextureHere(S_GlState& gl, GLuint texture) {
    if (!gl.m_active_unit.m_known) SetGlActiveUnit(gl, 0);
    const GLuint unit = gl.m_active_unit.m_value;
    if (unit >= kGlTextureUnits) {
        glBindTexture(GL_TEXTURE_2D, texture);
        return;
    }
    if (gl.m_textures[unit].Set(texture)) glBindTexture(GL_TEXTURE_2D, texture);
}

inline void BindGlTexture(S_GlState& gl, GLuint unit, GLuint texture) {
    if (gl.m_textures[unit].Is(texture)) return;
    SetGlActiveUnit(gl, unit);
    gl.m_textures[unit].Set(texture);
    glBindTexture(GL_TEXTURE_2D, texture);
}

inline void BindGlSampler(S_GlState& gl, GLuint unit, GLuint sampler) {
    if (gl.m_samplers[unit].Set(sampler)) glBindSampler(unit, sampler);
}

inline void BindGlUniformBuffer(S_GlState& gl, GLuint binding, const S_GlBufferRange& range) {
    if (binding >= kGlUniformBindings) return;
    if (gl.m_uniform_buffers[binding].Set(range)) {
        glBindBufferRange(GL_UNIFORM_BUFFER, binding, range.m_buffer, range.m_offset, range.m_size);
    }
}

inline void SetGlColorMask(S_GlState& gl, const std::array<bool, 4>& mask) {
    if (gl.m_color_mask.Set(mask)) glColorMask(mask[0], mask[1], mask[2], mask[3]);
}

inline void SetGlDepthMask(S_GlState& gl, bool write) {
    if (gl.m_depth_mask.Set(write)) glDepthMask(write ? GL_TRUE : GL_FALSE);
}

inline void SetGlStencilMask(S_GlState& gl, GLuint mask) {
    if (gl.m_stencil_mask.Set(mask)) glStencilMask(mask);
}

// GL drops a deleted object from every binding of the current context: the
// record does the same, so a new object given the old name is bound afresh.
void ForgetGlBuffer(S_GlState& gl, GLuint buffer);
void ForgetGlTexture(S_GlState& gl, GLuint texture);
void ForgetGlSampler(S_GlState& gl, GLuint sampler);
void ForgetGlProgram(S_GlState& gl, GLuint program);

}  // namespace Gpu
}  // namespace Platform
