#pragma once
// PowderTool: the two tools that come with a box and dust one layer of the face — the powder
// puff (FenBingTool, `fenbing`) and the highlight brush (LianGaoGuangTool, `liangaoguang`). They
// differ only in their layer and in the arrival's last moves (Arrival below).
//
// Start: the stage zooms to 1.1, the layer is shown and painted from an empty mask (Draw mode),
// the box is put under the controller's toolParent at (-5, -6, 0) and opens, the eyes close,
// the hint "ID_133" is shown, the tool arrives: it dips into the box ("action1" once), moves to
// its rest place while the box fades out and slides away; only then does it take input. The
// drag sound keeps playing after a release that did not cover enough (to the end of the clip);
// a passed test stops it, the tool leaves, the eyes half open, the layer is drawn with its
// ordinary material and the step is reported.
#include <memory>

#include "game/makeover/tools/one_area_paint_tool.h"

namespace Engine {
class SkeletonAnimation;
}

class PowderTool : public OneAreaPaintTool {
  public:
    Engine::Ref<Engine::SkeletonAnimation> fenbingHe;  // template: the box
    Engine::Vector2 offset{0, 0};                      // template: pointer position minus tool position
    std::shared_ptr<Engine::AudioClip> sound;          // template: the drag sound

    static constexpr Engine::Vector3 kBoxStart{-5, -6, 0};
    static constexpr Engine::Vector3 kBoxGone{-10, -6, 0};

    void InitTool(const ToolInfo* info) override;
    void MoveIn();
    void MoveOut();

    static void Describe(Engine::TypeBuilder<PowderTool>& t);

  protected:
    struct Arrival {
        Engine::Vector3 restPosition;  // where the tool waits for the player after the dip
        float boxLeavesAfter = 0;      // seconds between the rest move's start and the box leaving
    };
    virtual Arrival ArrivalMoves() const = 0;

    DragStyle Style() const override;
    Engine::Vector3 PointerToTool() const override { return {-offset.x, -offset.y, 0}; }
    std::shared_ptr<Engine::AudioClip> DragSound() const override { return sound; }
    void OnPainted() override;
};
