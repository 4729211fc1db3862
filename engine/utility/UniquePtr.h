#pragma once

#include <utility>

#include "engine/memory/Allocator.h"
#include "engine/utility/Deleter.h"

namespace Orvin::Utility {

// Sole owner of a pool object; deletes through a deleter made on the spot.
template <class T, class D = S_DefaultDeleter<T>>
class C_UniquePtr {
public:
    C_UniquePtr() noexcept = default;
    explicit C_UniquePtr(T* pointer) noexcept : m_pointer(pointer) {}
    C_UniquePtr(C_UniquePtr&& other) noexcept : m_pointer(other.Release()) {}
    C_UniquePtr& operator=(C_UniquePtr&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    C_UniquePtr(const C_UniquePtr&) = delete;
    C_UniquePtr& operator=(const C_UniquePtr&) = delete;
    virtual ~C_UniquePtr() { Reset(); }

    void Reset(T* pointer = nullptr) {
        T* old = m_pointer;
        m_pointer = pointer;
        if (old != nullptr && old != pointer) D()(old);
    }
    T* Release() noexcept {
        T* p = m_pointer;
        m_pointer = nullptr;
        return p;
    }
    T* Get() const noexcept { return m_pointer; }
    T* operator->() const noexcept { return m_pointer; }
    T& operator*() const noexcept { return *m_pointer; }
    explicit operator bool() const noexcept { return m_pointer != nullptr; }

private:
    T* m_pointer = nullptr;
};

// Makes a T in the general pool owned by a unique handle.
template <class T, class... Args>
C_UniquePtr<T> MakeUnique(Args&&... args) {
    return C_UniquePtr<T>(Memory::NewInPool<T>(std::forward<Args>(args)...));
}

}  // namespace Orvin::Utility
