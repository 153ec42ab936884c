/*
 * Runs the identity panel: it takes a name and an ID number, posts them signed to the identity
 * service, and shows the window that fits the answer. Init chooses the starting view from the
 * stored adult state, submit makes the local checks and starts the request, and OnReply stores the
 * outcome and passes it to Hide or FailedTry. The member request_ marks a check in progress: it
 * blocks a second submit and lets a late answer be recognised and ignored. The try count and date
 * in addictionData limit the player to two failed tries a day.
 */
#include "game/services/certifiction_panel.h"

#include <optional>

#include "game/core/common_utils.h"
#include "game/core/game_clock.h"
#include "game/core/gp_localize_mgr.h"
#include "game/core/object_extension.h"
#include "game/core/url_opener.h"
#include "game/core/util.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/io/web.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text_generator.h"
#include "game/services/analytics.h"
#include "game/services/anti_addiction_mgr.h"
#include "game/services/da_dian_event_mgr.h"
#include "game/services/identity_request.h"
#include "game/services/sa_util.h"
#include "game/services/service_settings.h"

ENGINE_COMPONENT(CertifictionPanel, "CertifictionPanel")

namespace {

constexpr const char* kModule = "CertifictionPanel";
constexpr const char* kNoticeUrl = "http://www.gov.cn/zhengce/zhengceku/2021-09/01/content_5634661.htm";

// Without a localisation manager the text is empty, so messages may appear blank but the flow
// carries on.
std::string Text(const char* key) {
    GPLocalizeMgr* lang = GPLocalizeMgr::Ins();
    return lang ? lang->GetLocalizedValue(key) : std::string();
}

// Accepts null, so a window that is not set in the scene is skipped and callers need no test of
// their own.
void Show(Engine::SceneObject* o, bool shown) {
    if (!o) return;
    if (shown)
        ObjectExtension::SetShow(o);
    else
        ObjectExtension::SetHide(o);
}

// Compares calendar days and ignores the time: 23:50 on 1 March is earlier than 00:10 on 2 March,
// while 00:10 and 23:50 on the same day are equal. The larger unit has to be settled first, or 31
// December would count as later than the following 1 January.
bool EarlierDay(const Core::DateTime& a, const Core::DateTime& b) {
    if (a.year != b.year) return a.year < b.year;
    if (a.month != b.month) return a.month < b.month;
    return a.day < b.day;
}

}  // namespace

void CertifictionPanel::Describe(Engine::TypeBuilder<CertifictionPanel>& t) {
    t.Base<Engine::Behaviour>()
        .Field("allWinParent", &CertifictionPanel::allWinParent)
        .Field("nameInput", &CertifictionPanel::nameInput)
        .Field("idInput", &CertifictionPanel::idInput)
        .Field("loading", &CertifictionPanel::loading)
        .Field("firstTip", &CertifictionPanel::firstTip)
        .Field("SecondTip", &CertifictionPanel::SecondTip)
        .Field("NonFinishTip", &CertifictionPanel::NonFinishTip)
        .Field("NonAdultTip", &CertifictionPanel::NonAdultTip)
        .Field("CertifictionWindow", &CertifictionPanel::CertifictionWindow)
        .Field("btnSubmit", &CertifictionPanel::btnSubmit)
        .Field("btnDetailInfo", &CertifictionPanel::btnDetailInfo)
        .Field("btnFirstConfirm", &CertifictionPanel::btnFirstConfirm)
        .Field("btnSecondConfirm", &CertifictionPanel::btnSecondConfirm)
        .Field("btnNonFinishConfirm", &CertifictionPanel::btnNonFinishConfirm)
        .Field("btnChildQuit", &CertifictionPanel::btnChildQuit);
}

void CertifictionPanel::Awake() {
    // A button that is not set is skipped, which leaves its action without a trigger but does not
    // stop the others from being bound.
    auto bind = [](Engine::Ref<Engine::Button>& b, ObjectExtension::Action a) {
        if (b) ObjectExtension::BindEvent(b.Get(), std::move(a));
    };
    bind(btnSubmit, [this] { submit(); });
    bind(btnDetailInfo, [this] { OnClickDetailInfo(); });
    bind(btnFirstConfirm, [this] { FirstConfirm(); });
    bind(btnSecondConfirm, [this] { SecondConfirm(); });
    bind(btnNonFinishConfirm, [this] { NonFinishTipConfirm(); });
    bind(btnChildQuit, [this] { ChildQuit(); });
}

