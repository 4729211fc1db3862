/*
 * Builds a message-driven window layer on top of SDL. RegisterWindowClass starts the video system
 * and stores a procedure, which CreateAppWindow copies into each new window. PeekMessage takes one
 * SDL event, translates it and updates the key state, and DispatchMessage hands the result to the
 * window's procedure. Creation, painting on demand and destruction call the procedure directly,
 * without the queue. Windows, classes and the video state are globals that live until
 * ReleaseWindows, so a destroyed window keeps its handle and SDL window until then.
 */
#include <SDL.h>

#include <string>
#include <vector>

#include "platform/DebugOutput.h"
#include "platform/window/LoadedModules.h"
#include "platform/window/SdlKeyboard.h"
#include "platform/window/SdlVideoStart.h"
#include "platform/window/SdlWindowAccess.h"
#include "platform/window/Window.h"
#include "platform/window/WindowTesting.h"

namespace Platform {

// What a WindowHandle points to. CreateAppWindow allocates it and ReleaseWindows deletes it;
// DestroyWindow merely marks it, so a handle can still be asked about after the window is gone
// from the screen.
struct S_Window {
    SDL_Window* m_sdl_window = nullptr;
    // SDL events name their window by this id, and FindWindow turns it back into the handle.
    Uint32 m_id = 0;
    WindowProcedure m_procedure = nullptr;
    void* m_user_data = nullptr;
    bool m_destroyed = false;
    // Set by ShowWindow and by expose events, cleared by ValidateWindow alone.
    bool m_needs_paint = false;
    // Where the outer frame's top-left corner was asked to be.
    int m_outer_x = 0;
    int m_outer_y = 0;
};

namespace {

struct S_WindowClass {
    std::string m_name;
    WindowProcedure m_procedure = nullptr;
};

std::vector<S_WindowClass> g_window_classes;
// Owns the windows, destroyed ones included, in order of creation.
std::vector<S_Window*> g_windows;
bool g_video_started = false;
std::string g_video_fault;
// The last peek found the queue empty: the frame that follows reads the key
// state the events so far left, and the next peek starts the next frame's events.
bool g_frame_follows = false;

// Call it straight after the failing SDL call, since a later SDL failure would replace the error
// text it reads.
void ReportSdlFailure(const char* what) {
    std::string text = "window: ";
    text += what;
    text += " failed: ";
    text += SDL_GetError();
    text += "\n";
    WriteDebugString(text.c_str());
}

// A failed start is tried again at the next call, and g_video_fault then holds the result of that
// latest try.
bool StartVideo() {
    if (g_video_started) return true;
    g_video_fault = StartSdlVideo();
    if (!g_video_fault.empty()) return false;
    g_video_started = true;
    return true;
}

// The pointer goes into g_window_classes, so it holds only until a class is added or the list is
// cleared.
const S_WindowClass* FindClass(const char* name) {
    for (const S_WindowClass& window_class : g_window_classes) {
        if (window_class.m_name == name) return &window_class;
    }
    return nullptr;
}

// Finds destroyed windows too; DispatchMessage is what drops their messages.
S_Window* FindWindow(Uint32 id) {
    for (S_Window* window : g_windows) {
        if (window->m_id == id) return window;
    }
    return nullptr;
}

S_Window* FirstLiveWindow() {
    for (S_Window* window : g_windows) {
        if (!window->m_destroyed) return window;
    }
    return nullptr;
}

// Frame widths around the client area; zero where the windowing system does
// not report them (no window manager, offscreen).
struct S_Borders {
    int m_top = 0;
    int m_left = 0;
    int m_bottom = 0;
    int m_right = 0;
};

S_Borders GetBorders(const S_Window* window) {
    S_Borders borders;
    if (SDL_GetWindowBordersSize(window->m_sdl_window, &borders.m_top, &borders.m_left, &borders.m_bottom,
                                 &borders.m_right) != 0) {
        // Clears the widths as a whole, so a failed query cannot leave partly filled values in the
        // geometry sums.
        borders = S_Borders();
    }
    return borders;
}

// Does not look at m_destroyed: DestroyWindow sets that mark first and still has to deliver
// WINDOW_MESSAGE_DESTROY through here.
MessageResult Send(S_Window* window, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) {
    if (window == nullptr || window->m_procedure == nullptr) return 0;
    return window->m_procedure(window, message, wparam, lparam);
}


S_WindowMessage TranslateWindowEvent(const SDL_WindowEvent& event) {
    S_WindowMessage message;
    // Null when the id belongs to no window in the list; the message is still returned, and
    // dispatching it does nothing.
    message.m_window = FindWindow(event.windowID);
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE:
            message.m_message = WINDOW_MESSAGE_CLOSE;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            // Marked as the event is taken, not when it is dispatched, so UpdateWindow can already
            // paint the window before the message reaches its procedure.
            if (message.m_window != nullptr) message.m_window->m_needs_paint = true;
            message.m_message = WINDOW_MESSAGE_PAINT;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            message.m_message = WINDOW_MESSAGE_SET_FOCUS;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            message.m_message = WINDOW_MESSAGE_KILL_FOCUS;
            break;
        default:
            message.m_message = WINDOW_MESSAGE_OTHER;
            break;
    }
    return message;
}

S_WindowMessage TranslateKeyEvent(const SDL_KeyboardEvent& event) {
    const bool down = event.type == SDL_KEYDOWN;
    // A repeat is the system's, not the player's: it is no new press.
    if (event.repeat == 0) Keyboard::SetKeyDown(event.keysym.sym, down);
    S_WindowMessage message;
    message.m_window = FindWindow(event.windowID);
    const int virtual_key = Keyboard::VirtualKeyFromSdlKey(event.keysym.sym);
    if (virtual_key < 0) {
        // A key without a code still yields a message, because PeekMessage returns false only for
        // an empty queue or when it cannot peek at all.
        message.m_message = WINDOW_MESSAGE_OTHER;
    } else {
        message.m_message = down ? WINDOW_MESSAGE_KEY_DOWN : WINDOW_MESSAGE_KEY_UP;
        message.m_wparam = static_cast<std::uintptr_t>(virtual_key);
    }
    return message;
}

S_WindowMessage Translate(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: {
            // The one application window receives the request to end.
            S_WindowMessage message;
            // Null once every window is destroyed. DispatchMessage then calls no procedure, so the
            // quit can be seen only in the message PeekMessage returned.
            message.m_window = FirstLiveWindow();
            message.m_message = WINDOW_MESSAGE_QUIT;
            return message;
        }
        case SDL_WINDOWEVENT:
            return TranslateWindowEvent(event.window);
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return TranslateKeyEvent(event.key);
        default: {
            S_WindowMessage message;
            message.m_message = WINDOW_MESSAGE_OTHER;
            return message;
        }
    }
}

}  // namespace

