#pragma once

#include <cstdint>

#include "engine/math/Matrix.h"
#include "engine/utility/SharedPtr.h"
#include "game/object/Object.h"

namespace Game::Object {

// The sign of the next shake offset in y. It flips at every update of a shaking
// camera and carries over from one shake to the next.
extern std::int32_t g_camera_shake_sign;

// The stage's camera, "Camera": eases its look-at point toward a target kept
// inside the stage's limits, looks along -z from 1250 units away, and shakes
// for half a second on the message "SHAKE".
class C_GameCamera : public C_Object {
    TALVIRA_RTTI(C_GameCamera, C_Object)

public:
    static constexpr float kEyeDistance = 1250.0f;
    static constexpr float kTargetLimitX = 1100.0f;
    static constexpr float kTargetCeilingY = 1000.0f;
    static constexpr std::int32_t kShakeFrames = 30;
    static constexpr std::int32_t kShakeAmplitude = 50;

    C_GameCamera();

    // Shake offsets, then the clamped target, the eased look-at point and the eye.
    void Update() override;
    void Draw() override {}
    // "SHAKE" exactly (re)starts a full-strength shake; every other text is ignored.
    void MessageProcess(const Orvin::String& from, eType type, const Orvin::String& message) override;

    // Looks straight at the clamped target, with no easing: where a camera
    // starts, so that its first view does not slide in from the origin.
    void LookAtTarget();

    // The look-at view from the eye to the look-at point, both moved by this
    // update's shake offset. Not transposed.
    Orvin::Math::S_Matrix4x4 GetViewMatrix() const;

    Vector3 m_eye_position{0.0f, 0.0f, kEyeDistance};
    Vector3 m_look_at{0.0f, 0.0f, 0.0f};
    // Where to look; written by the stage every frame.
    Vector3 m_target{0.0f, 0.0f, 0.0f};
    std::int32_t m_shake_frames = 0;
    std::int32_t m_shake_total_frames = 0;
    std::int32_t m_shake_offset_x = 0;
    std::int32_t m_shake_offset_y = 0;
    std::int32_t m_shake_amplitude = 0;

private:
    void UpdateShake();
    void ClampTarget();
};

// One pool block for the control block and the camera; count 1.
Orvin::Utility::C_SharedPtr<C_GameCamera> MakeGameCamera();

}  // namespace Game::Object
