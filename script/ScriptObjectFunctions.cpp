/*
 * Lets scripts name the Lua functions that a script object uses for drawing and for handling
 * messages. Only the name is stored here; nothing checks that such a function exists.
 */
#include "game/object/ScriptObject.h"
#include "script/Binding.h"
#include "script/RegistrationGroups.h"

namespace Game::Script {

namespace {

using Object::C_ScriptObject;
using Object::FindObjectOfKind;
using Object::ObjectHandle;

// An empty name leaves the object without that function.
void ScriptObjectSetDrawFunction(ObjectHandle h, const char* function) {
    if (C_ScriptObject* object = FindObjectOfKind<C_ScriptObject>(h)) object->m_draw_function = function;
}

// Works like the draw setter: a handle that yields no script object changes nothing.
void ScriptObjectSetMessageProcessFunction(ObjectHandle h, const char* function) {
    if (C_ScriptObject* object = FindObjectOfKind<C_ScriptObject>(h)) object->m_message_process_function = function;
}

}  // namespace

luabind::scope BindScriptObjectFunctions() {
    return Def<&ScriptObjectSetDrawFunction>("ScriptObjectSetDrawFunction"),
           Def<&ScriptObjectSetMessageProcessFunction>("ScriptObjectSetMessageProcessFunction");
}

}  // namespace Game::Script
