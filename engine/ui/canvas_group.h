#pragma once
// CanvasGroup: alpha, interactability and raycast blocking for a whole subtree.
//   alpha           multiplies the alpha of every graphic below (nested groups multiply)
//   interactable    false: every Selectable below reads as not interactable
//   blocksRaycasts  false: nothing below takes pointer hits (they fall through to what lies
//                   beneath, as if the subtree were not there)
//   ignoreParentGroups  this group's values replace, rather than combine with, the groups above
// A disabled group (or one on an inactive object) has no effect.
#include "engine/core/component.h"

namespace Engine {

template <class C>
class TypeBuilder;
class SceneObject;

class CanvasGroup : public Behaviour {
  public:
    float alpha() const { return alpha_; }
    void SetAlpha(float a);
    bool interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool on) { blocksRaycasts_ = on; }
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void SetIgnoreParentGroups(bool on) { ignoreParentGroups_ = on; }

    // What the groups at and above `o` add up to.
    struct Effect {
        float alpha = 1;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    static Effect EffectAt(const SceneObject* o);

    static void Describe(TypeBuilder<CanvasGroup>& t);

  private:
    float alpha_ = 1;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

}  // namespace Engine
