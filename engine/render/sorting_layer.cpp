/*
 * Holds one process-wide ordered list of layer names and turns a name into its signed distance
 * from "Default", so values read before SetLayers runs may differ from later ones.
 */
#include "engine/render/sorting_layer.h"

#include <algorithm>
#include <set>

#include "engine/core/log.h"

namespace Engine::SortingLayer {
namespace {
std::vector<std::string>& Table() {
    // Allocated once and never destroyed, so lookups made during static destruction still find the
    // table.
    static auto* table = new std::vector<std::string>{"Default"};
    return *table;
}
}  // namespace

void SetLayers(std::vector<std::string> backToFront) {
    std::vector<std::string> unique;
    for (auto& n : backToFront)
        if (std::find(unique.begin(), unique.end(), n) == unique.end()) unique.push_back(std::move(n));
    // GetLayerValueFromName measures from this entry, so the table must contain it.
    if (std::find(unique.begin(), unique.end(), "Default") == unique.end())
        unique.insert(unique.begin(), "Default");
    Table() = std::move(unique);
}

const std::vector<std::string>& layers() {
    return Table();
}

bool Exists(const std::string& name) {
    const auto& t = Table();
    return std::find(t.begin(), t.end(), name) != t.end();
}

int GetLayerValueFromName(const std::string& name) {
    const auto& t = Table();
    auto it = std::find(t.begin(), t.end(), name);
    auto def = std::find(t.begin(), t.end(), "Default");
    if (it == t.end()) {
        static auto* logged = new std::set<std::string>();
        if (logged->insert(name).second)
            Log::Warning("Render", Log::Cat("unknown sorting layer '", name, "'; it sorts as \"Default\""));
        return 0;
    }
    // With {"Back", "Default", "Front"} the values are -1, 0 and 1.
    return static_cast<int>(it - def);
}

}  // namespace Engine::SortingLayer
