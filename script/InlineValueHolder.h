#pragma once

#include <luabind/luabind.hpp>

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <utility>

#include "engine/math/Vector.h"

#include "script/NumberConversion.h"

// Where a vector made by a script keeps its value.
//
// The binding library makes each instance of a value class as a Lua userdata
// that points to a holder it allocates apart when the holder does not fit the
// userdata's own 32 bytes, and the holder owns the value in a third block of
// its own. A script's vector passed to a bound function every frame ("local
// step = Vector3(1, 0, 0)" in a state that moves its object) is then read
// through three blocks far apart. Vectors made by the Vector2, Vector3 and
// Vector4 constructors keep the value inside a holder small enough for the
// userdata itself: one block, and what the scripts see stays as it was (the
// constructors' signatures, the overload choice and its messages, the
// properties, the copies handed to bound functions). Instances that bound
// functions return keep the library's own holder.

namespace Game::Script::Detail {

template <class T>
class C_InlineValueHolder final : public luabind::detail::instance_holder {
public:
    template <class... A>
    explicit C_InlineValueHolder(A... arguments) : instance_holder(false), m_value(arguments...) {}

    std::pair<void*, int> get(const luabind::detail::cast_graph& casts,
                              luabind::detail::class_id target) const override {
        void* value = const_cast<T*>(&m_value);
        const luabind::detail::class_id own = luabind::detail::registered_class<T>::id;
        return casts.cast(value, own, target, own, value);
    }

    // The value lives in the Lua instance: its ownership cannot pass to the
    // native side (no bound function asks for it).
    void release() override { throw std::runtime_error("luabind: smart pointer does not allow ownership transfer"); }

private:
    T m_value;
};

// The userdata's room for a holder.
constexpr std::size_t kInstanceBufferSize = 32;

template <class T>
struct S_InlineValueConstruct {
    template <class... A>
    void operator()(const luabind::argument& self, A... arguments) const {
        using Holder = C_InlineValueHolder<T>;
        static_assert(sizeof(Holder) <= kInstanceBufferSize, "the value no longer fits the instance");
        luabind::detail::object_rep* instance = luabind::touserdata<luabind::detail::object_rep>(self);
        void* storage = instance->allocate(sizeof(Holder));
        instance->set_instance(new (storage) Holder(arguments...));
    }
};

}  // namespace Game::Script::Detail

namespace luabind::detail {

// The library's constructors of the three vector classes, one per number of
// arguments, build the value in place.
#define TALVIRA_INLINE_VALUE_CONSTRUCT(ARITY, TYPE)                                        \
    template <class Signature>                                                             \
    struct construct_aux<ARITY, TYPE, std::unique_ptr<TYPE>, Signature>                    \
        : ::Game::Script::Detail::S_InlineValueConstruct<TYPE> {};

TALVIRA_INLINE_VALUE_CONSTRUCT(0, Orvin::Math::S_Vector2<float>)
TALVIRA_INLINE_VALUE_CONSTRUCT(1, Orvin::Math::S_Vector2<float>)
TALVIRA_INLINE_VALUE_CONSTRUCT(2, Orvin::Math::S_Vector2<float>)
TALVIRA_INLINE_VALUE_CONSTRUCT(0, Orvin::Math::S_Vector3<float>)
TALVIRA_INLINE_VALUE_CONSTRUCT(1, Orvin::Math::S_Vector3<float>)
TALVIRA_INLINE_VALUE_CONSTRUCT(2, Orvin::Math::S_Vector3<float>)
TALVIRA_INLINE_VALUE_CONSTRUCT(3, Orvin::Math::S_Vector3<float>)
TALVIRA_INLINE_VALUE_CONSTRUCT(0, Orvin::Math::S_Vector4<float>)
TALVIRA_INLINE_VALUE_CONSTRUCT(1, Orvin::Math::S_Vector4<float>)
TALVIRA_INLINE_VALUE_CONSTRUCT(2, Orvin::Math::S_Vector4<float>)
TALVIRA_INLINE_VALUE_CONSTRUCT(3, Orvin::Math::S_Vector4<float>)
TALVIRA_INLINE_VALUE_CONSTRUCT(4, Orvin::Math::S_Vector4<float>)

#undef TALVIRA_INLINE_VALUE_CONSTRUCT

}  // namespace luabind::detail
