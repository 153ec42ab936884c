#pragma once
// Callbacks with identity, so "the same handler" can be found and removed again.
//   Delegate<void(int)>::Bind(this, &Foo::OnValue)   identity = (target, member function)
//   Delegate<void(int)>::Function(&FreeFn)           identity = the function
//   Delegate<void(int)>::Keyed(key, lambda)          identity = the key you give
//   Delegate<void(int)>(lambda)                      anonymous: equal only to its own copies
// A delegate bound to an engine Object holds it weakly: once the target is destroyed the
// delegate is dead, calling it does nothing, and multicast lists skip it.
//
// MulticastDelegate: an ordered list. Invoke walks a snapshot taken when it starts, so handlers
// may add or remove handlers (themselves included) while it is being raised; a handler removed
// during the walk and not yet reached is skipped, one added is not called until the next Invoke.
// Handlers whose target was destroyed are skipped and dropped from the list. A handler that
// throws is logged ("Delegate: ...") and the walk goes on with the next one.
#include <array>
#include <atomic>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"

namespace Engine {

struct DelegateKey {
    const void* target = nullptr;
    std::array<unsigned char, 32> method{};
    std::string text;  // for keyed lambdas
    uint64_t anonymous = 0;
    bool operator==(const DelegateKey& o) const {
        return target == o.target && method == o.method && text == o.text && anonymous == o.anonymous;
    }
};

namespace detail {
// One counter for every callable type: a counter per template instance would give two
// different lambdas the same "anonymous" identity.
inline uint64_t NextAnonymousDelegateKey() {
    static std::atomic<uint64_t> next{1};
    return next++;
}
}  // namespace detail

template <class Sig>
class Delegate;

template <class R, class... A>
class Delegate<R(A...)> {
  public:
    Delegate() = default;
    Delegate(std::nullptr_t) {}  // NOLINT
    // Anonymous callable: never equal to a delegate made separately.
    template <class F>
    requires(std::is_invocable_r_v<R, F&, A...> && !std::is_same_v<std::decay_t<F>, Delegate> &&
             !std::is_same_v<std::decay_t<F>, std::nullptr_t>)
        Delegate(F f)  // NOLINT: lambdas convert implicitly
        : fn_(std::move(f)) {
        key_.anonymous = detail::NextAnonymousDelegateKey();
    }

    template <class T>
    static Delegate Bind(T* target, R (T::*method)(A...)) {
        Delegate d;
        d.fn_ = [target, method](A... args) -> R { return (target->*method)(std::forward<A>(args)...); };
        d.key_.target = target;
        static_assert(sizeof(method) <= 32);
        std::memcpy(d.key_.method.data(), &method, sizeof(method));
        if constexpr (std::is_base_of_v<Object, T>) d.life_ = static_cast<Object*>(target)->lifeToken();
        return d;
    }
    template <class T>
    static Delegate Bind(const T* target, R (T::*method)(A...) const) {
        Delegate d;
        d.fn_ = [target, method](A... args) -> R { return (target->*method)(std::forward<A>(args)...); };
        d.key_.target = target;
        std::memcpy(d.key_.method.data(), &method, sizeof(method));
        if constexpr (std::is_base_of_v<Object, T>) d.life_ = static_cast<const Object*>(target)->lifeToken();
        return d;
    }
    static Delegate Function(R (*fn)(A...)) {
        Delegate d;
        d.fn_ = fn;
        d.key_.target = reinterpret_cast<const void*>(fn);
        return d;
    }
    // A lambda with an explicit identity: two Keyed delegates with equal keys are "the same".
    template <class F>
    static Delegate Keyed(std::string key, F f, const Object* owner = nullptr) {
        Delegate d;
        d.fn_ = std::move(f);
        d.key_.text = std::move(key);
        d.key_.target = owner;
        if (owner) d.life_ = owner->lifeToken();
        return d;
    }

    // False when empty or when its target was destroyed.
    bool IsAlive() const { return fn_ && (!life_ || life_->object); }
    explicit operator bool() const { return IsAlive(); }
    bool operator==(const Delegate& o) const { return fn_ && o.fn_ && key_ == o.key_; }
    const DelegateKey& key() const { return key_; }

    // Calling a dead delegate does nothing and returns R{}.
    R operator()(A... args) const {
        if (!IsAlive()) {
            if constexpr (std::is_void_v<R>)
                return;
            else
                return R{};
        }
        return fn_(std::forward<A>(args)...);
    }

  private:
    std::function<R(A...)> fn_;
    DelegateKey key_;
    std::shared_ptr<detail::LifeToken> life_;
};

template <class Sig>
class MulticastDelegate;

template <class... A>
class MulticastDelegate<void(A...)> {
  public:
    using Handler = Delegate<void(A...)>;

    void Add(Handler h) {
        if (!h) return;
        Prune();
        list_.push_back(std::make_shared<Entry>(Entry{std::move(h), true}));
    }
    // Adds unless an equal handler is already in the list.
    bool AddUnique(Handler h) {
        if (Contains(h)) return false;
        Add(std::move(h));
        return true;
    }
    // Removes the first equal handler; returns whether one was found.
    bool Remove(const Handler& h) {
        for (auto it = list_.begin(); it != list_.end(); ++it)
            if ((*it)->handler == h) {
                (*it)->live = false;
                list_.erase(it);
                return true;
            }
        return false;
    }
    bool Contains(const Handler& h) const {
        for (auto& e : list_)
            if (e->handler == h && e->handler.IsAlive()) return true;
        return false;
    }
    void Clear() {
        for (auto& e : list_) e->live = false;
        list_.clear();
    }
    // Handlers that would be called now (dead targets do not count).
    size_t Count() const {
        size_t n = 0;
        for (auto& e : list_) n += e->handler.IsAlive() ? 1 : 0;
        return n;
    }
    bool Empty() const { return Count() == 0; }

    void Invoke(A... args) const {
        auto snapshot = list_;
        bool anyDead = false;
        for (auto& e : snapshot) {
            if (!e->live) continue;
            if (!e->handler.IsAlive()) {
                anyDead = true;
                continue;
            }
            try {
                e->handler(args...);
            } catch (const std::exception& ex) {
                Log::Error("Delegate", Log::Cat("a handler threw: ", ex.what()));
            } catch (...) {
                Log::Error("Delegate", "a handler threw");
            }
        }
        if (anyDead) Prune();
    }
    void operator()(A... args) const { Invoke(args...); }

  private:
    struct Entry {
        Handler handler;
        bool live;
    };
    void Prune() const {
        std::erase_if(list_, [](const std::shared_ptr<Entry>& e) {
            if (e->handler.IsAlive()) return false;
            e->live = false;
            return true;
        });
    }
    mutable std::vector<std::shared_ptr<Entry>> list_;
};

}  // namespace Engine
