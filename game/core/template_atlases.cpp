/*
 * Parses a screen template and gathers the atlas part of the sprite refs among its string values.
 * PackagedTemplateAtlasPaths hands a file's bytes to TemplateAtlasPaths, whose parsed tree Collect
 * walks recursively, adding to one shared list. ordered_json keeps object members in text order,
 * on which the order of the result depends.
 */
#include "game/core/template_atlases.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/io/file_system.h"
#include "engine/io/resources.h"

namespace Core {
namespace {

constexpr std::string_view kAtlasFolder = "SpriteAtlas/";

void Collect(const nlohmann::ordered_json& node, std::vector<std::string>& out) {
    if (node.is_string()) {
        const std::string& s = node.get_ref<const std::string&>();
        if (s.compare(0, kAtlasFolder.size(), kAtlasFolder) != 0) return;
        const size_t colon = s.find(':');
        // "SpriteAtlas/Home:btn" yields "SpriteAtlas/Home"; a ref with no colon, or with nothing
        // between folder and colon, is dropped.
        if (colon == std::string::npos || colon == kAtlasFolder.size()) return;
        std::string path = s.substr(0, colon);
        if (path.find('/', kAtlasFolder.size()) != std::string::npos) return;  // not an atlas of that folder
        if (std::find(out.begin(), out.end(), path) == out.end()) out.push_back(std::move(path));
        return;
    }
    if (node.is_structured())
        for (const auto& child : node) Collect(child, out);
}

}  // namespace

std::vector<std::string> TemplateAtlasPaths(std::string_view templateJson) {
    std::vector<std::string> out;
    // With exceptions turned off, bad text gives a discarded value instead of a throw.
    nlohmann::ordered_json root = nlohmann::ordered_json::parse(templateJson, nullptr, false);
    if (!root.is_discarded()) Collect(root, out);
    return out;
}

std::vector<std::string> PackagedTemplateAtlasPaths(const std::string& path) {
    if (path.empty()) return {};
    // The first readable file wins, even if it names no atlas.
    for (const char* extension : {".json", ".prefab.json"}) {
        Engine::FileSystem::ReadResult file = Engine::Resources::ReadPackaged(path + extension);
        if (!file.ok()) continue;
        return TemplateAtlasPaths(
            std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()));
    }
    return {};
}

}  // namespace Core
