#pragma once
// KouHongTool ("KouHong"): the player picks a lipstick on the style strip, then paints the lips.
//
//   start    the tool rests at startPos; the strip offers the description's `kouhong` variants
//            (holiday rules in style_pick.h), locked until the stage zoom to 1.1 ends; hint "ID_141"
//   pick     OnSelectCallback(strip position): main mode hides `kouhongzhang` and `kouhong`; DIY
//            mode hides the whole mouth group ("zuibu") but the bare `zuiba` and zooms to 1.1
//            first; then _SelectDone(variant)
//   apply    stores the variant ("<character>_kouhong_"), rebinds the layers; with the HUD's
//            next-level button shown (main mode) it only shows the new `kouhongzhang`; otherwise
//            `kouhong` is painted from an empty mask (Draw mode) and the tool arrives
//   finish   enough covered on a release: `kouhongzhang` shown, `kouhong` and `zuiba` hidden,
//            the tool leaves, the stage zooms back, the step is reported
// A pick while ready or dragging repeats the pick: the old variant is hidden, the new one
// painted from an empty mask, the tool arrives again.
#include <memory>
#include <vector>

#include "game/makeover/tools/one_area_paint_tool.h"

class KouHongTool : public OneAreaPaintTool {
  public:
    Engine::Vector3 DragOffset{0, 0, 0};
    // template: [0] played once on arrival, [1] repeated while dragging
    std::vector<std::shared_ptr<Engine::AudioClip>> sounds;

    void InitTool(const ToolInfo* info) override;
    void OnSelectCallback(int index);
    void _SelectDone(int index);
    void MoveIn();
    void MoveOut();
    Engine::SpriteRenderer* PaintLayer() const override;

    static void Describe(Engine::TypeBuilder<KouHongTool>& t);

  protected:
    DragStyle Style() const override;
    Engine::Vector3 PointerToTool() const override { return DragOffset; }
    std::shared_ptr<Engine::AudioClip> DragSound() const override;
    void OnPainted() override;
};
