#pragma once

// Layer-internal declarations: OpenGL and SDL types. Only files of
// platform/gpu (and the platform window layer) include this header.

#include <SDL.h>
#include <epoxy/gl.h>

#include <string>
#include <vector>

#include "platform/gpu/GpuGlState.h"
#include "platform/gpu/GpuShader.h"
#include "platform/gpu/GpuStorage.h"
#include "platform/gpu/GpuTypes.h"

namespace Platform {
namespace Gpu {

class C_GpuContext;
class C_GpuVertexShader;
class C_GpuPixelShader;
class C_GpuInputLayout;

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

// Where one attribute of a program reads from in an input layout: the
// element's slot, offset and vertex format.
struct S_GpuAttributeFeed {
    GLuint m_location = 0;
    std::uint32_t m_slot = 0;
    std::uint32_t m_offset = 0;
    S_GpuVertexFormat m_format{};
};

// The attributes of a program matched against one input layout (by the
// layout's serial, never reused), once: false when the layout cannot feed it.
struct S_GpuLayoutMatch {
    std::uint64_t m_layout_serial = 0;
    bool m_valid = false;
    std::vector<S_GpuAttributeFeed> m_feeds;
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
    std::vector<S_GpuLayoutMatch> m_layout_matches;
};

struct S_GpuDeviceState {
    SDL_Window* m_own_window = nullptr;      // hidden window the context is first made on
    SDL_Window* m_present_window = nullptr;  // the swap chain's window once there is one
    SDL_GLContext m_gl_context = nullptr;
    eDriverType m_driver_type = DRIVER_TYPE_UNKNOWN;
    eFeatureLevel m_feature_level = FEATURE_LEVEL_NONE;
    C_GpuContext* m_context = nullptr;  // not owning; cleared when the context goes
    GLuint m_vertex_array = 0;
    GLuint m_transparent_texture = 0;   // sampled for a null texture view
    GLuint m_default_sampler = 0;       // used for a null sampler
    GLuint m_zero_buffer = 0;           // read by a uniform block with no buffer bound
    GLint m_zero_buffer_size = 0;
    std::vector<S_GpuProgram> m_programs;
    std::uint64_t m_program_generation = 0;  // changes whenever m_programs does
    bool m_anisotropy = false;
    bool m_mirror_clamp = false;
    // Dynamic buffers and constant blocks live in persistently mapped storage
    // where the driver offers it (GL 4.4 or ARB_buffer_storage).
    bool m_buffer_storage = false;
    GLint m_max_texture_size = 0;
    int m_drawable_height = 0;  // of the present window, refreshed where it can change
    S_GlState m_gl;
    C_GpuStoragePool m_storage_pool;
    C_GpuUniformStream m_uniform_stream;
};

// Reads the present window's drawable height again (the window may have
// been resized).
void RefreshDrawableHeight(S_GpuDeviceState& state);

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

// The program's attributes matched against the layout (null: no layout),
// worked out on the first draw with the pair.
const S_GpuLayoutMatch& MatchLayout(S_GpuProgram& program, const C_GpuInputLayout* layout);

// Drops every linked program that uses the shader (the shader is going away).
void ForgetPrograms(S_GpuDeviceState& state, const void* shader);

// Makes the context current on the window unless it already is; false when
// SDL refuses.
bool MakeGlCurrent(SDL_Window* window, SDL_GLContext context);
// SDL may have changed the current context behind the layer (a context made
// or deleted): the next MakeGlCurrent asks SDL again.
void ForgetGlCurrent();

// Clears GL errors left behind, so a later check sees only its own.
inline void ClearGlErrors() {
    while (glGetError() != GL_NO_ERROR) {
    }
}


}  // namespace Gpu
}  // namespace Platform
