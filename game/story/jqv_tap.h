#pragma once
// JQV_Tap: a puzzle step the player taps (through TapFindBtn, its only caller). OnTap()
// refuses while the story HUD flies an item into the bar (GammingUI::doing) and otherwise
// answers whether the step runs; the subclasses act only when it allows, and then answer true:
//   JQV_TapFind    JQV_End(): the step's own object flies into the item bar (no icon, not used
//                  while dragged), then the step ends (End components fire) unless it has
//                  ended already. The flight starts at every JQV_End call, whoever calls it.
//   JQV_TapFinish  JQV_End(): ends the step.
//   JQV_TapMove    JQV_End(): the object tweens to targetPos's world position in 0.6 s, the
//                  step ends, and the JQV_TapMove component removes itself. The move starts at
//                  every call.
//   JQV_TapShow    activates targetWindow; the step keeps running (tap it again and again).
//   JQV_TapUIShow  makes targetWindow visible (alpha 1, raycasts on); the step keeps running.
// TapFindBtn: on a press, OnTap() of the JQV_Tap on its own object, or else on its parent's.
#include "game/core/jqv_base.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/event_handlers.h"

namespace Engine {
class CanvasGroup;
class Transform;
template <class C>
class TypeBuilder;
}  // namespace Engine

class JQV_Tap : public JQV_Base {
  public:
    virtual bool OnTap();
    static void Describe(Engine::TypeBuilder<JQV_Tap>& t);
};

class JQV_TapFind : public JQV_Tap {
  public:
    bool OnTap() override;
    void JQV_End() override;
    static void Describe(Engine::TypeBuilder<JQV_TapFind>& t);
};

class JQV_TapFinish : public JQV_Tap {
  public:
    bool OnTap() override;
    void JQV_End() override;
    static void Describe(Engine::TypeBuilder<JQV_TapFinish>& t);
};

class JQV_TapMove : public JQV_Tap {
  public:
    static constexpr float kMoveSeconds = 0.6f;
    Engine::Ref<Engine::Transform> targetPos;
    bool OnTap() override;
    void JQV_End() override;
    static void Describe(Engine::TypeBuilder<JQV_TapMove>& t);
};

class JQV_TapShow : public JQV_Tap {
  public:
    Engine::Ref<Engine::SceneObject> targetWindow;
    bool OnTap() override;
    static void Describe(Engine::TypeBuilder<JQV_TapShow>& t);
};

class JQV_TapUIShow : public JQV_Tap {
  public:
    Engine::Ref<Engine::CanvasGroup> targetWindow;
    bool OnTap() override;
    static void Describe(Engine::TypeBuilder<JQV_TapUIShow>& t);
};

class TapFindBtn : public Engine::Behaviour, public Engine::IPointerDownHandler {
  public:
    void OnPointerDown(Engine::PointerEventData& e) override;
    static void Describe(Engine::TypeBuilder<TapFindBtn>& t);
};
