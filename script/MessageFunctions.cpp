/*
 * Gives scripts two overloaded calls, Send and SendToChilds, that pass messages to the message
 * manager singleton. Each overload turns the C strings into engine strings, fills in whatever the
 * script left out and makes a single manager call. Nothing is kept here between calls, so delivery
 * and delay are wholly the manager's business.
 */
#include <luabind/luabind.hpp>

#include "game/message/MessageManager.h"
#include "script/Binding.h"
#include "script/RegistrationGroups.h"

namespace Game::Script {

namespace {

using Message::C_MessageManager;
using Object::eType;
using Orvin::String;

// The forms without a sender send the empty id, those without a type NONE.
void SendMessage(const char* to, const char* message, unsigned int delay) {
    // The delay is converted before this runs: a script's -1 arrives as 4294967295, not as "no
    // delay".
    C_MessageManager::GetInstance().Send(String(to), String(message), delay);
}
void SendMessageFrom(const char* to, const char* from, const char* message, unsigned int delay) {
    C_MessageManager::GetInstance().Send(String(to), String(from), Object::NONE, String(message), delay);
}
void SendMessageOfType(const char* to, eType type, const char* message, unsigned int delay) {
    C_MessageManager::GetInstance().Send(String(to), String(), type, String(message), delay);
}
void SendMessageFromOfType(const char* to, const char* from, eType type, const char* message, unsigned int delay) {
    C_MessageManager::GetInstance().Send(String(to), String(from), type, String(message), delay);
}

// Unlike the shortest Send form, this one spells out the empty sender and NONE itself, as
// SendToChilds is given five arguments in each form.
void SendToChildren(const char* to, const char* message, unsigned int delay) {
    C_MessageManager::GetInstance().SendToChilds(String(to), String(), Object::NONE, String(message), delay);
}
void SendToChildrenFrom(const char* to, const char* from, const char* message, unsigned int delay) {
    C_MessageManager::GetInstance().SendToChilds(String(to), String(from), Object::NONE, String(message), delay);
}
void SendToChildrenOfType(const char* to, eType type, const char* message, unsigned int delay) {
    C_MessageManager::GetInstance().SendToChilds(String(to), String(), type, String(message), delay);
}
void SendToChildrenFromOfType(const char* to, const char* from, eType type, const char* message,
                              unsigned int delay) {
    C_MessageManager::GetInstance().SendToChilds(String(to), String(from), type, String(message), delay);
}

}  // namespace

// A numeric string as the second of four arguments matches both the sender and
// the type form, and the call is ambiguous; the scripts pass ObjectType values.
luabind::scope BindMessageFunctions() {
    // Overloads are told apart by argument count first: three and five arguments have one form per
    // name. With four, the second argument decides, a string for the sender and a number for the
    // type.
    return Def<&SendMessage>("Send"),
           Def<&SendMessageFrom>("Send"),
           Def<&SendMessageOfType>("Send"),
           Def<&SendMessageFromOfType>("Send"),
           Def<&SendToChildren>("SendToChilds"),
           Def<&SendToChildrenFrom>("SendToChilds"),
           Def<&SendToChildrenOfType>("SendToChilds"),
           Def<&SendToChildrenFromOfType>("SendToChilds");
}

}  // namespace Game::Script
