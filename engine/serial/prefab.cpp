#include "engine/serial/prefab.h"

#include "engine/core/log.h"
#include "engine/serial/asset_ref.h"
#include "engine/serial/tree_io.h"

ENGINE_ASSET_TYPE(Engine::Prefab, "Prefab")

namespace Engine {

Prefab::Prefab(std::unique_ptr<SceneObject> root, std::string sourceName)
    : Object(root->name()), root_(std::move(root)), sourceName_(std::move(sourceName)) {}

Prefab::~Prefab() = default;

Prefab::Result Prefab::FromJson(std::string_view text, std::string sourceName) {
    try {
        nlohmann::json j = detail::ParseJson(text, sourceName);
        auto roots = detail::ReadTrees({&j}, sourceName);
        return Result::Success(std::shared_ptr<Prefab>(new Prefab(std::move(roots.front()), std::move(sourceName))));
    } catch (const detail::LoadFailure& f) {
        Log::Error("Serial", f.message);
        return Result::Failure(f.message);
    } catch (const std::exception& e) {
        std::string message = Log::Cat(sourceName, ": ", e.what());
        Log::Error("Serial", message);
        return Result::Failure(message);
    }
}

Prefab::Result Prefab::FromFile(const std::string& path) {
    std::string text;
    if (!detail::ReadTextFile(path, text)) {
        std::string message = Log::Cat(path, ": cannot be read");
        Log::Error("Serial", message);
        return Result::Failure(message);
    }
    return FromJson(text, path);
}

std::shared_ptr<Prefab> Prefab::FromObject(const SceneObject& original, std::string sourceName) {
    detail::TreeCopy copy;
    auto root = detail::CopyObject(original, copy);
    detail::CopyFields(copy);
    return std::shared_ptr<Prefab>(new Prefab(std::move(root), sourceName.empty() ? original.name() : std::move(sourceName)));
}

std::string Prefab::ToJson(int indent) const { return Engine::ToJson(*root_, indent); }

std::string ToJson(const SceneObject& root, int indent) {
    return detail::WriteTrees({&root}).front().dump(indent);
}

}  // namespace Engine
