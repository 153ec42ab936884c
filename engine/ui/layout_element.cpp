/*
 * Works out how much room an object asks for on one axis by looking through the components of its
 * scene object. The single-value getters share one scan, while GetSizes makes the same choice
 * inline for min, preferred and flexible together. Nothing is cached, so a nested group's totals
 * must be calculated before its parent asks for them.
 */
#include "engine/ui/layout_element.h"

#include <algorithm>
#include <climits>

#include "engine/core/scene_object.h"
#include "engine/ui/component_cast.h"
#include "engine/ui/rect_transform.h"

namespace Engine::LayoutUtility {

namespace {
// `get` picks the property to read. With 80 at priority 0 and 50 at priority 1 the result is 50;
// with 80 and 120 both at priority 0 it is 120.
template <class F>
float Property(const RectTransform* rect, F&& get, float fallback) {
    if (!rect || !rect->sceneObject()) return fallback;
    float value = fallback;
    int best = INT_MIN;
    for (auto& c : rect->sceneObject()->components()) {
        auto* e = ComponentCast<ILayoutElement>(c.get());
        if (!e || !c->isActiveAndEnabled()) continue;
        float v = get(*e);
        // Skipped before the priority is looked at, so an element that leaves this property unset
        // does not hide a lower-priority one that sets it.
        if (v < 0) continue;
        int p = e->layoutPriority();
        if (p > best) {
            best = p;
            value = v;
        } else if (p == best && v > value) {
            value = v;
        }
    }
    return value;
}
}  // namespace

float GetMinSize(const RectTransform* r, int axis) {
    return axis == 0 ? Property(
                           r, [](ILayoutElement& e) { return e.minWidth(); }, 0)
                     : Property(
                           r, [](ILayoutElement& e) { return e.minHeight(); }, 0);
}

float GetPreferredSize(const RectTransform* r, int axis) {
    float pref = axis == 0 ? Property(
                                 r, [](ILayoutElement& e) { return e.preferredWidth(); }, 0)
                           : Property(
                                 r, [](ILayoutElement& e) { return e.preferredHeight(); }, 0);
    // Min and preferred may come from different components: min 100 from one and preferred 60 from
    // another gives 100.
    return std::max(GetMinSize(r, axis), pref);
}

float GetFlexibleSize(const RectTransform* r, int axis) {
    return axis == 0 ? Property(
                           r, [](ILayoutElement& e) { return e.flexibleWidth(); }, 0)
                     : Property(
                           r, [](ILayoutElement& e) { return e.flexibleHeight(); }, 0);
}

Sizes GetSizes(const RectTransform* r, int axis) {
    Sizes out;
    if (!r || !r->sceneObject()) return out;
    // The same rule as Property, for the three values at once.
    int best[3] = {INT_MIN, INT_MIN, INT_MIN};
    // Pointers into `out`, whose zeros serve as the fallback; each value keeps its own best
    // priority, so the three may come from different components.
    float* value[3] = {&out.min, &out.preferred, &out.flexible};
    for (auto& c : r->sceneObject()->components()) {
        auto* e = ComponentCast<ILayoutElement>(c.get());
        if (!e || !c->isActiveAndEnabled()) continue;
        float v[3] = {axis == 0 ? e->minWidth() : e->minHeight(),
                      axis == 0 ? e->preferredWidth() : e->preferredHeight(),
                      axis == 0 ? e->flexibleWidth() : e->flexibleHeight()};
        int p = e->layoutPriority();
        for (int k = 0; k < 3; ++k) {
            if (v[k] < 0) continue;
            if (p > best[k]) {
                best[k] = p;
                *value[k] = v[k];
            } else if (p == best[k] && v[k] > *value[k]) {
                *value[k] = v[k];
            }
        }
    }
    // Done after the loop, since min is final only once the last component has been seen.
    out.preferred = std::max(out.min, out.preferred);
    return out;
}

// A null rect or one without a scene object counts as ignored; otherwise one enabled ignorer that
// says yes is enough.
bool IgnoresLayout(const RectTransform* r) {
    if (!r || !r->sceneObject()) return true;
    for (auto& c : r->sceneObject()->components())
        if (auto* i = ComponentCast<ILayoutIgnorer>(c.get());
            i && c->isActiveAndEnabled() && i->ignoreLayout())
            return true;
    return false;
}

}  // namespace Engine::LayoutUtility
