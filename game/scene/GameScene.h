#pragma once

#include "engine/math/Matrix.h"
#include "engine/utility/SharedPtr.h"
#include "game/collision/CollisionWorld.h"
#include "game/object/Object.h"
#include "game/scene/BaseScene.h"

namespace Game::Object {
class C_GameCamera;
}

namespace Game::Scene {

// The running stage's player and camera, by handle: a script may end either
// at any time, so the stage resolves them every frame and a handle that no
// longer names a live object is simply skipped. They keep their last values
// after the stage has gone; every new stage sets them before reading them.
extern Object::ObjectHandle g_player;
extern Object::ObjectHandle g_game_camera;

// The playing field: the player, the camera, the invisible bounds and the
// background built natively, the rest by the script function
// "StageInitialize". Each frame it checks the pause action, points the camera
// at the player and gives every 3D drawer the camera's view before the
// objects update.
class C_GameScene final : public C_BaseScene {
public:
    static constexpr float kPlayerUpdatePriority = 0.0f;
    static constexpr float kPlayerDrawPriority = -1.0f;
    static constexpr float kCameraUpdatePriority = -100.0f;
    static constexpr float kCameraHeightAbovePlayer = 200.0f;
    static constexpr float kBackgroundSpacing = 2048.0f;
    static constexpr float kFloorTop = -200.0f;

    bool Initialize() override;
    int Update() override;
    void Draw() override { m_task_manager.Draw(); }
    // Lets go of every object; the camera leaves the message registry.
    void Finalize() override;

    // Steps of Initialize, in this order.
    void CreateStageObjects();
    void InitializeCollisionWorld();
    static void SetStageGravity();
    void SetDrawerMatrices();
    // First step of Update. The first one puts the camera straight onto the
    // player; from then on it follows with its easing.
    void UpdateCamera();

    // The stage's end banner has been asked for: from now on the stage is
    // only wound up towards the next screen, and the pause action no longer
    // pushes a pause over it. A pause pushed then would stand where the next
    // screen replaces the top, and the stage would stay beneath everything
    // that follows.
    void EndPlay() { m_play_ended = true; }
    bool IsPlayEnded() const { return m_play_ended; }

    Collision::C_CollisionWorld m_collision_world;

private:
    // The stage's camera while it lives, else null.
    static Object::C_GameCamera* FindCamera();
    // The camera's view, transposed; the default view without a camera.
    static Orvin::Math::S_Matrix4x4 CameraView();
    void CreatePlayer();
    void CreateBackground();

    bool m_play_ended = false;
    // Until the stage's first update has put the camera where it looks.
    bool m_is_camera_placed = false;
};

// In one pool block with its control block; count 1.
Orvin::Utility::C_SharedPtr<C_GameScene> MakeGameScene();

}  // namespace Game::Scene
