#pragma once

#include <cstdint>

#include "engine/math/Vector.h"
#include "engine/utility/SharedPtr.h"
#include "game/draw/SpriteAlphanumeric.h"
#include "game/object/SpriteDrawObject.h"

namespace Game::Object {

// A sprite that moves by a fixed velocity, grows, spins and fades every update
// and dies when its life runs out. It answers as a sprite draw object.
class C_GeneralParticle : public C_SpriteDrawObject {
public:
    void Update() override;

    Vector2 m_velocity;
    Vector2 m_size_growth;
    float m_spin = 0.0f;  // radians an update
    float m_alpha_step = 0.0f;
    std::int32_t m_life = 0;
    Vector2 m_size;
    float m_alpha = 0.0f;
};

// One digit of a damage number: squashes in over five updates, rises one unit
// an update, fades from its 31st update and is gone after its 46th.
class C_DamageFont : public C_SpriteDrawObject {
public:
    void Update() override;

    std::int32_t m_frame_count = 0;
};

Orvin::Utility::C_SharedPtr<C_GeneralParticle> MakeGeneralParticle();
Orvin::Utility::C_SharedPtr<C_DamageFont> MakeDamageFont();

// The particle's settings as a script gives them: spin in degrees, alpha and
// its step on the 0 to 255 scale.
struct S_ParticleSettings {
    Orvin::Math::S_Vector2<float> m_velocity;
    Orvin::Math::S_Vector2<float> m_size;
    Orvin::Math::S_Vector2<float> m_size_growth;
    float m_spin_degrees = 0.0f;
    std::int32_t m_alpha = 0;
    std::int32_t m_alpha_step = 0;
    std::int32_t m_life = 0;
};

// Makes a particle drawn by the drawer as a task of the top scene; its handle,
// or 0 when there is no scene to hold it.
ObjectHandle CreateGeneralParticle(const S_ParticleSettings& settings, Draw::IC_SpriteDrawer* drawer);

// Makes one damage digit per decimal digit of value, the ones at x and each
// higher digit further left, as tasks of the top scene; nothing for 0 or when
// there is no scene. The digits show the first glyph set of `font` (none without one).
void CreateDamageFontEffect(std::int32_t x, std::int32_t y, std::int32_t value,
                            const Orvin::Math::S_Vector3<float>& color, Draw::IC_SpriteDrawer* drawer,
                            const Draw::C_SpriteAlphanumeric* font);

}  // namespace Game::Object
