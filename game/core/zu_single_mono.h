#pragma once
// ZuSingleMono<T>: base of the game's scene singletons. The component stores itself as
// T::Ins() when it wakes; the last instance to wake wins (there is no check for a second one
// and nothing carries over into another scene). Once that object is destroyed Ins() reads
// absent (nullptr) until another instance wakes.
//
// A subclass with waking work of its own overrides Awake and calls ZuSingleMono<T>::Awake() first.
#include "engine/core/component.h"
#include "engine/core/object.h"

template <class T>
class ZuSingleMono : public Engine::Behaviour {
  public:
    // The most recently woken instance, or nullptr.
    static T* Ins() { return ins_.Get(); }

    void Awake() override { ins_ = Engine::Ref<T>(static_cast<T*>(this)); }

  private:
    static inline Engine::Ref<T> ins_;
};
