/*
 * Lets scripts spawn particles, put up text and show damage numbers by forwarding to the drawers
 * held by the global data manager. Each function tests the manager before the drawer, because the
 * drawer is reached through it. Colours, and the position and scale of text, come as vector
 * values, while the particle function takes plain numbers and packs them into a settings object
 * itself.
 */
#include <luabind/luabind.hpp>

#include "engine/math/Vector.h"
#include "game/global/GlobalDataManager.h"
#include "game/object/Effects.h"
#include "script/Binding.h"
#include "script/RegistrationGroups.h"

// Particles, screen text and damage numbers. Before the drawers exist they do
// nothing (a particle's handle is then 0).

namespace Game::Script {

namespace {

using Global::g_global_data_manager;
using Orvin::Math::S_Vector2;
using Orvin::Math::S_Vector3;
using Orvin::Math::S_Vector4;

unsigned int CreateGeneralParticle(float velocity_x, float velocity_y, float width, float height, float growth_x,
                                   float growth_y, float spin, int alpha, int alpha_step, int life) {
    if (g_global_data_manager == nullptr || !g_global_data_manager->m_particle_drawer) return 0;
    // Any setting not assigned below keeps what the settings type gives it, since the Lua
    // signature offers only these ten numbers.
    Object::S_ParticleSettings settings;
    settings.m_velocity = S_Vector2<float>(velocity_x, velocity_y);
    settings.m_size = S_Vector2<float>(width, height);
    settings.m_size_growth = S_Vector2<float>(growth_x, growth_y);
    settings.m_spin_degrees = spin;
    settings.m_alpha = alpha;
    settings.m_alpha_step = alpha_step;
    settings.m_life = life;
    return Object::CreateGeneralParticle(settings, g_global_data_manager->m_particle_drawer.Get());
}

void SpriteAlphanumericAddString(const char* text, int font, const S_Vector2<float>& position,
                                 const S_Vector2<float>& scale, const S_Vector4<float>& color, int alignment) {
    if (g_global_data_manager == nullptr || !g_global_data_manager->m_alphanumeric) return;
    g_global_data_manager->m_alphanumeric->AddString(text, font, position, scale, color, alignment);
}

void CreateDamageFontEffect(int x, int y, int value, const S_Vector3<float>& color) {
    if (g_global_data_manager == nullptr || !g_global_data_manager->m_damage_font_drawer) return;
    Object::CreateDamageFontEffect(x, y, value, color, g_global_data_manager->m_damage_font_drawer.Get(),
                                   g_global_data_manager->m_alphanumeric.Get());
}

}  // namespace

luabind::scope BindEffectFunctions() {
    // The commas are luabind's own operator, which chains the definitions into one scope. Nothing
    // reaches Lua until the caller registers that scope in a module.
    return Def<&CreateGeneralParticle>("CreateGeneralParticle"),
           Def<&SpriteAlphanumericAddString>("SpriteAlphanumericAddString"),
           Def<&CreateDamageFontEffect>("CreateDamageFontEffect");
}

}  // namespace Game::Script
