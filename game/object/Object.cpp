#include "game/object/Object.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace Game::Object {

namespace {

// The table of live objects: open addressing with linear probing over a
// power-of-two array, so that a look-up (every bound function resolves a
// handle) reads one slot, mostly, instead of a bucket and a node. It uses the
// ordinary heap rather than the general pool and is never destroyed: it must
// outlive every pool made and released and every object still held by a
// process-wide owner at exit.
class C_ObjectTable {
public:
    static C_ObjectTable& GetInstance() {
        static C_ObjectTable* const table = new C_ObjectTable();
        return *table;
    }

    // A handle never given out before; 0 is skipped. Should the counter ever
    // run round, handles still in use are skipped as well.
    ObjectHandle Enter(C_Object* object) {
        ObjectHandle handle = m_next;
        while (handle == 0 || Find(handle) != nullptr) ++handle;
        m_next = handle + 1;
        if (2 * (m_count + 1) > m_slots.size()) Grow();
        Place(handle, object);
        ++m_count;
        return handle;
    }

    void Remove(ObjectHandle handle) {
        if (handle == 0 || m_slots.empty()) return;
        std::size_t at = Home(handle);
        while (m_slots[at].m_handle != handle) {
            if (m_slots[at].m_handle == 0) return;
            at = Next(at);
        }
        // Backward shift: the entries after the hole that would no longer be
        // reached from their home slot move into it, so no marker is left.
        std::size_t hole = at;
        for (std::size_t next = Next(hole); m_slots[next].m_handle != 0; next = Next(next)) {
            const std::size_t home = Home(m_slots[next].m_handle);
            // The entry may fill the hole when its home lies cyclically outside (hole, next].
            const bool reachable = hole <= next ? (home <= hole || home > next) : (home <= hole && home > next);
            if (reachable) {
                m_slots[hole] = m_slots[next];
                hole = next;
            }
        }
        m_slots[hole] = S_Slot{};
        --m_count;
    }

    C_Object* Find(ObjectHandle handle) const {
        if (handle == 0 || m_slots.empty()) return nullptr;
        for (std::size_t at = Home(handle);; at = Next(at)) {
            const S_Slot& slot = m_slots[at];
            if (slot.m_handle == handle) return slot.m_object;
            if (slot.m_handle == 0) return nullptr;
        }
    }

    std::size_t Count() const { return m_count; }
    void SetNext(ObjectHandle next) { m_next = next; }

private:
    struct S_Slot {
        ObjectHandle m_handle = 0;  // 0: free
        C_Object* m_object = nullptr;
    };
    static constexpr std::size_t kFirstCapacity = 1024;

    // Fibonacci hashing spreads the consecutive handles over the array.
    std::size_t Home(ObjectHandle handle) const {
        return static_cast<std::size_t>((handle * 2654435769u) >> m_shift) & (m_slots.size() - 1);
    }
    std::size_t Next(std::size_t at) const { return (at + 1) & (m_slots.size() - 1); }

    void Place(ObjectHandle handle, C_Object* object) {
        std::size_t at = Home(handle);
        while (m_slots[at].m_handle != 0) at = Next(at);
        m_slots[at] = S_Slot{handle, object};
    }

    void Grow() {
        std::vector<S_Slot> old;
        old.swap(m_slots);
        const std::size_t capacity = old.empty() ? kFirstCapacity : 2 * old.size();
        m_slots.assign(capacity, S_Slot{});
        m_shift = 32;
        for (std::size_t size = capacity; size > 1; size >>= 1) --m_shift;
        for (const S_Slot& slot : old) {
            if (slot.m_handle != 0) Place(slot.m_handle, slot.m_object);
        }
    }

    std::vector<S_Slot> m_slots;
    std::size_t m_count = 0;
    unsigned m_shift = 32;
    ObjectHandle m_next = 1;
};

bool IsValidGeneralVariableIndex(int index) {
    return index >= 0 && index < C_Object::kGeneralVariableCount;
}

}  // namespace

C_Object::C_Object() : m_state_machine(this) {
    m_handle = C_ObjectTable::GetInstance().Enter(this);
}

