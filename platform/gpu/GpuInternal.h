#pragma once

// Layer-internal declarations: OpenGL and SDL types. Only files of
// platform/gpu (and the platform window layer) include this header.

#include <SDL.h>
#include <epoxy/gl.h>

#include <string>
#include <vector>

#include "platform/gpu/GpuTypes.h"

namespace Platform {
namespace Gpu {

class C_GpuContext;
class C_GpuVertexShader;
class C_GpuPixelShader;

// One attribute input of a linked program or of a vertex shader.
struct S_GpuAttribute {
    std::string m_name;
    GLint m_location = -1;
    GLenum m_type = 0;
};

// A uniform block of a linked program and the constant-buffer slot feeding it.
struct S_GpuBlock {
    bool m_vertex_stage = true;
    std::uint32_t m_slot = 0;
    GLuint m_binding = 0;
    GLint m_data_size = 0;
};

// A vertex and a pixel shader linked together, made on the first draw that
// uses the pair.
struct S_GpuProgram {
    const C_GpuVertexShader* m_vertex_shader = nullptr;
    const C_GpuPixelShader* m_pixel_shader = nullptr;
    GLuint m_program = 0;
    bool m_linked = false;
    std::vector<S_GpuAttribute> m_attributes;
    std::vector<S_GpuBlock> m_blocks;
    std::vector<GLint> m_texture_units;
};

struct S_GpuDeviceState {
    SDL_Window* m_own_window = nullptr;      // hidden window the context is first made on
    SDL_Window* m_present_window = nullptr;  // the swap chain's window once there is one
    SDL_GLContext m_gl_context = nullptr;
    eDriverType m_driver_type = DRIVER_TYPE_UNKNOWN;
    eFeatureLevel m_feature_level = FEATURE_LEVEL_NONE;
    C_GpuContext* m_context = nullptr;  // not owning; cleared when the context goes
    GLuint m_vertex_array = 0;
    GLuint m_enabled_attributes = 0;    // bit mask of the vertex array's enabled attribute arrays
    GLuint m_transparent_texture = 0;   // sampled for a null texture view
    GLuint m_default_sampler = 0;       // used for a null sampler
    GLuint m_zero_buffer = 0;           // read by a uniform block with no buffer bound
    GLint m_zero_buffer_size = 0;
    std::vector<S_GpuProgram> m_programs;
    bool m_anisotropy = false;
    bool m_mirror_clamp = false;
};

// The pixel-transfer description of a texture format.
struct S_GlFormat {
    eFormat m_format;
    GLenum m_internal_format;
    GLenum m_pixel_format;
    GLenum m_pixel_type;
    std::uint32_t m_bytes_per_pixel;
    GLint m_swizzle[4];
};

// The texture format table entry, or null when the format cannot be a texture.
const S_GlFormat* FindGlTextureFormat(eFormat format);

// The linked program of the pair (linked on first use; m_linked false when
// linking failed).
S_GpuProgram* FindProgram(S_GpuDeviceState& state, const C_GpuVertexShader* vertex_shader,
                          const C_GpuPixelShader* pixel_shader);

// Drops every linked program that uses the shader (the shader is going away).
void ForgetPrograms(S_GpuDeviceState& state, const void* shader);

// Clears GL errors left behind, so a later check sees only its own.
inline void ClearGlErrors() {
    while (glGetError() != GL_NO_ERROR) {
    }
}


}  // namespace Gpu
}  // namespace Platform
