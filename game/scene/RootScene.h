#pragma once

#include "game/scene/BaseScene.h"

namespace Game::Scene {

// The bottom of the scene stack for the whole run. Its start is the game's
// start-up: the shared managers, the Lua state with the script interface, the
// resources the scripts ask for, the drawers, the first scene, the scene
// changer and the two saved files. Its update, last in every frame, delivers
// the messages, advances the input hold counts and runs the scene changer. Its
// end saves the two files and empties every game singleton that holds pool
// memory, the objects before the Lua state they may hold references into.
class C_RootScene final : public C_BaseScene {
public:
    static constexpr float kSceneChangerUpdatePriority = -100.0f;

    bool Initialize() override;
    int Update() override;
    // The root queues nothing.
    void Draw() override {}
    void Finalize() override;
};

}  // namespace Game::Scene