// The request is stopped before the panel goes, and the typed name and ID number are cleared from
// the input fields.
void CertifictionPanel::OnDestroy() {
    StopRequest();
    ClearFields();
}

void CertifictionPanel::Init() {
    // A day with no answered try yet starts with both tries.
    const std::optional<Core::DateTime> last = addictionData::VerifyDate();
    // Unreadable dates are tested first because *last needs a value. A date later than now, as
    // after the clock is set back, is not an earlier day, so the used tries remain.
    if (!last || EarlierDay(*last, Core::GameClock::Now())) addictionData::SetVerifyTime(0);
    // Adult() returns only -1, 0 or 1, so the default case is a player already verified as an
    // adult, whose panel is hidden at once. A known minor sees the notice again at each start.
    switch (addictionData::Adult()) {
        case -1:
            Show(CertifictionWindow.Get(), true);
            Show(NonAdultTip.Get(), false);
            Show(NonFinishTip.Get(), false);
            break;
        case 0:
            Show(CertifictionWindow.Get(), true);
            Show(NonAdultTip.Get(), true);
            Show(NonFinishTip.Get(), false);
            break;
        default:
            Show(sceneObject(), false);
            break;
    }
}

void CertifictionPanel::ShowPanel() {
    SAUtil::WindowMove(allWinParent.Get(), kSlideOffset, 0.5f);
}

// The checks run from cheapest to dearest, and a submit refused by one of them costs no try: only
// an answered request reaches FailedTry or changes the stored date.
void CertifictionPanel::submit() {
    if (request_) {
        Engine::Log::Info(kModule, "a check is under way: the submit waits for its answer");
        return;
    }
    const std::string cardNo = idInput ? idInput->text() : "";
    // Only the length is checked here, counted in UTF-16 units, so a character outside the basic
    // plane counts as two. Whether the number is real is left to the service.
    if (Engine::InputField::Utf16Length(cardNo) != kIdLength) {
        const std::string msg = Text("ID_3824");
        ZorbSDK::CommonUtils::ShowToast(msg);
        Engine::Log::Info(kModule, msg);
        return;
    }
    // FailedTry stores 1 and then 2, so two failures are allowed and the third submit of the day
    // ends here without a request.
    if (addictionData::VerifyTime() > 1) {
        Show(SecondTip.Get(), true);
        return;
    }
    const ServiceSettings::Identity service = ServiceSettings::ReadIdentity();
    if (!service.usable()) {
        Engine::Log::Error(kModule, Engine::Log::Cat("no identity service is set (host and signing key in ",
                                                     ServiceSettings::Path(), "): nothing is sent"));
        Util::ShowTips(Text("ID_124"));
        return;
    }
    const std::string name = nameInput ? nameInput->text() : "";
    const std::string distinctId = ZorbSDK::Analytics::getThinkDataDistinctId();
    // The signature is made from the same name, card number and distinct id that go into the body
    // below. Each is read once into a local so that the signed and the sent values cannot differ.
    const std::string sign = IdentityRequest::Sign(service.signingKey, name, cardNo, distinctId);
    Engine::WebPostOptions options;
    options.headers = {{"Content-Type", IdentityRequest::kContentType}};
    options.loopbackTrustedCertificatePem = service.loopbackCertificatePem;
    options.maxBodyBytes = IdentityRequest::kMaxReplyBytes;
    // Shown before the request starts; OnReply hides it again on each of its paths.
    Show(loading.Get(), true);
    request_ = Engine::Web::Post(IdentityRequest::Url(service.host, service.allowLoopbackHttp),
                                 IdentityRequest::Body(name, cardNo, distinctId, sign),
                                 IdentityRequest::kTimeoutSeconds, std::move(options));
    // The handler holds only a weak reference: a shared one would make the request own a handler
    // that in turn keeps the request alive.
    std::weak_ptr<Engine::WebRequest> sent = request_;
    Engine::Ref<CertifictionPanel> self(this);
    request_->OnCompleted([self, sent](Engine::WebRequest& done) {
        // Comparing addresses rejects the answer of a request that is no longer the current one,
        // and the Ref covers a panel destroyed in the meantime.
        CertifictionPanel* panel = self.Get();
        // A request that was stopped, or that belongs to a panel that went, answers nothing.
        if (!panel || panel->request_.get() != &done || sent.expired()) return;
        panel->OnReply(done);
    });
}

