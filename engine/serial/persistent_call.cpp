/*
 * Runs the calls stored in an event and redirects them when their targets are copied. Invoke
 * resolves each call in stages, from target object to component type to receivers to method, and a
 * stage that finds nothing logs a warning and moves on to the next call. RemapEvent rewrites
 * targets and reference arguments through an original-to-copy map.
 */
#include "engine/serial/persistent_call.h"

#include "engine/core/component.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/serial/component_registry.h"
#include "engine/serial/field_traits.h"

namespace Engine {

void PersistentEvent::Invoke(const MessageArg& value) const {
    if (calls_.empty()) return;
    // A call may change this event or destroy the component that owns it.
    const std::vector<PersistentCall> calls = calls_;
    for (const PersistentCall& call : calls) {
        SceneObject* target = call.target.Get();
        if (!target) {
            Log::Warning("Serial",
                         Log::Cat("persistent call '", call.method, "': its target is gone; skipped"));
            continue;
        }
        // Stays null when the call names no component, which makes every component of the target a
        // candidate.
        const ComponentType* only = nullptr;
        if (!call.component.empty()) {
            only = ComponentRegistry::Find(call.component);
            if (!only) {
                Log::Warning("Serial", Log::Cat("persistent call '", call.method, "': no component type '",
                                                call.component, "' is registered; skipped"));
                continue;
            }
        }
        // Held as Refs because a method run below may destroy a later receiver, which then reads
        // null and is passed over.
        std::vector<Ref<Component>> receivers;
        for (auto& c : target->components())
            if (!only || only->IsInstance(*c)) receivers.emplace_back(c.get());
        if (only && receivers.empty()) {
            Log::Warning("Serial", Log::Cat("persistent call '", call.method, "': '", target->name(),
                                            "' has no ", call.component, "; skipped"));
            continue;
        }
        const MessageArg& arg = call.dynamic ? value : call.arg;
        // Set before the method runs, so one that throws still counts as reached and gets no "not
        // registered" warning.
        bool reached = false;
        for (auto& r : receivers) {
            Component* c = r.Get();
            // A named component whose first instance lacks the method does not end the search: the
            // break below is reached only after a call, so the next instance is tried.
            if (!c || !MessageTable::Has(*c, call.method)) continue;
            reached = true;
            // Guarded: an exception is logged, and the receiver counts as running code so a
            // DestroyImmediate from inside it is deferred like one from a hook.
            Runtime* rt = Runtime::TryCurrent();
            std::string what = Log::Cat("persistent call '", call.method, "'");
            if (rt) {
                rt->lifecycle().Guarded(c, "Serial", what,
                                        [&] { MessageTable::Invoke(*c, call.method, arg); });
            } else {
                // With no Runtime there is no Guarded to use, so exceptions are caught here to let
                // the remaining calls run.
                try {
                    MessageTable::Invoke(*c, call.method, arg);
                } catch (const std::exception& e) {
                    Log::Error("Serial", Log::Cat(what, " on '", target->name(), "' threw: ", e.what()));
                } catch (...) {
                    Log::Error("Serial", Log::Cat(what, " on '", target->name(), "' threw"));
                }
            }
            if (only) break;  // a named component: the first one of that type only
        }
        if (!reached)
            Log::Warning(
                "Serial",
                Log::Cat("persistent call '", call.method, "' is not registered on '", target->name(), "'",
                         call.component.empty() ? "" : Log::Cat(" (", call.component, ")"), "; skipped"));
    }
}

namespace detail {
// Edits the calls in place. A target or argument the map does not know is kept, and arguments that
// are not object references are left alone.
void RemapEvent(PersistentEvent& e, const RefRemap& remap) {
    for (PersistentCall& call : e.calls()) {
        if (Object* copy = remap.Map(call.target.Get()))
            call.target = Ref<SceneObject>(dynamic_cast<SceneObject*>(copy));
        if (auto* r = std::get_if<Ref<Object>>(&call.arg))
            if (Object* copy = remap.Map(r->Get())) call.arg = Ref<Object>(copy);
    }
}
}  // namespace detail

}  // namespace Engine
