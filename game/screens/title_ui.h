#pragma once
// TitleUI: the step bar across the top of the makeover HUD, one ProgressItem per tool of a
// level, in plan order, over a line (the child "Line") that is shown only when the level has
// more than one tool. The HUD holds two: titleUI (the current level of a normal makeover) and
// diytitleUi (DIY mode, level 0, slid along by SetPos as the DIY step moves).
//
//   InitTile(level)        rebuilds the items from the item template (the child "Item"); outside
//                          DIY the first item is highlighted, in DIY the bar is placed (SetPos)
//   HilightItem(i)         item i shows as current and its step text becomes curTitleTxt
//   SetItemFinished(i)     item i shows as finished
//   ResetItem(i)           item i shows as pending
//   ShowStep(i)            the bar of a level played in order: the items before i finished,
//                          item i current (its counter becomes curTitleTxt), the rest pending
//
// Index faults are soundly absorbed: every index is clamped into 0 .. count - 1 (the HUD's
// arithmetic can reach -1 or one past the end); on a bar without items the calls do nothing
// and curTitleTxt is cleared. A level index outside the plan builds an empty bar.
// Main thread only.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Engine {
class SceneObject;
class Text;
template <class C>
class TypeBuilder;
}  // namespace Engine

class ProgressItem;

class TitleUI : public Engine::Behaviour {
  public:
    // DIY bar geometry: one item is 135 units wide; the first three steps keep the bar at rest.
    static constexpr int kItemWidth = 135;

    Engine::Ref<Engine::Text> curTitleTxt;            // counter of the highlighted item (null until one is)
    Engine::Ref<Engine::SceneObject> itemOne;         // the item template (child "Item", kept inactive)
    Engine::Ref<Engine::SceneObject> line;            // the line behind the items (child "Line")
    std::vector<Engine::Ref<ProgressItem>> itemList;  // in tool order

    void InitTile(int levelIndex);
    void HilightItem(int toolIndex);
    void SetItemFinished(int toolIndex);
    void ResetItem(int toolIndex);
    void ShowStep(int toolIndex);
    void SetPos();

    int itemCount() const { return static_cast<int>(itemList.size()); }
    ProgressItem* item(int index) const;  // nullptr outside the list
    // The clamped index the calls above act on; -1 for an empty bar.
    int ClampIndex(int toolIndex) const;
    // The DIY bar's local x for step i of n tools.
    static int DiyBarX(int i, int n);

    static void Describe(Engine::TypeBuilder<TitleUI>& t);
};
