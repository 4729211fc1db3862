#include "game/global/GlobalDataManager.h"
#include "script/Binding.h"
#include "script/RegistrationGroups.h"

namespace Game::Script {

namespace {

int BitOr2(int a, int b) { return a | b; }
int BitOr3(int a, int b, int c) { return a | b | c; }

// 0 while the game's shared data does not exist (before start-up, after shutdown).
unsigned int GetRand() {
    Global::C_GlobalDataManager* manager = Global::g_global_data_manager;
    return manager != nullptr ? manager->NextRandom() : 0u;
}

// Nothing keeps or shows debug text in this game; scripts may still call it.
void DebugDrawAddStringUTF8(const char*) {}

}  // namespace

luabind::scope BindBitOr() { return Def<&BitOr2>("BitOr"), Def<&BitOr3>("BitOr"); }

luabind::scope BindGetRand() { return Def<&GetRand>("GetRand"); }

luabind::scope BindDebugText() { return Def<&DebugDrawAddStringUTF8>("DebugDrawAddStringUTF8"); }

}  // namespace Game::Script
