#pragma once
// CertifictionPanel: the identity check's full-screen panel (on its template). The player
// types a name and an 18-character national ID number; they go, signed, to the identity
// service (IdentityRequest); an adult passes, a minor is told so and can only quit. At most
// two failed tries a calendar day.
//
//   Init()      day reset: a last answered try on an earlier day (or a date that does not
//               parse) sets "verifyTime" 0. "Adult" -1: the form shows, the minor and
//               not-finished notes hide; 0: the form and the minor note show; 1: the whole
//               panel hides (passed)
//   ShowPanel() allWinParent slides in from local y 2560 to 0 in 0.5 s (out-back)
//   submit()    ignored while a check is under way. The ID text must be exactly 18 UTF-16
//               units, else a native toast (language key "ID_3824") and the same line in the
//               log, no try spent. With two failed tries today: SecondTip, nothing sent.
//               Without a usable identity service (ServiceSettings) nothing is sent and the
//               network toast ("ID_124") shows, no try spent. Otherwise `loading` shows and
//               the request goes.
//   the reply   a transport, HTTP or network failure: the error log line (never the form's
//               data) and the "ID_124" toast; a failed try. A passing reply (IdentityRequest::
//               PassingAdult): "Adult" = its value, then Hide(). Anything else: a failed try.
//               A failed try shows firstTip ("verifyTime" 0 -> 1) or SecondTip (-> 2) and
//               writes nothing else. Every answered try stores "verifyDate" = now and hides
//               `loading`. A reply of a request that was stopped (the panel went) is dropped.
//   Hide()      "Adult" 1: slide out (to y 2560 in 0.3 s, in-back), then the panel goes;
//               analytics "event_3" without properties and the ReYun event "event_3";
//               "PassAntiAddiction" = 1. "Adult" 0: NonAdultTip. Otherwise NonFinishTip.
//   FirstConfirm, SecondConfirm, NonFinishTipConfirm hide their note; ChildQuit quits the game;
//   OnClickDetailInfo opens getAddictUrl() (the published notice on minors and online games).
//   isChinese(c)      c is a CJK unified ideograph of the basic block (U+4E00 to U+9FA5)
//   checkString(text) every character of the UTF-8 text is one (true for ""; a broken UTF-8
//                     sequence is none)
//   checkNameInput()  true: the name may be any text
// The name, the ID number, the birthday, the body and the signature are never logged or
// stored; both fields are emptied when the panel goes. Main thread only.
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Engine {
class Button;
class InputField;
class SceneObject;
class Transform;
class WebRequest;
template <class C>
class TypeBuilder;
}  // namespace Engine

class CertifictionPanel : public Engine::Behaviour {
  public:
    static constexpr int kIdLength = 18;
    static constexpr float kSlideOffset = 2560;

    Engine::Ref<Engine::Transform> allWinParent;
    Engine::Ref<Engine::InputField> nameInput, idInput;
    Engine::Ref<Engine::SceneObject> loading, firstTip, SecondTip, NonFinishTip, NonAdultTip,
        CertifictionWindow;
    // The template's buttons.
    Engine::Ref<Engine::Button> btnSubmit, btnDetailInfo, btnFirstConfirm, btnSecondConfirm,
        btnNonFinishConfirm, btnChildQuit;

    void Init();
    void ShowPanel();
    void submit();
    void Hide();
    void FirstConfirm();
    void SecondConfirm();
    void NonFinishTipConfirm();
    void ChildQuit();
    void OnClickDetailInfo();
    static std::string getAddictUrl();
    static bool isChinese(char32_t c);
    static bool checkString(const std::string& text);
    bool checkNameInput() const { return true; }
    // Is a check under way (its reply not yet in)?
    bool isChecking() const { return request_ != nullptr; }

    void Awake() override;
    void OnDestroy() override;
    static void Describe(Engine::TypeBuilder<CertifictionPanel>& t);

  private:
    void OnReply(Engine::WebRequest& request);
    void FailedTry();
    void StopRequest();
    void ClearFields();
    std::shared_ptr<Engine::WebRequest> request_;
};
