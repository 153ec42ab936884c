#pragma once
// Messages by method name. A component class registers the methods that may be called by
// name; SendMessage and its relatives reach only those. An unknown name is logged once per
// call and dropped. Registration is by class: a method registered on a base class is found for
// every subclass.
//
//   ENGINE_ON_LOAD { Engine::MessageTable::Register("OnUse", &MyStep::OnUse); }
#include <functional>
#include <string>
#include <typeindex>
#include <variant>

#include "engine/core/object.h"
#include "engine/core/static_init.h"

namespace Engine {

class Component;

// The one argument a message may carry (none, or a value of one of these kinds).
using MessageArg = std::variant<std::monostate, bool, int, float, std::string, Ref<Object>>;

class MessageTable {
public:
    using Invoker = std::function<bool(Component&, const MessageArg&)>;  // false: not this class

    template <class T>
    static void Register(const std::string& name, void (T::*method)()) {
        Add(name, typeid(T), &Matches<T>, [method](Component& c, const MessageArg&) {
            auto* t = dynamic_cast<T*>(&c);
            if (!t) return false;
            (t->*method)();
            return true;
        });
    }
    template <class T, class A>
    static void Register(const std::string& name, void (T::*method)(A)) {
        using V = std::remove_cvref_t<A>;
        Add(name, typeid(T), &Matches<T>, [method](Component& c, const MessageArg& arg) {
            auto* t = dynamic_cast<T*>(&c);
            if (!t) return false;
            if constexpr (std::is_same_v<V, MessageArg>) {
                (t->*method)(arg);
            } else if (const V* v = std::get_if<V>(&arg)) {
                (t->*method)(*v);
            } else {
                (t->*method)(V{});  // a missing argument reads as the type's default
            }
            return true;
        });
    }
    // Calls `name` on `c` when its class (or a base) registered it. Returns whether it was found.
    static bool Invoke(Component& c, const std::string& name, const MessageArg& arg);
    static bool Has(const Component& c, const std::string& name);

private:
    using Matcher = bool (*)(const Component&);
    template <class T>
    static bool Matches(const Component& c) {
        return dynamic_cast<const T*>(&c) != nullptr;
    }
    static void Add(const std::string& name, std::type_index type, Matcher matches, Invoker invoker);
};

}  // namespace Engine
