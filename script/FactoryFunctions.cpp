/*
 * Offers the object factory's CreateGameObject to scripts directly, with its native signature and
 * no wrapper logic.
 */
#include <luabind/luabind.hpp>

#include "game/object/ObjectFactory.h"
#include "script/Binding.h"
#include "script/RegistrationGroups.h"

namespace Game::Script {

luabind::scope BindObjectFactory() {
    return Def<&Object::Factory::CreateGameObject>("CreateGameObject");
}

}  // namespace Game::Script
