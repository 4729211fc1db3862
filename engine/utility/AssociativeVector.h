/*
 * Keeps key and value pairs in one contiguous sorted vector. Insertion, lookup and erasure by key
 * all start from the same binary search, which yields either the match or the place where the key
 * belongs. That search relies on the order Insert keeps, so code that writes through the mutable
 * iterators or operator[] must leave the keys as they are.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "engine/memory/Allocator.h"

namespace Orvin::Utility {

// A map kept as one vector of pairs sorted by key, searched by binary search.
// Keys are unique; inserting an existing key keeps the first value.
template <class Key, class Value, template <class> class Alloc = Memory::C_Allocator>
class C_AssociativeVector {
public:
    using value_type = std::pair<Key, Value>;
    using Container = std::vector<value_type, Alloc<value_type>>;
    using iterator = typename Container::iterator;
    using const_iterator = typename Container::const_iterator;

    struct S_LowerBound {
        std::size_t m_index;
        bool m_found;
    };

    S_LowerBound LowerBound(const Key& key) const {
        if (m_elements.empty()) return {0, false};
        std::ptrdiff_t lo = 0;
        // Signed bounds let hi drop to -1 when the key sorts before the first element; an unsigned
        // index would wrap and keep the loop running.
        std::ptrdiff_t hi = static_cast<std::ptrdiff_t>(m_elements.size()) - 1;
        while (hi >= lo) {
            const std::ptrdiff_t mid = (lo + hi) / 2;
            const Key& at = m_elements[static_cast<std::size_t>(mid)].first;
            if (at == key) return {static_cast<std::size_t>(mid), true};
            if (at < key) lo = mid + 1;
            else hi = mid - 1;
        }
        // Here lo is one past hi, at the first greater key or at the end. With keys 10, 20, 30 and
        // a search for 25, mid 1 moves lo to 2, mid 2 moves hi to 1, and index 2 is returned.
        return {static_cast<std::size_t>(lo), false};
    }

    void Insert(const Key& key, const Value& value) {
        const S_LowerBound at = LowerBound(key);
        if (at.m_found) return;
        m_elements.emplace_back(key, value);
        // Moves the appended pair back to its sorted place: 10, 20, 30, 25 rotated from index 2
        // becomes 10, 20, 25, 30. A new largest key is already in place and nothing moves.
        std::rotate(m_elements.begin() + static_cast<std::ptrdiff_t>(at.m_index), m_elements.end() - 1,
                    m_elements.end());
    }

    bool Find(const Key& key, Value* out) const {
        const S_LowerBound at = LowerBound(key);
        if (!at.m_found) return false;
        // A null out makes this a plain presence test; an absent key leaves *out untouched.
        if (out != nullptr) *out = m_elements[at.m_index].second;
        return true;
    }

    // Direct access to the stored value, or null when the key is absent.
    Value* FindValue(const Key& key) {
        // The pointer leads into the vector, so a later insertion or erasure can invalidate it.
        const S_LowerBound at = LowerBound(key);
        return at.m_found ? &m_elements[at.m_index].second : nullptr;
    }
    const Value* FindValue(const Key& key) const {
        const S_LowerBound at = LowerBound(key);
        return at.m_found ? &m_elements[at.m_index].second : nullptr;
    }

    void Erase(const Key& key) {
        const S_LowerBound at = LowerBound(key);
        if (at.m_found) m_elements.erase(m_elements.begin() + static_cast<std::ptrdiff_t>(at.m_index));
    }

    void Clear() { m_elements.clear(); }
    void Reserve(std::size_t n) { m_elements.reserve(n); }
    std::size_t Size() const { return m_elements.size(); }
    bool Empty() const { return m_elements.empty(); }
    const value_type& operator[](std::size_t i) const { return m_elements[i]; }
    value_type& operator[](std::size_t i) { return m_elements[i]; }

    iterator begin() { return m_elements.begin(); }
    iterator end() { return m_elements.end(); }
    const_iterator begin() const { return m_elements.begin(); }
    const_iterator end() const { return m_elements.end(); }

private:
    Container m_elements;
};

}  // namespace Orvin::Utility
