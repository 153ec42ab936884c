#pragma once
// ServiceLinks: the entries the platform services provide in the makeover's and the screens'
// hook tables, and their start-up step. Installed when the program loads; Install() puts them
// back (tests that reset the tables).
//
//   MakeoverLinks  initAds, showBanner, hideBanner          -> AdMgr
//                  logCustomEvent                           -> DaDianEventMgr::LogCustomEvent
//                  logRewardVideoCallback                   -> DaDianEventMgr (reward milestones)
//                  checkAndroidPermission                   -> CommonUtils::CheckAndroidPermission
//                  vibrateOnce, vibrateOnDrag, vibrateAuto  -> VibrateTest (the routine runs on GameRoot)
//   ScreenLinks    invokeAndroidMethod                      -> ExternalMethodManager (one array argument)
//                  logCustomEvent                           -> DaDianEventMgr::LogCustomEvent
//                  setVibrateOn                             -> VibrateTest::VibrateOn
//                  openPrivacyPolicy, openServiceAgreement  -> PravicyPanel
//   StartupStep::VibrateInit                                -> VibrateTest::OnInit

namespace ServiceLinks {
void Install();
}
