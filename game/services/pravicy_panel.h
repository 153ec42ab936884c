#pragma once
// PravicyPanel: the first-run privacy agreement, a scene object that covers the game until the
// player agrees. Preference "UserChooseAgree" (int, default 0) is 1 once the player agreed.
//
//   Start()                 "UserChooseAgree" 1: the panel hides itself (by scale); otherwise
//                           it is shown, above every game canvas and the identity check, from
//                           the frame the language table is ready (hidden until then)
//   OnClickAgree()          RequestPermission(); run `callback` when set; hide the panel;
//                           "UserChooseAgree" = 1; save the store; then what the ad and
//                           analytics services were held back from (ConsentGate) goes out
//   OnClickRefuse()         drops what was held back (nothing of it is ever sent) and quits
//                           the application (the next start asks again)
//   RequestPermission()     one request per call: advances currentRequestPermissionStep past
//                           the permissions already granted and asks for the first one that
//                           is not; nothing once the list is done. The answer is not awaited.
//
// The two links (also the settings window's), static:
//   OnClickPrivacyPolicyButton()      the host activity's "retrieveUrlForPrivacyPolicy" (no
//                                     arguments) gives the address; it opens in the system browser
//   OnClickServiceAgreementButton()   the same with "retrieveUrlForTermOfUse"
// Only an http or https address opens, through the platform's link handler and never a shell
// (Core::UrlOpener::OpenWebPage); an empty or other answer is logged and opens nothing.
// The buttons (template-set) are bound when the panel wakes. The panel can start before the
// language table has loaded (it is being downloaded): it then stays hidden, and shows once its
// labels (GPLocalizedText) have their texts from the table. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/services/consent_gate.h"

namespace Engine {
class Button;
template <class C>
class TypeBuilder;
}  // namespace Engine

class PravicyPanel : public Engine::Behaviour {
  public:
    static constexpr const char* kAgreeKey = ConsentGate::kAgreeKey;

    std::vector<std::string> allPermissionArray{"android.permission.READ_PHONE_STATE"};
    int currentRequestPermissionStep = -1;
    std::function<void()> callback;  // run after agreeing; may be empty

    // The template's buttons.
    Engine::Ref<Engine::Button> btnAgree, btnRefuse, btnPrivacyPolicy, btnServiceAgreement;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnClickAgree();
    void OnClickRefuse();
    void RequestPermission();
    // Is the agreement on screen (shown by scale)?
    bool IsShown() const;

    static void OnClickPrivacyPolicyButton();
    static void OnClickServiceAgreementButton();

    static void Describe(Engine::TypeBuilder<PravicyPanel>& t);

  private:
    static bool LanguageReady();
    bool localised_ = false;
};
