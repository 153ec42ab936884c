#pragma once
// UIEvent<A...>: what a button, toggle or scroll view raises — persistent calls written in data
// (run first, in order) and then the listeners added in code (in the order added).
// Listeners are Delegates, so the same handler can be removed again; a listener whose target
// died is skipped. Invoke walks a snapshot: a listener added while the event is raised is not
// called until the next Invoke, one removed and not yet reached is skipped. An exception from
// one listener is logged and the others still run.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/log.h"
#include "engine/serial/persistent_call.h"

namespace Engine {

template <class... A>
class UIEvent {
  public:
    using Listener = Delegate<void(A...)>;

    void AddListener(Listener l) {
        if (l) list_.push_back(std::make_shared<Entry>(Entry{std::move(l), true}));
    }
    bool RemoveListener(const Listener& l) {
        for (auto it = list_.begin(); it != list_.end(); ++it)
            if ((*it)->listener == l) {
                (*it)->live = false;
                list_.erase(it);
                return true;
            }
        return false;
    }
    void RemoveAllListeners() {
        for (auto& e : list_) e->live = false;
        list_.clear();
    }
    size_t listenerCount() const { return list_.size(); }

    PersistentEvent& persistentCalls() { return persistent_; }
    const PersistentEvent& persistentCalls() const { return persistent_; }
    int GetPersistentEventCount() const { return static_cast<int>(persistent_.count()); }

    void Invoke(A... args) const {
        persistent_.Invoke(ToArg(args...));
        auto snapshot = list_;
        for (auto& e : snapshot) {
            if (!e->live || !e->listener) continue;
            try {
                e->listener(args...);
            } catch (const std::exception& ex) {
                Log::Error("UI", Log::Cat("an event listener threw: ", ex.what()));
            }
        }
    }

    bool operator==(const UIEvent& o) const { return persistent_ == o.persistent_; }

  private:
    static MessageArg ToArg() { return {}; }
    template <class T>
    static MessageArg ToArg(const T& v) {
        if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, float> ||
                      std::is_same_v<T, std::string>)
            return MessageArg(v);
        else
            return {};
    }
    struct Entry {
        Listener listener;
        bool live;
    };
    PersistentEvent persistent_;
    std::vector<std::shared_ptr<Entry>> list_;
};

}  // namespace Engine
