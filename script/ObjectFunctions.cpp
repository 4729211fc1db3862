/*
 * Gives scripts access to game objects through handles instead of pointers. Each function looks
 * its handle up with FindObject on every call, so an object that has gone away turns a setter into
 * a no-op and a getter into a neutral value such as zero, false or NONE. Plain members are covered
 * by templates that take the member as a parameter, while hierarchy, variables and states go
 * through the object's own methods. BindObjectFunctions ties these functions to their script
 * names.
 */
#include <luabind/luabind.hpp>

#include "game/object/Object.h"
#include "script/Binding.h"
#include "script/RegistrationGroups.h"

namespace Game::Script {

namespace {

using Object::C_Object;
using Object::eType;
using Object::FindObject;
using Object::ObjectHandle;
using Vector3 = C_Object::Vector3;

// Null stands for both a failed handle and an empty id, so a caller cannot tell the two apart.
// Otherwise the pointer refers to the object's own string and holds only while that string is
// unchanged.
const char* GetId(ObjectHandle h) {
    const C_Object* object = FindObject(h);
    return object != nullptr && !object->m_id.empty() ? object->m_id.c_str() : nullptr;
}

eType GetType(ObjectHandle h) {
    const C_Object* object = FindObject(h);
    // NONE is also what an object of type NONE gives, so this result alone does not show that a
    // handle failed.
    return object != nullptr ? object->m_type : Object::NONE;
}

void SetId(ObjectHandle h, const char* id) {
    if (C_Object* object = FindObject(h)) object->m_id = id;
}

void SetType(ObjectHandle h, eType type) {
    if (C_Object* object = FindObject(h)) object->m_type = type;
}

// The vector members: a get returns a copy (zeros for a handle that fails), a
// set copies in, an add adds component by component.
template <Vector3 C_Object::*Member>
Vector3 GetVector(ObjectHandle h) {
    const C_Object* object = FindObject(h);
    // The fallback is zero for scale too: a failed handle reads as (0, 0, 0), not as the unscaled
    // (1, 1, 1).
    return object != nullptr ? object->*Member : Vector3();
}

// With the member as a template argument, each instantiation is an ordinary function with its own
// address, which is what Def takes.
template <Vector3 C_Object::*Member>
void SetVector(ObjectHandle h, const Vector3& value) {
    if (C_Object* object = FindObject(h)) object->*Member = value;
}

template <Vector3 C_Object::*Member>
void AddVector(ObjectHandle h, const Vector3& value) {
    // Scale is added as well, not multiplied: a scale of (1, 1, 1) plus (0.5, 0, 0) becomes (1.5,
    // 1, 1). Repeated calls accumulate.
    if (C_Object* object = FindObject(h)) object->*Member = object->*Member + value;
}

// Global values come from a method of the object rather than from a member, and no global setter
// is bound; scripts place an object through its local values.
template <Vector3 (C_Object::*Global)() const>
Vector3 GetGlobal(ObjectHandle h) {
    const C_Object* object = FindObject(h);
    return object != nullptr ? (object->*Global)() : Vector3();
}

void AddChild(ObjectHandle parent, ObjectHandle child) {
    C_Object* parent_object = FindObject(parent);
    C_Object* child_object = FindObject(child);
    // Both handles must resolve, otherwise the hierarchy stays as it was. RemoveChild follows the
    // same rule.
    if (parent_object != nullptr && child_object != nullptr) parent_object->AddChild(child_object);
}

void RemoveChild(ObjectHandle parent, ObjectHandle child) {
    C_Object* parent_object = FindObject(parent);
    const C_Object* child_object = FindObject(child);
    if (parent_object != nullptr && child_object != nullptr) parent_object->RemoveChild(child_object);
}

void RemoveAllChilds(ObjectHandle h) {
    if (C_Object* object = FindObject(h)) object->RemoveAllChilds();
}

void SetParent(ObjectHandle h, ObjectHandle parent) {
    C_Object* object = FindObject(h);
    C_Object* parent_object = FindObject(parent);
    // Parent handle 0 is exempt from the check because it means "no parent", the same value
    // GetParent gives, and reaches the object as a null parent. A nonzero handle that resolves to
    // nothing is refused, so a stale handle does not detach the object by accident.
    if (object == nullptr || (parent != 0 && parent_object == nullptr)) return;
    object->SetParent(parent_object);
}

ObjectHandle GetParent(ObjectHandle h) {
    const C_Object* object = FindObject(h);
    // A failed handle and an object without a parent both end as 0, so a script climbing the
    // hierarchy can stop at 0.
    const C_Object* parent = object != nullptr ? object->GetParent() : nullptr;
    return parent != nullptr ? parent->GetHandle() : 0;
}

ObjectHandle GetChild(ObjectHandle h, const char* id) {
    const C_Object* object = FindObject(h);
    const C_Object* child = object != nullptr ? object->FindChild(Orvin::String(id)) : nullptr;
    // The found child goes back as a handle, never as a pointer, so later calls look it up again.
    // 0 means that either the object or the child was not found.
    return child != nullptr ? child->GetHandle() : 0;
}

void SetGeneralVariable(ObjectHandle h, int index, int value) {
    // The index is handed on as given; no range is checked at this level, here or in the getter.
    if (C_Object* object = FindObject(h)) object->SetGeneralVariable(index, value);
}

int GetGeneralVariable(ObjectHandle h, int index) {
    const C_Object* object = FindObject(h);
    return object != nullptr ? object->GetGeneralVariable(index) : 0;
}

void ChangeState(ObjectHandle h, const char* state, const char* enter, const char* leave) {
    if (C_Object* object = FindObject(h)) {
        // The three names travel as strings to the object's state machine in the order state,
        // enter, leave; swapping two would still compile.
        object->m_state_machine.ChangeState(Orvin::String(state), Orvin::String(enter), Orvin::String(leave));
    }
}

void AddResidentState(ObjectHandle h, const char* function, unsigned int key) {
    if (C_Object* object = FindObject(h)) object->m_state_machine.AddResidentState(Orvin::String(function), key);
}

template <bool C_Object::*Flag>
bool GetFlag(ObjectHandle h) {
    const C_Object* object = FindObject(h);
    // False covers a failed handle too, so IsExistence can be asked about an object that is
    // already gone.
    return object != nullptr && object->*Flag;
}

template <bool C_Object::*Flag>
void SetFlag(ObjectHandle h, bool on) {
    if (C_Object* object = FindObject(h)) object->*Flag = on;
}

unsigned int GetExistenceFrame(ObjectHandle h) {
    const C_Object* object = FindObject(h);
    // A failed handle reads as 0, the same as an object whose counter stands at 0.
    return object != nullptr ? object->m_existence_frame : 0;
}

void SetExistenceFrame(ObjectHandle h, unsigned int frames) {
    // The counter is unsigned: a script's -1 is stored as 4294967295.
    if (C_Object* object = FindObject(h)) object->m_existence_frame = frames;
}

}  // namespace

// The strings are the names scripts call, so changing one breaks the scripts that use it, whatever
// the native function is called. Not every member has the full set: IsGround has no setter, and
// the external influence, reset force and parent transform flags have no getter.
luabind::scope BindObjectFunctions() {
    return Def<&GetId>("GetId"),
           Def<&GetType>("GetType"),
           Def<&SetId>("SetId"),
           Def<&SetType>("SetType"),
           Def<&GetVector<&C_Object::m_local_position>>("GetLocalPosition"),
           Def<&GetGlobal<&C_Object::GetGlobalPosition>>("GetGlobalPosition"),
           Def<&SetVector<&C_Object::m_local_position>>("SetLocalPosition"),
           Def<&AddVector<&C_Object::m_local_position>>("AddLocalPosition"),
           Def<&GetVector<&C_Object::m_local_rotation>>("GetLocalRotationByRadian"),
           Def<&GetGlobal<&C_Object::GetGlobalRotation>>("GetGlobalRotationByRadian"),
           Def<&SetVector<&C_Object::m_local_rotation>>("SetLocalRotationByRadian"),
           Def<&AddVector<&C_Object::m_local_rotation>>("AddLocalRotationByRadian"),
           Def<&GetVector<&C_Object::m_local_scale>>("GetLocalScale"),
           Def<&GetGlobal<&C_Object::GetGlobalScale>>("GetGlobalScale"),
           Def<&SetVector<&C_Object::m_local_scale>>("SetLocalScale"),
           Def<&AddVector<&C_Object::m_local_scale>>("AddLocalScale"),
           Def<&GetVector<&C_Object::m_input_force>>("GetInputForce"),
           Def<&SetVector<&C_Object::m_input_force>>("SetInputForce"),
           Def<&AddVector<&C_Object::m_input_force>>("AddInputForce"),
           Def<&GetVector<&C_Object::m_external_influence>>("GetExternalInfluence"),
           Def<&SetVector<&C_Object::m_external_influence>>("SetExternalInfluence"),
           Def<&AddVector<&C_Object::m_external_influence>>("AddExternalInfluence"),
           Def<&AddChild>("AddChild"),
           Def<&RemoveChild>("RemoveChild"),
           Def<&RemoveAllChilds>("RemoveAllChilds"),
           Def<&SetParent>("SetParent"),
           Def<&GetParent>("GetParent"),
           Def<&GetChild>("GetChild"),
           Def<&SetGeneralVariable>("SetGeneralVariable"),
           Def<&GetGeneralVariable>("GetGeneralVariable"),
           Def<&ChangeState>("ChangeState"),
           Def<&GetFlag<&C_Object::m_is_ground>>("IsGround"),
           Def<&GetFlag<&C_Object::m_is_gravity_effect>>("IsGravityEffect"),
           Def<&SetFlag<&C_Object::m_is_gravity_effect>>("SetGravityEffect"),
           Def<&GetFlag<&C_Object::m_is_existence>>("IsExistence"),
           Def<&SetFlag<&C_Object::m_is_existence>>("SetExistence"),
           Def<&SetFlag<&C_Object::m_is_external_influence>>("EnableExternalInfulence"),
           Def<&SetFlag<&C_Object::m_is_reset_force>>("EnableResetForce"),
           Def<&GetExistenceFrame>("GetExistenceFrame"),
           Def<&SetExistenceFrame>("SetExistenceFrame"),
           Def<&AddResidentState>("AddResidentState"),
           Def<&SetFlag<&C_Object::m_is_parent_transform>>("EnableParentTransform");
}

}  // namespace Game::Script
