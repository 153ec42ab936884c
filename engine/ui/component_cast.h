#pragma once
// ComponentCast<I>(component): dynamic_cast<I*> with the answer remembered per concrete class.
// The UI walks ask every component of every object for a handful of interfaces each frame,
// and dynamic_cast between sibling bases compares type names. Per class the answer is fixed:
// either "no" or "yes, at this offset from the Component" — the engine's components never use
// virtual inheritance, so that offset is the same for every object of the class. Main thread
// only, like the walks that use it.
#include <cstddef>
#include <cstdint>
#include <typeinfo>

#include "engine/core/component.h"

namespace Engine {

namespace detail {
// A small open-addressed table: type -> offset (kNoCast when the cast fails).
struct CastMemo {
    static constexpr ptrdiff_t kNoCast = PTRDIFF_MIN;
    static constexpr size_t kSlots = 512;
    const std::type_info* keys[kSlots] = {};
    ptrdiff_t offsets[kSlots] = {};
    size_t used = 0;

    // Returns the slot holding `t`, or the empty slot where it belongs (nullptr key).
    size_t Slot(const std::type_info* t) const {
        size_t h = (reinterpret_cast<uintptr_t>(t) >> 4) & (kSlots - 1);
        while (keys[h] && keys[h] != t) h = (h + 1) & (kSlots - 1);
        return h;
    }
};
}  // namespace detail

template <class I>
I* ComponentCast(Component* c) {
    if (!c) return nullptr;
    static detail::CastMemo memo;
    const std::type_info* type = &typeid(*c);
    size_t s = memo.Slot(type);
    if (memo.keys[s] == type) {
        ptrdiff_t off = memo.offsets[s];
        return off == detail::CastMemo::kNoCast ? nullptr
                                                : reinterpret_cast<I*>(reinterpret_cast<char*>(c) + off);
    }
    I* p = dynamic_cast<I*>(c);
    if (memo.used + 1 < detail::CastMemo::kSlots / 2) {  // keep the table sparse; past that, just cast
        memo.keys[s] = type;
        memo.offsets[s] =
            p ? reinterpret_cast<char*>(p) - reinterpret_cast<char*>(c) : detail::CastMemo::kNoCast;
        ++memo.used;
    }
    return p;
}

template <class I>
const I* ComponentCast(const Component* c) {
    return ComponentCast<I>(const_cast<Component*>(c));
}

}  // namespace Engine
