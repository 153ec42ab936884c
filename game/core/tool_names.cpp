/*
 * Looks a name up by scanning kAll and builds the path from the matched entry, so "KouHong" gives
 * "Tool/KouHong".
 */
#include "game/core/tool_names.h"

namespace ToolNames {

std::optional<std::string_view> Find(std::string_view name) {
    for (std::string_view known : kAll)
        if (known == name) return known;
    return std::nullopt;
}

std::optional<std::string> TemplatePath(std::string_view name) {
    std::optional<std::string_view> known = Find(name);
    if (!known) return std::nullopt;
    return "Tool/" + std::string(*known);
}

}  // namespace ToolNames
