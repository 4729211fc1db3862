/*
 * Holds game-wide state: it creates and destroys the resource manager, builds the Lua state and
 * produces random numbers. SetLuaSetUp has to run before InitializeLua, which otherwise succeeds
 * with a state that had no set-up.
 */
#include "game/global/GlobalDataManager.h"

#include "engine/utility/DebugPrint.h"
#include "game/global/ResourceManager.h"

namespace Game::Global {

C_GlobalDataManager* g_global_data_manager = nullptr;

namespace {

LuaSetUp g_lua_set_up = nullptr;

}  // namespace

void SetLuaSetUp(LuaSetUp set_up) { g_lua_set_up = set_up; }

C_GlobalDataManager::C_GlobalDataManager() : m_projection(Orvin::Math::MakeIdentityMatrix()) {
    // An existing resource manager is kept.
    C_ResourceManager::Create(g_resource_manager);
}

C_GlobalDataManager::~C_GlobalDataManager() {
    C_ResourceManager::Destroy(g_resource_manager);
    DestroyDrawers();
    m_lua_state.Reset();
}

bool C_GlobalDataManager::InitializeLua() {
    // The old state goes first, so a repeated call starts afresh. After a failed set-up the new
    // state stays in m_lua_state.
    m_lua_state.Reset();
    m_lua_state = Orvin::Lua::CreateLuaState();
    if (m_lua_state.IsEmpty()) return false;
    if (g_lua_set_up == nullptr) return true;
    if (g_lua_set_up(m_lua_state.Get())) return true;
    Orvin::DebugPrint("FAILED Lua set-up\n");
    return false;
}

// A xorshift generator over four 32-bit words. At least one must be nonzero, since four zeros
// yield 0 forever.
std::uint32_t C_GlobalDataManager::NextRandom() {
    S_RandomState& s = m_random_state;
    const std::uint32_t t = s.m_x ^ (s.m_x << 11);
    s.m_x = s.m_y;
    s.m_y = s.m_z;
    s.m_z = s.m_w;
    s.m_w = s.m_w ^ (s.m_w >> 19) ^ t ^ (t >> 8);
    return s.m_w;
}

}  // namespace Game::Global
