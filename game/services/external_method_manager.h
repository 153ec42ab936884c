#pragma once
// ExternalMethodManager: calls the host activity's methods by name with one array argument.
//
//   InvokeAndroidMethod(method, args)  error-log line "invokeAndroidMethod==" + method, then the
//                                      host activity's `method` with exactly ONE argument, the
//                                      whole array (a string array or a double array, possibly
//                                      empty). No result.
//   InvokeAndroidMethod<R>(method, args)
//                                      the same call without the log line, answered: R is
//                                      bool, int64_t or std::string (false / 0 / "" from a host
//                                      without the method)
//   InvokeAndroidBtnClickMethod(type)  tells the host a button of that type was pressed: its
//                                      "onAndroidBtnClick" with the one string
//   InvokeAndroidCacheValue(key)       the host-side cache's integer under `key`: its
//                                      "getAndroidCacheValue" with the one string (0 when it
//                                      has none)
//   currentActivity()                  the host activity as the calls pass it, fetched on first
//                                      use and kept
// The host answers, when it answers later, by a message to a named scene object. Main thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/host/host_bridge.h"

class ExternalMethodManager {
  public:
    static ExternalMethodManager& GetInstance();

    void InvokeAndroidMethod(const std::string& methodName, const std::vector<std::string>& args);
    void InvokeAndroidMethod(const std::string& methodName, const std::vector<double>& args);
    // R: bool, int64_t or std::string; T: std::string or double.
    template <class R, class T>
    R InvokeAndroidMethod(const std::string& methodName, const std::vector<T>& args);

    void InvokeAndroidBtnClickMethod(const std::string& btnType);
    int InvokeAndroidCacheValue(const std::string& key);

    const Engine::HostHandle& currentActivity();

  private:
    std::optional<Engine::HostHandle> currentActivity_;
};
