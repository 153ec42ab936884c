#pragma once
// YanYingTool ("YanYing"): the player picks an eye shadow on the style strip and paints it on
// her right lid, then on her left one.
//
//   start    the strip with the description's `yanying.biyanyingRight` variants (locked until
//            the stage has zoomed to 1.6575), hint "ID_138"; main mode: coming back with the
//            HUD's back button the tool stays hidden and the next-tool button shows, otherwise
//            the eye-shadow and eyeliner finish flags are cleared
//   pick     every eye-shadow layer hidden, the flag cleared, the variant stored
//            ("<character>_yanying_") and bound; in return mode only the open-eye layers of the
//            new variant show and the HUD may go on; otherwise the stage turns to the right
//            lid (DIY: after zooming), the eyes close (main mode), the tool arrives
//   paint    main mode paints the closed-eye layers with the eyes closed, DIY the open-eye
//            layers with the eyes open; a covered side ends it (coverage on the release)
//   switch   the right side's layer keeps its look (its collider goes), the tool leaves,
//            the stage turns to the left lid, 1 s later the tool comes back to paint it
//   finish   at most once per pick (the finish flag): the open-eye look, the stage back, the
//            tool leaves and reports its step
// A new pick at any time starts again on the right side; what the previous pick had started
// (the switch, an arrival) is stopped first. Main thread only.
#include <memory>

#include "game/makeover/tools/one_area_paint_tool.h"

class YanYingTool : public OneAreaPaintTool {
  public:
    static constexpr float kCameraScale = 1.6575f;

    Engine::Vector2 offset{0, 0};                     // template: pointer position minus tool position
    Engine::Ref<Engine::SpriteRenderer> targetLayer;  // the layer being painted
    int eyeIndex = 0;                                 // 0 right side, 1 left side
    std::shared_ptr<Engine::AudioClip> sound;         // template: the drag sound

    void InitTool(const ToolInfo* info) override;
    void OnSelectCallback(int index);
    void _SelectDone();
    void SetPaintOnRight();
    void SwitchToLeftEye();
    void FinishPainting();
    void MoveIn();
    void MoveOut();
    Engine::SpriteRenderer* PaintLayer() const override { return targetLayer.Get(); }

    static void Describe(Engine::TypeBuilder<YanYingTool>& t);

  protected:
    DragStyle Style() const override;
    Engine::Vector3 PointerToTool() const override { return {-offset.x, -offset.y, 0}; }
    std::shared_ptr<Engine::AudioClip> DragSound() const override { return sound; }
    void OnPainted() override;
};
