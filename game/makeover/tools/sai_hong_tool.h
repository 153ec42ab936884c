#pragma once
// SaiHongTool ("SaiHong"): the player picks a blush on the style strip, then brushes the cheeks.
//
//   start    as the lipstick with the description's `saihong` variants, hint "ID_135", the stage
//            zoom to 1.0 unlocking the strip
//   pick     OnSelectCallback(strip position): `saihong` hidden, the variant stored
//            ("<character>_saihong_") and bound; with the HUD's next-level button shown (main
//            mode) the new `saihong` is only shown; otherwise it is painted from an empty mask
//            (Draw mode), the box comes back under toolParent at kBoxStart, opens, and the
//            tool arrives: it dips into the box, takes input, moves to (5, 3, 0) while the box
//            slides away and fades
//   finish   enough covered on a release: the tool leaves, `saihong` is drawn with its ordinary
//            material, the step is reported (on the next tween update)
#include <memory>

#include "game/makeover/tools/one_area_paint_tool.h"

namespace Engine {
class Sequence;
class SkeletonAnimation;
}  // namespace Engine

class SaiHongTool : public OneAreaPaintTool {
  public:
    Engine::Ref<Engine::SkeletonAnimation> saihongHe;  // template: the box
    Engine::Vector2 offset{0, 0};                      // template: pointer position minus tool position
    std::shared_ptr<Engine::AudioClip> sound;
    Engine::Ref<Engine::Sequence> sequence;  // the running arrival

    // The compact stands above the style strip (and DIY's step strip) and right of the HUD's
    // previous-tool button, so the brush is seen dipping into it; the template's endPos, where
    // the brush dips, is over its middle.
    static constexpr Engine::Vector3 kBoxStart{-3.6f, -5.3f, 0};
    static constexpr Engine::Vector3 kBoxGone{-10, -5.3f, 0};
    static constexpr Engine::Vector3 kRestPosition{5, 3, 0};

    void InitTool(const ToolInfo* info) override;
    void OnSelectCallback(int index);
    void MoveIn();
    void MoveOut();
    Engine::SpriteRenderer* PaintLayer() const override;

    static void Describe(Engine::TypeBuilder<SaiHongTool>& t);

  protected:
    DragStyle Style() const override;
    Engine::Vector3 PointerToTool() const override { return {-offset.x, -offset.y, 0}; }
    std::shared_ptr<Engine::AudioClip> DragSound() const override { return sound; }
    void OnPainted() override;
};
