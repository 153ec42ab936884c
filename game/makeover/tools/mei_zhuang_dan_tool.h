#pragma once
// The nose step "MeiZhuangDan": the contour brush MeiZhuangDanTool, then the highlight pen
// GaoGuangBiTool, which takes over without going back to the controller and alone reports
// the step. The pen is also a step of its own ("BiZiGaoGuang", the pen's template alone).
//
// Both: the tool arrives (1 s, "open" once) and the player drags it onto the nose layer; the
// first contact with that layer's box (no other collider, never twice) snaps the tool on
// (0.5 s) and it paints the layer by itself, strokes down the nose while its "action1" plays
// (T = the length of "action1" in the tool's own skeleton, read at the contact):
//   brush   two strokes of T/2 each, the left of the nose then the right, with haptic pulses
//           for the first T/2; then the shadow is drawn whole, the brush goes (destroyed) and
//           the pen starts
//   pen     one stroke of T, pulses for T/2, then the highlight is drawn whole, the pen goes
//           (destroyed) and the step is reported, the stage going back
// A stroke runs from the top of the layer's sprite rectangle (y + H/200, H its height in
// pixels at 100 pixels a unit) to its bottom at (H/100)/duration units a second, one stamp a
// frame.
//
// The brush's style: `biziyinying` variants; with more than one the strip opens and the brush
// already works with the variant bound at start (its box enabled, the pen waiting hidden under
// toolParent), so the step completes with or without a pick; a pick stores the variant
// ("<character>_meizhuangdan_", the strip position mapped as for every style tool, holiday
// icons first), shows it and lets the brush arrive again. The strip closes once the brush has
// done its work. Main thread only.
#include <memory>

#include "engine/core/routine.h"
#include "game/makeover/tools/contact_tool.h"

namespace Engine {
class SpriteRenderer;
}  // namespace Engine

class DrawableExt;

class NoseTool : public ContactTool {
  public:
    Engine::Vector3 animStartPos{1.23f, -1.2f, 0};  // where the tool snaps to (set at the contact)
    Engine::Vector2 offset{0, 0};                   // template: pointer position minus tool position
    Engine::Ref<DrawableExt> drawable;              // the painter on the tool object
    std::shared_ptr<Engine::AudioClip> sound;
    Engine::Ref<Engine::SpriteRenderer> targetLayer;
    bool isTrggerEntered = false;  // the first contact has happened

    void MoveIn();
    // One stroke down the nose layer over `duration` s, the painter's stamps taken `off` away.
    Engine::Routine PaintingRoutine(float duration, Engine::Vector2 off);
    virtual void Attach() = 0;

    Engine::Collider2D* ContactTarget() const override;
    bool Applying() const override { return isTrggerEntered; }
    Engine::Vector3 PointerToTool() const override { return {-offset.x, -offset.y, 0}; }

    static void Describe(Engine::TypeBuilder<NoseTool>& t);

  protected:
    DragStyle Style() const override;
    void OnContact(Engine::Collider2D& other) override;
    // The top of the layer's sprite rectangle (world y), H / 200 above its position.
    float LayerTop() const;
};

class MeiZhuangDanTool : public NoseTool {
  public:
    static constexpr float kFocusScale = 1.3f;

    Engine::Ref<Engine::SceneObject> gaoguangbiObj;  // template: the highlight pen

    void InitTool(const ToolInfo* info) override;
    void OnSelectCallback(int index);
    void Attach() override;
    // The brush hands its dotted outline on to the pen: its destruction leaves it in place.
    void OnDestroy() override {}

    static void Describe(Engine::TypeBuilder<MeiZhuangDanTool>& t);

  private:
    void WayOut();
    void ParkPen();
};

class GaoGuangBiTool : public NoseTool {
  public:
    static constexpr float kFocusScale = 1.3f;

    void InitTool(const ToolInfo* info) override;
    // Nothing opens a style strip for the pen; a pick would store the highlight's variant.
    void OnSelectCallback(int index);
    void Attach() override;

    static void Describe(Engine::TypeBuilder<GaoGuangBiTool>& t);

  protected:
    // The finger guide shows the pen (the step's guide shows the brush).
    void OnPress() override;

  private:
    void WayOut();
};
