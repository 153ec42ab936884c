#pragma once
// ToolBase: the base of every makeup tool started from a template "Tool/<name>".
//
// The contract with the makeover controller (makeover/canvas_controller.h):
//   - the controller makes the tool from its template under toolParent, names it after the
//     tool, then calls InitTool(nullptr) and GetStepCount();
//   - the tool calls CanvasController::OnFinishTool() exactly once, when all its steps are done
//     (a tool that hands over to a sub-tool leaves the call to the sub-tool);
//   - the tool lives until the controller destroys the children of toolParent, or it destroys
//     itself.
//
// Ins(): a weak handle to the newest woken object with a ToolBase component. Usually the tool
// in use, but it may be a sub-tool or an object already destroyed (then Ins() is nullptr); code
// acting on it must rely only on the shared layer binding, CanvasController::globalLayer.
//
// Finish flags: five per-character switches the eye states and the decoration tool read,
// stored as int 1/0 under CanvasController's curCharacterName + suffix (read true when > 0,
// default false). The controller clears them per load by level; ResetAll clears all five.
//
// This file holds what the controller and the tool sequencing need; the shared helpers of
// the tools (eye states, focus on a layer, the dotted outline's geometry, drag limits, the
// holiday style filters) join it with the tools. Main thread only.
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/zu_single_mono.h"
#include "engine/core/object.h"
#include "engine/core/vector.h"

namespace Engine {
class SceneObject;
class SkeletonAnimation;
template <class C>
class TypeBuilder;
}  // namespace Engine

class TargetLayer;

class ToolBase : public ZuSingleMono<ToolBase> {
  public:
    // What a launcher hands to InitTool (the story mode's parameters); nullptr from the controller.
    using ToolInfo = std::vector<std::any>;

    // Template values.
    Engine::Vector3 startPos{20, 10, 0};  // parking place off screen; InitTool puts the tool here
    Engine::Vector3 endPos{8, 10, 0};     // working place the tools move in to
    float downDis = 0;                    // lower drag margin
    int hdCount = 0;                      // holiday variants at the head of the style list
    Engine::Vector3 focusOnLayerOffset{0, 4, 0};

    // Set by InitTool.
    std::shared_ptr<TargetLayer> layer;  // the controller's globalLayer
    Engine::Ref<Engine::SkeletonAnimation> toolAnimation;

    // The dotted outline shown now (at most one for all tools).
    static inline Engine::Ref<Engine::SceneObject> dotLineRect;

    // Overrides call the base first. The base: layer = the controller's globalLayer, rebinds the
    // style variants (UpdateTargetLayers), puts the tool at startPos (world), takes the tool
    // object's skeletal animation, then changeDownSide(true).
    virtual void InitTool(const ToolInfo* info);
    // Steps of this tool shown by the HUD's counter; 1 in the base.
    virtual int GetStepCount();
    // Removes the dotted outline.
    void OnDestroy() override;

    // With flag true, downDis by the tool object's name: "SaiHong" 7, "MeiTong" 6, "YanYing" 6,
    // "YanXian" 5, "JieMaoShua" 5, "HuaMei" 9; other names keep their value.
    void changeDownSide(bool flag);

    static void ClearDotLineRect();
    // Tweens the controller's curLevelBase to scale 1 and world position 0 over `duration`,
    // both at once; `callback` (may be empty) runs when the move completes.
    static void FocusReset(float duration, std::function<void()> callback);
    static void ResetAll();
    static void HideBottomBar() {}
    static void ShowBottomBar() {}

    static bool YanXianFinished();
    static void SetYanXianFinished(bool value);
    static bool YanYingFinished();
    static void SetYanYingFinished(bool value);
    static bool JiaJieMaoFinished();
    static void SetJiaJieMaoFinished(bool value);
    static bool ShuangYanPiFinished();
    static void SetShuangYanPiFinished(bool value);
    static bool MianBuZhuangShiFinished();
    static void SetMianBuZhuangShiFinished(bool value);

    static void Describe(Engine::TypeBuilder<ToolBase>& t);
};
