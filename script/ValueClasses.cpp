/*
 * Registers with luabind the small value types that scripts create, read and write: vectors, a
 * string, a quadrangle, part transforms and ranking data. Each Bind function only builds and
 * returns a scope; the classes exist for scripts once the caller has registered it in a Lua state.
 * Bound functions that take or return these types depend on that, since luabind can convert only
 * classes it knows.
 */
#include <luabind/luabind.hpp>

#include "engine/math/Vector.h"
#include "engine/spritestudio/AnimationPlayer.h"
#include "game/collision/Quadrangle.h"
#include "game/data/GameData.h"
#include "script/InlineValueHolder.h"
#include "script/RegistrationGroups.h"
#include "script/ScriptString.h"

namespace Game::Script {

namespace {

using Orvin::Math::S_Vector2;
using Orvin::Math::S_Vector3;
using Orvin::Math::S_Vector4;

// These three are free functions with the object as first parameter; luabind calls them as
// methods, so a script writes text:length(). The pointer returned here belongs to the string, and
// luabind makes a Lua string, which is a copy, from it.
const char* StringText(const S_ScriptString& text) { return text.c_str(); }
int StringLength(const S_ScriptString& text) { return static_cast<int>(text.length()); }
void StringClear(S_ScriptString& text) { text.clear(); }

}  // namespace

// Overloads are told apart by the number of arguments, so each class lists one constructor per
// count, from none up to its number of members.
luabind::scope BindVectorClasses() {
    using luabind::constructor;
    // The shorter constructors repeat the first number over the leading members.
    return luabind::class_<S_Vector2<float>>("Vector2")
               .def(constructor<>())
               .def(constructor<float>())
               .def(constructor<float, float>())
               .def_readwrite("m_x", &S_Vector2<float>::m_x)
               .def_readwrite("m_y", &S_Vector2<float>::m_y),
           luabind::class_<S_Vector3<float>>("Vector3")
               .def(constructor<>())
               .def(constructor<float>())
               .def(constructor<float, float>())
               .def(constructor<float, float, float>())
               .def_readwrite("m_x", &S_Vector3<float>::m_x)
               .def_readwrite("m_y", &S_Vector3<float>::m_y)
               .def_readwrite("m_z", &S_Vector3<float>::m_z),
           luabind::class_<S_Vector4<float>>("Vector4")
               .def(constructor<>())
               .def(constructor<float>())
               .def(constructor<float, float>())
               .def(constructor<float, float, float>())
               .def(constructor<float, float, float, float>())
               .def_readwrite("m_x", &S_Vector4<float>::m_x)
               .def_readwrite("m_y", &S_Vector4<float>::m_y)
               .def_readwrite("m_z", &S_Vector4<float>::m_z)
               .def_readwrite("m_w", &S_Vector4<float>::m_w);
}

// Only methods are registered, no members, so through this class a script changes an existing text
// with clear alone.
luabind::scope BindStringClass() {
    using luabind::constructor;
    return luabind::class_<S_ScriptString>("String")
        .def(constructor<>())
        .def(constructor<const char*>())
        .def(constructor<const char*, int>())
        .def("c_str", &StringText)
        .def("length", &StringLength)
        .def("clear", &StringClear);
}

// The corners are two-float vectors, so a script that works with them needs Vector2 registered as
// well.
luabind::scope BindQuadrangleClass() {
    using Game::Collision::S_Quadrangle;
    return luabind::class_<S_Quadrangle>("Quadrangle")
        .def(luabind::constructor<>())
        .def_readwrite("m_upper_left", &S_Quadrangle::m_upper_left)
        .def_readwrite("m_upper_right", &S_Quadrangle::m_upper_right)
        .def_readwrite("m_lower_left", &S_Quadrangle::m_lower_left)
        .def_readwrite("m_lower_right", &S_Quadrangle::m_lower_right);
}

// SpriteStudioPlayerGetPartTransformData returns this type by value; without the registration
// luabind could not hand the result to a script.
luabind::scope BindPartTransformDataClass() {
    using Data = Orvin::SpriteStudio::IC_AnimationPlayer::S_PartTransformData;
    return luabind::class_<Data>("PartTransformData")
        .def(luabind::constructor<>())
        .def_readwrite("m_position", &Data::m_position)
        .def_readwrite("m_rotation", &Data::m_rotation)
        .def_readwrite("m_scale", &Data::m_scale);
}

// The registered names match the C++ members letter by letter, so scripts must write
// m_max_combo_damge and m_remaing_time in just this spelling. Changing a string here breaks such
// scripts.
luabind::scope BindRankingDataClass() {
    using Data = Game::Data::C_GameData::S_RankingData;
    // Every member starts at zero, like the other value classes.
    return luabind::class_<Data>("RankingData")
        .def(luabind::constructor<>())
        .def_readwrite("m_score", &Data::m_score)
        .def_readwrite("m_max_combo", &Data::m_max_combo)
        .def_readwrite("m_max_combo_damge", &Data::m_max_combo_damge)
        .def_readwrite("m_remaing_time", &Data::m_remaing_time)
        .def_readwrite("m_player_life", &Data::m_player_life);
}

}  // namespace Game::Script
