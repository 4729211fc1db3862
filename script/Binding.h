#pragma once

#include <luabind/luabind.hpp>

#include <type_traits>

#include "script/NumberConversion.h"

// How a native function becomes a global Lua function of the interface.
//
// Define every function through Def<&Function>("LuaName"), never through
// luabind::def directly: the binding library hands a Lua nil for a const char*
// parameter over as a null pointer, and Def passes the empty string instead, so
// no bound function ever receives a null text. The signature Lua sees (and the
// candidate lines of the overload errors) stays that of the native function.
//
// The binding library already checks the arguments before the function runs:
// numbers only for int, unsigned int and float; a number or a numeric string for
// an enumeration; booleans only for bool; a string or nil for const char*; an
// instance of the very class for a value class. Integers and enumerations are
// converted by the rule of NumberConversion.h (cut toward zero; the integer types
// taken as 32 bits, so handles above 2^31 arrive unchanged; a fixed value for
// NaN and for what an enumeration cannot hold). It picks the
// one definition of a name that matches, or raises "No matching overload found,
// candidates:\n" or "Ambiguous, candidates:\n", and it turns a native exception
// thrown inside a bound function into a Lua error of the calling script.
//
// A function that takes an object handle resolves it with FindObject or
// FindObjectOfKind<T> (game/object/Object.h) and, when that fails, does nothing
// and returns its neutral value: 0, false, nil (a null const char*), or a value
// of zeros.

namespace Game::Script {

namespace Detail {

template <class A>
decltype(auto) PassArgument(A&& argument) {
    if constexpr (std::is_same_v<std::decay_t<A>, const char*>) {
        return argument != nullptr ? argument : "";
    } else {
        return std::forward<A>(argument);
    }
}

template <auto F>
struct S_NilSafe;

template <class R, class... A, R (*F)(A...)>
struct S_NilSafe<F> {
    static R Call(A... arguments) { return F(PassArgument<A>(static_cast<A&&>(arguments))...); }
};

}  // namespace Detail

// One definition of a global Lua function; definitions of the same name made one
// after the other become the overloads of that name.
template <auto F>
luabind::scope Def(const char* name) {
    return luabind::def(name, &Detail::S_NilSafe<F>::Call);
}

}  // namespace Game::Script
