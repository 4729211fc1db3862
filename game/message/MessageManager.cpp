/*
 * Holds text messages back for a number of dispatches and then hands them to objects looked up by
 * id. The public sends all end in Enqueue, which adds one record at the back of the queue.
 * Dispatch walks that queue and looks the receiver up only when a message comes due, so an object
 * registered after the send can still get it.
 */
#include "game/message/MessageManager.h"

namespace Game::Message {

C_MessageManager& C_MessageManager::GetInstance() {
    static C_MessageManager instance;
    return instance;
}

void C_MessageManager::Initialize() {
    m_registry = Orvin::Utility::MakeUnique<Registry>();
    m_queue = Orvin::Utility::MakeUnique<Queue>();
}

void C_MessageManager::Release() {
    m_registry.Reset();
    m_queue.Reset();
}

void C_MessageManager::Enqueue(const Orvin::String& to, const Orvin::String& from, Object::eType type,
                               const Orvin::String& message, std::uint32_t delay, bool to_childs) {
    if (!m_queue) return;
    S_MessageInfo info;
    info.m_to = to;
    info.m_from = from;
    info.m_type = type;
    info.m_message = message;
    info.m_delay = delay;
    info.m_is_to_childs = to_childs;
    m_queue->push_back(std::move(info));
}

void C_MessageManager::Send(const Orvin::String& to, const Orvin::String& from, Object::eType type,
                            const Orvin::String& message, std::uint32_t delay) {
    Enqueue(to, from, type, message, delay, false);
}

void C_MessageManager::Send(const Orvin::String& to, const Orvin::String& message, std::uint32_t delay) {
    Enqueue(to, Orvin::String(), Object::NONE, message, delay, false);
}

void C_MessageManager::SendToChilds(const Orvin::String& to, const Orvin::String& from, Object::eType type,
                                    const Orvin::String& message, std::uint32_t delay) {
    Enqueue(to, from, type, message, delay, true);
}

// Depth first, each child before its children, siblings in list order. The
// child list is read afresh at each step, since a receiver may change it.
void C_MessageManager::DeliverToDescendants(Object::C_Object& receiver, const S_MessageInfo& message) {
    // The size is asked for again at each step and the child is fetched by index, so a list that
    // changes during a delivery leaves no stale iterator behind.
    for (std::size_t i = 0; i < receiver.GetChildHandles().size(); ++i) {
        Object::C_Object* child = Object::FindObject(receiver.GetChildHandles()[i]);
        // Children are kept as handles, and the handle of a destroyed object resolves to null.
        if (child == nullptr) continue;
        child->MessageProcess(message.m_from, message.m_type, message.m_message);
        DeliverToDescendants(*child, message);
    }
}

void C_MessageManager::Dispatch() {
    if (!m_queue || !m_registry) return;
    Queue& queue = *m_queue;
    // Messages appended during a delivery land behind the walk and are reached
    // by it; list iterators survive the appends.
    for (auto at = queue.begin(); at != queue.end();) {
        // The delay is tested before it is lowered. With delay 2, two dispatches count 2 to 1 and
        // 1 to 0, and the third delivers. A message appended during a delivery with delay 1 is
        // already counted down to 0 in that same dispatch.
        if (at->m_delay != 0) {
            --at->m_delay;
            ++at;
            continue;
        }
        const ObjectPtr* registered = m_registry->FindValue(at->m_to);
        if (registered != nullptr) {
            // Held for the delivery, in case the receiver is unregistered meanwhile.
            const ObjectPtr receiver = *registered;
            if (at->m_is_to_childs) DeliverToDescendants(*receiver, *at);
            else receiver->MessageProcess(at->m_from, at->m_type, at->m_message);
        }
        // Erased only after the delivery, which reads its strings from this node. The next node is
        // taken now, so a message just appended is found even when this one was the last.
        at = queue.erase(at);
    }
}

void C_MessageManager::RegisterObject(const ObjectPtr& object) {
    if (!m_registry || object.IsEmpty()) return;
    // The key is the id the object has at this moment. It must keep that id until it is
    // unregistered, since the removal searches by the id it has then.
    m_registry->Insert(object->m_id, object);
}

void C_MessageManager::UnregisterObject(const ObjectPtr& object) {
    if (!m_registry || object.IsEmpty()) return;
    const ObjectPtr* entry = m_registry->FindValue(object->m_id);
    // A second object with the same id was turned away at registration; comparing the pointers
    // keeps its removal from taking out the first.
    if (entry != nullptr && entry->Get() == object.Get()) m_registry->Erase(object->m_id);
}

Object::C_Object* C_MessageManager::FindRegisteredObject(const Orvin::String& id) const {
    if (!m_registry) return nullptr;
    const ObjectPtr* entry = m_registry->FindValue(id);
    return entry != nullptr ? entry->Get() : nullptr;
}

}  // namespace Game::Message
