/*
 * Lays out one tree from a list of its layout components gathered once, in pre-order. The
 * horizontal axis is finished before the vertical one starts, so vertical inputs can depend on the
 * widths just set. Sizes are gathered walking the list backwards and applied walking it forwards.
 * A component that throws is logged and the remaining ones still run.
 */
#include "engine/ui/layout_rebuilder.h"

#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/component_cast.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/rect_transform.h"

namespace Engine::LayoutRebuilder {

namespace {
struct Node {
    Ref<Component> owner;
    ILayoutElement* element = nullptr;
    ILayoutController* controller = nullptr;
};

// Pre-order list of the layout components of the active part of the tree.
void Collect(SceneObject* o, std::vector<Node>& pre) {
    if (!o->activeInHierarchy()) return;
    // Fitters first on one object, then the rest in component order.
    for (int pass = 0; pass < 2; ++pass)
        for (auto& c : o->components()) {
            auto* e = ComponentCast<ILayoutElement>(c.get());
            auto* l = ComponentCast<ILayoutController>(c.get());
            if (!e && !l) continue;
            bool self = l && l->isSelfController();
            // Pass 0 takes only self controllers and pass 1 only the others, so each component is
            // listed once.
            if ((pass == 0) != self) continue;
            pre.push_back({Ref<Component>(c.get()), e, l});
        }
    for (auto& child : o->children()) Collect(child.get(), pre);
}

// The owner is checked again at every step, because a callback earlier in the same rebuild may
// have disabled it since the list was made.
template <class F>
void Guard(const Node& n, F&& f) {
    Component* c = n.owner.Get();
    if (!c || !c->isActiveAndEnabled()) return;
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error("UI", Log::Cat("layout of '", c->objectName(), "' threw: ", e.what()));
    }
}

// Children before parents: in a reversed pre-order list every descendant comes before its ancestors.
void CalcPass(const std::vector<Node>& pre, bool horizontal) {
    for (size_t i = pre.size(); i-- > 0;)
        if (pre[i].element)
            Guard(pre[i], [&] {
                if (horizontal)
                    pre[i].element->CalculateLayoutInputHorizontal();
                else
                    pre[i].element->CalculateLayoutInputVertical();
            });
}

// Forward order runs parents before children, so a nested group divides the size its parent has
// just given it.
void SetPass(const std::vector<Node>& pre, bool horizontal) {
    for (auto& n : pre)
        if (n.controller)
            Guard(n, [&] {
                if (horizontal)
                    n.controller->SetLayoutHorizontal();
                else
                    n.controller->SetLayoutVertical();
            });
}
}  // namespace

void Rebuild(RectTransform* root) {
    if (!root || !root->sceneObject()) return;
    std::vector<Node> pre;
    Collect(root->sceneObject(), pre);
    if (pre.empty()) return;
    CalcPass(pre, true);
    SetPass(pre, true);
    CalcPass(pre, false);
    SetPass(pre, false);
}

}  // namespace Engine::LayoutRebuilder
