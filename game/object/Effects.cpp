/*
 * Makes short-lived sprites, particles and the digits of damage numbers, and runs them until they
 * end themselves. The create functions fill in an object and add it to the top scene's tasks. From
 * then on its Update sets the force, size or scale and alpha, and then integrates the movement. An
 * effect ends by clearing its existence flag.
 */
#include "game/object/Effects.h"

#include <cstdio>

#include "game/collision/Physics.h"
#include "game/object/ObjectFactory.h"
#include "game/task/TaskManager.h"

namespace Game::Object {

namespace {

constexpr float kPi = 3.14159265f;
constexpr std::int32_t kDigitLastFrame = 45;
constexpr std::int32_t kDigitFadeStart = 30;

void SetCornerAlpha(C_SpriteDrawObject& sprite, float alpha) {
    for (auto& vertex : sprite.m_vertices) vertex.m_color.m_w = alpha;
}

}  // namespace

void C_GeneralParticle::Update() {
    Collision::ResetObjectForces(*this);
    m_input_force = Orvin::Math::S_Vector3<float>(m_velocity.m_x, m_velocity.m_y, 0.0f);
    m_local_rotation.m_z += m_spin;
    m_size = m_size + m_size_growth;
    m_alpha += m_alpha_step;
    SetVertexPositions(m_size);
    SetCornerAlpha(*this, m_alpha);
    // Tested before it is lowered: a life of 2 counts down in two updates and the third ends the
    // particle. A life of 0 or less ends it in its first update.
    if (m_life > 0) {
        --m_life;
    } else {
        m_is_existence = false;
    }
    Collision::IntegrateObjectMovement(*this);
    m_is_ground = false;
}

void C_DamageFont::Update() {
    const std::int32_t f = m_frame_count;
    Collision::ResetObjectForces(*this);
    // The width runs 10, 8, 6, 4, 2 for f from 0 to 4 and then stays at 2, equal to the height.
    if (f <= 4) m_local_scale = Orvin::Math::S_Vector3<float>(2.0f * static_cast<float>(5 - f), 2.0f, 1.0f);
    m_input_force = Orvin::Math::S_Vector3<float>(0.0f, 1.0f, 0.0f);
    // Alpha falls from 14/15 at f = 31 to 0 at f = 45, the update that also ends the digit. The 15
    // is the distance between the two frame constants and has to change with them.
    if (f > kDigitFadeStart) SetCornerAlpha(*this, static_cast<float>(kDigitLastFrame - f) / 15.0f);
    if (f == kDigitLastFrame) m_is_existence = false;
    m_frame_count = f + 1;
    Collision::IntegrateObjectMovement(*this);
    m_is_ground = false;
}

Orvin::Utility::C_SharedPtr<C_GeneralParticle> MakeGeneralParticle() {
    return Orvin::Utility::MakeShared<C_GeneralParticle>();
}

Orvin::Utility::C_SharedPtr<C_DamageFont> MakeDamageFont() { return Orvin::Utility::MakeShared<C_DamageFont>(); }

ObjectHandle CreateGeneralParticle(const S_ParticleSettings& settings, Draw::IC_SpriteDrawer* drawer) {
    Task::C_TaskManager* tasks = Factory::GetTopTaskManager();
    if (tasks == nullptr) return 0;
    auto particle = MakeGeneralParticle();
    particle->m_velocity = settings.m_velocity;
    particle->m_size_growth = settings.m_size_growth;
    // Script units become the sprite's own: a step of -51 is -0.2 of full alpha an update, and a
    // spin of 90 degrees is about 1.57 radians.
    particle->m_alpha_step = static_cast<float>(settings.m_alpha_step) / 255.0f;
    particle->m_spin = settings.m_spin_degrees / 180.0f * kPi;
    particle->m_life = settings.m_life;
    particle->m_size = settings.m_size;
    particle->m_alpha = static_cast<float>(settings.m_alpha) / 255.0f;
    particle->m_drawer = drawer;
    tasks->AddTask(particle, 0.0f, 0.0f);
    // A handle rather than a pointer, so a caller that keeps it past the particle's end gets null
    // from FindObject.
    return particle->GetHandle();
}

void CreateDamageFontEffect(std::int32_t x, std::int32_t y, std::int32_t value,
                            const Orvin::Math::S_Vector3<float>& color, Draw::IC_SpriteDrawer* drawer,
                            const Draw::C_SpriteAlphanumeric* font) {
    Task::C_TaskManager* tasks = Factory::GetTopTaskManager();
    if (tasks == nullptr) return;
    // Numbers of 1000 and more are drawn at double size, with double spacing to match: side 48 and
    // step 96 instead of 24 and 48.
    const float k = value >= 1000 ? 2.0f : 1.0f;
    const float side = 24.0f * k;
    // Wide enough that a pen starting near the 32-bit limit steps on without overflowing.
    std::int64_t pen = x;
    // Takes digits from the low end: 120 puts 0 at x, 2 at x - 48 and 1 at x - 96. The division
    // brings value to 0 after the highest digit, which ends the loop.
    while (value != 0) {
        // Truncating toward zero: a negative value gives negative digits.
        const std::int32_t digit = value - (value / 10) * 10;
        value /= 10;
        auto figure = MakeDamageFont();
        figure->m_local_position =
            Orvin::Math::S_Vector3<float>(static_cast<float>(pen), static_cast<float>(y), 0.0f);
        figure->m_drawer = drawer;
        char text[8];
        std::snprintf(text, sizeof(text), "%d", digit);
        const auto texture = font != nullptr ? font->GetCharacterTexture(text[0], 1) : C_SpriteDrawObject::TexturePtr();
        figure->SetTextures(&texture, 1);
        figure->SetVertexColors(color);
        figure->SetVertexPositions(C_SpriteDrawObject::Vector2(side, side));
        tasks->AddTask(figure, 0.0f, 0.0f);
        pen -= static_cast<std::int64_t>(48.0f * k);
    }
}

}  // namespace Game::Object
