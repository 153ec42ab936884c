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
//            painted mask, the hint says to peel it and the hand shows the peel from the
//            page's right edge
// The step is reported by the page when it is turned (MianMoTool), not by the brush. Main
// thread only.
#include <memory>

#include "game/makeover/tools/one_area_paint_tool.h"

class RuShuangMianMoTool : public OneAreaPaintTool {
  public:
    static constexpr const char* kName = "RuShuangMianMoTool";
    static constexpr const char* kPageTemplate = "Tool/MianMoTool";
    static constexpr const char* kPeelHint = "ID_146";
    // The hand starts just inside the mask's right edge (the page reaches a little further).
    static constexpr float kEdgeScale = 0.95f;

    Engine::Vector2 offset{0, 0};               // template: pointer minus tool position
    std::shared_ptr<Engine::AudioClip> sound;   // template: while brushing
    Engine::Ref<Engine::SceneObject> tutorial;  // template: the hand ("animation1")
    // Where the hand starts its peel, from the middle of the page's right edge (world units;
    // its z is the hand's own), and its tilt about the view axis. Its "animation1" then drags
    // leftwards across the page, as far as a peel must go.
    Engine::Vector3 tutorialOffset{0, -0.8f, -1};
    float tutorialAngle = 30;
    Engine::Ref<Engine::SceneObject> page;  // the page made by LoadMianmo

    void InitTool(const ToolInfo* info) override;
    void MoveIn();
    void MoveOut();
    // Makes the page from "Tool/MianMoTool" under the controller's toolParent, tells the player
    // to peel it ("ID_146") and shows the hand at the page's right edge.
    void LoadMianmo();
    Engine::SpriteRenderer* PaintLayer() const override;

    static void Describe(Engine::TypeBuilder<RuShuangMianMoTool>& t);

  protected:
    DragStyle Style() const override;
    Engine::Vector3 PointerToTool() const override { return {-offset.x, -offset.y, 0}; }
    std::shared_ptr<Engine::AudioClip> DragSound() const override { return sound; }
    void OnPainted() override;
};
