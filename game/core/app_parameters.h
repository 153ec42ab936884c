#pragma once
// Core::AppParameters: the host's app-parameter string, the answer of the host activity's
// "GetAppParameter" (no arguments): comma-separated fields, empty fields counted —
//   1 channel flavour ("Android", "AndroidEcpm", "AndroidYingYong", "GoogleAndroid",
//     "HaiWaiHuaWei", "HaiWaiIOS", "iOS")      -> AppConst::SetChannelMacro
//   2 environment: "Dev" (exactly) or anything else for production -> GameRoot::Ins()->environment
//   3 analytics id                             -> AppConst::SetShuShuId
//   4 second analytics id                      -> AppConst::SetReYunId
// Fields after the fourth are ignored. Each field the text holds is stored; a field it lacks
// (a text with one to three fields, from an older host) keeps its default, with a log line.
// An empty text (no host) holds no field: everything keeps its default.
#include <optional>
#include <string>

namespace Core {

class AppParameters {
  public:
    struct Fields {
        std::optional<std::string> channel;
        std::optional<std::string> environment;
        std::optional<std::string> shuShuId;
        std::optional<std::string> reYunId;
        int count = 0;  // how many of the four the text holds
        bool isDev() const { return environment && *environment == "Dev"; }
    };

    static Fields Parse(const std::string& text);
    // Asks the host, then stores the fields it holds (see above). Returns false when the text
    // lacked one or more of the four (the missing ones kept their defaults).
    static bool Read();
};

}  // namespace Core
