#pragma once
// Core::AppParameters: the host's app-parameter string, the answer of the host activity's
// "GetAppParameter" (no arguments): comma-separated fields, empty fields counted —
//   1 channel flavour ("Android", "AndroidEcpm", "AndroidYingYong", "GoogleAndroid",
//     "HaiWaiHuaWei", "HaiWaiIOS", "iOS")      -> AppConst::SetChannelMacro
//   2 environment: "Dev" (exactly) or anything else for production -> GameRoot::Ins()->environment
//   3 analytics id                             -> AppConst::SetShuShuId
//   4 second analytics id                      -> AppConst::SetReYunId
// Fields after the fourth are ignored. A text with fewer than four fields (no host, an older
// host) changes nothing: every value keeps its default, with a log line.
#include <optional>
#include <string>

namespace Core {

class AppParameters {
  public:
    struct Fields {
        std::string channel;
        std::string environment;
        std::string shuShuId;
        std::string reYunId;
        bool isDev() const { return environment == "Dev"; }
    };

    // std::nullopt when the text has fewer than four fields.
    static std::optional<Fields> Parse(const std::string& text);
    // Asks the host, then stores the fields (see above). Returns false when the defaults stay.
    static bool Read();
};

}  // namespace Core
