#pragma once

namespace Orvin::RTTI {

// Root of the game-object classes' own type identity. A class's identity is the
// address of its class-name constant, so two classes never compare equal by
// text; the root has no identity of its own.
class C_RTTI {
public:
    C_RTTI() = default;
    virtual ~C_RTTI() = default;
    C_RTTI(const C_RTTI&) = delete;
    C_RTTI& operator=(const C_RTTI&) = delete;

    // True when `rtti` is this class's constant or one of its bases'.
    virtual bool IsKindOf(const char* /*rtti*/) const { return false; }
    // This class's constant; null for a class without one.
    virtual const char* GetRTTI() const { return nullptr; }
};

}  // namespace Orvin::RTTI

// Gives a class its own identity under its base. Use inside the class body:
//     class C_Enemy : public C_SpriteStudioDrawObject {
//         TALVIRA_RTTI(C_Enemy, C_SpriteStudioDrawObject)
//     ...
// The members after it are public. A class that should answer as its base (no
// identity of its own) leaves it out.
#define TALVIRA_RTTI(Class, Base)                                                    \
public:                                                                              \
    static constexpr char s_rtti[] = #Class;                                         \
    bool IsKindOf(const char* rtti) const override {                                 \
        return rtti != nullptr && (rtti == s_rtti || Base::IsKindOf(rtti));          \
    }                                                                                \
    const char* GetRTTI() const override { return s_rtti; }
