/*
 * Leads from a device through its adapter and factory to a swap chain over an SDL window, makes
 * the views that drawing targets, and reads the drawn frame back. The link between these parts is
 * m_present_window in the device state: CreateSwapChain sets it, ReadFrame reads from it and the
 * swap chain's destructor clears it. The back buffer texture holds no GL name, only a description
 * and the kind that CreateRenderTargetView looks for. Creation methods null the out pointer before
 * their other checks, so a failure never leaves a stale object behind.
 */
#include "platform/gpu/GpuSwapChain.h"

#include <cstring>

#include "platform/gpu/GpuCallLog.h"
#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/GpuInternal.h"
#include "platform/gpu/GpuPresentSystem.h"
#include "platform/gpu/GpuTexture.h"
#include "platform/gpu/SdlPresentSystem.h"
#include "platform/window/SdlWindowAccess.h"

namespace Platform {
namespace Gpu {

GpuResult C_GpuDxgiDevice::GetAdapter(C_GpuAdapter** adapter) {
    if (adapter == nullptr) return GPU_E_INVALIDARG;
    *adapter = nullptr;
    // The fail point is asked only after the arguments pass, so a bad argument reports its own
    // error even while the point is set.
    if (IsGpuFailPointSet(FAIL_GET_ADAPTER)) return GPU_E_FAIL;
    *adapter = new C_GpuAdapter(m_device);
    return GPU_OK;
}

GpuResult C_GpuAdapter::GetParent(C_GpuFactory** factory) {
    if (factory == nullptr) return GPU_E_INVALIDARG;
    *factory = nullptr;
    if (IsGpuFailPointSet(FAIL_GET_FACTORY)) return GPU_E_NOINTERFACE;
    *factory = new C_GpuFactory(m_device);
    return GPU_OK;
}

GpuResult C_GpuFactory::CreateSwapChain(C_GpuDevice* device, const S_SwapChainDesc* desc,
                                        C_GpuSwapChain** swap_chain) {
    if (swap_chain == nullptr) return GPU_E_INVALIDARG;
    *swap_chain = nullptr;
    // The device must be the one this factory was made for. The back buffer is the window's own,
    // so it has to be single-sampled, in one of two 8-bit colour formats and usable as a render
    // target.
    if (device == nullptr || device != m_device || desc == nullptr || desc->m_output_window == nullptr ||
        desc->m_buffer_count == 0 || desc->m_sample_desc.m_count != 1 ||
        (desc->m_buffer_desc.m_format != FORMAT_R8G8B8A8_UNORM && desc->m_buffer_desc.m_format != FORMAT_B8G8R8A8_UNORM) ||
        (desc->m_buffer_usage & USAGE_RENDER_TARGET_OUTPUT) == 0) {
        return GPU_E_INVALIDARG;
    }
    if (IsGpuFailPointSet(FAIL_CREATE_SWAP_CHAIN)) return GPU_E_FAIL;
    SDL_Window* window = GetSdlWindow(desc->m_output_window);
    // SDL can make a GL context current only on a window created with SDL_WINDOW_OPENGL.
    if (window == nullptr || (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) == 0) return GPU_E_INVALIDARG;
    S_GpuDeviceState& state = device->State();
    if (!MakeGlCurrent(window, state.m_gl_context)) {
        // m_present_window has not changed yet, so this goes back to the device's earlier choice
        // of window.
        device->MakeCurrent();
        return GPU_E_FAIL;
    }
    // The caller's description is const, so zero sizes are filled in on a copy: 0 by 0 on a 1280
    // by 720 drawable is recorded as 1280 by 720. A size that is not zero is kept as given, and
    // GetBuffer later reports it.
    S_SwapChainDesc made = *desc;
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    if (made.m_buffer_desc.m_width == 0) made.m_buffer_desc.m_width = static_cast<std::uint32_t>(width);
    if (made.m_buffer_desc.m_height == 0) made.m_buffer_desc.m_height = static_cast<std::uint32_t>(height);
    // The latest swap chain takes over as the device's target; an older one sees in its destructor
    // that the window is no longer its own.
    state.m_present_window = window;
    RefreshDrawableHeight(state);
    *swap_chain = new C_GpuSwapChain(device, made, window);
    return GPU_OK;
}

namespace {

// SDL returns null when no video driver is initialised, which counts as not headless.
bool IsHeadlessVideo() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "offscreen") == 0;
}

}  // namespace

