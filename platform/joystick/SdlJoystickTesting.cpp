/*
 * Drives SDL's virtual joysticks: each attached controller is kept open in a shared list, and its
 * index there is the handle that the setters and the single detach take. A setter looks the handle
 * up, sets the raw value and has SDL read it at once. Each successful attach holds one reference
 * on SDL's joystick subsystem until its detach gives it back.
 */
#include <SDL.h>

#include <vector>

#include "platform/joystick/JoystickTesting.h"

namespace Platform::Testing {

namespace {

struct S_Virtual {
    SDL_Joystick* m_joystick = nullptr;  // opened here to drive it
};
// A detached controller leaves a null slot, so the others keep their indices: after 0, 1 and 2 are
// attached and 1 is detached, 2 still works and the next attach returns 3.
std::vector<S_Virtual> g_virtuals;

SDL_Joystick* Find(int joystick) {
    if (joystick < 0 || joystick >= static_cast<int>(g_virtuals.size())) return nullptr;
    return g_virtuals[joystick].m_joystick;
}

// A virtual controller reports only its latest state when SDL reads it, where
// a real one hands over every change in order; read at once, each change is
// handed over as a real controller's would be.
bool HandOver(int result) {
    if (result != 0) return false;
    SDL_JoystickUpdate();
    return true;
}

}  // namespace

int AttachVirtualJoystick(int axes, int buttons, int hats) {
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return -1;
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, axes, buttons, hats);
    SDL_Joystick* joystick = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    if (joystick == nullptr) {
        if (index >= 0) SDL_JoystickDetachVirtual(index);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        return -1;
    }
    g_virtuals.push_back(S_Virtual{joystick});
    return static_cast<int>(g_virtuals.size()) - 1;
}

bool SetVirtualJoystickAxis(int joystick, int axis, std::int16_t value) {
    SDL_Joystick* j = Find(joystick);
    return j != nullptr && HandOver(SDL_JoystickSetVirtualAxis(j, axis, value));
}

bool SetVirtualJoystickButton(int joystick, int button, bool pressed) {
    SDL_Joystick* j = Find(joystick);
    return j != nullptr && HandOver(SDL_JoystickSetVirtualButton(j, button, pressed ? SDL_PRESSED : SDL_RELEASED));
}

bool SetVirtualJoystickHat(int joystick, int hat, std::uint8_t directions) {
    SDL_Joystick* j = Find(joystick);
    return j != nullptr && HandOver(SDL_JoystickSetVirtualHat(j, hat, directions));
}

bool DetachVirtualJoystick(int joystick) {
    SDL_Joystick* j = Find(joystick);
    if (j == nullptr) return false;
    // Read before the close, while the handle is valid. SDL's device indices shift as controllers
    // come and go, so the loop below finds the present one by this id.
    const SDL_JoystickID id = SDL_JoystickInstanceID(j);
    SDL_JoystickClose(j);
    // Makes a second detach fail in Find instead of closing the joystick and dropping the
    // subsystem reference twice.
    g_virtuals[joystick].m_joystick = nullptr;
    for (int i = 0, count = SDL_NumJoysticks(); i < count; ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    return true;
}

void DetachAllVirtualJoysticks() {
    for (int i = 0; i < static_cast<int>(g_virtuals.size()); ++i) {
        if (g_virtuals[i].m_joystick != nullptr) DetachVirtualJoystick(i);
    }
    // Numbering starts again at 0, so indices handed out earlier no longer hold.
    g_virtuals.clear();
}

}  // namespace Platform::Testing
