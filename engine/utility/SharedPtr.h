#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "engine/memory/Allocator.h"
#include "engine/utility/Deleter.h"

namespace Orvin::Utility {

namespace Detail {

// Control block of a shared handle. Ended only through Destroy, never deleted.
class C_PtrDeleterHolderBase {
public:
    virtual void* Get() = 0;
    virtual void Destroy() = 0;

    std::int32_t m_reference_count = 0;

protected:
    ~C_PtrDeleterHolderBase() = default;
    static void FreeBlock(void* block) {
        if (Memory::g_general_memory_pool != nullptr) Memory::g_general_memory_pool->Free(block);
    }
};

// Control block with the object stored inline: one pool block for both.
template <class T, class A = Memory::C_Allocator<T>>
class C_ObjectAllocatorHolder final : public C_PtrDeleterHolderBase {
public:
    template <class... Args>
    explicit C_ObjectAllocatorHolder(Args&&... args) : m_object(std::forward<Args>(args)...) {
        m_pointer = &m_object;
    }
    void* Get() override { return m_pointer; }
    void Destroy() override {
        this->~C_ObjectAllocatorHolder();
        FreeBlock(this);
    }

private:
    ~C_ObjectAllocatorHolder() = default;
    T* m_pointer = nullptr;
    T m_object;
};

// Control block for an object made elsewhere, destroyed through deleter D.
template <class T, class D, class A = Memory::C_Allocator<T>>
class C_PtrDeleterHolder final : public C_PtrDeleterHolderBase {
public:
    C_PtrDeleterHolder(T* pointer, D deleter) : m_deleter(std::move(deleter)), m_pointer(pointer) {}
    void* Get() override { return m_pointer; }
    void Destroy() override {
        m_deleter(m_pointer);
        this->~C_PtrDeleterHolder();
        FreeBlock(this);
    }

private:
    ~C_PtrDeleterHolder() = default;
    D m_deleter;
    T* m_pointer;
};

}  // namespace Detail

// Reference-counted handle over a pool control block. The count is a plain
// integer: main thread only. Beside the block the handle keeps the object's
// address as a T*: a handle converted to a base class must point at that base's
// subobject, which for a second base is not where the block's object starts.
template <class T>
class C_SharedPtr {
public:
    C_SharedPtr() noexcept = default;
    C_SharedPtr(std::nullptr_t) noexcept {}
    C_SharedPtr(const C_SharedPtr& other) noexcept : m_holder(other.m_holder), m_pointer(other.m_pointer) { AddRef(); }
    C_SharedPtr(C_SharedPtr&& other) noexcept : m_holder(other.m_holder), m_pointer(other.m_pointer) {
        other.m_holder = nullptr;
        other.m_pointer = nullptr;
    }

    // Shares the block with a handle of a derived class; the address is adjusted
    // to the base as a static_cast would.
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    C_SharedPtr(const C_SharedPtr<U>& other) noexcept : m_holder(other.GetHolder()), m_pointer(other.Get()) {
        AddRef();
    }

    ~C_SharedPtr() { Reset(); }

    // Takes the new reference before releasing the old one, so that an assignment
    // from something the old object owns (h = h->next) stays valid.
    C_SharedPtr& operator=(const C_SharedPtr& other) noexcept {
        if (m_holder == other.m_holder) return *this;
        Detail::C_PtrDeleterHolderBase* old = m_holder;
        m_holder = other.m_holder;
        m_pointer = other.m_pointer;
        AddRef();
        ReleaseHolder(old);
        return *this;
    }
    C_SharedPtr& operator=(C_SharedPtr&& other) noexcept {
        if (this == &other) return *this;
        Detail::C_PtrDeleterHolderBase* old = m_holder;
        m_holder = other.m_holder;
        m_pointer = other.m_pointer;
        other.m_holder = nullptr;
        other.m_pointer = nullptr;
        if (old != m_holder) ReleaseHolder(old);
        else if (old != nullptr) --old->m_reference_count;  // same block held twice: drop one
        return *this;
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    C_SharedPtr& operator=(const C_SharedPtr<U>& other) noexcept {
        return *this = C_SharedPtr(other);
    }

    void Reset() noexcept {
        Detail::C_PtrDeleterHolderBase* old = m_holder;
        m_holder = nullptr;
        m_pointer = nullptr;
        ReleaseHolder(old);
    }

    T* Get() const noexcept { return m_pointer; }
    T* operator->() const noexcept { return Get(); }
    T& operator*() const noexcept { return *Get(); }
    explicit operator bool() const noexcept { return m_holder != nullptr; }
    bool IsEmpty() const noexcept { return m_holder == nullptr; }
    std::int32_t GetReferenceCount() const noexcept { return m_holder ? m_holder->m_reference_count : 0; }

    template <class U>
    bool operator==(const C_SharedPtr<U>& other) const noexcept { return m_holder == other.GetHolder(); }
    template <class U>
    bool operator!=(const C_SharedPtr<U>& other) const noexcept { return m_holder != other.GetHolder(); }

    Detail::C_PtrDeleterHolderBase* GetHolder() const noexcept { return m_holder; }

    // Adopts a block made for a T whose count was just raised for this handle.
    static C_SharedPtr Adopt(Detail::C_PtrDeleterHolderBase* holder) noexcept {
        C_SharedPtr p;
        p.m_holder = holder;
        p.m_pointer = holder != nullptr ? static_cast<T*>(holder->Get()) : nullptr;
        return p;
    }

private:
    void AddRef() noexcept {
        if (m_holder != nullptr) ++m_holder->m_reference_count;
    }
    static void ReleaseHolder(Detail::C_PtrDeleterHolderBase* holder) noexcept {
        if (holder != nullptr && --holder->m_reference_count == 0) holder->Destroy();
    }

    Detail::C_PtrDeleterHolderBase* m_holder = nullptr;
    T* m_pointer = nullptr;
};

// Makes a shared T: control block and object in one pool block; count 1 on return.
template <class T, class... Args>
C_SharedPtr<T> MakeShared(Args&&... args) {
    using Holder = Detail::C_ObjectAllocatorHolder<T>;
    Holder* holder = Memory::NewInPool<Holder>(std::forward<Args>(args)...);
    holder->m_reference_count = 1;
    return C_SharedPtr<T>::Adopt(holder);
}

// Wraps an object made elsewhere; the deleter ends it with the last reference.
template <class T, class D>
C_SharedPtr<T> MakeSharedWithDeleter(T* pointer, D deleter = D()) {
    using Holder = Detail::C_PtrDeleterHolder<T, D>;
    Holder* holder = Memory::NewInPool<Holder>(pointer, std::move(deleter));
    holder->m_reference_count = 1;
    return C_SharedPtr<T>::Adopt(holder);
}

}  // namespace Orvin::Utility
