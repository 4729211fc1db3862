/*
 * Forwards drawing and messages to Lua functions looked up by name at each call, while movement
 * goes through the shared physics step.
 */
#include "game/object/ScriptObject.h"

#include <cstdint>

#include "game/collision/Physics.h"
#include "game/state/LuaCall.h"

namespace Game::Object {

void C_ScriptObject::Update() {
    // No gravity, whatever the gravity flag says.
    Collision::StepObject(*this, false);
}

void C_ScriptObject::Draw() {
    if (m_draw_function.empty()) return;
    State::CallLuaFunction(State::GetMainLuaState(), m_draw_function.c_str(), GetHandle());
}

void C_ScriptObject::MessageProcess(const Orvin::String& from, eType type, const Orvin::String& message) {
    if (m_message_process_function.empty()) return;
    // The type crosses into Lua as a plain number, so PLAYER and ENEMY together arrive as 3.
    State::CallLuaFunction(State::GetMainLuaState(), m_message_process_function.c_str(), from,
                           static_cast<std::uint32_t>(type), message);
}

}  // namespace Game::Object
