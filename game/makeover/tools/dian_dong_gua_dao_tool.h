#pragma once
// DianDongGuaDaoTool ("DianDongGuaDao"): the electric razor shaves the stubble. The stage
// slides up to the chin first; the painter erases the `shenghucha` layer under the head (Erase
// mode) while the eyes follow the razor; once enough is shaved the stubble is hidden, the step
// reported, and the razor leaves and destroys itself.
#include <memory>

#include "game/makeover/tools/one_area_paint_tool.h"

class DianDongGuaDaoTool : public OneAreaPaintTool {
  public:
    Engine::Vector3 DragOffset{0, 0, 0};
    std::shared_ptr<Engine::AudioClip> sound;

    // The stage position while shaving (the chin in view).
    static constexpr Engine::Vector3 kStagePosition{0, 4, 0};

    void InitTool(const ToolInfo* info) override;
    void MoveIn();
    void MoveOut();
    Engine::SpriteRenderer* PaintLayer() const override;

    static void Describe(Engine::TypeBuilder<DianDongGuaDaoTool>& t);

  protected:
    DragStyle Style() const override;
    Engine::Vector3 PointerToTool() const override { return DragOffset; }
    std::shared_ptr<Engine::AudioClip> DragSound() const override { return sound; }
    void OnPainted() override;
};
