#pragma once
// DelayedMakeUpTool: a replay of a character's finished look, step by step. PrepareLayers
// collects, for every level before the current one and every tool of it in plan order, the
// layers that tool's finished step changes (shown or hidden); PlayMakeUpRoutine then puts each
// layer in the opposite state and brings them back one by one, 0.2 s apart, each fading in or
// out over 0.3 s, and ends 3 s after the last.
//
// Steps that change no layer add nothing ("PaoMo", "MeiZhuangDan", "ZheXia", "ZheXiaBlender",
// whose blended wrinkles are a look of the step itself); a decoration step adds its chosen
// element (the int under "<character>_<part>_"), and nothing while none is chosen (-1). A layer
// the character does not have adds nothing. Nothing in the game plays it; it is a facility for
// a result-screen replay. Main thread only.
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace Engine {
class SceneObject;
class SpriteRenderer;
}  // namespace Engine
class CharacterDescModel;
class TargetLayer;

namespace VivoZa::Scripts::UI {

struct AnimateLayerState {
    Engine::Ref<Engine::SceneObject> go;
    bool isShow = true;  // the layer ends shown; false: it ends hidden
};

class DelayedMakeUpTool {
  public:
    static constexpr float kLeadIn = 0.2f;
    static constexpr float kStep = 0.2f;
    static constexpr float kFade = 0.3f;
    static constexpr float kTail = 3.0f;

    std::vector<AnimateLayerState> targetLayers;

    // Against the makeover controller's character, description and current level.
    void PrepareLayers();
    // The same for a given binding, plan, character name (the keys' prefix) and level.
    void PrepareLayers(const TargetLayer& layers, const CharacterDescModel& desc, const std::string& charName,
                       int curLevelIndex);
    void AddToolLayer(const TargetLayer& layers, const std::string& charName, const std::string& toolName);
    void AddOneLayer(Engine::SceneObject* go, bool show);
    void AddOneLayer(Engine::SpriteRenderer* renderer, bool show);

    // Run on a host's routines (the host's object must stay active while it plays).
    Engine::Routine PlayMakeUpRoutine();
};

}  // namespace VivoZa::Scripts::UI
