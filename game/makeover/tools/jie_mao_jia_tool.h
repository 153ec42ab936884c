#pragma once
// JieMaoJiaTool ("JiaJieMao") with its brush JieMaoShuaTool ("JieMaoShua"): the player picks
// false lashes on the style strip, drags the lash strip onto her right lid, brushes the lower
// lashes of that eye with the lash brush, then does the same for the left eye.
//
//   start    the strip with the description's `jiajiemao.xiaRight` variants (locked until the
//            stage has zoomed to 1.6575), hint "ID_140"
//   pick     every lash layer of the old style hidden and its contact boxes removed, what the
//            tool and the brush were doing stops, the brush is hidden under toolParent, the
//            variant stored ("<character>_jiajiemao_") and bound, the finish flag cleared;
//            with the HUD's next-level button shown (main mode) only the open-eye lashes of
//            the new style show; otherwise the stage turns to the right lid (DIY: after
//            zooming) and the lash tool arrives, the upper lash layer waiting (hidden) with a
//            contact box
//   lash     contact with that box: the tool snaps on (0.5 s), plays "action1" for 1.3 times
//            its length with the sound, a haptic pulse, the upper lashes appear and the brush
//            comes for the lower lashes of the same eye
//   brush    contact with the lower lash layer: it snaps on (0.5 s), brushes for the length of
//            its "action1" (a pulse), the lower lashes appear and the brush hides; the lash
//            tool comes back for the left eye, or, after the left one, leaves and reports the
//            step once per pick (the finish flag)
// Main thread only.
#include <memory>

#include "engine/core/routine.h"
#include "game/makeover/tools/contact_tool.h"

namespace Engine {
class SpriteRenderer;
class Tween;
}  // namespace Engine

class JieMaoShuaTool;

class JieMaoJiaTool : public ContactTool {
  public:
    static constexpr float kCameraScale = 1.6575f;
    static constexpr float kSoundRepeat = 0.264f;  // seconds between tries of the lash sound

    Engine::Ref<Engine::SceneObject> jiemaoshua;      // template: the brush
    Engine::Vector3 animStartPos{0, 0, 0};            // where the tool snaps to on the lid
    Engine::Vector2 offset{0, 0};                     // template: pointer position minus tool position
    int eyeIndex = 0;                                 // 0 right eye, 1 left eye
    Engine::Ref<Engine::SpriteRenderer> targetLayer;  // the upper lashes being placed
    std::shared_ptr<Engine::AudioClip> sound;
    Engine::Ref<Engine::Tween> seq;   // the arrival
    Engine::Ref<Engine::Tween> seq2;  // the placing

    void InitTool(const ToolInfo* info) override;
    void OnSelectCallback(int index);
    void _SelectDone();
    void SetPaintOnRight();
    void SetPaintOnLeft();
    // The tool's drawing and its own collider on or off.
    void ShowTool(bool isShow);
    static void DestroyBox2D(Engine::SpriteRenderer* renderer);
    void MoveIn();
    void Attach();
    Engine::Routine PlaySound(float duration);
    void InitJieMaoShua(bool isRight);
    void OnFinishJieMaoShua();
    JieMaoShuaTool* Brush() const;

    Engine::Collider2D* ContactTarget() const override;
    bool Applying() const override { return applying_; }
    Engine::Vector3 PointerToTool() const override { return {-offset.x, -offset.y, 0}; }

    static void Describe(Engine::TypeBuilder<JieMaoJiaTool>& t);

  protected:
    DragStyle Style() const override;
    void OnContact(Engine::Collider2D& other) override;

  private:
    void SetPaintOn(Engine::SpriteRenderer* upperLash, int eye);
    bool applying_ = false;
    Engine::RoutineHandle soundRoutine_;
};

class JieMaoShuaTool : public ContactTool {
  public:
    static constexpr float kSoundRepeat = 0.05f;

    Engine::Ref<Engine::SpriteRenderer> targetLayer;  // the lower lashes
    Engine::Vector3 animStartPos{0, 0, 0};            // where the brush snaps to, per eye
    Engine::Vector2 offset{0, 0};                     // template
    Engine::Ref<Engine::SceneObject> onEndReceiver;   // the lash tool
    std::shared_ptr<Engine::AudioClip> sound;
    Engine::Ref<Engine::Tween> seq;

    // info = (isRight as bool, the lash tool's object).
    void InitTool(const ToolInfo* info) override;
    void MoveIn();
    void Attach();
    Engine::Routine PlaySound(float duration);
    // Stops what the brush does and hides it (a new lash style was picked).
    void Stop();

    // The snap point for a lower-lash layer at world `lash` of world width `width`.
    static Engine::Vector3 SnapPoint(bool isRight, Engine::Vector3 lash, float width);

    Engine::Collider2D* ContactTarget() const override;
    bool Applying() const override { return applying_; }
    Engine::Vector3 PointerToTool() const override { return {-offset.x, -offset.y, 0}; }

    static void Describe(Engine::TypeBuilder<JieMaoShuaTool>& t);

  protected:
    DragStyle Style() const override;
    void OnPress() override;
    void OnContact(Engine::Collider2D& other) override;

  private:
    JieMaoJiaTool* LashTool() const;
    bool applying_ = false;
};