bool RegisterWindowClass(const char* class_name, WindowProcedure procedure) {
    if (class_name == nullptr || class_name[0] == '\0' || procedure == nullptr) return false;
    // The video system starts before the name is looked up, so a refused duplicate name leaves it
    // running.
    if (!StartVideo()) return false;
    if (FindClass(class_name) != nullptr) return false;
    S_WindowClass window_class;
    window_class.m_name = class_name;
    window_class.m_procedure = procedure;
    g_window_classes.push_back(window_class);
    return true;
}

const char* GetWindowSystemFault() { return g_video_fault.c_str(); }

WindowHandle CreateAppWindow(const char* class_name, const char* title, int x, int y, int width, int height) {
    if (class_name == nullptr || title == nullptr || width <= 0 || height <= 0) return nullptr;
    const S_WindowClass* window_class = FindClass(class_name);
    // Registering a class is what starts the video system, and ReleaseWindows clears both, so a
    // class found here also means that SDL is ready for the calls below.
    if (window_class == nullptr) return nullptr;

    SetGlFramebufferAttributes();
    SDL_Window* sdl_window = SDL_CreateWindow(title, x, y, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (sdl_window == nullptr) {
        ReportSdlFailure("creating the window");
        return nullptr;
    }
    // Comes after the window is created, so that libraries loaded for its OpenGL support are among
    // those kept.
    KeepLoadedModulesForLeakCheck();
    S_Window* window = new S_Window();
    window->m_sdl_window = sdl_window;
    window->m_id = SDL_GetWindowID(sdl_window);
    window->m_procedure = window_class->m_procedure;
    window->m_outer_x = x;
    window->m_outer_y = y;
    g_windows.push_back(window);

    // The window is in the list and its fields are filled by now, so the procedure can use the
    // handle. The user data is still null unless the procedure sets it.
    Send(window, WINDOW_MESSAGE_CREATE, 0, 0);
    return window;
}

int GetScreenWidth() {
    SDL_DisplayMode mode;
    return SDL_GetDesktopDisplayMode(0, &mode) == 0 ? mode.w : 0;
}

int GetScreenHeight() {
    SDL_DisplayMode mode;
    return SDL_GetDesktopDisplayMode(0, &mode) == 0 ? mode.h : 0;
}

void SetWindowUserData(WindowHandle window, void* data) {
    if (window != nullptr) window->m_user_data = data;
}

void* GetWindowUserData(WindowHandle window) { return window != nullptr ? window->m_user_data : nullptr; }

bool GetWindowRect(WindowHandle window, S_Rect* rect) {
    if (window == nullptr || rect == nullptr) return false;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // SDL gives the position and size of the client area, and the borders are added around it. A
    // 640 × 480 client area at (108, 130) with borders of 8 left, 30 top, 8 right and 8 bottom
    // gives the rectangle (100, 100) to (756, 618).
    SDL_GetWindowPosition(window->m_sdl_window, &x, &y);
    SDL_GetWindowSize(window->m_sdl_window, &width, &height);
    const S_Borders borders = GetBorders(window);
    rect->m_left = x - borders.m_left;
    rect->m_top = y - borders.m_top;
    rect->m_right = x + width + borders.m_right;
    rect->m_bottom = y + height + borders.m_bottom;
    return true;
}

bool GetClientRect(WindowHandle window, S_Rect* rect) {
    if (window == nullptr || rect == nullptr) return false;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window->m_sdl_window, &width, &height);
    *rect = S_Rect();
    rect->m_right = width;
    rect->m_bottom = height;
    return true;
}

