#pragma once
// Internal to engine/serial: reading object trees from JSON, writing them back, and the deep
// copy shared by Instantiate, Prefab and SceneFile.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/scene_object.h"
#include "engine/serial/component_registry.h"
#include "engine/serial/field_value.h"

namespace Engine::detail {

// Thrown inside the reader on the first problem; caught at the public entry points.
struct LoadFailure {
    std::string message;  // "<source>: <place>: <what>"
};

// Parses `text`; a syntax error fails with the line and column it was found at.
nlohmann::json ParseJson(std::string_view text, const std::string& source);

// Builds detached trees from an array of object descriptions (a prefab passes one). Ref paths
// start at a root's name. Nothing built survives a failure.
std::vector<std::unique_ptr<SceneObject>> ReadTrees(const std::vector<const nlohmann::json*>& roots,
                                                    const std::string& source);

// Writes trees in the file format; refs between them are written as paths.
std::vector<nlohmann::json> WriteTrees(const std::vector<const SceneObject*>& roots);

// Deep copy: CopyObject builds the structure (objects, transforms, components) and records
// original -> copy; CopyFields then copies every described field with the full map in hand.
struct TreeCopy {
    struct Pair {
        const Component* from;
        Component* to;
        const ComponentType* type;
    };
    RefRemap remap;
    std::vector<Pair> pairs;
};
std::unique_ptr<SceneObject> CopyObject(const SceneObject& original, TreeCopy& copy);
void CopyFields(const TreeCopy& copy);

// Reads a whole file; false when it cannot be read.
bool ReadTextFile(const std::string& path, std::string& out);

}  // namespace Engine::detail
