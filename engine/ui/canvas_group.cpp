/*
 * Folds the enabled groups from an object up through its ancestors into one effect: alphas
 * multiply, and a single false turns interactable or blocksRaycasts off.
 */
#include "engine/ui/canvas_group.h"

#include "engine/core/mathf.h"
#include "engine/core/scene_object.h"
#include "engine/ui/component_cast.h"

namespace Engine {

void CanvasGroup::SetAlpha(float a) {
    alpha_ = Mathf::Clamp01(a);
}

CanvasGroup::Effect CanvasGroup::EffectAt(const SceneObject* o) {
    Effect e;
    for (const SceneObject* p = o; p; p = p->parent()) {
        bool stop = false;
        for (auto& c : p->components()) {
            auto* g = ComponentCast<CanvasGroup>(c.get());
            if (!g || !g->isActiveAndEnabled()) continue;
            e.alpha *= g->alpha_;
            e.interactable = e.interactable && g->interactable_;
            e.blocksRaycasts = e.blocksRaycasts && g->blocksRaycasts_;
            // The walk stops only after this object's remaining components, so other groups on it
            // still count.
            if (g->ignoreParentGroups_) stop = true;
        }
        if (stop) break;
    }
    return e;
}

}  // namespace Engine
