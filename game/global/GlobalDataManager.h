#pragma once

#include <cstdint>

#include "engine/lua/LuaHost.h"
#include "engine/math/Matrix.h"
#include "game/global/GlobalDrawers.h"
#include "game/global/StaticClass.h"

struct lua_State;

namespace Game::Global {

// Installs the interface into a new Lua state; false when that failed.
using LuaSetUp = bool (*)(lua_State* state);

// The one set-up every new Lua state gets; installed by the application before
// the game starts (null: none).
void SetLuaSetUp(LuaSetUp set_up);

// The state of the game's xorshift128 random generator.
struct S_RandomState {
    std::uint32_t m_x;
    std::uint32_t m_y;
    std::uint32_t m_z;
    std::uint32_t m_w;
};

// What every scene shares: the Lua state, the game's random numbers, the
// drawers (C_GlobalDrawers) and the global 3D projection.
class C_GlobalDataManager : public Utility::C_StaticClass<C_GlobalDataManager>, public C_GlobalDrawers {
public:
    static constexpr S_RandomState kRandomSeed = {12345689u, 1589981248u, 208713261u, 45485490u};

    C_GlobalDataManager();
    ~C_GlobalDataManager() override;

    // Creates a new Lua state in place of any previous one (released) and runs
    // the installed set-up on it. False when no state could be made or the
    // set-up failed; the state is kept either way.
    bool InitializeLua();

    // One step of the generator; the new w.
    std::uint32_t NextRandom();

    // The projection and every drawer; once, after the scripts loaded their resources.
    void CreateDrawers() { C_GlobalDrawers::CreateDrawers(m_projection); }

    Orvin::Lua::LuaStatePtr m_lua_state;
    S_RandomState m_random_state = kRandomSeed;
    // Stored transposed, ready for a constant buffer.
    Orvin::Math::S_Matrix4x4 m_projection;
};

// The one instance, made and destroyed by the root scene (through Create and
// Destroy); null while there is none.
extern C_GlobalDataManager* g_global_data_manager;

}  // namespace Game::Global
