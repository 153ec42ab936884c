#pragma once
// PaoMoTool ("PaoMo"): the player spreads shaving foam over the stubble. The painter shows the
// `paomo` layer where the bottle passes (Draw mode); once it covers enough, the stubble under
// the foam is hidden and the bottle is gone (the razor wipes the foam next).
#include <memory>

#include "game/makeover/tools/one_area_paint_tool.h"

class PaoMoTool : public OneAreaPaintTool {
  public:
    Engine::Vector3 DragOffset{0, 0, 0};       // template: tool position minus pointer position
    std::shared_ptr<Engine::AudioClip> sound;  // template: repeated while dragging

    void InitTool(const ToolInfo* info) override;
    void MoveIn();
    Engine::SpriteRenderer* PaintLayer() const override;

    static void Describe(Engine::TypeBuilder<PaoMoTool>& t);

  protected:
    DragStyle Style() const override;
    Engine::Vector3 PointerToTool() const override { return DragOffset; }
    std::shared_ptr<Engine::AudioClip> DragSound() const override { return sound; }
    void OnPainted() override;
};