C_Object::~C_Object() {
    C_ObjectTable::GetInstance().Remove(m_handle);
    // The fields are laid out for the per-frame walks, not in the order they
    // must go: the collider lists (terrain first), the child list and the id
    // go here, the state machine after them with the members.
    m_terrain_colliders.Release();
    m_colliders.Release();
    ChildList().swap(m_childs);
    Orvin::String().swap(m_id);
}

C_Object::Vector3 C_Object::GetGlobalPosition() const {
    Vector3 position = m_local_position;
    if (!m_is_parent_transform) return position;
    for (const C_Object* ancestor = GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent()) {
        position = position + ancestor->m_local_position;
    }
    return position;
}

C_Object::Vector3 C_Object::GetGlobalRotation() const {
    Vector3 rotation = m_local_rotation;
    for (const C_Object* ancestor = GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent()) {
        rotation = rotation + ancestor->m_local_rotation;
    }
    return rotation;
}

C_Object::Vector3 C_Object::GetGlobalScale() const {
    Vector3 scale = m_local_scale;
    for (const C_Object* ancestor = GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent()) {
        scale = Vector3(scale.m_x * ancestor->m_local_scale.m_x, scale.m_y * ancestor->m_local_scale.m_y,
                        scale.m_z * ancestor->m_local_scale.m_z);
    }
    return scale;
}

bool C_Object::IsSelfOrAncestor(const C_Object* object) const {
    for (const C_Object* at = this; at != nullptr; at = at->GetParent()) {
        if (at == object) return true;
    }
    return false;
}

// Walks the child lists with a record of what was seen: a child listed several
// times is searched once.
bool C_Object::IsSelfOrDescendant(const C_Object* object) const {
    if (this == object) return true;
    std::vector<const C_Object*> pending{this};
    std::unordered_set<const C_Object*> seen{this};
    while (!pending.empty()) {
        const C_Object* at = pending.back();
        pending.pop_back();
        for (const ObjectHandle handle : at->m_childs) {
            const C_Object* child = FindObject(handle);
            if (child == nullptr || !seen.insert(child).second) continue;
            if (child == object) return true;
            pending.push_back(child);
        }
    }
    return false;
}

bool C_Object::AddChild(C_Object* child) {
    if (child == nullptr) return false;
    // The child's parent chain would run through this object and its
    // ancestors; the child lists would run from this object into the child's.
    if (IsSelfOrAncestor(child) || child->IsSelfOrDescendant(this)) return false;
    child->m_parent = m_handle;
    m_childs.push_back(child->m_handle);
    return true;
}

bool C_Object::RemoveChild(const C_Object* child) {
    if (child == nullptr) return false;
    const auto found = std::find(m_childs.begin(), m_childs.end(), child->m_handle);
    if (found == m_childs.end()) return false;
    m_childs.erase(found);
    return true;
}

void C_Object::RemoveAllChilds() { m_childs.clear(); }

bool C_Object::SetParent(C_Object* parent) {
    if (parent != nullptr && parent->IsSelfOrAncestor(this)) return false;
    m_parent = parent != nullptr ? parent->m_handle : 0;
    return true;
}

// Most objects have no parent: the global transforms ask for one at every
// step of their walk, and need not look 0 up.
C_Object* C_Object::GetParent() const { return m_parent != 0 ? FindObject(m_parent) : nullptr; }

C_Object* C_Object::FindChild(const Orvin::String& id) const {
    for (const ObjectHandle handle : m_childs) {
        C_Object* child = FindObject(handle);
        if (child != nullptr && child->m_id == id) return child;
    }
    return nullptr;
}

void C_Object::SetGeneralVariable(int index, std::int32_t value) {
    if (IsValidGeneralVariableIndex(index)) m_general_variables[index] = value;
}

std::int32_t C_Object::GetGeneralVariable(int index) const {
    return IsValidGeneralVariableIndex(index) ? m_general_variables[index] : 0;
}

C_Object* FindObject(ObjectHandle handle) { return C_ObjectTable::GetInstance().Find(handle); }

std::size_t GetLiveObjectCount() { return C_ObjectTable::GetInstance().Count(); }

void SetNextObjectHandleForTest(ObjectHandle next) { C_ObjectTable::GetInstance().SetNext(next); }

}  // namespace Game::Object
