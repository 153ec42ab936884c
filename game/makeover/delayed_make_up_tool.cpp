/*
 * Each makeover tool name is mapped to pointers to members of TargetLayer, which are resolved
 * against one character's layers to build the ordered list targetLayers. PrepareLayers fills that
 * list through AddToolLayer and AddOneLayer, and PlayMakeUpRoutine later plays a copy of it. List
 * order is playback order, so the order of the tools, and of the slots within a table row, decides
 * what appears first. Preparing must come before playing, since the routine reads the list once,
 * when it starts to run.
 */
#include "game/makeover/delayed_make_up_tool.h"

#include <functional>
#include <map>

#include "engine/anim/render_tweens.h"
#include "engine/anim/tween.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/io/prefs.h"
#include "engine/render/sprite_renderer.h"
#include "game/core/character_desc_model.h"
#include "game/makeover/canvas_controller.h"
#include "game/makeover/target_layer.h"

namespace VivoZa::Scripts::UI {
namespace {

using Slot = TargetLayer::Slot;
using SlotArray = TargetLayer::SlotArray;

// Holds pointers to members rather than layers, so one static table serves every character:
// `layers.*slot` picks the actual layer when a tool is added. The first pair names single slots,
// the second whole arrays.
struct Change {
    std::vector<Slot TargetLayer::*> show, hide;
    std::vector<SlotArray TargetLayer::*> showAll, hideAll;
};

const std::map<std::string, Change>& Changes() {
    static const std::map<std::string, Change> table = {
        {"KouHong", {{&TargetLayer::kouhongzhang}, {&TargetLayer::zuiba}, {}, {}}},
        {"HuaMei", {{&TargetLayer::huameiRight, &TargetLayer::huameiLeft}, {}, {}, {}}},
        {"YanXian", {{&TargetLayer::banzhengyanxianRight, &TargetLayer::banzhengyanxianLeft}, {}, {}, {}}},
        {"YanYing", {{&TargetLayer::banzhengyanyingRight, &TargetLayer::banzhengyanyingLeft}, {}, {}, {}}},
        {"MeiTong", {{&TargetLayer::meitongRight, &TargetLayer::meitongLeft}, {}, {}, {}}},
        {"ShuangYanPi",
         {{&TargetLayer::shuangyanpiRight, &TargetLayer::shuangyanpiLeft},
          {&TargetLayer::yanpiRight, &TargetLayer::yanpiLeft},
          {},
          {}}},
        {"GuaDao", {{}, {&TargetLayer::shenghucha}, {}, {}}},
        {"DianDongGuaDao", {{}, {&TargetLayer::shenghucha}, {}, {}}},
        {"XiuZhengLianXing", {{}, {&TargetLayer::weipanglian}, {}, {}}},
        {"FenBing", {{&TargetLayer::fenbing}, {}, {}, {}}},
        {"LianGaoGuang", {{&TargetLayer::liangaoguang}, {}, {}, {}}},
        {"SaiHong", {{&TargetLayer::saihong}, {}, {}, {}}},
        {"MianWen", {{&TargetLayer::mianwen}, {}, {}, {}}},
        {"BiZiGaoGuang", {{&TargetLayer::bizigaoguang}, {}, {}, {}}},
        {"FenCiZhen", {{}, {}, {}, {&TargetLayer::doukeng, &TargetLayer::doudou}}},
        {"RuShuangMianMoTool", {{}, {&TargetLayer::qianhucha}, {}, {&TargetLayer::wugou}}},
        {"XiuMei", {{}, {}, {&TargetLayer::xiumei}, {}}},
        {"JiaJieMao",
         {{&TargetLayer::shangbanzhengjmRight, &TargetLayer::xiajmRight, &TargetLayer::shangbanzhengjmLeft,
           &TargetLayer::xiajmLeft},
          {},
          {},
          {}}},
    };
    return table;
}

// The decoration steps: the layer array and the key part of the stored choice.
const std::map<std::string, std::pair<SlotArray TargetLayer::*, const char*>>& Decorations() {
    static const std::map<std::string, std::pair<SlotArray TargetLayer::*, const char*>> table = {
        {"YiFu", {&TargetLayer::yifu, "_yifu_"}},
        {"TouFa", {&TargetLayer::toufa, "_toufa_"}},
        {"TouShi", {&TargetLayer::toushi, "_toushi_"}},
        {"YanJing", {&TargetLayer::yanjing, "_yanjing_"}},
        {"XiangLian", {&TargetLayer::xianglian, "_xianglian_"}},
        {"ErHuan", {&TargetLayer::erhuan, "_erhuan_"}},
    };
    return table;
}

}  // namespace

// Clears the list before the checks, so without a controller, layers, description or root it ends
// up empty instead of keeping the previous character's entries.
void DelayedMakeUpTool::PrepareLayers() {
    targetLayers.clear();
    CanvasController* cc = CanvasController::Ins();
    if (!cc || !cc->globalLayer || !cc->charDescModel || !cc->globalLayer->root()) return;
    PrepareLayers(*cc->globalLayer, *cc->charDescModel, cc->globalLayer->root()->objectName(),
                  cc->curLevelIndex);
}

void DelayedMakeUpTool::PrepareLayers(const TargetLayer& layers, const CharacterDescModel& desc,
                                      const std::string& charName, int curLevelIndex) {
    targetLayers.clear();
    // The current level is left out: with curLevelIndex 2, levels 0 and 1 are added. The second
    // condition keeps an index past the end of the plan from reading levels that do not exist.
    for (int level = 0; level < curLevelIndex && level < desc.GetLevelCount(); ++level)
        for (const std::string& tool : desc.GetLevelTools(level)) AddToolLayer(layers, charName, tool);
}

void DelayedMakeUpTool::AddToolLayer(const TargetLayer& layers, const std::string& charName,
                                     const std::string& toolName) {
    if (toolName == "NieZi") {
        for (const auto& hair : layers.bimao) AddOneLayer(hair.Get(), false);
        return;
    }
    if (auto d = Decorations().find(toolName); d != Decorations().end()) {
        const SlotArray& array = layers.*(d->second.first);
        // The stored index may not fit this character's array, so both ends are checked before the
        // cast to size_t: with 4 elements, a stored 3 adds the last one, while 4 or the default -1
        // adds nothing.
        const int index = Engine::Prefs::GetInt(charName + d->second.second, -1);
        if (index >= 0 && index < static_cast<int>(array.size()))
            AddOneLayer(array[static_cast<size_t>(index)].Get(), true);
        return;
    }
    auto c = Changes().find(toolName);
    if (c == Changes().end()) return;
    // Shown slots go in ahead of hidden ones, so for "KouHong" kouhongzhang starts to fade in one
    // step before zuiba starts to fade out.
    for (auto slot : c->second.show) AddOneLayer((layers.*slot).Get(), true);
    for (auto slot : c->second.hide) AddOneLayer((layers.*slot).Get(), false);
    for (auto array : c->second.showAll)
        for (const Slot& s : layers.*array) AddOneLayer(s.Get(), true);
    for (auto array : c->second.hideAll)
        for (const Slot& s : layers.*array) AddOneLayer(s.Get(), false);
}

// The null check here lets callers pass unset slots straight from the tables.
void DelayedMakeUpTool::AddOneLayer(Engine::SceneObject* go, bool show) {
    if (go) targetLayers.push_back({Engine::Ref<Engine::SceneObject>(go), show});
}

void DelayedMakeUpTool::AddOneLayer(Engine::SpriteRenderer* renderer, bool show) {
    if (renderer) AddOneLayer(renderer->sceneObject(), show);
}

Engine::Routine DelayedMakeUpTool::PlayMakeUpRoutine() {
    // Works on a copy, because targetLayers is public and may be cleared or refilled while the
    // routine is suspended, which would invalidate the loop's references.
    const std::vector<AnimateLayerState> entries = targetLayers;
    for (const AnimateLayerState& e : entries) {
        if (!e.go) continue;
        // Full alpha matters for layers about to fade out; those to be shown are switched off here
        // and get alpha 0 when their turn comes.
        if (auto* r = e.go->Get<Engine::SpriteRenderer>()) r->SetColor({1, 1, 1, 1});
        e.go->SetActive(!e.isShow);
    }
    co_await Engine::Wait::Seconds(kLeadIn);
    for (size_t i = 0; i < entries.size(); ++i) {
        // The wait comes before the check for a lost object, so a vanished layer still uses up its
        // step. Three entries start at about 0.2, 0.4 and 0.6 s and the routine ends near 3.6 s;
        // neighbouring fades overlap, as kFade is longer than kStep.
        if (i > 0) co_await Engine::Wait::Seconds(kStep);
        const AnimateLayerState& e = entries[i];
        if (!e.go) continue;  // the character went while it played
        auto* renderer = e.go->Get<Engine::SpriteRenderer>();
        if (e.isShow) {
            e.go->SetActive(true);
            if (renderer) {
                // Alpha drops to 0 in the same resume that activates the object, so the layer does
                // not flash at full opacity before its fade.
                renderer->SetColor({1, 1, 1, 0});
                Engine::Tweens::Fade(renderer, 1.0f, kFade)->SetTarget(e.go.Get());
            }
        } else if (renderer) {
            // The callback keeps its own Ref, since `e` refers into the routine's local vector,
            // which may be gone when the fade completes. The object is switched off only then, or
            // the fade out would not be seen.
            Engine::Ref<Engine::SceneObject> go = e.go;
            Engine::Tweens::Fade(renderer, 0.0f, kFade)->SetTarget(e.go.Get())->OnComplete([go] {
                if (go) go->SetActive(false);
            });
        } else {
            // Without a renderer there is nothing to fade, so the object is switched off at once.
            e.go->SetActive(false);
        }
    }
    co_await Engine::Wait::Seconds(kTail);
}

}  // namespace VivoZa::Scripts::UI
