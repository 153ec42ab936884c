/*
 * Runs the title page, which fills a loading line once the language table is ready and shows an
 * error panel when the configuration load reports failure. Awake hides the panel, connects its
 * buttons and gives ConfigMgr a failure handler; Start launches the waiting routine. The handler
 * leads to ShowConfigError, and Retry hides the panel before asking ConfigMgr to try again, so a
 * further failure can show it again.
 */
#include "game/core/start_page.h"

#include "game/core/config_mgr.h"
#include "game/core/gp_localize_mgr.h"
#include "game/core/object_extension.h"
#include "game/core/system_language.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace {

struct ErrorWords {
    const char* message;
    const char* retry;
    const char* quit;
};

// Built in: the language table itself may be what failed to load.
ErrorWords WordsFor(const std::string& language) {
    // A prefix test, so "Chinese", "ChineseSimplified" and "ChineseTraditional" all get the same
    // wording.
    if (language.rfind("Chinese", 0) == 0)
        return {
            "\u65e0\u6cd5\u8f7d\u5165\u6e38\u620f\u8bbe\u7f6e\u3002\n\u8bf7\u68c0\u67e5\u7f51\u7edc\u540e"
            "\u91cd\u8bd5\u3002",
            "\u91cd\u8bd5", "\u9000\u51fa"};
    return {"We couldn't load the game's settings.\nCheck your connection and try again.", "Retry", "Quit"};
}

}  // namespace

ENGINE_COMPONENT(StartPage, "StartPage")

void StartPage::Describe(Engine::TypeBuilder<StartPage>& t) {
    t.Base<Engine::Behaviour>()
        .Field("loadingText", &StartPage::loadingText)
        .Field("textKey", &StartPage::textKey)
        .Field("errorPanel", &StartPage::errorPanel)
        .Field("errorMessage", &StartPage::errorMessage)
        .Field("btnRetry", &StartPage::btnRetry)
        .Field("retryLabel", &StartPage::retryLabel)
        .Field("btnQuit", &StartPage::btnQuit)
        .Field("quitLabel", &StartPage::quitLabel);
}

void StartPage::Awake() {
    // Hiding comes first so that it cannot undo a panel shown by the handler set below.
    if (Engine::Transform* panel = errorPanel.Get()) ObjectExtension::SetHide(panel);
    if (btnRetry) btnRetry->onClick.AddListener([this] { OnRetry(); });
    if (btnQuit) btnQuit->onClick.AddListener([this] { OnQuit(); });
    // The handler is kept outside this page and may be called after the page is gone, so it
    // captures a Ref and checks it on each call instead of capturing a bare this.
    Engine::Ref<StartPage> self(this);
    Core::Mgrs::ConfigMgr::Ins().SetFailureHandler([self](const std::vector<std::string>&) {
        if (StartPage* page = self.Get()) page->ShowConfigError();
    });
}

void StartPage::Start() {
    StartRoutine(FillWhenReady());
}

void StartPage::ShowConfigError() {
    ErrorWords words = WordsFor(Core::SystemLanguage::Current());
    // Each label is optional: a missing one is skipped and the panel still appears.
    if (Engine::Text* t = errorMessage.Get()) t->SetText(words.message);
    if (Engine::Text* t = retryLabel.Get()) t->SetText(words.retry);
    if (Engine::Text* t = quitLabel.Get()) t->SetText(words.quit);
    if (Engine::Transform* panel = errorPanel.Get())
        ObjectExtension::SetShow(panel);
    else
        Engine::Log::Error("StartPage", "the configuration failed and the page has no error panel to say so");
}

void StartPage::OnRetry() {
    if (Engine::Transform* panel = errorPanel.Get()) ObjectExtension::SetHide(panel);
    Core::Mgrs::ConfigMgr::Ins().Retry();
}

void StartPage::OnQuit() {
    Engine::Application::Quit(0);
}

Engine::Routine StartPage::FillWhenReady() {
    // The manager is looked up again on each check, because it may not exist yet when the wait
    // begins.
    co_await Engine::Wait::Until([] {
        GPLocalizeMgr* lang = GPLocalizeMgr::Ins();
        return lang && lang->isReady;
    });
    GPLocalizeMgr::SetLocalizedText(loadingText.Get(), textKey);
}
