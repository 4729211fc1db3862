/*
 * Creates a device with its OpenGL context and immediate context, and takes the GL side down
 * again. CreateDevice hands a fresh state to TryCreate, which opens a hidden window, checks what
 * the context can do and picks the feature level; on success the state passes to the device, whose
 * destructor undoes it through DestroyGl. One record of the current window and context serves all
 * devices, so code that switches or deletes a context without MakeGlCurrent has to call
 * ForgetGlCurrent.
 */
#include "platform/gpu/GpuDevice.h"

#include <cstring>

#include "platform/DebugOutput.h"
#include "platform/gpu/GpuCallLog.h"
#include "platform/gpu/GpuContext.h"
#include "platform/gpu/GpuInternal.h"
#include "platform/gpu/GpuSwapChain.h"
#include "platform/window/LoadedModules.h"
#include "platform/window/SdlWindowAccess.h"

namespace Platform {
namespace Gpu {

namespace {

// The renderer string carries more than the bare name, so a substring is enough. No string counts
// as software, which makes TryCreate refuse a hardware device when GL does not say what it runs
// on.
bool IsSoftwareRenderer(const char* renderer) {
    if (renderer == nullptr) return true;
    static const char* const software[] = {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"};
    for (const char* name : software) {
        if (std::strstr(renderer, name) != nullptr) return true;
    }
    return false;
}

// The highest level a context with this largest texture size can offer.
eFeatureLevel LevelForTextureSize(GLint max_texture_size) {
    // 10_0 and 9_1 are not returned, but TryCreate compares with <=, so they can still be granted:
    // a size of 8192 gives 10_1, which covers a request for 10_0. This relies on the enum values
    // rising with the level.
    if (max_texture_size >= 16384) return FEATURE_LEVEL_11_0;
    if (max_texture_size >= 8192) return FEATURE_LEVEL_10_1;
    if (max_texture_size >= 4096) return FEATURE_LEVEL_9_3;
    return FEATURE_LEVEL_9_2;
}

SDL_Window* g_current_window = nullptr;
SDL_GLContext g_current_context = nullptr;
std::uint64_t g_current_release_count = 0;

// Also cleans up after a TryCreate that stopped halfway: a name is deleted only if it was made,
// and the context and window are nulled, so a second call does nothing. GL objects go first while
// their context is current, then the context, then its window.
void DestroyGl(S_GpuDeviceState& state) {
    if (state.m_gl_context != nullptr) {
        MakeGlCurrent(state.m_own_window, state.m_gl_context);
        // The stream's release is handed the pool, so the pool has to be released after it.
        state.m_uniform_stream.Release(state.m_storage_pool);
        state.m_storage_pool.Release();
        if (state.m_vertex_array != 0) glDeleteVertexArrays(1, &state.m_vertex_array);
        if (state.m_transparent_texture != 0) glDeleteTextures(1, &state.m_transparent_texture);
        if (state.m_default_sampler != 0) glDeleteSamplers(1, &state.m_default_sampler);
        if (state.m_zero_buffer != 0) glDeleteBuffers(1, &state.m_zero_buffer);
        for (S_GpuProgram& program : state.m_programs) {
            if (program.m_program != 0) glDeleteProgram(program.m_program);
        }
        state.m_programs.clear();
        SDL_GL_MakeCurrent(state.m_own_window, nullptr);
        SDL_GL_DeleteContext(state.m_gl_context);
        // A later context may get the same address; without this it could be taken for the one
        // already current.
        ForgetGlCurrent();
        state.m_gl_context = nullptr;
    }
    if (state.m_own_window != nullptr) {
        SDL_DestroyWindow(state.m_own_window);
        state.m_own_window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

// The objects every draw relies on: the vertex array (core profile draws need
// one), the 1 x 1 transparent texture a null view samples, and the sampler a
// null sampler stands for (linear, clamped, unlimited level-of-detail range).
void CreateDefaults(S_GpuDeviceState& state) {
    glGenVertexArrays(1, &state.m_vertex_array);
    BindGlVertexArray(state.m_gl, state.m_vertex_array);

    const unsigned char transparent[4] = {0, 0, 0, 0};
    glGenTextures(1, &state.m_transparent_texture);
    BindGlTextureHere(state.m_gl, state.m_transparent_texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, transparent);
    BindGlTextureHere(state.m_gl, 0);

    glGenSamplers(1, &state.m_default_sampler);
    glSamplerParameteri(state.m_default_sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(state.m_default_sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(state.m_default_sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(state.m_default_sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(state.m_default_sampler, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);

    // Direct3D conventions: depth 0 ... 1 in clip space, upper-left origin of
    // the viewport is handled when the viewport is set.
    glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    glDisable(GL_FRAMEBUFFER_SRGB);
}

// On success the context is left current on the hidden window and the state is filled. A failure
// returns with the window, the context and the video subsystem given back, so the caller only has
// to delete the state.
GpuResult TryCreate(eDriverType driver_type, const eFeatureLevel* levels, std::uint32_t level_count,
                    S_GpuDeviceState& state) {
    if (driver_type == DRIVER_TYPE_HARDWARE && IsGpuFailPointSet(FAIL_CREATE_DEVICE_HARDWARE)) return GPU_E_FAIL;
    if (driver_type == DRIVER_TYPE_WARP && IsGpuFailPointSet(FAIL_CREATE_DEVICE_WARP)) return GPU_E_FAIL;
    if (driver_type != DRIVER_TYPE_HARDWARE && driver_type != DRIVER_TYPE_WARP) return GPU_E_UNSUPPORTED;

    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return GPU_E_FAIL;
    SetGlFramebufferAttributes();
    // 1 demands an accelerated visual; -1 leaves the choice to SDL, so WARP accepts hardware as
    // well.
    SDL_GL_SetAttribute(SDL_GL_ACCELERATED_VISUAL, driver_type == DRIVER_TYPE_HARDWARE ? 1 : -1);
    state.m_own_window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (state.m_own_window == nullptr) {
        // DestroyGl gives up the subsystem only along with a window, so it is done here.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return GPU_E_FAIL;
    }
    state.m_gl_context = SDL_GL_CreateContext(state.m_own_window);
    KeepLoadedModulesForLeakCheck();
    // SDL_GL_CreateContext makes the new context current itself, which the record does not see.
    ForgetGlCurrent();
    if (state.m_gl_context == nullptr || SDL_GL_MakeCurrent(state.m_own_window, state.m_gl_context) != 0) {
        DestroyGl(state);
        return GPU_E_FAIL;
    }
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const bool clip_control = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
    // Epoxy gives the version as major times ten plus minor, so 33 is OpenGL 3.3. Clip control is
    // required because CreateDefaults calls glClipControl.
    if (epoxy_gl_version() < 33 || !clip_control ||
        (driver_type == DRIVER_TYPE_HARDWARE && IsSoftwareRenderer(renderer))) {
        DestroyGl(state);
        return GPU_E_UNSUPPORTED;
    }
    GLint max_texture_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_texture_size);
    state.m_max_texture_size = max_texture_size;
    const eFeatureLevel capability = LevelForTextureSize(max_texture_size);
    state.m_feature_level = FEATURE_LEVEL_NONE;
    // The caller's order decides, not the highest level: with a texture size of 8192 the
    // capability is 10_1, so {11_0, 10_0, 9_3} skips 11_0 and gives 10_0, while {9_3, 10_0} gives
    // 9_3.
    for (std::uint32_t i = 0; i < level_count; ++i) {
        if (levels[i] <= capability) {
            state.m_feature_level = levels[i];
            break;
        }
    }
    if (state.m_feature_level == FEATURE_LEVEL_NONE) {
        DestroyGl(state);
        return GPU_E_UNSUPPORTED;
    }
    state.m_driver_type = driver_type;
    state.m_anisotropy = epoxy_gl_version() >= 46 || epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                         epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
    state.m_mirror_clamp = epoxy_gl_version() >= 44 || epoxy_has_gl_extension("GL_ARB_texture_mirror_clamp_to_edge");
    state.m_buffer_storage = (epoxy_gl_version() >= 44 || epoxy_has_gl_extension("GL_ARB_buffer_storage")) &&
                             !IsGpuFailPointSet(FAIL_BUFFER_STORAGE);
    GLint uniform_alignment = 256;
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &uniform_alignment);
    state.m_uniform_stream.SetAlignment(static_cast<std::uint32_t>(uniform_alignment));
    CreateDefaults(state);
    return GPU_OK;
}

}  // namespace

GpuResult CreateDevice(eDriverType driver_type, std::uint32_t /*flags*/, const eFeatureLevel* feature_levels,
                       std::uint32_t feature_level_count, std::uint32_t /*sdk_version*/, C_GpuDevice** device,
                       eFeatureLevel* obtained_level, C_GpuContext** context) {
    // The three outputs are optional and are cleared first, so a failed call leaves null pointers
    // and no level.
    if (device != nullptr) *device = nullptr;
    if (context != nullptr) *context = nullptr;
    if (obtained_level != nullptr) *obtained_level = FEATURE_LEVEL_NONE;

    static const eFeatureLevel default_levels[] = {FEATURE_LEVEL_11_0, FEATURE_LEVEL_10_1, FEATURE_LEVEL_10_0,
                                                   FEATURE_LEVEL_9_3,  FEATURE_LEVEL_9_2,  FEATURE_LEVEL_9_1};
    if (feature_levels == nullptr || feature_level_count == 0) {
        feature_levels = default_levels;
        feature_level_count = sizeof(default_levels) / sizeof(default_levels[0]);
    }

    S_GpuDeviceState* state = new S_GpuDeviceState();
    const GpuResult result = TryCreate(driver_type, feature_levels, feature_level_count, *state);
    if (Failed(result)) {
        delete state;
        return result;
    }
    C_GpuDevice* made = new C_GpuDevice(state);
    C_GpuContext* made_context = new C_GpuContext(made);
    state->m_context = made_context;
    // Read before the releases below, as dropping the last reference could end the device and its
    // state.
    if (obtained_level != nullptr) *obtained_level = state->m_feature_level;
    if (context != nullptr) {
        *context = made_context;
    } else {
        made_context->Release();
    }
    if (device != nullptr) {
        *device = made;
    } else {
        made->Release();
    }
    return GPU_OK;
}

C_GpuDevice::C_GpuDevice(S_GpuDeviceState* state) : m_state(state) {}

C_GpuDevice::~C_GpuDevice() {
    DestroyGl(*m_state);
    delete m_state;
}

bool MakeGlCurrent(SDL_Window* window, SDL_GLContext context) {
    // Destroying the current window leaves no context current: the record
    // holds only while no window was destroyed since it was made (the layer's
    // own window forgets it when it goes).
    if (g_current_window == window && g_current_context == context &&
        g_current_release_count == GetSdlWindowReleaseCount()) {
        return true;
    }
    if (SDL_GL_MakeCurrent(window, context) != 0) {
        // After a failed switch it is not certain what is current, so the next call has to ask SDL
        // again.
        ForgetGlCurrent();
        return false;
    }
    g_current_window = window;
    g_current_context = context;
    g_current_release_count = GetSdlWindowReleaseCount();
    return true;
}

void ForgetGlCurrent() {
    g_current_window = nullptr;
    g_current_context = nullptr;
}

void C_GpuDevice::MakeCurrent() {
    // Before there is a present window the hidden one serves, so GL calls work without a swap
    // chain.
    MakeGlCurrent(m_state->m_present_window != nullptr ? m_state->m_present_window : m_state->m_own_window,
                  m_state->m_gl_context);
}

void RefreshDrawableHeight(S_GpuDeviceState& state) {
    if (state.m_present_window == nullptr) return;
    SDL_GL_GetDrawableSize(state.m_present_window, nullptr, &state.m_drawable_height);
}

eFeatureLevel C_GpuDevice::GetFeatureLevel() const { return m_state->m_feature_level; }

eDriverType C_GpuDevice::GetDriverType() const { return m_state->m_driver_type; }

void C_GpuDevice::GetImmediateContext(C_GpuContext** context) {
    if (context == nullptr) return;
    *context = m_state->m_context;
    if (*context != nullptr) (*context)->AddRef();
}

GpuResult C_GpuDevice::CheckMultisampleQualityLevels(eFormat format, std::uint32_t sample_count,
                                                     std::uint32_t* quality_levels) {
    if (quality_levels == nullptr) return GPU_E_INVALIDARG;
    *quality_levels = 0;
    if (IsGpuFailPointSet(FAIL_CHECK_MULTISAMPLE)) return GPU_E_FAIL;
    // The depth format is let through by name, in addition to those the texture lookup finds. An
    // accepted format with 4 samples gives GPU_OK and 0 levels; only 1 sample gives 1.
    if (FindGlTextureFormat(format) == nullptr && format != FORMAT_D24_UNORM_S8_UINT) return GPU_E_INVALIDARG;
    // The back buffer and every texture are single-sampled.
    *quality_levels = sample_count == 1 ? 1 : 0;
    return GPU_OK;
}

GpuResult C_GpuDevice::QueryDxgiDevice(C_GpuDxgiDevice** dxgi_device) {
    if (dxgi_device == nullptr) return GPU_E_POINTER;
    *dxgi_device = nullptr;
    if (IsGpuFailPointSet(FAIL_QUERY_DXGI_DEVICE)) return GPU_E_NOINTERFACE;
    *dxgi_device = new C_GpuDxgiDevice(this);
    return GPU_OK;
}

// Drops the cached programs that use this vertex or pixel shader, matched by address alone. The
// device's context must be current, as the programs are deleted in it.
void ForgetPrograms(S_GpuDeviceState& state, const void* shader) {
    std::vector<S_GpuProgram>& programs = state.m_programs;
    for (std::size_t i = 0; i < programs.size();) {
        if (programs[i].m_vertex_shader == shader || static_cast<const void*>(programs[i].m_pixel_shader) == shader) {
            if (programs[i].m_program != 0) {
                // Otherwise a later program given the same name could be taken as already in use
                // and glUseProgram skipped.
                ForgetGlProgram(state.m_gl, programs[i].m_program);
                glDeleteProgram(programs[i].m_program);
            }
            // The next entry moves into position i, so i is not advanced: removing B at 1 from A,
            // B, C puts C at 1, to be tested next.
            programs.erase(programs.begin() + static_cast<std::ptrdiff_t>(i));
            // Entries behind the removed one have moved, and this count lets a holder of an old
            // position notice.
            ++state.m_program_generation;
        } else {
            ++i;
        }
    }
}

}  // namespace Gpu
}  // namespace Platform
