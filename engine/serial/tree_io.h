#pragma once
#include "engine/core/log.h"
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

// One way every file load ends: `build` returns the result, and any failure it throws (a
// LoadFailure with its place, or another exception) becomes one "Serial: " line and a failed
// result naming the source.
template <class Result, class Build>
Result GuardedLoad(const std::string& sourceName, Build&& build) {
    std::string message;
    try {
        return build();
    } catch (const LoadFailure& f) {
        message = f.message;
    } catch (const std::exception& e) {
        message = Log::Cat(sourceName, ": ", e.what());
    }
    Log::Error("Serial", message);
    return Result::Failure(message);
}

// Reads `path` and hands its text to `fromJson`; a file that cannot be read fails the same way.
template <class Result, class FromJson>
Result LoadFile(const std::string& path, FromJson&& fromJson) {
    std::string text;
    if (!ReadTextFile(path, text)) {
        std::string message = Log::Cat(path, ": cannot be read");
        Log::Error("Serial", message);
        return Result::Failure(message);
    }
    return fromJson(text, path);
}

}  // namespace Engine::detail
