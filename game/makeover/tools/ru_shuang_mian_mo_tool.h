#pragma once
// RuShuangMianMoTool ("RuShuangMianMoTool"): the first half of the face-mask step — the player
// spreads a cream mask over the face with a brush (the painter draws `mianmo` into view).
//
//   start    the stage goes back to 1.1 at the origin (1 s, input blocked); the painter takes
//            `mianmo` (shown); the pits (`doukeng`) and the dirt (`wugou`) show; the brush comes
//            in (1 s, "open", ready 1 s later); hint "ID_131"
//   brush    a press (guide open, "action1") drags the brush and paints under it with the
//            brushing sound; the release closes the guide, stops the sound, loops "idle" and
//            runs the coverage test
//   covered  input off; the brush goes back (1 s); then the pits, the dirt and the pimples fade
//            out (1 s, then hidden), the light stubble hides, the page (MianMoTool) replaces the
//            painted mask and the hand shows how to peel it
// The step is reported by the page when it is turned (MianMoTool), not by the brush. Main
// thread only.
#include <memory>

#include "game/makeover/tools/one_area_paint_tool.h"

class RuShuangMianMoTool : public OneAreaPaintTool {
  public:
    static constexpr const char* kName = "RuShuangMianMoTool";
    static constexpr const char* kPageTemplate = "Tool/MianMoTool";

    Engine::Vector2 offset{0, 0};               // template: pointer minus tool position
    std::shared_ptr<Engine::AudioClip> sound;   // template: while brushing
    Engine::Ref<Engine::SceneObject> tutorial;  // template: the hand ("animation1")
    // Where the hand shows the peel (world) and its tilt about the view axis.
    Engine::Vector3 tutorialPosition{-1, -8, -1};
    float tutorialAngle = 30;
    Engine::Ref<Engine::SceneObject> page;  // the page made by LoadMianmo

    void InitTool(const ToolInfo* info) override;
    void MoveIn();
    void MoveOut();
    // Makes the page from "Tool/MianMoTool" under the controller's toolParent and shows the hand.
    void LoadMianmo();
    Engine::SpriteRenderer* PaintLayer() const override;

    static void Describe(Engine::TypeBuilder<RuShuangMianMoTool>& t);

  protected:
    DragStyle Style() const override;
    Engine::Vector3 PointerToTool() const override { return {-offset.x, -offset.y, 0}; }
    std::shared_ptr<Engine::AudioClip> DragSound() const override { return sound; }
    void OnPainted() override;
};
