#pragma once
// ProgressItem: one tool icon of the step bar (TitleUI), in one of three looks:
//
//   look       background  hilightIcon  smallIcon  finishIcon  smallBackground  stepTxt
//   pending    off         off          on         off         on               off
//   current    on          on           off        off         off              on
//   finished   off         off          off        on          off              off
//
// All fields are template values; an absent one is skipped. Main thread only.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Engine {
class SceneObject;
class Text;
template <class C>
class TypeBuilder;
}  // namespace Engine

class ProgressItem : public Engine::Behaviour {
  public:
    Engine::Ref<Engine::SceneObject> background, hilightIcon, smallIcon, smallBackground, finishIcon;
    Engine::Ref<Engine::Text> stepTxt;  // the item's step counter ("1/3"), shown while current

    // Pending look, with the icon of `toolName` (sprite group "ToolIcon") on hilightIcon and
    // smallIcon at native size. An icon that cannot be had leaves the template's sprite.
    void InitItem(const std::string& toolName);
    void ResetItem();
    void HilightCurItem();
    void SetFinished();

    enum class Look { Pending, Current, Finished };
    Look look() const { return look_; }

    static void Describe(Engine::TypeBuilder<ProgressItem>& t);

  private:
    void Apply(bool bg, bool hilight, bool small, bool finish, bool smallBg, bool step);
    Look look_ = Look::Pending;
};