// The pacer is built from *m_present_system and m_headless, so both must stay declared before
// m_pacer in the class: members are initialised in declaration order and destroyed in reverse.
C_GpuSwapChain::C_GpuSwapChain(C_GpuDevice* device, const S_SwapChainDesc& desc, void* window)
    : C_GpuDeviceChild(device),
      m_desc(desc),
      m_window(window),
      m_headless(IsHeadlessVideo()),
      m_present_system(MakeSdlPresentSystem(static_cast<SDL_Window*>(window))),
      m_pacer(*m_present_system, device->State().m_driver_type, m_headless) {}

C_GpuSwapChain::~C_GpuSwapChain() {
    S_GpuDeviceState& state = m_device->State();
    // Another swap chain may have set its own window since, and that one must stay. The pointer is
    // cleared before MakeCurrent so that call no longer finds this window in the state.
    if (state.m_present_window == m_window) {
        state.m_present_window = nullptr;
        m_device->MakeCurrent();
    }
}

// Each call makes a new texture object for the same back buffer. Its GL name is 0, so destroying
// it deletes nothing in GL.
GpuResult C_GpuSwapChain::GetBuffer(std::uint32_t index, C_GpuTexture2D** texture) {
    if (texture == nullptr) return GPU_E_INVALIDARG;
    *texture = nullptr;
    if (index != 0) return GPU_E_INVALIDARG;
    if (IsGpuFailPointSet(FAIL_GET_BUFFER)) return GPU_E_FAIL;
    S_Texture2DDesc desc;
    desc.m_width = m_desc.m_buffer_desc.m_width;
    desc.m_height = m_desc.m_buffer_desc.m_height;
    desc.m_format = m_desc.m_buffer_desc.m_format;
    desc.m_sample_desc = m_desc.m_sample_desc;
    desc.m_bind_flags = BIND_RENDER_TARGET;
    *texture = new C_GpuTexture2D(m_device, desc, C_GpuTexture2D::KIND_BACK_BUFFER, 0);
    return GPU_OK;
}

void C_GpuSwapChain::GetDesc(S_SwapChainDesc* desc) const {
    if (desc != nullptr) *desc = m_desc;
}

// The flags are only logged; the sync interval goes on to the pacer, which does the swap and any
// waiting.
GpuResult C_GpuSwapChain::Present(std::uint32_t sync_interval, std::uint32_t flags) {
    LogGpuCall(CALL_PRESENT, this, sync_interval, flags);
    m_device->MakeCurrent();
    m_pacer.Present(sync_interval);
    // Without a window system the swap submits nothing: the frame's work must
    // still go to the driver, or every buffer discarded by a map keeps its
    // storage until the end of the run.
    if (m_headless) glFlush();
    // Storage retired during the frame becomes reusable once the GPU has
    // finished the frame.
    S_GpuDeviceState& state = m_device->State();
    // The fence has to come after the frame's commands, or storage they still read could be handed
    // out again. A frame that retired nothing sets no fence.
    state.m_storage_pool.EndEpoch();
    // The window may have been resized since the last frame.
    RefreshDrawableHeight(state);
    return GPU_OK;
}

GpuResult C_GpuDevice::CreateRenderTargetView(C_GpuResource* resource, const void* desc,
                                              C_GpuRenderTargetView** view) {
    if (view != nullptr) *view = nullptr;
    if (resource == nullptr || desc != nullptr || resource->GetDimension() != RESOURCE_DIMENSION_TEXTURE2D) {
        return GPU_E_INVALIDARG;
    }
    // The dimension check above is what makes this downcast valid.
    C_GpuTexture2D* texture = static_cast<C_GpuTexture2D*>(resource);
    // Only the window's back buffer can be drawn into.
    if (texture->GetKind() != C_GpuTexture2D::KIND_BACK_BUFFER) return GPU_E_INVALIDARG;
    if (IsGpuFailPointSet(FAIL_CREATE_RENDER_TARGET_VIEW)) return GPU_E_FAIL;
    // A null out pointer asks for validation only: GPU_FALSE means the same call with a pointer
    // would have passed the checks.
    if (view == nullptr) return GPU_FALSE;
    *view = new C_GpuRenderTargetView(this, texture);
    return GPU_OK;
}

