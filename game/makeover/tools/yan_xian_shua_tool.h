#pragma once
// YanXianShuaTool ("YanXian"): the player picks an eyeliner on the style strip and traces it
// along her right lash line, then the left one, with the eyes half open.
//
//   start    the strip with the description's `yanxian.banzhengyanxianRight` variants (locked
//            until the stage has zoomed to 1.6575), hint "ID_139"
//   pick     every eyeliner layer hidden, the flag cleared, the variant stored
//            ("<character>_yanxian_") and bound; main mode with the HUD's next-level button
//            shown: only the open-eye eyeliner of the new variant shows; otherwise the stage
//            turns to the right lid (DIY: after zooming) and the tool arrives, the eyes
//            following it while it paints `banzhengyanxianRight`
//   switch   the right side keeps its look, the tool leaves, the stage turns to the left lid,
//            1 s later the tool comes back to paint `banzhengyanxianLeft`
//   finish   at once, at most once per pick (the finish flag): the eyes open, the tool shrinks
//            away and reports its step, the stage goes back
// A new pick at any time starts again on the right side. Main thread only.
#include <memory>

#include "game/makeover/tools/one_area_paint_tool.h"

class YanXianShuaTool : public OneAreaPaintTool {
  public:
    static constexpr float kCameraScale = 1.6575f;

    Engine::Vector2 offset{0, 0};  // template: pointer position minus tool position
    Engine::Ref<Engine::SpriteRenderer> targetLayer;
    int eyeIndex = 0;
    std::shared_ptr<Engine::AudioClip> sound;

    void InitTool(const ToolInfo* info) override;
    void OnSelectCallback(int index);
    void _SelectDone();
    void SetPaintOnRight();
    void SwitchToLeftEye();
    void FinishPainting();
    void MoveIn();
    void MoveOut();
    Engine::SpriteRenderer* PaintLayer() const override { return targetLayer.Get(); }

    static void Describe(Engine::TypeBuilder<YanXianShuaTool>& t);

  protected:
    DragStyle Style() const override;
    Engine::Vector3 PointerToTool() const override { return {-offset.x, -offset.y, 0}; }
    std::shared_ptr<Engine::AudioClip> DragSound() const override { return sound; }
    void OnPainted() override;
};
