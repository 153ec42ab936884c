#pragma once
// GuaDaoTool ("GuaDao"): the razor wipes the foam off. The painter erases the `paomo` layer
// where the blade passes (Erase mode); once enough is wiped, the foam and the stubble under it
// are hidden and the razor leaves, then destroys itself.
#include <memory>

#include "game/makeover/tools/one_area_paint_tool.h"

class GuaDaoTool : public OneAreaPaintTool {
  public:
    Engine::Vector3 DragOffset{0, 0, 0};
    std::shared_ptr<Engine::AudioClip> sound;

    void InitTool(const ToolInfo* info) override;
    void MoveIn();
    void MoveOut();
    Engine::SpriteRenderer* PaintLayer() const override;

    static void Describe(Engine::TypeBuilder<GuaDaoTool>& t);

  protected:
    DragStyle Style() const override;
    Engine::Vector3 PointerToTool() const override { return DragOffset; }
    std::shared_ptr<Engine::AudioClip> DragSound() const override { return sound; }
    void OnPainted() override;
};
