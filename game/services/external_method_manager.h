#pragma once
// ExternalMethodManager: calls the host activity's methods by name with one array argument.
//
//   InvokeAndroidMethod(method, args)  error-log line "invokeAndroidMethod==" + method, then the
//                                      host activity's `method` with exactly ONE argument, the
//                                      whole array (a string array or a double array, possibly
//                                      empty). No result.
// The host answers, when it answers, by a message to a named scene object. Main thread only.
#include <string>
#include <vector>

class ExternalMethodManager {
  public:
    static ExternalMethodManager& GetInstance();

    void InvokeAndroidMethod(const std::string& methodName, const std::vector<std::string>& args);
    void InvokeAndroidMethod(const std::string& methodName, const std::vector<double>& args);
};
