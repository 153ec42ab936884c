#pragma once
// The packaged atlases a screen template names. Sprites in templates are refs of the form
// "SpriteAtlas/<Atlas>:<sprite>" (see engine/platform/asset_refs.h); building the template
// loads each such atlas, so loading them beforehand, in the background, takes that decode and
// upload out of the frame that makes the screen.
#include <string>
#include <string_view>
#include <vector>

namespace Core {

// "SpriteAtlas/<Atlas>" paths, each once, in the order the text first names them. Text that is
// not JSON gives none (the template's own load reports it).
std::vector<std::string> TemplateAtlasPaths(std::string_view templateJson);

// The same for the packaged template at `path` ("Prefabs/UI/HomePageUI", read as ".json" or
// ".prefab.json"); "" or an unreadable file names none (its own load reports it).
std::vector<std::string> PackagedTemplateAtlasPaths(const std::string& path);

}  // namespace Core
