/*
 * Keeps the handlers of each event id in a shared list and calls them in the order they were
 * registered. Registration adds to a list and can tie an entry to an object's destruction;
 * notification looks the list up and walks it. Removal can happen by hand or from a destroyed
 * object's callback, also in the middle of a walk, so the walk holds its own references to the
 * list and to the handler it is calling.
 */
#include "game/core/event_mgr.h"

#include <exception>

#include "game/core/observable_life.h"
#include "engine/core/component.h"
#include "engine/core/log.h"

namespace Core {

void EventMgr::RegHandlerId(uint16_t id, Handler handler, Engine::Component* bindObj) {
    auto it = allNotifyActions_.find(id);
    if (it != allNotifyActions_.end()) {
        for (auto& existing : *it->second)
            if (*existing == handler) return;  // already registered: no second binding either
        it->second->push_back(std::make_shared<const Handler>(handler));
    } else {
        auto list = std::make_shared<HandlerList>();
        list->push_back(std::make_shared<const Handler>(handler));
        allNotifyActions_.emplace(id, std::move(list));
    }
    if (bindObj) {
        // The callback captures the id and a copy of the handler, not a position, because
        // positions shift as others leave. If the handler is already gone by then, the search
        // finds nothing.
        if (QN::ObservableLife* life = QN::ObservableLife::On(*bindObj))
            life->onDestroy.Add([id, handler] { EventMgr::Ins().UnRegHandlerId(id, handler); });
    }
}

void EventMgr::UnRegHandlerId(uint16_t id) {
    // Only the map's reference goes. A walk in progress still calls the rest of the old list,
    // while a handler registered after this starts a new list that the walk doesn't see.
    allNotifyActions_.erase(id);
}

void EventMgr::UnRegHandlerId(uint16_t id, const Handler& handler) {
    auto it = allNotifyActions_.find(id);
    if (it == allNotifyActions_.end()) return;
    HandlerList& list = *it->second;
    for (auto e = list.begin(); e != list.end(); ++e)
        if (**e == handler) {
            // The list stays in the map even when this empties it; HandlerCount then reads 0.
            list.erase(e);
            return;
        }
}

void EventMgr::NotifyId(uint16_t id, const EventMsg& msg) {
    auto it = allNotifyActions_.find(id);
    if (it == allNotifyActions_.end()) return;
    std::shared_ptr<HandlerList> list = it->second;
    try {
        // The length is read anew at every step: handlers appended during the walk are called too.
        for (size_t i = 0; i < list->size(); ++i) {
            std::shared_ptr<const Handler> handler = (*list)[i];
            if (*handler) (*handler)(msg);
        }
    } catch (const std::exception& e) {
        Engine::Log::Error("EventMgr", Engine::Log::Cat("a handler of event ", id, " threw: ", e.what()));
    } catch (...) {
        Engine::Log::Error("EventMgr", Engine::Log::Cat("a handler of event ", id, " threw"));
    }
}

size_t EventMgr::HandlerCount(uint16_t id) const {
    auto it = allNotifyActions_.find(id);
    return it == allNotifyActions_.end() ? 0 : it->second->size();
}

}  // namespace Core
