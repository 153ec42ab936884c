/*
 * Maps a tool's name to the changes its step makes on a character's layers, with one table for the
 * finished look and one for cleaning up. FinishedLook and StepCleanUp look the name up through
 * Apply and run the row on the given layer. Rows mostly switch slots on and off; those for chosen
 * pieces first read the stored index through Chosen, and may load a picture that arrives later.
 * The two Has functions read the same tables, so they always agree with what Apply would find.
 */
#include "game/makeover/look_tables.h"

#include <functional>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/io/prefs.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_atlas.h"
#include "engine/render/sprite_renderer.h"
#include "game/core/res_mgr.h"
#include "game/makeover/target_layer.h"
#include "game/makeover/tool_base.h"

namespace LookTables {
namespace {

constexpr const char* kModule = "LookTables";
constexpr const char* kCommonAtlas = "Common";

using Slot = TargetLayer::Slot;
using SlotArray = TargetLayer::SlotArray;
using Row = std::function<void(TargetLayer&)>;

void Show(const Slot& slot, bool shown) {
    // An unbound slot is skipped, so rows can name slots that a given character does not have.
    if (Engine::SpriteRenderer* r = slot.Get()) r->sceneObject()->SetActive(shown);
}
void ShowAll(const SlotArray& slots, bool shown) {
    for (const Slot& slot : slots) Show(slot, shown);
}

// The decoration chosen for the character under `suffix`: its element of `slots` when the
// stored index lies inside the set and the element is bound.
Engine::SpriteRenderer* Chosen(const TargetLayer& layer, const SlotArray& slots, const char* suffix) {
    Engine::Transform* root = layer.root();
    if (!root) return nullptr;
    // The key is the root object's name followed by the suffix: a root named "Girl" with "_yifu_"
    // reads "Girl_yifu_". Nothing stored reads as -1, which means no choice.
    const int index = Engine::Prefs::GetInt(root->sceneObject()->name() + suffix, -1);
    // The sign is tested before the cast, because -1 as a size_t would be huge. With three slots,
    // 0 to 2 pass.
    if (index < 0 || static_cast<size_t>(index) >= slots.size()) return nullptr;
    return slots[static_cast<size_t>(index)].Get();
}

// An element drawn from the common atlas gets its picture once the atlas is there; the element
// may be gone by then (the next load), and an atlas that does not come leaves it without one.
void GiveCommonSprite(Engine::SpriteRenderer* element) {
    // An element that already has a picture keeps it, and no load is started.
    if (!element || element->sprite()) return;
    ResMgr* loader = ResMgr::Ins();
    if (!loader) {
        Engine::Log::Warning(kModule, Engine::Log::Cat("no asset loader for the picture of '",
                                                       element->sceneObject()->name(), "'"));
        return;
    }
    // The load reports through a callback, so it holds a Ref and checks it again on arrival.
    Engine::Ref<Engine::SpriteRenderer> ref(element);
    loader->LoadCommonAsset<Engine::SpriteAtlas>(
        kCommonAtlas,
        [ref](std::shared_ptr<Engine::SpriteAtlas> atlas) {
            Engine::SpriteRenderer* r = ref.Get();
            if (!r) return;
            // The picture is looked up by the element's own object name, so renaming that object
            // breaks the match.
            std::shared_ptr<Engine::Sprite> sprite =
                atlas ? atlas->GetSprite(r->sceneObject()->name()) : nullptr;
            if (!sprite)
                Engine::Log::Warning(kModule,
                                     Engine::Log::Cat("the atlas \"", kCommonAtlas, "\" has no picture '",
                                                      r->sceneObject()->name(), "'"));
            r->SetSprite(std::move(sprite));
        },
        [] {});
}

// "YiFu" and "TouFa": the chosen piece replaces the original one.
void PutOnDecoration(TargetLayer& layer, const SlotArray& slots, const char* suffix, const Slot& original) {
    Engine::SpriteRenderer* element = Chosen(layer, slots, suffix);
    // With no valid choice nothing changes, and the original piece stays visible.
    if (!element) return;
    // The element is shown without waiting for its picture, which GiveCommonSprite may deliver
    // later.
    Show(original, false);
    GiveCommonSprite(element);
    element->sceneObject()->SetActive(true);
}

void TakeOffDecoration(TargetLayer& layer, const SlotArray& slots, const char* suffix, const Slot& original) {
    Engine::SpriteRenderer* element = Chosen(layer, slots, suffix);
    // Uses the same lookup as PutOnDecoration, so the stored index must still be the one that was
    // put on; another value would leave the old piece showing.
    if (!element) return;
    Show(original, true);
    element->sceneObject()->SetActive(false);
}

// For accessories that have no original piece to swap, so only the chosen element changes.
void ShowChosen(TargetLayer& layer, const SlotArray& slots, const char* suffix, bool shown) {
    if (Engine::SpriteRenderer* element = Chosen(layer, slots, suffix))
        element->sceneObject()->SetActive(shown);
}

void TakeSprite(const Slot& to, const Slot& from) {
    Engine::SpriteRenderer* target = to.Get();
    Engine::SpriteRenderer* source = from.Get();
    // Copies the picture only, never the visibility, and leaves the target alone if either slot is
    // unbound.
    if (target && source) target->SetSprite(source->sprite());
}

// Rows shared by both tables: steps that take something off the face stay done.
void ShavedStubble(TargetLayer& l) {
    Show(l.shenghucha, false);
}
void AcneMarked(TargetLayer& l) {
    // CreamMaskDone hides these same two sets, so when both steps are applied, the later one
    // decides what is seen.
    ShowAll(l.doukeng, true);
    ShowAll(l.doudou, true);
}
void CreamMaskDone(TargetLayer& l) {
    Show(l.qianhucha, false);
    ShowAll(l.doukeng, false);
    ShowAll(l.wugou, false);
    ShowAll(l.doudou, false);
}
void NoseHairsPlucked(TargetLayer& l) {
    // These entries are scene objects, not renderer slots, so ShowAll cannot take them.
    for (const auto& hair : l.bimao)
        if (Engine::SceneObject* o = hair.Get()) o->SetActive(false);
}
void FaceSlimmed(TargetLayer& l) {
    Show(l.weipanglian, false);
}

// The table is built on the first call and then shared. Its rows keep no state and act only on the
// layer they are given.
const std::unordered_map<std::string, Row>& FinishedRows() {
    static const std::unordered_map<std::string, Row> rows = {
        {"BiZiGaoGuang", [](TargetLayer& l) { Show(l.bizigaoguang, true); }},
        {"FenCiZhen", AcneMarked},
        {"YiFu", [](TargetLayer& l) { PutOnDecoration(l, l.yifu, "_yifu_", l.yifuoriginal); }},
        {"HuaMei",
         [](TargetLayer& l) {
             Show(l.huameiRight, true);
             Show(l.huameiLeft, true);
         }},
        {"TouFa", [](TargetLayer& l) { PutOnDecoration(l, l.toufa, "_toufa_", l.toufaoriginal); }},
        {"YanXian",
         [](TargetLayer& l) {
             Show(l.banzhengyanxianRight, true);
             Show(l.banzhengyanxianLeft, true);
         }},
        {"GuaDao", ShavedStubble},
        {"TouShi", [](TargetLayer& l) { ShowChosen(l, l.toushi, "_toushi_", true); }},
        {"KouHong",
         [](TargetLayer& l) {
             Show(l.kouhongzhang, true);
             Show(l.zuiba, false);
         }},
        {"LianGaoGuang", [](TargetLayer& l) { Show(l.liangaoguang, true); }},
        {"MeiTong",
         [](TargetLayer& l) {
             // Only the picture changes. The eyeball objects stay the same ones, which EyeFollow
             // moves.
             TakeSprite(l.yanQiuRight, l.meitongRight);
             TakeSprite(l.yanQiuLeft, l.meitongLeft);
         }},
        {"MianWen", [](TargetLayer& l) { Show(l.mianwen, true); }},
        {"RuShuangMianMoTool", CreamMaskDone},
        {"YanJing", [](TargetLayer& l) { ShowChosen(l, l.yanjing, "_yanjing_", true); }},
        {"SaiHong", [](TargetLayer& l) { Show(l.saihong, true); }},
        {"MeiZhuangDan",
         [](TargetLayer& l) {
             // bizigaoguang is also switched by the "BiZiGaoGuang" row, so the two tools share
             // that slot.
             Show(l.biziyinying, true);
             Show(l.bizigaoguang, true);
         }},
        {"NieZi", NoseHairsPlucked},
        {"XiuMei", [](TargetLayer& l) { ShowAll(l.xiumei, false); }},
        {"JiaJieMao",
         [](TargetLayer& l) {
             Show(l.shangbanzhengjmRight, true);
             Show(l.shangbanzhengjmLeft, true);
             Show(l.xiajmRight, true);
             Show(l.xiajmLeft, true);
         }},
        {"XiangLian", [](TargetLayer& l) { ShowChosen(l, l.xianglian, "_xianglian_", true); }},
        {"YanYing",
         [](TargetLayer& l) {
             Show(l.banzhengyanyingRight, true);
             Show(l.banzhengyanyingLeft, true);
         }},
        {"XiuZhengLianXing", FaceSlimmed},
        {"ErHuan", [](TargetLayer& l) { ShowChosen(l, l.erhuan, "_erhuan_", true); }},
        {"ShuangYanPi",
         [](TargetLayer& l) {
             Show(l.shuangyanpiRight, true);
             Show(l.shuangyanpiLeft, true);
         }},
        {"DianDongGuaDao", ShavedStubble},
        {"FenBing", [](TargetLayer& l) { Show(l.fenbing, true); }},
        {"ZheXiaBlender",
         [](TargetLayer& l) {
             // front() on an empty array is undefined, hence the check. Only the first element is
             // shown, while the whole zhexia set goes off.
             if (!l.zhexiablender.empty()) Show(l.zhexiablender.front(), true);
             ShowAll(l.zhexia, false);
         }},
    };
    return rows;
}

// Undoes the visible result of a step, except for the shared removal rows, which do the same in
// both tables. The keys differ a little: "XiuMei" and "ZheXiaBlender" have only a finished look,
// "PaoMo" only a clean-up.
const std::unordered_map<std::string, Row>& CleanUpRows() {
    static const std::unordered_map<std::string, Row> rows = {
        {"BiZiGaoGuang", [](TargetLayer& l) { Show(l.bizigaoguang, false); }},
        {"FenCiZhen", AcneMarked},
        {"YiFu", [](TargetLayer& l) { TakeOffDecoration(l, l.yifu, "_yifu_", l.yifuoriginal); }},
        {"HuaMei",
         [](TargetLayer& l) {
             Show(l.huameiRight, false);
             Show(l.huameiLeft, false);
         }},
        {"TouFa", [](TargetLayer& l) { TakeOffDecoration(l, l.toufa, "_toufa_", l.toufaoriginal); }},
        {"YanXian",
         [](TargetLayer& l) {
             Show(l.banzhengyanxianRight, false);
             Show(l.banzhengyanxianLeft, false);
             // The finished look shows just the banzheng pair, but the zhengda pair is hidden too,
             // so neither remains after the step is undone.
             Show(l.zhengdayanxianRight, false);
             Show(l.zhengdayanxianLeft, false);
             // The finished flag lives in ToolBase, not in the layer, so hiding the slots alone
             // would leave it set.
             ToolBase::SetYanXianFinished(false);
         }},
        {"GuaDao", ShavedStubble},
        {"TouShi", [](TargetLayer& l) { ShowChosen(l, l.toushi, "_toushi_", false); }},
        {"KouHong",
         [](TargetLayer& l) {
             Show(l.kouhongzhang, false);
             // zuiba and kouhongzhang are switched in opposite directions, so one replaces the
             // other here and in the finished row.
             Show(l.zuiba, true);
         }},
        {"LianGaoGuang", [](TargetLayer& l) { Show(l.liangaoguang, false); }},
        {"MeiTong",
         [](TargetLayer& l) {
             // Both eyes go back to the one shared original picture, while the finished look has a
             // source for each side.
             TakeSprite(l.yanQiuRight, l.meitongoriginal);
             TakeSprite(l.yanQiuLeft, l.meitongoriginal);
         }},
        {"MianWen", [](TargetLayer& l) { Show(l.mianwen, false); }},
        {"RuShuangMianMoTool", CreamMaskDone},
        {"YanJing", [](TargetLayer& l) { ShowChosen(l, l.yanjing, "_yanjing_", false); }},
        {"SaiHong", [](TargetLayer& l) { Show(l.saihong, false); }},
        {"MeiZhuangDan",
         [](TargetLayer& l) {
             Show(l.biziyinying, false);
             Show(l.bizigaoguang, false);
         }},
        {"NieZi", NoseHairsPlucked},
        {"JiaJieMao",
         [](TargetLayer& l) {
             // Covers six slots where the finished look shows four: the shangzhengda pair has to
             // go as well.
             for (const Slot* s : {&l.shangzhengdajmRight, &l.shangzhengdajmLeft, &l.shangbanzhengjmRight,
                                   &l.shangbanzhengjmLeft, &l.xiajmRight, &l.xiajmLeft})
                 Show(*s, false);
         }},
        {"XiangLian", [](TargetLayer& l) { ShowChosen(l, l.xianglian, "_xianglian_", false); }},
        {"YanYing",
         [](TargetLayer& l) {
             Show(l.banzhengyanyingRight, false);
             Show(l.zhengdayanyingRight, false);
             Show(l.banzhengyanyingLeft, false);
             Show(l.zhengdayanyingLeft, false);
             // As with "YanXian", the flag in ToolBase is reset along with both pairs.
             ToolBase::SetYanYingFinished(false);
         }},
        {"XiuZhengLianXing", FaceSlimmed},
        {"ErHuan", [](TargetLayer& l) { ShowChosen(l, l.erhuan, "_erhuan_", false); }},
        {"ShuangYanPi",
         [](TargetLayer& l) {
             Show(l.shuangyanpiRight, false);
             Show(l.shuangyanpiLeft, false);
         }},
        {"DianDongGuaDao", ShavedStubble},
        {"FenBing", [](TargetLayer& l) { Show(l.fenbing, false); }},
        // Foam left half spread would stay on the face for good (the razor may be done already).
        {"PaoMo", [](TargetLayer& l) { Show(l.paomo, false); }},
    };
    return rows;
}

void Apply(const std::unordered_map<std::string, Row>& rows, TargetLayer& layer,
           const std::string& toolName) {
    // An unknown name is not an error and changes nothing; find is used so that the lookup cannot
    // add a row.
    auto it = rows.find(toolName);
    if (it != rows.end()) it->second(layer);
}

}  // namespace

// The changes apply to the slots at once, apart from a picture that still has to load from the
// common atlas.
void FinishedLook(TargetLayer& layer, const std::string& toolName) {
    Apply(FinishedRows(), layer, toolName);
}

// Safe to repeat in effect: rows set fixed states and do not toggle, so a second call gives the
// same look.
void StepCleanUp(TargetLayer& layer, const std::string& toolName) {
    Apply(CleanUpRows(), layer, toolName);
}

bool HasFinishedLook(const std::string& toolName) {
    // Lets a caller tell a tool without a row from one whose row ran, which FinishedLook does not
    // report.
    return FinishedRows().count(toolName) > 0;
}

bool HasStepCleanUp(const std::string& toolName) {
    // Must be asked separately from HasFinishedLook, since a tool can be in one table and not in
    // the other.
    return CleanUpRows().count(toolName) > 0;
}

}  // namespace LookTables
