// story_composer: stitches the story content into the one packaged story scene.
//
//   story_composer --base content/story/base.json --out Scenes/Story/Story.json LEVEL.json ...
//
// The base file is a scene file ({"scene": ..., "roots": [...]}) with one more top-level key,
// "compose", which says where the levels go and is left out of the output:
//   "compose": {
//     "iconParent": "StoryCanvas/Menu/MenuStory/Icons",      the icons' parent object
//     "iconList":  {"object": "StoryCanvas/Menu/MenuStory", "component": "StoryMenu",
//                   "field": "levelMenuIconArr"},            the list each icon's CanvasGroup joins
//     "levelLists": [{"object": ..., "component": ..., "field": ...}]   lists each level root joins
//   }
// A level file ("NN_name.json", NN two digits) holds two objects of the prefab format:
//   {"level": {...}, "icon": {...}}
// The levels are taken in file-name order. "level" becomes a root of the scene, after the base's
// roots; it should be inactive ("active": false) until its icon's step wakes it. Refs inside it
// start at its own name ("Level01_MusicBox/Box"), and may reach the base's objects by theirs
// ("StoryCanvas/HUD/..."). "icon" becomes the last child of the icon parent, so its own refs
// start at "<iconParent>/<icon name>" ("StoryCanvas/Menu/MenuStory/Icons/Icon01/...") and it
// names its level's root by the root's name. Icon k (from 1) of the menu is level k.
//
// Every fault (a file that is not JSON, a missing object or key, a name used twice, a list
// that is not there) stops the tool with a message naming the file, and no output is written:
// the build fails rather than package half a story. Deeper checks (refs, bindings, level
// numbers) are the content check's, which loads the written scene with the engine.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct Fault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

json ReadJson(const fs::path& path) {
    std::ifstream in(path);
    if (!in) throw Fault(path.string() + ": cannot be read");
    try {
        return json::parse(in);
    } catch (const json::parse_error& e) {
        throw Fault(path.string() + ": not JSON: " + e.what());
    }
}

std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> parts;
    std::stringstream ss(path);
    std::string part;
    while (std::getline(ss, part, '/')) parts.push_back(part);
    return parts;
}

// The object at `path` ("Root/A/B") among `roots`.
json& FindObject(json& roots, const std::string& path) {
    std::vector<std::string> parts = Split(path);
    if (parts.empty()) throw Fault("an empty object path");
    json* found = nullptr;
    for (json& root : roots)
        if (root.value("name", "") == parts[0]) found = &root;
    for (size_t i = 1; found && i < parts.size(); ++i) {
        json* next = nullptr;
        if (found->contains("children"))
            for (json& child : (*found)["children"])
                if (child.value("name", "") == parts[i]) next = &child;
        found = next;
    }
    if (!found) throw Fault("no object '" + path + "' in the base scene");
    return *found;
}

// The list field named by {"object", "component", "field"}.
json& FindList(json& roots, const json& where) {
    std::string object = where.value("object", "");
    std::string component = where.value("component", "");
    std::string field = where.value("field", "");
    json& obj = FindObject(roots, object);
    if (obj.contains("components"))
        for (json& c : obj["components"])
            if (c.value("type", "") == component) {
                if (!c.contains(field)) c[field] = json::array();
                if (!c[field].is_array())
                    throw Fault(object + " (" + component + "): '" + field + "' is not a list");
                return c[field];
            }
    throw Fault("no component " + component + " on '" + object + "' in the base scene");
}

void CheckObject(const json& o, const std::string& what, const fs::path& file) {
    if (!o.is_object() || !o.contains("name") || !o["name"].is_string() ||
        o["name"].get<std::string>().empty())
        throw Fault(file.string() + ": '" + what + "' must be an object with a name");
    if (o["name"].get<std::string>().find('/') != std::string::npos)
        throw Fault(file.string() + ": the " + what + "'s name may not hold '/'");
}

json Compose(const fs::path& basePath, std::vector<fs::path> levels) {
    json scene = ReadJson(basePath);
    if (!scene.is_object() || !scene.contains("roots") || !scene["roots"].is_array())
        throw Fault(basePath.string() + ": not a scene file (no \"roots\")");
    if (!scene.contains("compose")) throw Fault(basePath.string() + ": no \"compose\" section");
    json compose = scene["compose"];
    scene.erase("compose");
    json& roots = scene["roots"];

    std::string iconParentPath = compose.value("iconParent", "");
    FindObject(roots, iconParentPath);  // it must exist before any icon goes there
    FindList(roots, compose.at("iconList"));
    const json levelLists = compose.value("levelLists", json::array());
    for (const json& where : levelLists) FindList(roots, where);

    std::sort(levels.begin(), levels.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
    static const std::regex kName(R"(^[0-9]{2}_[A-Za-z0-9_]+\.json$)");
    for (const fs::path& file : levels) {
        if (!std::regex_match(file.filename().string(), kName))
            throw Fault(file.string() + ": a level file is named NN_name.json");
        json level = ReadJson(file);
        if (!level.is_object() || !level.contains("level") || !level.contains("icon"))
            throw Fault(file.string() + ": a level file holds \"level\" and \"icon\"");
        CheckObject(level["level"], "level", file);
        CheckObject(level["icon"], "icon", file);
        std::string rootName = level["level"]["name"];
        std::string iconName = level["icon"]["name"];
        for (const json& root : roots)
            if (root.value("name", "") == rootName)
                throw Fault(file.string() + ": another root is named '" + rootName + "' already");
        json& iconParent = FindObject(roots, iconParentPath);
        if (!iconParent.contains("children")) iconParent["children"] = json::array();
        for (const json& icon : iconParent["children"])
            if (icon.value("name", "") == iconName)
                throw Fault(file.string() + ": another icon is named '" + iconName + "' already");
        iconParent["children"].push_back(level["icon"]);
        FindList(roots, compose.at("iconList"))
            .push_back({{"ref", iconParentPath + "/" + iconName}, {"component", "CanvasGroup"}});
        for (const json& where : levelLists) FindList(roots, where).push_back({{"ref", rootName}});
        roots.push_back(level["level"]);
    }
    return scene;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path base, out;
    std::vector<fs::path> levels;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--base" && i + 1 < argc)
            base = argv[++i];
        else if (a == "--out" && i + 1 < argc)
            out = argv[++i];
        else
            levels.emplace_back(a);
    }
    if (base.empty() || out.empty()) {
        std::fprintf(stderr, "usage: story_composer --base BASE.json --out OUT.json [LEVEL.json ...]\n");
        return 2;
    }
    try {
        json scene = Compose(base, levels);
        if (!out.parent_path().empty()) fs::create_directories(out.parent_path());
        fs::path tmp = out;
        tmp += ".tmp";
        {
            std::ofstream o(tmp);
            o << scene.dump(1) << "\n";
            if (!o) throw Fault(tmp.string() + ": cannot be written");
        }
        fs::rename(tmp, out);
        std::printf("story_composer: %zu level(s) into %s\n", levels.size(), out.string().c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "story_composer: %s\n", e.what());
        return 1;
    }
}
