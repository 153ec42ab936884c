#pragma once
// ZhuangShiTool: the decoration steps of the last level — hair ("TouFa"), headwear ("TouShi"),
// earrings ("ErHuan"), glasses ("YanJing"), necklace ("XiangLian"), clothes ("YiFu"), face
// stickers ("MianBuZhuangShi") and face patterns ("MianWen"); the template's `dressing` says
// which. It paints nothing and reports no completion: the step counts as done when it starts
// (the controller's curToolIndex moves on) and the HUD's next-tool button moves on.
//
//   start    the HUD's next-tool button shows (main mode); the stage goes to the origin (0.5 s)
//            and scale 1 (stickers) / 0.7 (others) (1 s); once the "Common" atlas is there (or
//            failed) the strip opens with the category's variants (holiday names filtered and
//            ordered as the other style tools do) and the category's hint
//   pick     the raw strip position is stored under <character>_<name>_; hair, headwear,
//            earrings, glasses, necklace, clothes and face patterns toggle: the shown variant
//            picked again hides (key -1, the bare hair or clothes back), another one replaces
//            whatever the category showed (key = variant); a face sticker shows (framed,
//            selected, at the centre; at most 4 counted) or hides when picked again
//   stickers while the stickers are not finished: a press on a framed sticker drags it (frame
//            and delete button faded while held); a sticker let go outside the face area goes
//            back to the centre; a press on a sticker's delete button removes it through its
//            strip icon (the number at the end of its name; a name without one is ignored);
//            a release on a sticker selects it
//   finish   the HUD runs MianBuZhuangShiFinish as it leaves the stickers (frames hidden for
//            good, stickers fixed) and YiFuFinish as it leaves the clothes (progress saved, the
//            level ends)
// Holiday variants map strip positions the same way in every category, stickers included.
// The decoration tool does not consult the input guard. Main thread only.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/vector.h"
#include "game/makeover/tool_base.h"

namespace Engine {
class SpriteAtlas;
class SpriteRenderer;
class Transform;
}  // namespace Engine

enum class DressingTool : int {
    mianbuzhuangshi = 0,
    toufa = 1,
    toushi = 2,
    erhuan = 3,
    yanjing = 4,
    xianglian = 5,
    yifu = 6,
    mianwen = 7
};

class ZhuangShiTool : public ToolBase {
  public:
    static constexpr int kMaxStickers = 4;
    static constexpr float kFadedAlpha = 0.4f;

    Engine::Vector3 DragOffset{0, 0, 0};
    DressingTool dressing = DressingTool::toufa;  // template
    std::string name;                             // template: key part of the raw strip position
    std::vector<std::string> toolNames;
    Engine::Ref<Engine::SceneObject> face;   // "mianbu/face": where stickers may rest
    Engine::Ref<Engine::Transform> mbspObj;  // the sticker being dragged
    std::vector<Engine::Ref<Engine::SpriteRenderer>> OpenedSprites;
    Engine::Ref<Engine::SceneObject> GuideFrame;  // template: the sticker frame with its "delete" child

    void InitTool(const ToolInfo* info) override;
    void InitObjSprite();
    void OnSelectCallback(int index);
    void ObjectsDeActive();
    void Update() override;
    void FixedUpdate() override;
    void MianBuZhuangShiFinish();
    void YiFuFinish();
    // The two finishes as the HUD runs them, with or without the tool object.
    static void FinishStickers(Engine::SceneObject* area);
    static void FinishClothes();

    // The category's variant renderers (the binding's array; face patterns from the description).
    std::vector<Engine::SpriteRenderer*> Variants() const;
    // The category key part ("_toufa_"), "" for stickers.
    std::string CategoryKey() const;
    // The strip position of variant `v` (the inverse of the holiday mapping).
    int StripPosition(int v) const;
    // The sticker number at the end of `objectName` (its last two characters, 1-based), or none
    // when they are not two digits.
    static std::optional<int> StickerNumber(const std::string& objectName);
    // Whether a sticker at local `p` with size `size` lies outside the face area `face`.
    static bool OutsideFace(Engine::Vector3 p, Engine::Vector2 size, Engine::Vector3 faceLocal,
                            Engine::Vector3 faceScale);
    // Presses the delete button of `sticker` (as a tap on it does).
    void DeleteSticker(Engine::SceneObject* sticker);

    static void Describe(Engine::TypeBuilder<ZhuangShiTool>& t);

  private:
    void BuildStrip(const std::shared_ptr<Engine::SpriteAtlas>& atlas);
    void PickToggle(int v);
    void PickSticker(int v);
    void FrameSticker(Engine::SpriteRenderer* sticker);
    void SelectSticker(Engine::SceneObject* sticker);
    void SetFrameAlpha(Engine::SceneObject* sticker, float alpha);
    int VariantFor(int index) const;
    bool stripBuilt_ = false;
};

// MBZhuangShiTool: on each face sticker; once the stickers are finished it keeps the sticker's
// frame hidden.
class MBZhuangShiTool : public ToolBase {
  public:
    void Update() override;
    static void Describe(Engine::TypeBuilder<MBZhuangShiTool>& t);
};