bool SetWindowSize(WindowHandle window, int width, int height) {
    if (window == nullptr) return false;
    const S_Borders borders = GetBorders(window);
    // SDL sizes the client area, so the frame is taken off first: an outer width of 800 with
    // borders of 8 on both sides leaves 784.
    const int client_width = width - borders.m_left - borders.m_right;
    const int client_height = height - borders.m_top - borders.m_bottom;
    // Refuses an outer size that the frame alone would use up; the window keeps its size.
    if (client_width <= 0 || client_height <= 0) return false;
    SDL_SetWindowSize(window->m_sdl_window, client_width, client_height);
    return true;
}

void ShowWindow(WindowHandle window) {
    if (window == nullptr || window->m_destroyed) return;
    SDL_ShowWindow(window->m_sdl_window);
    // Lets an UpdateWindow right after this paint at once, without waiting for an expose event.
    window->m_needs_paint = true;
    // SDL places the client area; once the frame is known, move it so the
    // outer corner lands where it was asked to be.
    const S_Borders borders = GetBorders(window);
    // Asked for x = 100 with a left border of 8, the client area goes to 108 and the frame begins
    // at 100. Without borders there is nothing to correct.
    if (borders.m_left != 0 || borders.m_top != 0) {
        SDL_SetWindowPosition(window->m_sdl_window, window->m_outer_x + borders.m_left,
                              window->m_outer_y + borders.m_top);
    }
}

void UpdateWindow(WindowHandle window) {
    // The flag is not cleared here. Unless the procedure calls ValidateWindow while painting, the
    // next call sends the paint message again.
    if (window == nullptr || window->m_destroyed || !window->m_needs_paint) return;
    Send(window, WINDOW_MESSAGE_PAINT, 0, 0);
}

void ValidateWindow(WindowHandle window) {
    if (window != nullptr) window->m_needs_paint = false;
}

bool PeekMessage(S_WindowMessage* message) {
    if (message == nullptr || !g_video_started) return false;
    // The presses of a frame are forgotten at the first peek after an empty queue, not when the
    // queue runs empty. If a key goes down and up in one batch, GetKeyState still reads negative
    // in the frame that follows, and reads 0 after the next peek unless the key is pressed again.
    if (g_frame_follows) {
        Keyboard::EndKeyFrame();
        g_frame_follows = false;
    }
    SDL_Event event;
    if (SDL_PollEvent(&event) == 0) {
        g_frame_follows = true;
        return false;
    }
    *message = Translate(event);
    return true;
}

MessageResult DispatchMessage(const S_WindowMessage& message) {
    S_Window* window = message.m_window;
    // A window can be destroyed while messages for it are still queued; they are taken as usual
    // and end here.
    if (window == nullptr || window->m_destroyed) return 0;
    return Send(window, message.m_message, message.m_wparam, message.m_lparam);
}

MessageResult DefaultWindowProcedure(WindowHandle window, std::uint32_t message, std::uintptr_t, std::intptr_t) {
    if (message == WINDOW_MESSAGE_CLOSE) DestroyWindow(window);
    return 0;
}