GpuResult C_GpuDevice::CreateDepthStencilView(C_GpuResource* resource, const S_DepthStencilViewDesc* desc,
                                              C_GpuDepthStencilView** view) {
    if (view != nullptr) *view = nullptr;
    if (resource == nullptr || resource->GetDimension() != RESOURCE_DIMENSION_TEXTURE2D) return GPU_E_INVALIDARG;
    C_GpuTexture2D* texture = static_cast<C_GpuTexture2D*>(resource);
    if (texture->GetKind() != C_GpuTexture2D::KIND_DEPTH_STENCIL) return GPU_E_INVALIDARG;
    // Without a description the view gets the one depth format there is; a given description must
    // name that same format, a 2D view and mip 0.
    S_DepthStencilViewDesc view_desc;
    view_desc.m_format = FORMAT_D24_UNORM_S8_UINT;
    if (desc != nullptr) {
        if (desc->m_format != FORMAT_D24_UNORM_S8_UINT || desc->m_view_dimension != DSV_DIMENSION_TEXTURE2D ||
            desc->m_mip_slice != 0) {
            return GPU_E_INVALIDARG;
        }
        view_desc = *desc;
    }
    if (IsGpuFailPointSet(FAIL_CREATE_DEPTH_STENCIL_VIEW)) return GPU_E_FAIL;
    if (view == nullptr) return GPU_FALSE;
    *view = new C_GpuDepthStencilView(this, texture, view_desc);
    return GPU_OK;
}

C_GpuRenderTargetView::C_GpuRenderTargetView(C_GpuDevice* device, C_GpuTexture2D* texture)
    : C_GpuDeviceChild(device), m_texture(texture) {
    // The view keeps its texture alive until its destructor releases this reference.
    m_texture->AddRef();
}
C_GpuRenderTargetView::~C_GpuRenderTargetView() { m_texture->Release(); }
void C_GpuRenderTargetView::GetResource(C_GpuResource** resource) {
    if (resource == nullptr) return;
    // The caller receives a reference of its own and has to release it.
    m_texture->AddRef();
    *resource = m_texture;
}

C_GpuDepthStencilView::C_GpuDepthStencilView(C_GpuDevice* device, C_GpuTexture2D* texture,
                                             const S_DepthStencilViewDesc& desc)
    : C_GpuDeviceChild(device), m_texture(texture), m_desc(desc) {
    m_texture->AddRef();
}
C_GpuDepthStencilView::~C_GpuDepthStencilView() { m_texture->Release(); }
void C_GpuDepthStencilView::GetResource(C_GpuResource** resource) {
    if (resource == nullptr) return;
    m_texture->AddRef();
    *resource = m_texture;
}
void C_GpuDepthStencilView::GetDesc(S_DepthStencilViewDesc* desc) const {
    if (desc != nullptr) *desc = m_desc;
}

// Call it before Present, since GL leaves the back buffer's contents undefined after a swap. The
// size comes from the drawable, not from the swap chain's description.
GpuResult ReadFrame(C_GpuDevice* device, S_GpuFrame* frame) {
    if (device == nullptr || frame == nullptr) return GPU_E_INVALIDARG;
    S_GpuDeviceState& state = device->State();
    if (state.m_present_window == nullptr) return GPU_E_FAIL;
    device->MakeCurrent();
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(state.m_present_window, &width, &height);
    frame->m_width = static_cast<std::uint32_t>(width);
    frame->m_height = static_cast<std::uint32_t>(height);
    std::vector<std::uint8_t> bottom_up(static_cast<std::size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // Rows are packed without padding, so each takes exactly width * 4 bytes, as the buffer size
    // and the flip below assume.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
    frame->m_rgba.resize(bottom_up.size());
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // GL returns the bottom row first. With a height of 3, output rows 0, 1 and 2 come from read
    // rows 2, 1 and 0.
    for (int y = 0; y < height; ++y) {
        std::memcpy(&frame->m_rgba[static_cast<std::size_t>(y) * row],
                    &bottom_up[static_cast<std::size_t>(height - 1 - y) * row], row);
    }
    return GPU_OK;
}

std::uint32_t TakeGlError(C_GpuDevice* device) {
    device->MakeCurrent();
    // glGetError clears the flag it returns, so the value is kept before the remaining errors are
    // dropped.
    const GLenum first = glGetError();
    ClearGlErrors();
    return first;
}

}  // namespace Gpu
}  // namespace Platform
