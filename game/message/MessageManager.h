#pragma once

#include <cstdint>
#include <list>

#include "engine/memory/Allocator.h"
#include "engine/utility/AssociativeVector.h"
#include "engine/utility/SharedPtr.h"
#include "engine/utility/UniquePtr.h"
#include "game/object/Object.h"

namespace Game::Message {

// The one queue of text messages between objects, addressed by id, and the
// registry of the objects that can receive them. Messages wait their delay in
// frames and are delivered by Dispatch, once per frame. The containers exist
// from Initialize to Release; outside that, sends, registrations and
// dispatches do nothing.
class C_MessageManager {
public:
    struct S_MessageInfo {
        Orvin::String m_to;
        Orvin::String m_from;
        Object::eType m_type = Object::NONE;
        Orvin::String m_message;
        std::uint32_t m_delay = 0;
        bool m_is_to_childs = false;
    };

    using ObjectPtr = Orvin::Utility::C_SharedPtr<Object::C_Object>;
    using Queue = std::list<S_MessageInfo, Orvin::Memory::C_Allocator<S_MessageInfo>>;
    using Registry = Orvin::Utility::C_AssociativeVector<Orvin::String, ObjectPtr>;

    static C_MessageManager& GetInstance();

    C_MessageManager(const C_MessageManager&) = delete;
    C_MessageManager& operator=(const C_MessageManager&) = delete;

    // New empty registry and queue in place of the old ones.
    void Initialize();
    // Releases the registry, then the queue: registered objects are let go and
    // queued messages dropped undelivered.
    void Release();
    bool IsInitialized() const { return m_queue && m_registry; }

    void Send(const Orvin::String& to, const Orvin::String& from, Object::eType type, const Orvin::String& message,
              std::uint32_t delay);
    // Without a sender: empty id, type NONE.
    void Send(const Orvin::String& to, const Orvin::String& message, std::uint32_t delay);
    // Delivered to every descendant of the receiver instead of the receiver.
    void SendToChilds(const Orvin::String& to, const Orvin::String& from, Object::eType type,
                      const Orvin::String& message, std::uint32_t delay);

    // Delivers every message whose delay has run out and counts the others
    // down. A message sent during a delivery is reached in the same dispatch.
    // A message to an id that is not registered is dropped.
    void Dispatch();

    // Registers the object under its id; an id already registered keeps the
    // first object. The registry keeps the object alive until unregistered.
    void RegisterObject(const ObjectPtr& object);
    // Erases the entry under the object's current id, only when it holds this
    // very object.
    void UnregisterObject(const ObjectPtr& object);
    // The registered object with this id, or null.
    Object::C_Object* FindRegisteredObject(const Orvin::String& id) const;

    std::size_t GetQueuedCount() const { return m_queue ? m_queue->size() : 0; }

private:
    C_MessageManager() = default;
    ~C_MessageManager() = default;

    void Enqueue(const Orvin::String& to, const Orvin::String& from, Object::eType type, const Orvin::String& message,
                 std::uint32_t delay, bool to_childs);
    static void DeliverToDescendants(Object::C_Object& receiver, const S_MessageInfo& message);

    // Destroyed in reverse: the registry first, then the queue.
    Orvin::Utility::C_UniquePtr<Queue> m_queue;
    Orvin::Utility::C_UniquePtr<Registry> m_registry;
};

}  // namespace Game::Message
