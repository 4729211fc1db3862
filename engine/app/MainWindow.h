#pragma once

#include <cstdint>

#include "engine/app/WindowHandler.h"
#include "platform/window/Window.h"

namespace Orvin::Game {

constexpr std::int32_t kClientWidth = 1280;
constexpr std::int32_t kClientHeight = 720;
constexpr const char* kWindowClassName = "main_window";
constexpr const char* kWindowTitle = "Talvira -ver1.00-";

// The one application window, its message pump and the frame loop. The game is
// reached only through Initialize (start), Update (one frame) and Finalize (end).
class C_MainWindow : public Win32api::C_WindowBase {
public:
    C_MainWindow() = default;
    ~C_MainWindow() = default;
    C_MainWindow(const C_MainWindow&) = delete;
    C_MainWindow& operator=(const C_MainWindow&) = delete;

    Platform::MessageResult HandleMessage(Platform::WindowHandle window, std::uint32_t message,
                                          std::uintptr_t wparam, std::intptr_t lparam) override;
    // Starts the game: scene manager and root scene.
    virtual void Initialize();
    // One frame.
    virtual void Update();
    // Ends the game: every scene finalised from the top down, the manager destroyed.
    virtual void Finalize();

    // Registers the class, creates the window centred on the screen with a
    // client area of exactly 1280 × 720 and shows it; false when either fails.
    bool Create();
    // The message pump and frame loop: one waiting message per pass, one frame
    // whenever the queue is empty, until the running flag is cleared. Returns the
    // wparam of the last message retrieved.
    std::uintptr_t Run();

    Platform::WindowHandle GetWindowHandle() const { return m_window; }
    std::int32_t GetClientWidth() const { return m_client_width; }
    std::int32_t GetClientHeight() const { return m_client_height; }
    bool IsRunning() const { return m_running; }

private:
    Platform::WindowHandle m_window = nullptr;
    const char* m_class_name = nullptr;
    Platform::S_WindowMessage m_message;
    std::int32_t m_client_width = 0;
    std::int32_t m_client_height = 0;
    bool m_running = true;
};

// The process-wide window object, set as soon as it exists.
extern C_MainWindow* g_main_window;

// Whether the main window has the input focus; false while there is none. The
// gamepads are given this query at start-up.
bool MainWindowHasInputFocus();

// The procedure of the "main_window" class: hands messages to the window object
// stored in the window's user data, to the default handling until it is stored.
Platform::MessageResult MainWindowProcedure(Platform::WindowHandle window, std::uint32_t message,
                                            std::uintptr_t wparam, std::intptr_t lparam);

// Resizes the window, without moving it, so that its client area is exactly
// width × height; the result of the resize.
bool SetClientSize(Platform::WindowHandle window, int width, int height);

// Where a window of this outer size starts so that it is centred on a screen
// of this size: each half rounded toward zero.
constexpr int CenteredWindowOrigin(int screen_size, int window_size) { return screen_size / 2 - window_size / 2; }

}  // namespace Orvin::Game
