#pragma once
// Core::EventMgr: the event bus, keyed by 16-bit event ids (core/event_ids.h).
//
// - RegHandler: a handler equal to one already registered for the id (same target and
//   method: Handler::Bind; a lambda must be Handler::Keyed to be found again) is not added
//   twice. With a bind object, the handler is removed when that object is destroyed
//   (disabling it keeps the handler).
// - Notify walks the id's handlers by index in registration order on the caller's stack,
//   reading the length anew at every step, so a handler appended during the walk is called in
//   the same walk. Removing an earlier handler during the walk shifts the ones after it by one
//   place (the next one is then skipped for this walk). A handler that throws ends the walk;
//   the exception is logged and does not reach the caller.
// - Handlers bound to a destroyed engine object are dead delegates: the walk skips them.
// Main thread only.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "game/core/event_ids.h"
#include "game/core/event_msg.h"
#include "game/core/singleton.h"
#include "engine/core/delegate.h"

namespace Engine {
class Component;
}

namespace Core {

class EventMgr : public QN::Singleton<EventMgr> {
  public:
    using Handler = Engine::Delegate<void(const EventMsg&)>;

    template <EventEnum E>
    void RegHandler(E notification, Handler handler, Engine::Component* bindObj = nullptr) {
        RegHandlerId(EventId(notification), std::move(handler), bindObj);
    }
    // Drops every handler of the id.
    template <EventEnum E>
    void UnRegHandler(E notification) {
        UnRegHandlerId(EventId(notification));
    }
    // Drops the first handler of the id equal to `handler`; nothing when there is none.
    template <EventEnum E>
    void UnRegHandler(E notification, const Handler& handler) {
        UnRegHandlerId(EventId(notification), handler);
    }
    template <EventEnum E>
    void Notify(E notification, const EventMsg& msg = {}) {
        NotifyId(EventId(notification), msg);
    }

    void RegHandlerId(uint16_t id, Handler handler, Engine::Component* bindObj);
    void UnRegHandlerId(uint16_t id);
    void UnRegHandlerId(uint16_t id, const Handler& handler);
    void NotifyId(uint16_t id, const EventMsg& msg);

    // Handlers registered for the id (0 when none).
    size_t HandlerCount(uint16_t id) const;

  private:
    friend class QN::Singleton<EventMgr>;
    EventMgr() = default;

    // Entries are shared so the one being called survives the list growing or losing it
    // mid-walk; the list is shared so UnRegHandler(id) during a walk does not free it under us.
    using HandlerList = std::vector<std::shared_ptr<const Handler>>;
    std::unordered_map<uint16_t, std::shared_ptr<HandlerList>> allNotifyActions_;
};

}  // namespace Core
