/*
 * Turns the host's comma-separated text into settings. Parse only splits and sorts the text into
 * optional fields, so it can be run without a host; Read asks the host, passes the fields that are
 * present on to AppConst and GameRoot, and logs the result.
 */
#include "game/core/app_parameters.h"

#include <vector>

#include "game/core/app_const.h"
#include "game/core/game_root.h"
#include "engine/core/log.h"
#include "engine/host/host_bridge.h"

namespace Core {
namespace {
// Keeps empty fields: "a,,b" gives three parts and "a," gives two. Empty text gives none, not one
// empty part, which would overwrite the channel with "".
std::vector<std::string> SplitFields(const std::string& text) {
    std::vector<std::string> parts;
    if (text.empty()) return parts;
    size_t start = 0;
    for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
        parts.push_back(text.substr(start, comma - start));
    parts.push_back(text.substr(start));
    return parts;
}
}  // namespace

AppParameters::Fields AppParameters::Parse(const std::string& text) {
    std::vector<std::string> parts = SplitFields(text);
    Fields fields;
    // The order here is the order of the fields in the text; the loop's limit of 4 must match this
    // array's length.
    std::optional<std::string>* slots[] = {&fields.channel, &fields.environment, &fields.shuShuId,
                                           &fields.reYunId};
    for (size_t i = 0; i < parts.size() && i < 4; ++i) *slots[i] = parts[i];
    // Extra fields do not raise the count: six parts still give 4, so Read returns true.
    fields.count = static_cast<int>(std::min<size_t>(parts.size(), 4));
    return fields;
}

bool AppParameters::Read() {
    using VivoZa::Scripts::AppConst;
    std::string text = Engine::Host().QueryString({Engine::HostTarget::Activity, "GetAppParameter", {}});
    const Fields fields = Parse(text);
    // Stored one by one as read: a short text keeps the defaults of only the fields it lacks.
    if (fields.channel) AppConst::SetChannelMacro(*fields.channel);
    // Needs an existing GameRoot, otherwise the environment is not stored. A field that is present
    // but empty selects production.
    if (fields.environment)
        if (GameRoot* root = GameRoot::Ins())
            root->environment =
                fields.isDev() ? GameRoot::Environment::Dev : GameRoot::Environment::Production;
    if (fields.shuShuId) AppConst::SetShuShuId(*fields.shuShuId);
    if (fields.reYunId) AppConst::SetReYunId(*fields.reYunId);
    // The ids are the player's analytics identities: not written to the log.
    if (fields.count < 4)
        Engine::Log::Warning("Config", Engine::Log::Cat("the host's app parameters have ", fields.count,
                                                        " fields, fewer than 4; the missing ones keep their "
                                                        "defaults (channel ",
                                                        AppConst::ChannelMacro(), ")"));
    else
        Engine::Log::Info("Config", Engine::Log::Cat("channel ", AppConst::ChannelMacro(), ", environment ",
                                                     fields.isDev() ? "Dev" : "Production"));
    return fields.count == 4;
}

}  // namespace Core
