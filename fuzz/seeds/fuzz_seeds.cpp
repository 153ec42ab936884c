// fuzz_seeds CONTENT_DIR OUT_DIR: writes each fuzz target's seeds, made from the packaged
// content, into OUT_DIR/<target>/ (the folder is emptied first, so a removed file leaves no
// stale seed). Every output depends only on the content, so the seeds are the same each time.
//   config         the packaged configuration files and the characters' match lists
//   language       the packaged language table
//   character      each character's description
//   prefab         the packaged prefabs and tool templates, each character's template
//   scene          each of those prefabs as the one root of a scene file
//   bundle         per character a small bundle (template, description, match lists and two
//                  one-sprite atlases), and one of the tool animations
//   task_progress  a saved task per character: a task of its match lists and its plan's tools
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/io/bundle_writer.h"
#include "engine/render/image_codec.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

Engine::Bytes ToBytes(const std::string& s) {
    return Engine::Bytes(s.begin(), s.end());
}

// Every regular file below `dir` whose name ends with `suffix`, in name order.
std::vector<fs::path> FilesBelow(const fs::path& dir, const std::string& suffix) {
    std::vector<fs::path> files;
    if (!fs::is_directory(dir)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.size() >= suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A seed's file name: the path below the content folder with '/' as '_'.
std::string SeedName(const fs::path& content, const fs::path& file) {
    std::string name = fs::relative(file, content).generic_string();
    for (char& c : name)
        if (c == '/') c = '_';
    return name;
}

// A one-page atlas of one 4 x 4 sprite.
bool AddAtlas(Engine::BundleWriter& w, const std::string& atlasName, const std::string& sprite) {
    Engine::ImageCodec::Image image;
    image.width = image.height = 4;
    image.pixels.assign(4 * 4 * 4, 200);
    nlohmann::json atlas = {
        {"pages", {atlasName + "_0.png"}},
        {"sprites", nlohmann::json::array({{{"name", sprite}, {"page", 0}, {"rect", {0, 0, 4, 4}}}})}};
    return w.AddAsset(atlasName, "SpriteAtlas", atlasName + ".atlas.json", ToBytes(atlas.dump())) &&
           w.AddFile(atlasName + "_0.png", Engine::ImageCodec::EncodePng(image));
}

bool WriteBundle(const Engine::BundleWriter& w, const fs::path& path) {
    std::string error;
    if (w.WriteFile(path.string(), &error)) return true;
    std::fprintf(stderr, "fuzz_seeds: %s: %s\n", path.string().c_str(), error.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds CONTENT_DIR OUT_DIR\n");
        return 2;
    }
    const fs::path content = argv[1];
    const fs::path out = argv[2];
    const fs::path packaged = content / "packaged";
    const fs::path characters = content / "characters";
    std::error_code ec;
    fs::remove_all(out, ec);
    for (const char* target :
         {"config", "language", "character", "prefab", "scene", "bundle", "task_progress"})
        fs::create_directories(out / target);

    bool ok = true;
    auto copy = [&](const fs::path& file, const char* target) {
        ok = WriteAll(out / target / SeedName(content, file), ReadAll(file)) && ok;
    };

    for (const fs::path& file : FilesBelow(packaged / "Local", ".json")) copy(file, "config");
    for (const fs::path& file : FilesBelow(packaged / "Local", ".txt")) copy(file, "language");

    std::vector<fs::path> prefabs = FilesBelow(packaged / "Prefabs", ".json");
    for (const fs::path& file : FilesBelow(packaged / "Tool", ".json")) prefabs.push_back(file);

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(characters))
        if (entry.is_directory() && fs::exists(entry.path() / (entry.path().filename().string() + ".json")))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());

    for (const std::string& name : names) {
        const fs::path dir = characters / name;
        const fs::path prefab = dir / (name + ".prefab.json");
        const fs::path desc = dir / (name + ".json");
        const fs::path tasks = dir / ("RoleTaskConfig_" + name + ".json");
        copy(desc, "character");
        if (fs::exists(tasks)) copy(tasks, "config");
        if (fs::exists(prefab)) prefabs.push_back(prefab);

        Engine::BundleWriter w(name);
        bool added = w.AddAsset(name, "TextAsset", name + ".json", ToBytes(ReadAll(desc))) &&
                     AddAtlas(w, name, "skin") && AddAtlas(w, "icon_" + name, "icon");
        if (fs::exists(prefab))
            added = added && w.AddAsset(name, "Prefab", name + ".prefab.json", ToBytes(ReadAll(prefab)));
        if (fs::exists(tasks))
            added = added && w.AddAsset("RoleTaskConfig_" + name + ".json", "TextAsset",
                                        "RoleTaskConfig_" + name + ".json", ToBytes(ReadAll(tasks)));
        ok = added && WriteBundle(w, out / "bundle" / (name + ".ab")) && ok;

        // The saved task: the first task of the match lists, a score for each tool of the plan.
        nlohmann::ordered_json progress;
        int taskIndex = 1;
        if (fs::exists(tasks)) {
            nlohmann::json list = nlohmann::json::parse(ReadAll(tasks), nullptr, false);
            if (list.is_array() && !list.empty() && list[0].contains("taskIndex") &&
                list[0]["taskIndex"].is_number_integer())
                taskIndex = list[0]["taskIndex"].get<int>();
        }
        progress["taskIndex"] = taskIndex;
        progress["bgIndex"] = 0;
        progress["roleName"] = name;
        progress["allScore"] = nlohmann::ordered_json::array();
        nlohmann::json plan = nlohmann::json::parse(ReadAll(desc), nullptr, false);
        int score = 100;
        if (plan.is_object() && plan.contains("levels") && plan["levels"].is_array())
            for (const auto& level : plan["levels"]) {
                if (!level.is_string()) continue;
                const std::string entry = level.get<std::string>();
                progress["allScore"].push_back(
                    {{"name", entry.substr(0, entry.find(','))}, {"score", score}});
                score = score > 60 ? score - 10 : 100;
            }
        ok = WriteAll(out / "task_progress" / (name + ".json"), progress.dump()) && ok;
    }

    for (const fs::path& file : prefabs) {
        copy(file, "prefab");
        ok = WriteAll(out / "scene" / SeedName(content, file),
                      "{\"scene\": \"Seed\", \"roots\": [" + ReadAll(file) + "]}") &&
             ok;
    }

    // One tool animation, with the atlas it names left out (a load that finds no atlas).
    std::vector<fs::path> skeletons = FilesBelow(packaged / "SpriteAtlas", ".skel.json");
    if (!skeletons.empty()) {
        Engine::BundleWriter w("tools");
        const std::string stem = skeletons.front().filename().string();
        const std::string asset = stem.substr(0, stem.size() - std::string(".skel.json").size());
        ok = w.AddAsset(asset, "SkeletonData", stem, ToBytes(ReadAll(skeletons.front()))) &&
             WriteBundle(w, out / "bundle" / "tools.ab") && ok;
    }
    return ok ? 0 : 1;
}
