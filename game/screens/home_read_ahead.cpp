/*
 * Passes the read-ahead request to the screen manager and keeps a flag beside it; the flag changes
 * even without a manager, so it records what was asked, not what was loaded.
 */
#include "game/screens/home_read_ahead.h"

#include "game/core/ui_mgr.h"
#include "game/screens/home_page_ui.h"

namespace HomeReadAhead {
namespace {
bool asked = false;
}  // namespace

void Start() {
    asked = true;
    if (auto* mgr = Core::Mgrs::UIMgr::Ins()) mgr->Prewarm(Core::ScreenType::HomePageUI);
}

void DropUnlessHomeShown() {
    asked = false;
    auto* mgr = Core::Mgrs::UIMgr::Ins();
    if (!mgr) return;
    const HomePageUI* home = mgr->GetUI<HomePageUI>();
    if (home && home->activeSelf()) return;
    mgr->DropPrewarm(Core::ScreenType::HomePageUI);
}

bool Asked() {
    return asked;
}

}  // namespace HomeReadAhead
