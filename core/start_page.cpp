/*
 * Fills the loading line once: Start launches a routine that polls until the language manager
 * exists and is ready, then sets the text for textKey.
 */
#include "core/start_page.h"

#include "core/gp_localize_mgr.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/text.h"

ENGINE_COMPONENT(StartPage, "StartPage")

void StartPage::Describe(Engine::TypeBuilder<StartPage>& t) {
    t.Base<Engine::Behaviour>().Field("loadingText", &StartPage::loadingText).Field("textKey", &StartPage::textKey);
}

void StartPage::Start() { StartRoutine(FillWhenReady()); }

Engine::Routine StartPage::FillWhenReady() {
    co_await Engine::Wait::Until([] {
        // Looked up afresh at each check, as the manager may not exist yet when the page starts.
        GPLocalizeMgr* lang = GPLocalizeMgr::Ins();
        return lang && lang->isReady;
    });
    GPLocalizeMgr::SetLocalizedText(loadingText.Get(), textKey);
}
