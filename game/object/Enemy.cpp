/*
 * Makes enemies, setting general variable 15 to 100 in each new one.
 */
#include "game/object/Enemy.h"

namespace Game::Object {

C_Enemy::C_Enemy() { SetGeneralVariable(kPresetVariable, kPresetVariableValue); }

C_Enemy::~C_Enemy() = default;

Orvin::Utility::C_SharedPtr<C_Enemy> MakeEnemy() { return Orvin::Utility::MakeShared<C_Enemy>(); }

}  // namespace Game::Object
