/*
 * Moves the stage camera and builds its view. Each update works out the shake offset, clamps the
 * target, eases the look-at point toward it and places the eye straight in front. The offset stays
 * apart from the eased position and is added only in GetViewMatrix, so a shake never disturbs the
 * easing.
 */
#include "game/object/GameCamera.h"

#include <algorithm>

namespace Game::Object {

std::int32_t g_camera_shake_sign = -1;

namespace {

constexpr float kEasingWeight = 6.0f;
constexpr float kEasingDivisor = 7.0f;

// Closes a seventh of the gap at each call: from 0 toward 70 it gives 10, then about 18.6.
float Ease(float from, float to) { return (kEasingWeight * from + to) / kEasingDivisor; }

}  // namespace

C_GameCamera::C_GameCamera() { m_id = "Camera"; }

// The size falls with the square of the part of the shake still to come; x
// turns every second update, y every update.
void C_GameCamera::UpdateShake() {
    if (m_shake_frames <= 0) {
        m_shake_offset_x = 0;
        m_shake_offset_y = 0;
        return;
    }
    const std::int32_t n = m_shake_frames;
    // Counting down from 30, x is positive at 30, negative at 29 and 28, positive at 27 and 26,
    // and so on in pairs.
    const std::int32_t x_sign = (n % 4 == 2 || n % 4 == 3) ? 1 : -1;
    g_camera_shake_sign = -g_camera_shake_sign;
    // A total of 0 cannot come from "SHAKE"; it would divide by zero.
    const float fraction =
        m_shake_total_frames > 0 ? static_cast<float>(n) / static_cast<float>(m_shake_total_frames) : 0.0f;
    // Full size 50 at n = 30, and 12 at n = 15, where a quarter of 50 is cut to a whole number.
    // From n = 4 down the result is 0, so the last four updates stand still.
    const std::int32_t size = static_cast<std::int32_t>(fraction * fraction * static_cast<float>(m_shake_amplitude));
    m_shake_offset_x = size * x_sign;
    m_shake_offset_y = size * g_camera_shake_sign;
    m_shake_frames = n - 1;
}

void C_GameCamera::ClampTarget() {
    m_target.m_x = std::clamp(m_target.m_x, -kTargetLimitX, kTargetLimitX);
    // Only the top is limited in y; a low target passes unchanged.
    m_target.m_y = std::min(m_target.m_y, kTargetCeilingY);
}

void C_GameCamera::Update() {
    UpdateShake();
    ClampTarget();
    m_look_at.m_x = Ease(m_look_at.m_x, m_target.m_x);
    m_look_at.m_y = Ease(m_look_at.m_y, m_target.m_y);
    m_look_at.m_z = Ease(m_look_at.m_z, m_target.m_z);
    m_eye_position = m_look_at + Vector3(0.0f, 0.0f, kEyeDistance);
}

void C_GameCamera::LookAtTarget() {
    ClampTarget();
    m_look_at = m_target;
    m_eye_position = m_look_at + Vector3(0.0f, 0.0f, kEyeDistance);
}

void C_GameCamera::MessageProcess(const Orvin::String& /*from*/, eType /*type*/, const Orvin::String& message) {
    if (message != "SHAKE") return;
    m_shake_frames = kShakeFrames;
    // Set together with the count, so the fraction starts again at 1 even when a shake is still
    // running.
    m_shake_total_frames = kShakeFrames;
    m_shake_amplitude = kShakeAmplitude;
}

Orvin::Math::S_Matrix4x4 C_GameCamera::GetViewMatrix() const {
    const Vector3 shake(static_cast<float>(m_shake_offset_x), static_cast<float>(m_shake_offset_y), 0.0f);
    // Eye and look-at point move by the same amount, which shifts the picture without turning the
    // view.
    return Orvin::Math::MakeLookAtMatrix(m_eye_position + shake, m_look_at + shake);
}

Orvin::Utility::C_SharedPtr<C_GameCamera> MakeGameCamera() { return Orvin::Utility::MakeShared<C_GameCamera>(); }

}  // namespace Game::Object
