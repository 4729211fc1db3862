#pragma once

#include <cstdint>

#include "engine/utility/SharedPtr.h"
#include "game/collision/CollisionWorld.h"
#include "game/input/GameInputConfig.h"
#include "game/scene/BaseScene.h"

namespace Game::Scene {

// The screens around the stage. Each builds its objects through one or more
// script functions when it starts; the objects land in the scene's own task
// manager because the scene is on top while it initialises. Each draws its
// task manager; only the menu has something to finalise.

// The opening logo, drawn in screen pixels; it hands over to the menu once the
// script function "GetLogoSceneEndFlag" answers true.
class C_LogoScene final : public C_BaseScene {
public:
    bool Initialize() override;
    int Update() override;
    void Draw() override { m_task_manager.Draw(); }
    void Finalize() override {}
};

// The title menu, with a collision world of its own. The script function
// "IsExit" answering non-zero ends the game.
//
// The menu holds the key configuration screen, the script state
// kKeyConfigState of one of its objects. When that screen has been left with
// the pad buttons changed, "config" is written at once, so that the change
// outlives a game that does not end normally; the keyboard keys are not kept
// in it, so they do not count.
class C_MenuScene final : public C_BaseScene {
public:
    static constexpr const char* kKeyConfigState = "MenuKeyConfig";

    bool Initialize() override;
    int Update() override;
    void Draw() override { m_task_manager.Draw(); }
    void Finalize() override;

    Collision::C_CollisionWorld m_collision_world;

private:
    bool IsPadConfigSaved() const;
    bool IsConfiguring() const;
    void SavePadConfig();
    void RememberPadConfig();

    // The pad buttons as "config" was last read or written, as far as this
    // menu knows: as they stood when it started.
    std::uint32_t m_saved_pad_config[Input::C_GameInputConfig::kActionCount] = {};
};

class C_PauseScene final : public C_BaseScene {
public:
    bool Initialize() override;
    int Update() override;
    void Draw() override { m_task_manager.Draw(); }
    void Finalize() override {}
};

class C_ResultScene final : public C_BaseScene {
public:
    bool Initialize() override;
    int Update() override;
    void Draw() override { m_task_manager.Draw(); }
    void Finalize() override {}
};

enum eCutinKind : std::int32_t {
    CUTIN_GAME_OVER = 0,
    CUTIN_GAME_CLEAR = 1,
    CUTIN_TIME_UP = 2,
};

// The short banner over the stage at its end; it takes itself off the stack
// after exactly kShownUpdates updates.
class C_CutinScene final : public C_BaseScene {
public:
    static constexpr std::int32_t kShownUpdates = 100;

    explicit C_CutinScene(eCutinKind kind) : m_kind(kind) {}

    bool Initialize() override;
    int Update() override;
    void Draw() override { m_task_manager.Draw(); }
    void Finalize() override {}

    std::int32_t m_frame_count = 0;
    std::int32_t m_kind;
};

// Each in one pool block with its control block; count 1.
Orvin::Utility::C_SharedPtr<C_LogoScene> MakeLogoScene();
Orvin::Utility::C_SharedPtr<C_MenuScene> MakeMenuScene();
Orvin::Utility::C_SharedPtr<C_PauseScene> MakePauseScene();
Orvin::Utility::C_SharedPtr<C_ResultScene> MakeResultScene();
Orvin::Utility::C_SharedPtr<C_CutinScene> MakeCutinScene(eCutinKind kind);

// What the menu and the stage share: the world laid over (-4000, -4000) to
// (4000, 4000), the primitive shader for its outlines, outlines off, and the
// scene's task manager running its pass.
void SetUpSceneCollisionWorld(Collision::C_CollisionWorld& world, Task::C_TaskManager& tasks);

// The fade every menu, stage and result screen opens with.
void CallCreateFadeInOut();

}  // namespace Game::Scene
