#pragma once
// TargetLayer: the character description's paths turned into the face layers of the character
// object on stage — one slot per named layer. Tools work through these slots instead of
// searching the tree. There is one, the makeover controller's globalLayer, kept for the whole
// game; every tool's `layer` is it.
//
// Every slot is a weak handle: once the character object is destroyed (the next load, going
// home) the slots read absent, never dangling. A slot that names no child is empty; in a set
// array a missing child leaves an empty element, so the array keeps the path array's length.
//
//   InitTargetLayers()    clears every slot, then binds the fixed slots and the set arrays
//                         (once per character load, after CharacterDescModel::Init)
//   UpdateTargetLayers()  binds the variant slots from the stored style indices (at every load
//                         and again whenever a tool starts)
//   ResetZhuangShiLayer() clears the stored decoration choices for a main-mode load
//
// Stored style index (preference int) under <character object name> + suffix; default 0 = the
// first variant, -1 for "_mianwen_"; a negative value means "none chosen" and leaves that row
// as it is. A value at or past a member's end leaves that slot as it is; an absent member sets
// it empty. "_kouhong_" moves both kouhong and kouhongzhang.
//
// Decoration choice (preference int, -1 = none) under <name> + "_yifu_", "_toufa_", "_toushi_",
// "_erhuan_", "_yanjing_", "_xianglian_", "_mianbuzhuangshi_": which element of the set
// slot of the same name is shown.
//
// Paths are exact child names joined by "/" below the character's root (Transform::Find);
// an empty path names nothing (never the root itself). Main thread only.
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace Engine {
class SceneObject;
class SpriteRenderer;
class Transform;
}  // namespace Engine

class CharacterDescModel;

class TargetLayer {
  public:
    using Slot = Engine::Ref<Engine::SpriteRenderer>;
    using SlotArray = std::vector<Slot>;

    // ---- slots, in declaration order ----
    Slot weipanglian, zuiba, mianmo, fenbing, liangaoguang, biziyinying, bizigaoguang, bimaozz;
    Slot yanQiuRight, yanQiuLeft, yanBaiRight, yanBaiLeft, yanpiRight, yanpiLeft, biyanRight, biyanLeft;
    Slot shuangyanpiRight, shuangyanpiLeft;
    Slot biyanyingRight, biyanyingLeft, banzhengyanyingRight, banzhengyanyingLeft, zhengdayanyingRight,
        zhengdayanyingLeft;
    Slot banzhengyanxianRight, banzhengyanxianLeft, zhengdayanxianRight, zhengdayanxianLeft, biyanxianRight,
        biyanxianleft;
    Slot huameiRight, huameiLeft;
    Slot shangbanzhengjmRight, shangbanzhengjmLeft, shangzhengdajmRight, shangzhengdajmLeft, sbijmRight,
        sbijmLeft, xiajmRight, xiajmLeft;
    SlotArray doukeng, wugou, mianbuzhuangshi, toufa;
    Slot toufaoriginal, yifuoriginal;
    SlotArray toushi, erhuan, yanjing, xianglian, yifu;
    Slot mianwen, saihong, kouhong, kouhongzhang;
    SlotArray doudou, zhexia, zhexiablender, shuangyanpi;
    Slot meitongRight, meitongoriginal, meitongLeft;
    SlotArray xiumei;
    Slot shenghucha, qianhucha, paomo;
    std::vector<Engine::Ref<Engine::SceneObject>> bimao;

    // Against the makeover controller's current description and character object
    // (CanvasController::Ins()); without a controller or a character every slot is cleared.
    void InitTargetLayers();
    void UpdateTargetLayers();
    void ResetZhuangShiLayer();

    // The same against a given description and character root (tests, the DIY load). The root
    // is remembered for the Load* lookups below; its name is the preference keys' prefix.
    void InitTargetLayers(const CharacterDescModel& desc, Engine::Transform* root);
    void UpdateTargetLayers(const CharacterDescModel& desc, Engine::Transform* root);
    // levelIndex L, levelCount N: L <= N - 2 clears all seven decoration keys; L == N - 1
    // clears all but "_yifu_" and "_toufa_"; otherwise nothing. "_mianwen_" is never cleared.
    static void ResetZhuangShiLayer(const std::string& charName, int levelIndex, int levelCount);

    void ResetAllLayer();

    // Lookups below the remembered character root (none before InitTargetLayers, or once the
    // character is gone).
    Engine::SpriteRenderer* LoadSpriteFromName(const std::string& targetStr) const;
    Engine::SceneObject* LoadLayerObject(const std::string& targetStr) const;
    // none for an absent array or an index outside it.
    Engine::SpriteRenderer* LoadSpriteRenderer(const std::vector<std::string>* targetArray, int index) const;

    Engine::Transform* root() const { return root_.Get(); }

    // The decoration key suffixes, in the order above.
    static const std::vector<std::string>& DecorationKeySuffixes();

  private:
    Engine::Ref<Engine::Transform> root_;
};
