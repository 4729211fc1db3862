/*
 * Runs the game's window from its creation to the end of the frame loop. Create makes the window
 * and stores the object in its user data, after which MainWindowProcedure can forward messages to
 * HandleMessage. Run then takes one message or draws one frame per pass through Update, which uses
 * the global device and the scene manager, so both must exist by then. The two sides meet in
 * m_running: a destroy or quit message, or a non-zero result from the scenes, clears it, and Run
 * stops at its next test.
 */
#include "engine/app/MainWindow.h"

#include "engine/d3d11/Device.h"
#include "engine/input/Gamepad.h"
#include "engine/resource/sound/SoundManager.h"
#include "game/scene/SceneManager.h"

namespace Orvin::Game {

C_MainWindow* g_main_window = nullptr;

bool MainWindowHasInputFocus() {
    return g_main_window != nullptr && Platform::HasInputFocus(g_main_window->GetWindowHandle());
}

Platform::MessageResult C_MainWindow::HandleMessage(Platform::WindowHandle window, std::uint32_t message,
                                                    std::uintptr_t wparam, std::intptr_t lparam) {
    switch (message) {
        case Platform::WINDOW_MESSAGE_DESTROY:
            m_running = false;
            break;
        case Platform::WINDOW_MESSAGE_PAINT:
            // Only validated: the frame loop does the drawing.
            Platform::ValidateWindow(window);
            break;
        case Platform::WINDOW_MESSAGE_QUIT:
            m_running = false;
            Platform::DestroyWindow(m_window);
            break;
        default:
            break;
    }
    // The cases above break instead of returning, so handled messages also get the default
    // handling, and its result is the one returned.
    return Platform::DefaultWindowProcedure(window, message, wparam, lparam);
}

void C_MainWindow::Initialize() { ::Game::Scene::InitializeGame(); }

void C_MainWindow::Update() {
    // Frame order: clear the back buffer to opaque black and the depth-stencil
    // buffer; poll the gamepads; the scenes' update; then either end the run
    // (a scene asked to quit: nothing is drawn) or draw the scenes; the sound
    // update; present, waiting for the vertical blank.
    static const float kClearColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    D3D11::C_Device* device = D3D11::g_device;
    device->m_immediate_context->ClearRenderTargetView(device->m_render_target_view, kClearColor);
    // 1.0 is the far end of the 0 to 1 depth range that SetViewport sets.
    device->m_immediate_context->ClearDepthStencilView(
        device->m_depth_stencil_view, Platform::Gpu::CLEAR_DEPTH | Platform::Gpu::CLEAR_STENCIL, 1.0f, 0);
    Input::UpdateGamepads();
    const int result = ::Game::Scene::g_scene_manager->Update();
    if (result != 0) {
        m_running = false;
        Platform::DestroyWindow(m_window);
    } else {
        ::Game::Scene::g_scene_manager->Draw();
    }
    Resource::SoundManager::UpdateSounds();
    device->m_swap_chain->Present(1, 0);
}

void C_MainWindow::Finalize() { ::Game::Scene::FinalizeGame(); }

bool C_MainWindow::Create() {
    // Set before anything can fail: InitializeEngine later reads both through the getters to size
    // the swap chain.
    m_client_width = kClientWidth;
    m_client_height = kClientHeight;
    m_class_name = kWindowClassName;
    if (!Platform::RegisterWindowClass(m_class_name, MainWindowProcedure)) return false;

    // An unknown screen size leaves the window at the origin rather than off screen.
    const int screen_width = Platform::GetScreenWidth();
    const int screen_height = Platform::GetScreenHeight();
    // On a 1920 × 1080 screen x is 960 - 640 = 320 and y is 540 - 360 = 180.
    const int x = screen_width > 0 ? CenteredWindowOrigin(screen_width, kClientWidth) : 0;
    const int y = screen_height > 0 ? CenteredWindowOrigin(screen_height, kClientHeight) : 0;
    m_window = Platform::CreateAppWindow(m_class_name, kWindowTitle, x, y, kClientWidth, kClientHeight);
    if (m_window == nullptr) return false;

    // From here on the window's messages reach HandleMessage.
    Platform::SetWindowUserData(m_window, static_cast<Win32api::C_WindowHandler*>(this));
    // Done before the window is shown, so it first appears at its final size. The result is not
    // tested: a failed resize does not make Create fail.
    SetClientSize(m_window, kClientWidth, kClientHeight);
    Platform::ShowWindow(m_window);
    Platform::UpdateWindow(m_window);
    return true;
}

std::uintptr_t C_MainWindow::Run() {
    // The flag is tested before each pass, so once a message clears it no further frame is drawn.
    while (m_running) {
        if (Platform::PeekMessage(&m_message)) {
            Platform::DispatchMessage(m_message);
        } else {
            Update();
        }
    }
    return m_message.m_wparam;
}

Platform::MessageResult MainWindowProcedure(Platform::WindowHandle window, std::uint32_t message,
                                            std::uintptr_t wparam, std::intptr_t lparam) {
    // Must name the same type as the cast in Create, since the stored address carries no type of
    // its own.
    auto* handler = static_cast<Win32api::C_WindowHandler*>(Platform::GetWindowUserData(window));
    if (handler != nullptr) return handler->HandleMessage(window, message, wparam, lparam);
    return Platform::DefaultWindowProcedure(window, message, wparam, lparam);
}

bool SetClientSize(Platform::WindowHandle window, int width, int height) {
    Platform::S_Rect outer;
    Platform::S_Rect client;
    if (!Platform::GetWindowRect(window, &outer) || !Platform::GetClientRect(window, &client)) return false;
    // Outer size minus client size is what the frame takes up, and the wanted client size is added
    // to it. With an outer width of 1280 and a client width of 1264 the frame takes 16, so a width
    // of 1280 needs 1296 outside.
    const int outer_width = (outer.m_right - outer.m_left) - (client.m_right - client.m_left) + width;
    const int outer_height = (outer.m_bottom - outer.m_top) - (client.m_bottom - client.m_top) + height;
    return Platform::SetWindowSize(window, outer_width, outer_height);
}

}  // namespace Orvin::Game
