#pragma once
// ZorbSDK::CommonUtils: the client SDK's utility class on the host side
// (Engine::HostTarget::Utilities), called by exact method name:
//
//   CheckAndroidPermission(p)   "checkPermission"   (context, p)            -> bool: granted
//   RequestAndroidPermission(p) "requestPermission" (activity, p)
//   ShowToast(msg)              "showToast"         (activity, msg)
//   Vibrator(ms)                "vibrator"          (context, ms as 64-bit)
//   GetChannelName(key)         "getChannelName"    (activity, key)         -> string
//   GetVerName()                "getVerName"        (context)               -> string
//   ShowAppleSystemCommentDialog()  nothing on this platform: engine log "当前平台调用无效"
//
// Without the utility class on the host side every call is skipped and the queries answer
// false / "". Main thread only.
#include <cstdint>
#include <string>

namespace ZorbSDK {

class CommonUtils {
  public:
    static bool CheckAndroidPermission(const std::string& permission);
    static void RequestAndroidPermission(const std::string& permission);
    static void ShowToast(const std::string& msg);
    static void Vibrator(int64_t millisecond);
    static std::string GetChannelName(const std::string& channelKey);
    static std::string GetVerName();
    static void ShowAppleSystemCommentDialog();
};

}  // namespace ZorbSDK
