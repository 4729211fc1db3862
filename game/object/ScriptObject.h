#pragma once

#include "engine/memory/Allocator.h"
#include "game/object/Object.h"

namespace Game::Object {

// A game object with no drawing or behaviour of its own: its states are the
// scripts', its physics step moves it without gravity, and it draws and takes
// messages through global Lua functions named by the scripts (empty: none).
class C_ScriptObject : public C_Object {
    TALVIRA_RTTI(C_ScriptObject, C_Object)

public:
    C_ScriptObject() = default;

    void Update() override;
    // Calls the draw function with the object's handle.
    void Draw() override;
    // Calls the message function with (sender id, type, message), not the handle.
    void MessageProcess(const Orvin::String& from, eType type, const Orvin::String& message) override;

    Orvin::String m_draw_function;
    Orvin::String m_message_process_function;
};

}  // namespace Game::Object
