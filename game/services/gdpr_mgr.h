#pragma once
// GDPRmgr: the GDPR consent dialog. Its two choices go to the ad SDK.
//
//   Awake()                 becomes `instance` unless one exists (the first one that wakes);
//                           binds the template's buttons: agree -> OnClickGDPRBtn(true),
//                           decline -> OnClickGDPRBtn(false)
//   OnClickGDPRBtn(status)  AdsManager.AgreeGDPR(status) (Android side "agreeGDPR" with the
//                           flag), then hides GDPRDialog (by scale)
//   InitText()              the current language's font on the four texts, and their texts:
//                           "ID_102" top, "ID_103" middle, "ID_104" bottom, "ID_101" button
//   ShowDialog()            InitText() and shows GDPRDialog (by scale)
// Nothing in the game shows the dialog: it is hidden until a scene or a caller shows it.
// Main thread only.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Engine {
class Button;
class SceneObject;
class Text;
template <class C>
class TypeBuilder;
}  // namespace Engine

class GDPRmgr : public Engine::Behaviour {
  public:
    static GDPRmgr* instance;

    Engine::Ref<Engine::SceneObject> GDPRDialog;
    Engine::Ref<Engine::Text> topText, middleText, downText, btnText;
    Engine::Ref<Engine::Button> btnAgree, btnDecline;

    void Awake() override;
    void OnDestroy() override;
    void OnClickGDPRBtn(bool status);
    void InitText();
    void ShowDialog();

    static void Describe(Engine::TypeBuilder<GDPRmgr>& t);
};
