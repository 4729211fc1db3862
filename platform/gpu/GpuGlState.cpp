/*
 * Marks the recorded bindings of a deleted GL object as unknown, so the next bind of that name
 * goes to GL instead of being taken as already done.
 */
#include "platform/gpu/GpuGlState.h"

namespace Platform {
namespace Gpu {

void ForgetGlBuffer(S_GlState& gl, GLuint buffer) {
    // Name 0 stands for nothing bound, which a delete does not change, so records of 0 are kept.
    if (buffer == 0) return;
    if (gl.m_array_buffer.Is(buffer)) gl.m_array_buffer.Forget();
    if (gl.m_element_buffer.Is(buffer)) gl.m_element_buffer.Forget();
    for (S_Known<S_GlAttributePointer>& attribute : gl.m_attributes) {
        // The known flag is tested first, as a forgotten entry still holds its old value.
        if (attribute.m_known && attribute.m_value.m_buffer == buffer) attribute.Forget();
    }
    for (S_Known<S_GlBufferRange>& range : gl.m_uniform_buffers) {
        if (range.m_known && range.m_value.m_buffer == buffer) range.Forget();
    }
}

void ForgetGlTexture(S_GlState& gl, GLuint texture) {
    if (texture == 0) return;
    for (S_Known<GLuint>& bound : gl.m_textures) {
        if (bound.Is(texture)) bound.Forget();
    }
}

void ForgetGlSampler(S_GlState& gl, GLuint sampler) {
    if (sampler == 0) return;
    for (S_Known<GLuint>& bound : gl.m_samplers) {
        if (bound.Is(sampler)) bound.Forget();
    }
}

void ForgetGlProgram(S_GlState& gl, GLuint program) {
    if (program != 0 && gl.m_program.Is(program)) gl.m_program.Forget();
}

}  // namespace Gpu
}  // namespace Platform
