/*
 * Connects the hook tables of MakeoverLinks and ScreenLinks to the ad, analytics, vibration,
 * permission and privacy services, so that callers of the tables need not know those services.
 * Install runs at load time and only stores callables; the service singletons are fetched inside
 * the lambdas, when a hook is called. Event hooks first convert their parameters into the pairs
 * DaDianEventMgr takes.
 */
#include "game/services/service_links.h"

#include <variant>

#include "game/core/common_utils.h"
#include "game/core/startup_steps.h"
#include "engine/core/log.h"
#include "engine/core/static_init.h"
#include "engine/host/host_bridge.h"
#include "game/core/links/makeover_links.h"
#include "game/core/links/screen_links.h"
#include "game/services/ad_mgr.h"
#include "game/services/da_dian_event_mgr.h"
#include "game/services/external_method_manager.h"
#include "game/services/pravicy_panel.h"
#include "game/services/vibrate_test.h"

namespace ServiceLinks {
namespace {

ZorbSDK::PropertyValue ToProperty(const MakeoverLinks::EventValue& v) {
    // The explicit return type makes each alternative convert to PropertyValue, so an alternative
    // added to EventValue without such a conversion fails to compile here.
    return std::visit([](const auto& x) -> ZorbSDK::PropertyValue { return x; }, v);
}

void InvokeAndroidMethod(const std::string& method, std::vector<Engine::HostValue> args) {
    // A lone array of strings or doubles goes to the matching ExternalMethodManager overload.
    // Everything else, including no arguments or a single plain value, falls through to the direct
    // host call below.
    if (args.size() == 1) {
        if (auto* strings = std::get_if<std::vector<std::string>>(&args[0]))
            return ExternalMethodManager::GetInstance().InvokeAndroidMethod(method, *strings);
        if (auto* doubles = std::get_if<std::vector<double>>(&args[0]))
            return ExternalMethodManager::GetInstance().InvokeAndroidMethod(method, *doubles);
    }
    // Not the one-array form: passed on as it stands.
    Engine::Log::Error("ExternalMethodManager", Engine::Log::Cat("invokeAndroidMethod==", method));
    Engine::Host().Call(Engine::HostCall{Engine::HostTarget::Activity, method, std::move(args)});
}

}  // namespace

void Install() {
    using Core::Mgrs::AdMgr;
    // Held by reference, as is the screen table below: the assignments must reach the shared table
    // and not a copy.
    MakeoverLinks::Hooks& m = MakeoverLinks::hooks();
    // Fetching the singleton inside the lambda keeps it from being touched at load time, when
    // Install runs.
    m.initAds = [] { AdMgr::Ins().InitAds(); };
    m.showBanner = [] { AdMgr::Ins().ShowBanner(); };
    m.hideBanner = [] { AdMgr::Ins().HideBanner(); };
    m.logCustomEvent = [](const std::string& name, const MakeoverLinks::EventParams& params) {
        std::vector<DaDianEventMgr::Pair> pairs;
        for (const auto& [key, value] : params) pairs.push_back({key, ToProperty(value)});
        DaDianEventMgr::LogCustomEvent(name, pairs);
    };
    m.logRewardVideoCallback = &DaDianEventMgr::LogRewardVideoCallback;
    m.checkAndroidPermission = [](const std::string& p) {
        return ZorbSDK::CommonUtils::CheckAndroidPermission(p);
    };
    m.vibrateOnce = [] { VibrateTest::Ins().VibrateOnce(); };
    m.vibrateOnDrag = [] { VibrateTest::Ins().VibrateOnDrag(); };
    m.vibrateAuto = [](float seconds) { VibrateTest::Ins().StartVibrateAuto(seconds); };

    ScreenLinks::Hooks& s = ScreenLinks::hooks();
    s.invokeAndroidMethod = &InvokeAndroidMethod;
    s.logCustomEvent = [](const std::string& name, const ScreenLinks::EventValues& values) {
        std::vector<DaDianEventMgr::Pair> pairs;
        // Unlike the makeover parameters, these values are wrapped directly, without a visit over
        // alternatives.
        for (const auto& [key, value] : values) pairs.push_back({key, ZorbSDK::PropertyValue{value}});
        DaDianEventMgr::LogCustomEvent(name, pairs);
    };
    s.setVibrateOn = [](bool on) { VibrateTest::Ins().VibrateOn = on; };
    s.openPrivacyPolicy = &PravicyPanel::OnClickPrivacyPolicyButton;
    s.openServiceAgreement = &PravicyPanel::OnClickServiceAgreementButton;

    // Only registered here; OnInit waits for the VibrateInit startup step instead of running at
    // load time.
    Core::StartupSteps::Register(Core::StartupStep::VibrateInit, [] { VibrateTest::Ins().OnInit(); });
}

}  // namespace ServiceLinks

// Other load-time code should not count on the hooks being set yet.
ENGINE_ON_LOAD {
    ServiceLinks::Install();
}
