#pragma once

#include "engine/memory/Allocator.h"

namespace Game::Utility {

// Base of a process-wide manager: one instance at a time, made and destroyed
// explicitly through the instance pointer the class keeps for itself.
template <class T>
class C_StaticClass {
public:
    C_StaticClass(const C_StaticClass&) = delete;
    C_StaticClass& operator=(const C_StaticClass&) = delete;

    // Makes the instance in the general pool unless one exists; the instance.
    static T* Create(T*& instance) {
        if (instance == nullptr) instance = Orvin::Memory::NewInPool<T>();
        return instance;
    }
    // Runs the instance's destructor, gives its memory back and clears the pointer.
    static void Destroy(T*& instance) {
        T* object = instance;
        if (object == nullptr) return;
        object->~T();
        if (Orvin::Memory::g_general_memory_pool != nullptr) Orvin::Memory::g_general_memory_pool->Free(object);
        instance = nullptr;
    }

protected:
    C_StaticClass() = default;
    virtual ~C_StaticClass() = default;
};

}  // namespace Game::Utility
