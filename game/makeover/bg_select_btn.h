#pragma once
// BGSelectBtn: one button of the photo booth's background list (DIY mode). A tap on a lowered
// button raises it (its body slides up 100 units in 0.1 s, then shows the highlighted frame)
// and raises ECapture::OnBGBtnSelected with this button at once; a tap on the raised button
// lowers it and raises ECapture::OnBGBtnCancel; another button's selection lowers it.
// The booth sets spriteIcon, BGIndex and IsActivity, then calls OnInit once. The button lives
// with the booth (its handlers are removed when it is destroyed). Main thread only.
#include <memory>

#include "game/core/event_msg.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Engine {
class Button;
class Image;
class RectTransform;
class SceneObject;
class Sprite;
template <class C>
class TypeBuilder;
}  // namespace Engine

namespace VivoZa::Scripts::UI {

class BGSelectBtn : public Engine::Behaviour {
  public:
    static constexpr float AnimaDuration = 0.1f;
    static constexpr float kRaise = 100;

    // ---- template values ----
    Engine::Ref<Engine::Button> btnBody;
    std::shared_ptr<Engine::Sprite> spriteIcon;  // set by the booth
    std::shared_ptr<Engine::Sprite> spriteRoleBg;
    Engine::Ref<Engine::Image> imgBorder;
    Engine::Ref<Engine::Image> imgIcon;
    std::shared_ptr<Engine::Sprite> spriteNormal;
    std::shared_ptr<Engine::Sprite> spriteHighLight;
    Engine::Ref<Engine::RectTransform> bodyTrans;
    Engine::Ref<Engine::SceneObject> imgSubscript;  // the holiday mark

    // ---- state ----
    bool isSelected = false;
    float unSelectPosY = 0;
    float selectedPosY = 0;
    int BGIndex = 0;

    bool IsActivity() const { return isActivity_; }
    void SetIsActivity(bool on) { isActivity_ = on; }

    void OnInit();
    void OnBodyClick();
    void UnFold();
    void Fold();
    void OnBGBtnSelected(const Core::EventMsg& msg);

    static void Describe(Engine::TypeBuilder<BGSelectBtn>& t);

  private:
    bool isActivity_ = false;
};

}  // namespace VivoZa::Scripts::UI
