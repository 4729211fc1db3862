#pragma once

#include <cstdint>

#include "engine/math/Vector.h"
#include "engine/memory/Allocator.h"
#include "engine/utility/SharedPtr.h"
#include "game/object/ColliderList.h"
#include "game/object/RTTI.h"
#include "game/state/StateMachine.h"

namespace Game::Collision {
class C_BaseCollider;
}

namespace Game::Object {

// The number by which scripts name a game object; 0 names none. Handles come
// from a counter and are never given out twice, so a handle kept past its
// object's death simply resolves to nothing.
using ObjectHandle = std::uint32_t;

// Type bits of an object, also the bits of a collider's hit mask. An object's
// type may hold several bits.
enum eType : std::uint32_t {
    NONE = 0,
    PLAYER = 1,
    ENEMY = 2,
    OBSTACLE = 4,
    ENEMY_OBJECT = 8,
};

// The abstract game object. Parent and child links are kept as handles and
// resolved at each use, so a link to an object that has died is no link; links
// that would make an object its own ancestor, or its own descendant through the
// child lists, are refused.
class C_Object : public Orvin::RTTI::C_RTTI {
    TALVIRA_RTTI(C_Object, Orvin::RTTI::C_RTTI)

public:
    using ColliderPtr = C_ColliderList::ColliderPtr;
    using ColliderList = C_ColliderList;
    using ChildList = Orvin::Vector<ObjectHandle>;
    using Vector3 = Orvin::Math::S_Vector3<float>;

    static constexpr int kGeneralVariableCount = 16;

    ~C_Object() override;

    virtual void Update() = 0;
    virtual void Draw() = 0;
    virtual void MessageProcess(const Orvin::String& from, eType type, const Orvin::String& message) = 0;
    // Asks for what Draw will read outside the object's own block, a few
    // objects before the draw walk reaches it; nothing for most classes.
    virtual void PrefetchDrawData() const {}

    // Already valid inside the constructors of derived classes.
    ObjectHandle GetHandle() const { return m_handle; }

    Vector3 GetLocalPosition() const { return m_local_position; }
    Vector3 GetLocalRotation() const { return m_local_rotation; }
    Vector3 GetLocalScale() const { return m_local_scale; }
    Vector3 GetInputForce() const { return m_input_force; }
    Vector3 GetExternalInfluence() const { return m_external_influence; }
    Vector3 GetPushDisplacement() const { return m_push_displacement; }
    Vector3 GetLastPushDisplacement() const { return m_last_push_displacement; }

    // Position: the ancestors' local positions are added only while this
    // object's own parent-transform flag is set (the ancestors' flags, rotations
    // and scales play no part). Rotation: the sum over the chain. Scale: the
    // product over the chain. Both ignore the flag.
    Vector3 GetGlobalPosition() const;
    Vector3 GetGlobalRotation() const;
    Vector3 GetGlobalScale() const;

    // The child's parent becomes this object and the child is appended to the
    // list, even when already listed; a former parent's list keeps it. False,
    // and nothing changed, for a null child or a link that would close a cycle.
    bool AddChild(C_Object* child);
    // Takes the first entry of the child out of the list; the child's parent
    // link stays. False when the child is not listed.
    bool RemoveChild(const C_Object* child);
    // Empties the child list; the former children keep their parent link.
    void RemoveAllChilds();
    // Sets the parent link only (null: none); no child list changes. False,
    // and nothing changed, when it would make the object its own ancestor.
    bool SetParent(C_Object* parent);
    // The live parent, or null when there is none or it has died.
    C_Object* GetParent() const;
    // The child list as handles, in the order added; entries of dead children
    // stay until removed and resolve to nothing.
    const ChildList& GetChildHandles() const { return m_childs; }
    // The first live child in list order whose id equals `id` exactly; null when none.
    C_Object* FindChild(const Orvin::String& id) const;

    // Indexes outside 0 to 15 write nothing and read 0.
    void SetGeneralVariable(int index, std::int32_t value);
    std::int32_t GetGeneralVariable(int index) const;

    // The layout follows the walks over thousands of objects a frame, which
    // read an object from its type on to its end (the derived classes' fields
    // follow these): what no walk reads of most objects comes first, right
    // behind the virtual table; the state machine, which only objects with a
    // state read, next; the per-frame fields, together, last.
    Orvin::String m_id;

private:
    std::int32_t m_general_variables[kGeneralVariableCount] = {};
    ChildList m_childs;

public:
    // Read by the collision pass of the objects that have held a collider.
    ColliderList m_colliders;
    ColliderList m_terrain_colliders;
    State::C_StateMachine<C_Object> m_state_machine;

    // What every update, the physics step, the collision pass and the drawing
    // read and write.
    eType m_type = NONE;
    Vector3 m_local_position{0.0f, 0.0f, 0.0f};
    Vector3 m_local_rotation{0.0f, 0.0f, 0.0f};
    Vector3 m_local_scale{1.0f, 1.0f, 1.0f};
    Vector3 m_input_force{0.0f, 0.0f, 0.0f};
    Vector3 m_external_influence{0.0f, 0.0f, 0.0f};
    Vector3 m_push_displacement{0.0f, 0.0f, 0.0f};
    Vector3 m_last_push_displacement{0.0f, 0.0f, 0.0f};
    bool m_is_ground = false;
    bool m_is_gravity_effect = false;
    bool m_is_existence = true;
    bool m_is_external_influence = true;
    bool m_is_reset_force = true;
    bool m_is_parent_transform = true;
    std::uint32_t m_existence_frame = 0;
    std::uint32_t m_contact_flags = 0;

private:
    ObjectHandle m_parent = 0;
    ObjectHandle m_handle = 0;

protected:
    // Enters the object in the table of live objects under a new handle.
    C_Object();

private:
    bool IsSelfOrAncestor(const C_Object* object) const;
    bool IsSelfOrDescendant(const C_Object* object) const;
};

// The live object named by the handle, or null (0, never given, or dead).
C_Object* FindObject(ObjectHandle handle);

// The live object named by the handle when it is of class T (by IsKindOf with
// T's constant), or null.
template <class T>
T* FindObjectOfKind(ObjectHandle handle) {
    C_Object* object = FindObject(handle);
    return object != nullptr && object->IsKindOf(T::s_rtti) ? static_cast<T*>(object) : nullptr;
}

// The number of live objects.
std::size_t GetLiveObjectCount();

// Tests only: the next handle to give out (0 is skipped), to exercise handles
// above 2^31.
void SetNextObjectHandleForTest(ObjectHandle next);

}  // namespace Game::Object
