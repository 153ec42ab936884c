/*
 * Binds the layers of a character's object tree to typed slots, driven by three tables that pair a
 * slot member with the place of its paths in the description. InitTargetLayers comes first: it
 * clears the slots, then fills the fixed slots, the set arrays and bimao, leaving the variant
 * slots empty. UpdateTargetLayers then picks one path per variant slot from the style index stored
 * under the character object's name. The lookups share root_, which both calls set before they
 * search. ResetZhuangShiLayer changes stored choices only, not slots.
 */
#include "game/makeover/target_layer.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/io/prefs.h"
#include "engine/render/sprite_renderer.h"
#include "game/makeover/canvas_controller.h"
#include "game/core/character_desc_model.h"

namespace {

using Desc = CharacterDescModel;
using PathsOf = const LayerPaths& (*)(const Desc&);

// Pairs a slot, as a pointer to member, with a function that picks its path list out of a
// description, so one loop can serve slots of different names.
struct VariantSlot {
    TargetLayer::Slot TargetLayer::*slot;
    PathsOf paths;
};

// Slots in one row share one stored index: the value under the suffix selects the same position in
// each slot's path list. defaultValue applies while nothing is stored, and -1 makes the row be
// skipped until a choice exists.
struct VariantRow {
    const char* suffix;
    int defaultValue;
    std::vector<VariantSlot> slots;
};

// The lambda captures nothing, so it converts to the plain function pointer the tables hold; the
// explicit reference return type keeps the path list from being copied.
#define PATHS(expr) [](const Desc& d) -> const LayerPaths& { return d.expr; }

// In the order the rows are read.
const std::vector<VariantRow>& VariantRows() {
    static const std::vector<VariantRow> rows = {
        {"_jiajiemao_",
         0,
         {{&TargetLayer::shangbanzhengjmRight, PATHS(jiajiemao.shangbanzhengRight)},
          {&TargetLayer::shangbanzhengjmLeft, PATHS(jiajiemao.shangbanzhengLeft)},
          {&TargetLayer::shangzhengdajmRight, PATHS(jiajiemao.shangzhengRight)},
          {&TargetLayer::shangzhengdajmLeft, PATHS(jiajiemao.shangzhengLeft)},
          {&TargetLayer::sbijmRight, PATHS(jiajiemao.sbiRight)},
          {&TargetLayer::sbijmLeft, PATHS(jiajiemao.sbiLeft)},
          {&TargetLayer::xiajmRight, PATHS(jiajiemao.xiaRight)},
          {&TargetLayer::xiajmLeft, PATHS(jiajiemao.xiaLeft)}}},
        {"_yanying_",
         0,
         {{&TargetLayer::biyanyingRight, PATHS(yanying.biyanyingRight)},
          {&TargetLayer::biyanyingLeft, PATHS(yanying.biyanyingLeft)},
          {&TargetLayer::banzhengyanyingRight, PATHS(yanying.banzhengyanyingRight)},
          {&TargetLayer::banzhengyanyingLeft, PATHS(yanying.banzhengyanyingLeft)},
          {&TargetLayer::zhengdayanyingRight, PATHS(yanying.zhengdayanyingRight)},
          {&TargetLayer::zhengdayanyingLeft, PATHS(yanying.zhengdayanyingLeft)}}},
        {"_yanxian_",
         0,
         {{&TargetLayer::banzhengyanxianRight, PATHS(yanxian.banzhengyanxianRight)},
          {&TargetLayer::banzhengyanxianLeft, PATHS(yanxian.banzhengyanxianLeft)},
          {&TargetLayer::zhengdayanxianRight, PATHS(yanxian.zhengdayanxianRight)},
          {&TargetLayer::zhengdayanxianLeft, PATHS(yanxian.zhengdayanxianLeft)},
          {&TargetLayer::biyanxianRight, PATHS(yanxian.biyanxianRight)},
          {&TargetLayer::biyanxianleft, PATHS(yanxian.biyanxianLeft)}}},
        {"_meizhuangdan_", 0, {{&TargetLayer::biziyinying, PATHS(biziyinying)}}},
        {"_bizigaoguang_", 0, {{&TargetLayer::bizigaoguang, PATHS(bizigaoguang)}}},
        {"_saihong_", 0, {{&TargetLayer::saihong, PATHS(saihong)}}},
        {"_kouhong_",
         0,
         {{&TargetLayer::kouhong, PATHS(kouhong)}, {&TargetLayer::kouhongzhang, PATHS(kouhongzhang)}}},
        {"_huameiRight_", 0, {{&TargetLayer::huameiRight, PATHS(huameiRight)}}},
        {"_huameiLeft_", 0, {{&TargetLayer::huameiLeft, PATHS(huameiLeft)}}},
        {"_meitongRight_", 0, {{&TargetLayer::meitongRight, PATHS(yanbu.meitongRight)}}},
        {"_meitongLeft_", 0, {{&TargetLayer::meitongLeft, PATHS(yanbu.meitongLeft)}}},
        {"_mianwen_", -1, {{&TargetLayer::mianwen, PATHS(mianwen)}}},
    };
    return rows;
}

// Like VariantSlot, but the target is a whole array: each path in the list becomes an element,
// instead of one path being selected.
struct SetSlot {
    TargetLayer::SlotArray TargetLayer::*slot;
    PathsOf paths;
};

// In binding order.
const std::vector<SetSlot>& SetSlots() {
    static const std::vector<SetSlot> slots = {
        {&TargetLayer::doukeng, PATHS(mianmo.doukeng)},
        {&TargetLayer::wugou, PATHS(mianmo.wugou)},
        {&TargetLayer::doudou, PATHS(mianbu.doudou)},
        {&TargetLayer::zhexia, PATHS(mianbu.zhexia)},
        {&TargetLayer::zhexiablender, PATHS(mianbu.zhexiablender)},
        {&TargetLayer::shuangyanpi, PATHS(yanbu.shuangyanpi)},
        {&TargetLayer::xiumei, PATHS(yanbu.xiumei)},
        {&TargetLayer::mianbuzhuangshi, PATHS(mianbuzhuangshi)},
        {&TargetLayer::toufa, PATHS(toufa)},
        {&TargetLayer::toushi, PATHS(toushi)},
        {&TargetLayer::erhuan, PATHS(erhuan)},
        {&TargetLayer::yanjing, PATHS(yanjing)},
        {&TargetLayer::xianglian, PATHS(xianglian)},
        {&TargetLayer::yifu, PATHS(yifu)},
    };
    return slots;
}

#undef PATHS

// Here the description holds a single path, so no index is involved; an empty path simply leaves
// the slot empty.
struct FixedSlot {
    TargetLayer::Slot TargetLayer::*slot;
    const std::string& (*path)(const Desc&);
};

#define PATH(expr) [](const Desc& d) -> const std::string& { return d.expr; }

const std::vector<FixedSlot>& FixedSlots() {
    static const std::vector<FixedSlot> slots = {
        {&TargetLayer::weipanglian, PATH(weipanglian)},
        {&TargetLayer::zuiba, PATH(zuiba)},
        {&TargetLayer::mianmo, PATH(mianmo.mianmo)},
        {&TargetLayer::fenbing, PATH(fenbing)},
        {&TargetLayer::liangaoguang, PATH(liangaoguang)},
        {&TargetLayer::bimaozz, PATH(bimaozz)},
        {&TargetLayer::yanQiuRight, PATH(yanQiuRight)},
        {&TargetLayer::yanQiuLeft, PATH(yanQiuLeft)},
        {&TargetLayer::yanBaiRight, PATH(yanBaiRight)},
        {&TargetLayer::yanBaiLeft, PATH(yanBaiLeft)},
        {&TargetLayer::yanpiRight, PATH(yanpiRight)},
        {&TargetLayer::yanpiLeft, PATH(yanpiLeft)},
        {&TargetLayer::biyanRight, PATH(biyanRight)},
        {&TargetLayer::biyanLeft, PATH(biyanLeft)},
        {&TargetLayer::shuangyanpiRight, PATH(shuangyanpiRight)},
        {&TargetLayer::shuangyanpiLeft, PATH(shuangyanpiLeft)},
        {&TargetLayer::toufaoriginal, PATH(toufaoriginal)},
        {&TargetLayer::yifuoriginal, PATH(yifuoriginal)},
        {&TargetLayer::meitongoriginal, PATH(meitongoriginal)},
        {&TargetLayer::shenghucha, PATH(shenghucha)},
        {&TargetLayer::qianhucha, PATH(qianhucha)},
        {&TargetLayer::paomo, PATH(paomo)},
    };
    return slots;
}

#undef PATH

}  // namespace

