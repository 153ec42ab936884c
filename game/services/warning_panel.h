#pragma once
// WarningPanel: the age reminder. When it starts it slides in (movePanel from local y 2560 to
// 0 in 0.5 s, out-back); HidePanel() (its button) slides it out (to y 2560 in 0.3 s, in-back),
// then the panel goes. Main thread only.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Engine {
class Button;
class Transform;
template <class C>
class TypeBuilder;
}  // namespace Engine

class WarningPanel : public Engine::Behaviour {
  public:
    Engine::Ref<Engine::Transform> movePanel;
    Engine::Ref<Engine::Button> btnClose;

    void Start() override;
    void HidePanel();

    void Awake() override;
    static void Describe(Engine::TypeBuilder<WarningPanel>& t);

  private:
    bool hiding_ = false;
};