bool DestroyWindow(WindowHandle window) {
    if (window == nullptr || window->m_destroyed) return false;
    SDL_HideWindow(window->m_sdl_window);
    // Marked first, so a procedure that destroys again on the way does not recurse.
    window->m_destroyed = true;
    Send(window, WINDOW_MESSAGE_DESTROY, 0, 0);
    return true;
}

bool IsWindowDestroyed(WindowHandle window) { return window == nullptr || window->m_destroyed; }

bool IsWindowVisible(WindowHandle window) {
    if (window == nullptr || window->m_destroyed) return false;
    // Asks SDL for the current flags, so a window still hidden after creation reads as not
    // visible.
    return (SDL_GetWindowFlags(window->m_sdl_window) & SDL_WINDOW_SHOWN) != 0;
}

short GetKeyState(int virtual_key) {
    // The high bit of a 16-bit state: the value reads negative while the key is down.
    return Keyboard::IsVirtualKeyDown(virtual_key) ? static_cast<short>(-32768) : static_cast<short>(0);
}

bool HasInputFocus(WindowHandle window) {
    if (window == nullptr || window->m_destroyed) return false;
    // Read from SDL's current flags, so it may already differ from the last focus message
    // dispatched.
    return (SDL_GetWindowFlags(window->m_sdl_window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

static std::uint64_t g_window_release_count = 0;

std::uint64_t GetSdlWindowReleaseCount() { return g_window_release_count; }

void ReleaseWindows() {
    // Counts calls, so it rises even when there was no window to destroy.
    ++g_window_release_count;
    for (S_Window* window : g_windows) {
        // The SDL windows go before the video system they belong to is stopped. Every WindowHandle
        // dangles afterwards, and the user data is left to its owner.
        SDL_DestroyWindow(window->m_sdl_window);
        delete window;
    }
    g_windows.clear();
    g_window_classes.clear();
    // Key-up events still waiting will not be read once the video system stops, so held keys would
    // otherwise stay down after a restart.
    Keyboard::ReleaseAllKeys();
    g_frame_follows = false;
    if (g_video_started) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // Lets a later RegisterWindowClass start the video system again; classes have to be
        // registered anew.
        g_video_started = false;
    }
}

SDL_Window* GetSdlWindow(WindowHandle window) { return window != nullptr ? window->m_sdl_window : nullptr; }

namespace Testing {

// Goes through SDL's queue, so the close takes the same path as a real one: PeekMessage translates
// it and the procedure decides what to do.
void PostCloseRequest(WindowHandle window) {
    if (window == nullptr) return;
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    event.window.windowID = window->m_id;
    SDL_PushEvent(&event);
}

// Names no window; Translate picks the first live one when the event is taken.
void PostQuitRequest() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

namespace {

// The key state changes when PeekMessage takes the event, not when it is pushed. A repeat yields a
// key-down message but leaves the state alone. False when the key is unknown or SDL does not queue
// the event.
bool PushKeyEvent(WindowHandle window, SDL_Keycode key, bool pressed, bool repeat = false) {
    if (key == SDLK_UNKNOWN) return false;
    SDL_Event event{};
    event.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.windowID = window != nullptr ? window->m_id : 0;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    return SDL_PushEvent(&event) == 1;
}

}  // namespace

// Where several keys share a code, the first in the mapping is posted: 16 arrives as left Shift.
bool PostKeyEvent(WindowHandle window, int virtual_key, bool pressed) {
    return PushKeyEvent(window, Keyboard::SdlKeyFromVirtualKey(virtual_key), pressed);
}

bool PostKeyRepeat(WindowHandle window, int virtual_key) {
    return PushKeyEvent(window, Keyboard::SdlKeyFromVirtualKey(virtual_key), true, true);
}

// Reaches keys by SDL name, including those without a virtual-key code, which arrive as
// WINDOW_MESSAGE_OTHER. SDL returns SDLK_UNKNOWN for a name it does not know, and that is refused.
bool PostNamedKeyEvent(WindowHandle window, const char* key_name, bool pressed) {
    return key_name != nullptr && PushKeyEvent(window, SDL_GetKeyFromName(key_name), pressed);
}

}  // namespace Testing

// SDL keeps these values for windows and contexts made later; existing ones do not change. The
// video system must be running when they are set. The colour, depth and stencil sizes are
// minimums, so the framebuffer may have more bits than asked for.
void SetGlFramebufferAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, 0);
}

}  // namespace Platform