// These strings are parts of preference keys, and ResetZhuangShiLayer also compares two of them
// literally. A changed spelling would lose the stored choices and could alter which keys the last
// level keeps.
const std::vector<std::string>& TargetLayer::DecorationKeySuffixes() {
    static const std::vector<std::string> suffixes = {
        "_yifu_", "_toufa_", "_toushi_", "_erhuan_", "_yanjing_", "_xianglian_", "_mianbuzhuangshi_"};
    return suffixes;
}

// Assigning a default-built object also covers slots added to the class later, but it wipes root_
// too, hence the copy taken before and put back after.
void TargetLayer::ResetAllLayer() {
    // Every slot back to empty; the remembered root stays (it is not a slot).
    Engine::Ref<Engine::Transform> keep = root_;
    *this = TargetLayer();
    root_ = keep;
}

// A failed step, whether an empty path, a vanished root, a missing child or a child without a
// renderer, gives null, which the binding loops store as an empty slot.
Engine::SpriteRenderer* TargetLayer::LoadSpriteFromName(const std::string& targetStr) const {
    if (targetStr.empty()) return nullptr;
    Engine::Transform* root = root_.Get();
    if (!root) return nullptr;
    Engine::Transform* child = root->Find(targetStr);
    if (!child || !child->sceneObject()) return nullptr;
    return child->sceneObject()->Get<Engine::SpriteRenderer>();
}

