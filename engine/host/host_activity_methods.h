#pragma once
// HostActivityMethods: the host activity's methods, each with the one form of arguments it
// takes. The phone finds a method by its name AND its arguments, so a call of another form
// reaches nothing there; the desktop stand-in checks every activity call against this table
// and logs the ones no method would take.
//
//   method                          arguments
//   "GetAppParameter", "retrieveUrlForPrivacyPolicy", "retrieveUrlForTermOfUse",
//   "retrieveFeedbackContent"       none (queries)
//   "preLoadNative", "hideSettingNative", "showGalleryNative", "hideGalleryNative",
//   "showNoScorePop", "onEditSettingBtnClick", "showCaptureUI", "onClickBtnCapture",
//   "showAndroidSaveSuc"            one empty string array
//   "showScorePop"                  one string array of (name, score) pairs
//   "onEditHomeBtnClick"            one string array: {"normal"} or {"diy"}
//   "showSettingNative"             one double array {x, y}
//   "startShare", "logFirebaseEvent"  one string
//   "saveToAlbum"                   object name, method name, the application context, file
//                                   path, media type (int: 0 picture, 1 video)
//   "showAdByType"                  int, string, int, int, string
#include <string>

#include "engine/host/host_bridge.h"

namespace Engine::HostActivityMethods {

// Whether the call names an activity method and has that method's form; otherwise `why` (when
// given) says what is wrong. Calls to other targets are not the activity's and always pass.
bool Matches(const HostCall& call, std::string* why = nullptr);

}  // namespace Engine::HostActivityMethods
