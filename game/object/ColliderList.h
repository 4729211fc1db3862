#pragma once

#include <cstdint>
#include <utility>

#include "engine/memory/Allocator.h"
#include "engine/utility/SharedPtr.h"

namespace Game::Collision {
class C_BaseCollider;
}

namespace Game::Object {

// One of an object's collider lists: a vector of shared colliders that also
// remembers whether it has ever held an entry. The collision pass keeps, from
// pass to pass, the objects of a scene whose lists have ever held one, and
// walks only those; the count of lists filled for the first time, process-wide,
// tells it when that record may have fallen behind.
class C_ColliderList {
public:
    using ColliderPtr = Orvin::Utility::C_SharedPtr<Collision::C_BaseCollider>;
    using Items = Orvin::Vector<ColliderPtr>;
    using value_type = ColliderPtr;
    using size_type = Items::size_type;
    using iterator = Items::iterator;
    using const_iterator = Items::const_iterator;

    C_ColliderList() = default;
    C_ColliderList(const C_ColliderList& other) : m_items(other.m_items) { NoteHeld(); }
    C_ColliderList& operator=(const C_ColliderList& other) {
        m_items = other.m_items;
        NoteHeld();
        return *this;
    }
    C_ColliderList(C_ColliderList&& other) noexcept : m_items(std::move(other.m_items)) { NoteHeld(); }
    C_ColliderList& operator=(C_ColliderList&& other) noexcept {
        m_items = std::move(other.m_items);
        NoteHeld();
        return *this;
    }

    void push_back(const ColliderPtr& collider) {
        m_items.push_back(collider);
        NoteHeld();
    }
    void push_back(ColliderPtr&& collider) {
        m_items.push_back(std::move(collider));
        NoteHeld();
    }
    iterator erase(const_iterator at) { return m_items.erase(at); }
    void clear() noexcept { m_items.clear(); }
    // Empties the list and gives its storage back.
    void Release() noexcept { Items().swap(m_items); }
    void reserve(size_type count) { m_items.reserve(count); }

    bool empty() const noexcept { return m_items.empty(); }
    size_type size() const noexcept { return m_items.size(); }
    iterator begin() noexcept { return m_items.begin(); }
    iterator end() noexcept { return m_items.end(); }
    const_iterator begin() const noexcept { return m_items.begin(); }
    const_iterator end() const noexcept { return m_items.end(); }
    ColliderPtr& operator[](size_type i) { return m_items[i]; }
    const ColliderPtr& operator[](size_type i) const { return m_items[i]; }
    ColliderPtr& front() { return m_items.front(); }
    const ColliderPtr& front() const { return m_items.front(); }
    ColliderPtr& back() { return m_items.back(); }
    const ColliderPtr& back() const { return m_items.back(); }

    // True once the list has held an entry, whatever it holds now.
    bool HasEverHeld() const noexcept { return m_has_held; }

    // Grows by one each time a list holds an entry for the first time.
    static std::uint64_t GetFirstFillCount() noexcept { return s_first_fills; }

private:
    void NoteHeld() noexcept {
        if (m_has_held || m_items.empty()) return;
        m_has_held = true;
        ++s_first_fills;
    }

    Items m_items;
    bool m_has_held = false;
    static inline std::uint64_t s_first_fills = 0;
};

}  // namespace Game::Object