// The same search, but the object itself is the result, so a child without a sprite renderer still
// counts. bimao is filled this way.
Engine::SceneObject* TargetLayer::LoadLayerObject(const std::string& targetStr) const {
    if (targetStr.empty()) return nullptr;
    Engine::Transform* root = root_.Get();
    if (!root) return nullptr;
    Engine::Transform* child = root->Find(targetStr);
    return child ? child->sceneObject() : nullptr;
}

Engine::SpriteRenderer* TargetLayer::LoadSpriteRenderer(const std::vector<std::string>* targetArray,
                                                        int index) const {
    // Testing index < 0 first keeps the cast to size_t from wrapping a negative number into a huge
    // one.
    if (!targetArray || index < 0 || static_cast<size_t>(index) >= targetArray->size()) return nullptr;
    return LoadSpriteFromName((*targetArray)[static_cast<size_t>(index)]);
}

void TargetLayer::InitTargetLayers(const CharacterDescModel& desc, Engine::Transform* root) {
    // The lookups below search under root_, so it must be set before them; ResetAllLayer carries
    // it over, so the clearing does not undo this.
    root_ = root;
    ResetAllLayer();
    for (const FixedSlot& f : FixedSlots()) this->*f.slot = LoadSpriteFromName(f.path(desc));
    if (desc.bimao) {
        bimao.reserve(desc.bimao->size());
        for (const std::string& path : *desc.bimao) bimao.emplace_back(LoadLayerObject(path));
    }
    for (const SetSlot& s : SetSlots()) {
        const LayerPaths& paths = s.paths(desc);
        SlotArray& slots = this->*s.slot;
        // An absent list leaves the array empty, as the reset above made it.
        if (!paths) continue;
        slots.reserve(paths->size());
        for (const std::string& path : *paths) slots.emplace_back(LoadSpriteFromName(path));
    }
}

// Touches the variant slots only, so it can be repeated after a style changes without disturbing
// the fixed slots and set arrays bound by InitTargetLayers.
void TargetLayer::UpdateTargetLayers(const CharacterDescModel& desc, Engine::Transform* root) {
    root_ = root;
    if (!root) return;
    const std::string& prefix = root->sceneObject()->name();
    for (const VariantRow& row : VariantRows()) {
        // With 2 stored under "_kouhong_", the third path of both kouhong and kouhongzhang is
        // bound. If kouhongzhang had only two paths, 2 would fail the size test below and that
        // slot would keep its earlier renderer while kouhong changed.
        int value = Engine::Prefs::GetInt(prefix + row.suffix, row.defaultValue);
        if (value < 0) continue;
        for (const VariantSlot& v : row.slots) {
            const LayerPaths& paths = v.paths(desc);
            if (!paths) {
                (this->*v.slot).Reset();
            } else if (static_cast<size_t>(value) < paths->size()) {
                // An index in range whose path finds no child does overwrite the slot, with an
                // empty one; only an index past the end preserves the old binding.
                this->*v.slot = LoadSpriteRenderer(&*paths, value);
            }
        }
    }
}

// With three levels, indices 0 and 1 satisfy L <= 1 and clear the seven keys, index 2 spares
// "_yifu_" and "_toufa_", and index 3 or more changes nothing.
void TargetLayer::ResetZhuangShiLayer(const std::string& charName, int levelIndex, int levelCount) {
    if (levelIndex <= levelCount - 2) {
        for (const std::string& suffix : DecorationKeySuffixes())
            Engine::Prefs::SetInt(charName + suffix, -1);
    } else if (levelIndex == levelCount - 1) {
        for (const std::string& suffix : DecorationKeySuffixes())
            if (suffix != "_yifu_" && suffix != "_toufa_") Engine::Prefs::SetInt(charName + suffix, -1);
    }
}

void TargetLayer::InitTargetLayers() {
    CanvasController* controller = CanvasController::Ins();
    if (!controller || !controller->charDescModel || !controller->curCharacterT) {
        // ResetAllLayer keeps root_, so it is dropped separately; otherwise later lookups could
        // still search the previous character.
        root_.Reset();
        ResetAllLayer();
        return;
    }
    InitTargetLayers(*controller->charDescModel, controller->curCharacterT.Get());
}

// In contrast to the Init form, a missing controller, description or character returns early here
// and leaves the slots and root_ as they are.
void TargetLayer::UpdateTargetLayers() {
    CanvasController* controller = CanvasController::Ins();
    if (!controller || !controller->charDescModel || !controller->curCharacterT) return;
    UpdateTargetLayers(*controller->charDescModel, controller->curCharacterT.Get());
}

void TargetLayer::ResetZhuangShiLayer() {
    CanvasController* controller = CanvasController::Ins();
    if (!controller || !controller->charDescModel || !controller->curCharacterT) return;
    // The prefix is the scene object's name, taken from the same place as the one
    // UpdateTargetLayers puts before its style suffixes.
    ResetZhuangShiLayer(controller->curCharacterT->sceneObject()->name(), controller->curLevelIndex,
                        controller->charDescModel->GetLevelCount());
}
