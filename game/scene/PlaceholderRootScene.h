#pragma once

#include "game/scene/BaseScene.h"

namespace Game::Scene {

// Stands at the bottom of the stack until the game's real root scene exists:
// starts, never ends the game, draws nothing.
class C_PlaceholderRootScene final : public C_BaseScene {
public:
    bool Initialize() override { return true; }
    int Update() override { return 0; }
    void Draw() override {}
    void Finalize() override {}
};

}  // namespace Game::Scene
