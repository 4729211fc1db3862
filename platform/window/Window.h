#pragma once

#include <cstdint>

// The application window and its message queue, in the shape the application
// shell expects of a desktop windowing system: a window class with a window
// procedure, windows with per-window user data, a queue of messages retrieved
// one at a time and dispatched to the procedure, default handling, and the key
// state by virtual-key code as the retrieved key messages leave it.
namespace Platform {

struct S_Window;
using WindowHandle = S_Window*;

using MessageResult = std::intptr_t;
using WindowProcedure = MessageResult (*)(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                                          std::intptr_t lparam);

enum eWindowMessage : std::uint32_t {
    WINDOW_MESSAGE_NULL = 0,
    WINDOW_MESSAGE_CREATE,      // sent while the window is being created
    WINDOW_MESSAGE_DESTROY,     // sent by DestroyWindow
    WINDOW_MESSAGE_PAINT,       // the client area needs painting
    WINDOW_MESSAGE_CLOSE,       // the user asked to close the window
    WINDOW_MESSAGE_QUIT,        // the program is asked to end
    WINDOW_MESSAGE_SET_FOCUS,   // the window gained the keyboard focus
    WINDOW_MESSAGE_KILL_FOCUS,  // the window lost the keyboard focus
    WINDOW_MESSAGE_KEY_DOWN,    // wparam: virtual-key code
    WINDOW_MESSAGE_KEY_UP,      // wparam: virtual-key code
    WINDOW_MESSAGE_OTHER,       // anything else the windowing system reports
};

struct S_WindowMessage {
    WindowHandle m_window = nullptr;
    std::uint32_t m_message = WINDOW_MESSAGE_NULL;
    std::uintptr_t m_wparam = 0;
    std::intptr_t m_lparam = 0;
};

struct S_Rect {
    int m_left = 0;
    int m_top = 0;
    int m_right = 0;
    int m_bottom = 0;
};

// Starts the windowing system if needed and registers a class by name; false
// when the windowing system cannot start, the name is empty or already taken.
bool RegisterWindowClass(const char* class_name, WindowProcedure procedure);
// Why the windowing system did not start at the last try, as a phrase for the
// one line of a refused start; empty when it started. Finding no display is
// such a failure unless SDL_VIDEODRIVER asked for the drivers to try: a run
// that shows nothing must be asked for.
const char* GetWindowSystemFault();

// Creates a hidden window of a registered class: caption, close and minimise
// buttons, not resizable, able to carry an OpenGL 3.3 core context (RGB8, no
// alpha, depth 24, stencil 8, double buffered). (x, y) is the outer top-left
// corner, width × height the outer size. WINDOW_MESSAGE_CREATE reaches the
// class's procedure before this returns. Null on failure.
WindowHandle CreateAppWindow(const char* class_name, const char* title, int x, int y, int width, int height);

// Size of the primary screen in pixels; 0 when unknown.
int GetScreenWidth();
int GetScreenHeight();

void SetWindowUserData(WindowHandle window, void* data);
void* GetWindowUserData(WindowHandle window);

// Outer rectangle in screen coordinates; client rectangle with (0, 0) at its top left.
bool GetWindowRect(WindowHandle window, S_Rect* rect);
bool GetClientRect(WindowHandle window, S_Rect* rect);
// Resizes the outer frame to width × height without moving the window or
// changing its stacking order.
bool SetWindowSize(WindowHandle window, int width, int height);

void ShowWindow(WindowHandle window);
// Sends WINDOW_MESSAGE_PAINT to the procedure at once when the window has shown
// but not yet painted content.
void UpdateWindow(WindowHandle window);
// Marks the client area painted.
void ValidateWindow(WindowHandle window);

// Takes the oldest waiting message for any window off the queue; false when
// the queue is empty, which is when the frame loop runs a frame. Key messages
// update the key state as they are taken.
bool PeekMessage(S_WindowMessage* message);
// Calls the procedure of the message's window; 0 for a window that is gone.
MessageResult DispatchMessage(const S_WindowMessage& message);
// What a window does with a message it does not handle itself: a close
// request destroys the window; everything else is ignored.
MessageResult DefaultWindowProcedure(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                                     std::intptr_t lparam);
// Hides the window, sends it WINDOW_MESSAGE_DESTROY and stops its messages.
// The window's drawing surface stays until ReleaseWindows, so GPU objects made
// on it can still be released. False when the window was already destroyed.
bool DestroyWindow(WindowHandle window);
bool IsWindowDestroyed(WindowHandle window);
bool IsWindowVisible(WindowHandle window);

// Negative while the key with this virtual-key code is down, else 0. A key
// that went down in the messages taken before a frame reads as down until the
// queue is next peeked, even when it came up again in those messages, so a tap
// shorter than a frame is seen by that frame. Codes the keyboard mapping does
// not know (negative, huge, unused) read as up.
short GetKeyState(int virtual_key);
// Whether the window exists and has the keyboard focus.
bool HasInputFocus(WindowHandle window);

// Frees every window and its surface, forgets the classes and stops the
// windowing system; the last step of shutdown, after the GPU is gone.
void ReleaseWindows();

}  // namespace Platform
