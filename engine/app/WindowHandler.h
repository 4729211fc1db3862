#pragma once

#include <cstdint>

#include "platform/window/Window.h"

namespace Orvin::Win32api {

// Root of the window classes: whatever receives a window's messages.
// Window objects live until the process ends and are not deleted through a base.
class C_WindowHandler {
public:
    virtual Platform::MessageResult HandleMessage(Platform::WindowHandle window, std::uint32_t message,
                                                  std::uintptr_t wparam, std::intptr_t lparam) = 0;

protected:
    C_WindowHandler() = default;
    ~C_WindowHandler() = default;
};

class C_WindowBase : public C_WindowHandler {
protected:
    C_WindowBase() = default;
    ~C_WindowBase() = default;
};

}  // namespace Orvin::Win32api
