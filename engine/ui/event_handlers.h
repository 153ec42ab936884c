#pragma once
// Pointer-event handler interfaces. A component takes an event by inheriting the interface
// next to its component base:
//     class DragAble : public Engine::Behaviour, public Engine::IBeginDragHandler, ... { ... };
// A handler counts only while its component is active and enabled.
//
// ExecuteEvents finds and calls handlers. "Bubbling" = the object itself, then its nearest
// ancestor that has a handler of that kind; exactly one object receives the event (every
// handler component of that kind on it is called, in component order).
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/ui/component_cast.h"
#include "engine/ui/pointer_event_data.h"

namespace Engine {

struct IEventSystemHandler {
    virtual ~IEventSystemHandler() = default;
};
struct IPointerEnterHandler : IEventSystemHandler {
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
struct IPointerExitHandler : IEventSystemHandler {
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
struct IPointerDownHandler : IEventSystemHandler {
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler : IEventSystemHandler {
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct IPointerClickHandler : IEventSystemHandler {
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
struct IInitializePotentialDragHandler : IEventSystemHandler {
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
struct IBeginDragHandler : IEventSystemHandler {
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct IDragHandler : IEventSystemHandler {
    virtual void OnDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler : IEventSystemHandler {
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
struct IDropHandler : IEventSystemHandler {
    virtual void OnDrop(PointerEventData& e) = 0;
};
struct IScrollHandler : IEventSystemHandler {
    virtual void OnScroll(PointerEventData& e) = 0;
};

namespace ExecuteEvents {

// The handler components of kind I on `o` itself (active and enabled ones), in component order.
template <class I>
std::vector<I*> HandlersOn(const SceneObject* o) {
    std::vector<I*> out;
    if (!o || !o->activeInHierarchy()) return out;
    for (auto& c : o->components())
        if (auto* h = ComponentCast<I>(c.get()); h && c->isActiveAndEnabled()) out.push_back(h);
    return out;
}

template <class I>
bool CanHandle(const SceneObject* o) {
    return !HandlersOn<I>(o).empty();
}

// `o` or its nearest ancestor that handles I; nullptr when none does.
template <class I>
SceneObject* GetEventHandler(SceneObject* o) {
    for (SceneObject* p = o; p; p = p->parent())
        if (CanHandle<I>(p)) return p;
    return nullptr;
}

// Calls every I handler on `o` with `fn(handler)`. An exception from a handler is logged and
// the next handler still runs. Returns whether `o` had a handler.
bool ReportException(const SceneObject* o, const char* what);
template <class I, class F>
bool Execute(SceneObject* o, F&& fn) {
    if (!o) return false;
    Ref<SceneObject> keep(o);
    auto list = HandlersOn<I>(o);
    std::vector<Ref<Component>> comps;
    for (I* h : list) comps.emplace_back(dynamic_cast<Component*>(h));
    for (size_t i = 0; i < list.size(); ++i) {
        if (!comps[i]) continue;  // removed by an earlier handler
        try {
            fn(*list[i]);
        } catch (const std::exception& e) {
            ReportException(o, e.what());
        } catch (...) {
            ReportException(o, "unknown exception");
        }
    }
    return !list.empty();
}

// Bubbles: runs on the nearest object (from `o` up) that handles I. Returns that object.
template <class I, class F>
SceneObject* ExecuteHierarchy(SceneObject* o, F&& fn) {
    SceneObject* target = GetEventHandler<I>(o);
    if (target) Execute<I>(target, std::forward<F>(fn));
    return target;
}

// Shorthands for the pointer events.
inline bool PointerDown(SceneObject* o, PointerEventData& e) {
    return Execute<IPointerDownHandler>(o, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
}
inline bool PointerUp(SceneObject* o, PointerEventData& e) {
    return Execute<IPointerUpHandler>(o, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
}
inline bool PointerClick(SceneObject* o, PointerEventData& e) {
    return Execute<IPointerClickHandler>(o, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
}

}  // namespace ExecuteEvents
}  // namespace Engine
