#include "game/core/app_parameters.h"

#include <vector>

#include "game/core/app_const.h"
#include "game/core/game_root.h"
#include "engine/core/log.h"
#include "engine/host/host_bridge.h"

namespace Core {
namespace {
std::vector<std::string> SplitFields(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
        parts.push_back(text.substr(start, comma - start));
    parts.push_back(text.substr(start));
    return parts;
}
}  // namespace

std::optional<AppParameters::Fields> AppParameters::Parse(const std::string& text) {
    std::vector<std::string> parts = SplitFields(text);
    if (parts.size() < 4) return std::nullopt;
    return Fields{parts[0], parts[1], parts[2], parts[3]};
}

bool AppParameters::Read() {
    using VivoZa::Scripts::AppConst;
    std::string text = Engine::Host().QueryString({Engine::HostTarget::Activity, "GetAppParameter", {}});
    std::optional<Fields> fields = Parse(text);
    if (!fields) {
        // Not the text itself: it may hold the analytics ids.
        Engine::Log::Warning("Config",
                             Engine::Log::Cat("the host's app parameters have ", SplitFields(text).size(),
                                              " fields, fewer than 4; keeping the defaults (channel ",
                                              AppConst::ChannelMacro(), ")"));
        return false;
    }
    AppConst::SetChannelMacro(fields->channel);
    if (GameRoot* root = GameRoot::Ins())
        root->environment = fields->isDev() ? GameRoot::Environment::Dev : GameRoot::Environment::Production;
    AppConst::SetShuShuId(fields->shuShuId);
    AppConst::SetReYunId(fields->reYunId);
    // The ids are the player's analytics identities: not written to the log.
    Engine::Log::Info("Config", Engine::Log::Cat("channel ", fields->channel, ", environment ",
                                                 fields->isDev() ? "Dev" : "Production"));
    return true;
}

}  // namespace Core
