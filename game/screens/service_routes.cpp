// The analytics routes the character result uses besides custom events, installed in its hook
// table when the program loads: the hub's channel routes, user properties and spread name.
#include "engine/core/static_init.h"
#include "game/screens/role_finish_ui.h"
#include "game/services/da_dian_event_mgr.h"
#include "game/services/tga_event.h"

namespace {

void InstallRoleFinishAnalytics() {
    using VivoZa::Scripts::UI::RoleFinishUI;
    RoleFinishUI::AnalyticsHooks& a = RoleFinishUI::analytics();
    a.logFirebaseEvent = [](const std::string& e) { DaDianEventMgr::LogFirebaseEvent(e); };
    a.logAppsFlyerEvent = [](const std::string& e) { DaDianEventMgr::LogAppsFlyerEvent(e); };
    a.logReYunEvent = [](const std::string& e) { DaDianEventMgr::LogReYunEvent(e); };
    a.trackUserUpdateProperty = [](const std::string& p, int v) { TGAEvent::TrackUserUpdateProperty(p, v); };
    a.spreadName = [] { return DaDianEventMgr::spreadName(); };
}

}  // namespace

ENGINE_ON_LOAD {
    InstallRoleFinishAnalytics();
}
