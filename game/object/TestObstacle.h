#pragma once

#include "engine/utility/SharedPtr.h"
#include "game/object/Object.h"

namespace Game::Object {

// The stage's invisible bounds, "TestObstacle": four terrain boxes (floor,
// ceiling, right and left wall) around the playing space from x = -2000 to
// 2000 and y = -200 to 1200. Only the player is stopped by the walls. It
// answers as a plain game object.
class C_TestObstacle : public C_Object {
public:
    C_TestObstacle();

    void Update() override {}
    void Draw() override {}
    void MessageProcess(const Orvin::String& /*from*/, eType /*type*/, const Orvin::String& /*message*/) override {}
};

// One pool block for the control block and the obstacle; count 1.
Orvin::Utility::C_SharedPtr<C_TestObstacle> MakeTestObstacle();

}  // namespace Game::Object