void CertifictionPanel::OnReply(Engine::WebRequest& request) {
    // Moving the pointer out frees the panel for a new submit, while keep holds the request alive,
    // since the parameter refers to that same object until the function ends.
    std::shared_ptr<Engine::WebRequest> keep = std::move(request_);
    // A request that fails outright uses up a try just as a refused identity does, and in addition
    // shows a tip.
    if (!request.succeeded()) {
        Engine::Log::Error(kModule, Engine::Log::Cat("the identity check failed: ", request.error()));
        Util::ShowTips(Text("ID_124"));
        FailedTry();
    } else if (std::optional<int> adult = IdentityRequest::PassingAdult(request.text())) {
        // Stored before Hide runs, because Hide reads the adult state back from the store to
        // choose its branch.
        addictionData::SetAdult(*adult);
        Hide();
    } else {
        Engine::Log::Warning(kModule, Engine::Log::Cat("the identity service did not pass the check (HTTP ",
                                                       request.responseCode(), ")"));
        FailedTry();
    }
    // Written for a pass, a refusal and a failed request alike; the next Init compares this date
    // with today to decide whether the tries start over.
    addictionData::SetVerifyDate(Core::GameClock::Now());
    Show(loading.Get(), false);
}

// The count moves from 0 to 1 with the first tip, then to 2 with the second. It stops at 2, the
// value at which submit refuses further requests.
void CertifictionPanel::FailedTry() {
    if (addictionData::VerifyTime() == 0) {
        Show(firstTip.Get(), true);
        addictionData::SetVerifyTime(1);
    } else {
        Show(SecondTip.Get(), true);
        addictionData::SetVerifyTime(2);
    }
}

void CertifictionPanel::Hide() {
    // Only an adult closes the panel. A minor keeps it open under the notice, and an unverified
    // state shows the unfinished tip.
    switch (addictionData::Adult()) {
        case 1: {
            ClearFields();
            Engine::Ref<Engine::SceneObject> panel(sceneObject());
            // The slide uses the opposite sign of the offset in ShowPanel. The callback holds a
            // Ref instead of a raw pointer, so it does nothing if the object is destroyed before
            // the slide ends.
            SAUtil::HideWindowMove(allWinParent.Get(), -kSlideOffset, 0.3f, [panel] {
                if (Engine::SceneObject* o = panel.Get()) {
                    ObjectExtension::SetHide(o);
                    Engine::SceneObject::Destroy(o);
                }
            });
            // Reported and stored as soon as the slide has been started, without waiting for its
            // callback, so the pass is recorded even if the panel disappears early.
            DaDianEventMgr::LogCustomEvent("event_3");
            ZorbSDK::Analytics::LogReYunEvent("event_3");
            addictionData::SetPassAntiAddiction();
            break;
        }
        case 0:
            Show(NonAdultTip.Get(), true);
            break;
        default:
            Show(NonFinishTip.Get(), true);
            break;
    }
}

void CertifictionPanel::FirstConfirm() {
    Show(firstTip.Get(), false);
}

void CertifictionPanel::SecondConfirm() {
    Show(SecondTip.Get(), false);
}

void CertifictionPanel::NonFinishTipConfirm() {
    Show(NonFinishTip.Get(), false);
}

void CertifictionPanel::ChildQuit() {
    Engine::Log::Info(kModule, "a minor leaves the game");
    Engine::Application::Quit(0);
}

std::string CertifictionPanel::getAddictUrl() {
    return kNoticeUrl;
}

bool CertifictionPanel::isChinese(char32_t c) {
    // Both ends are included. Ideographs in the extension blocks, such as U+3400, fall outside,
    // and so does the middle dot used in some names.
    return c >= 0x4E00 && c <= 0x9FA5;
}

// One character outside the range fails the whole text, while an empty text passes because the
// loop has nothing to reject.
bool CertifictionPanel::checkString(const std::string& text) {
    // A broken UTF-8 sequence decodes as U+FFFD, which is no ideograph.
    for (uint32_t c : Engine::TextGenerator::DecodeUtf8(text))
        if (!isChinese(static_cast<char32_t>(c))) return false;
    return true;
}

void CertifictionPanel::OnClickDetailInfo() {
    Core::UrlOpener::OpenWebPage(getAddictUrl());
}

void CertifictionPanel::StopRequest() {
    if (!request_) return;
    // request_ has to be empty before Abort is called: if the handler runs during the abort, its
    // address test then fails and no try is counted.
    std::shared_ptr<Engine::WebRequest> stopped = std::move(request_);
    stopped->Abort();  // its handler finds no request of this panel and answers nothing
}

void CertifictionPanel::ClearFields() {
    if (Engine::InputField* f = nameInput.Get()) f->Clear();
    if (Engine::InputField* f = idInput.Get()) f->Clear();
}
