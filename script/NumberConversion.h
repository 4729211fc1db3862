#pragma once

#include <luabind/detail/policy.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

// How a Lua number becomes a native integer or enumeration argument.
//
// Lua hands every number over as a double. Converting a double to an integer
// type that cannot hold it (a NaN, an infinity, -1 for an unsigned type, 1e10
// for a 32-bit one) is undefined in C++. The binding library's enumeration
// converter does that with whatever a script passes, and its integer converter
// leaves it to Lua's own cast to 64 bits, undefined for NaN and beyond 2^63.
// Every bound function, property and constructor of the script layer takes its
// integer and enumeration arguments through the converters below instead, by
// one rule:
//
// - int and unsigned int: the number cut toward zero, then taken modulo 2^32 as
//   that 32-bit type (-1 is 4294967295 as unsigned; a handle above 2^31 arrives
//   unchanged; 2^32 + 5 is 5). NaN and the infinities give 0.
// - an enumeration: the number cut toward zero, when that fits the
//   enumeration's underlying type. NaN and every number that does not fit give
//   the value with only bit 31 set: INT_MIN for an int-based enumeration, which
//   every range check refuses, and 2^31 for an unsigned one, a bit that no
//   enumerator and no type mask uses. So "SetType(h, -1)" gives the type 2^31 and
//   "GetKeyConfig(0/0)" asks for the action INT_MIN, which has no assignment.
//
// Which Lua values match stays as the binding library decides it: a number for
// int and unsigned int, a number or a numeric string for an enumeration.
//
// This header must be seen by every file of the script layer that binds or
// calls through the binding library (the layer's headers that bring the library
// in include it): the specialisations below replace the library's own, and a
// file that did not see them would convert by the library's rule.

namespace Game::Script {

// The number's 32 bits by the rule for int and unsigned int.
std::uint32_t NumberToBits32(double number);

inline std::int32_t NumberToInt32(double number) {
    const std::uint32_t bits = NumberToBits32(number);
    return bits <= 0x7FFFFFFFu ? static_cast<std::int32_t>(bits)
                               : static_cast<std::int32_t>(static_cast<std::int64_t>(bits) - 0x100000000LL);
}

template <class E>
E NumberToEnumeration(double number) {
    using U = std::underlying_type_t<E>;
    static_assert(sizeof(U) == 4, "an enumeration bound to Lua has a 32-bit underlying type");
    const double cut = std::trunc(number);
    // A NaN fails both comparisons.
    if (cut >= static_cast<double>(std::numeric_limits<U>::min()) &&
        cut <= static_cast<double>(std::numeric_limits<U>::max())) {
        return static_cast<E>(static_cast<U>(cut));
    }
    if constexpr (std::is_signed_v<U>) {
        return static_cast<E>(std::numeric_limits<U>::min());
    } else {
        return static_cast<E>(U{1} << 31);
    }
}

namespace Detail {

// The binding library's converter interface (what its own number converter
// offers), with the argument read by the rule above.
template <class T, class Derived>
struct S_NumberConverterBase {
    using is_native = boost::mpl::true_;

    int consumed_args() const { return 1; }

    template <class U>
    static int match(lua_State* L, U, int index) {
        return Derived::Matches(L, index) ? 0 : -1;
    }

    template <class U>
    T apply(lua_State* L, U, int index) {
        return Derived::From(lua_tonumber(L, index));
    }

    void apply(lua_State* L, T value) { Derived::To(L, value); }

    template <class U>
    void converter_postcall(lua_State*, U, int) {}
};

template <class T>
struct S_IntegerConverter : S_NumberConverterBase<T, S_IntegerConverter<T>> {
    static_assert(std::is_same_v<T, int> || std::is_same_v<T, unsigned int>);
    static bool Matches(lua_State* L, int index) { return lua_type(L, index) == LUA_TNUMBER; }
    static T From(double number) {
        if constexpr (std::is_signed_v<T>) {
            return NumberToInt32(number);
        } else {
            return NumberToBits32(number);
        }
    }
    static void To(lua_State* L, T value) { lua_pushinteger(L, static_cast<lua_Integer>(value)); }
};

template <class E>
struct S_EnumerationConverter : S_NumberConverterBase<E, S_EnumerationConverter<E>> {
    static bool Matches(lua_State* L, int index) { return lua_isnumber(L, index) != 0; }
    static E From(double number) { return NumberToEnumeration<E>(number); }
    static void To(lua_State* L, E value) {
        lua_pushnumber(L, static_cast<lua_Number>(static_cast<std::underlying_type_t<E>>(value)));
    }
};

template <class T>
using Bare = std::remove_cv_t<std::remove_reference_t<T>>;

}  // namespace Detail

}  // namespace Game::Script

namespace luabind {

// The library's own specialisation for every arithmetic type is a partial one;
// these full ones take precedence for the two integer types the interface uses.
#define TALVIRA_SCRIPT_INTEGER(TYPE)                                                                \
    template <>                                                                                     \
    struct default_converter<TYPE> : ::Game::Script::Detail::S_IntegerConverter<TYPE> {};         \
    template <>                                                                                     \
    struct default_converter<TYPE const> : ::Game::Script::Detail::S_IntegerConverter<TYPE> {};   \
    template <>                                                                                     \
    struct default_converter<TYPE const&> : ::Game::Script::Detail::S_IntegerConverter<TYPE> {};

TALVIRA_SCRIPT_INTEGER(int)
TALVIRA_SCRIPT_INTEGER(unsigned int)

#undef TALVIRA_SCRIPT_INTEGER

// By value, const, or by constant reference.
template <class T>
struct default_converter<T, std::enable_if_t<std::is_enum_v<::Game::Script::Detail::Bare<T>> &&
                                             (!std::is_reference_v<T> || std::is_const_v<std::remove_reference_t<T>>)>>
    : ::Game::Script::Detail::S_EnumerationConverter<::Game::Script::Detail::Bare<T>> {};

}  // namespace luabind
