/*
 * Creates template trees from JSON text, a file or an existing object, and writes trees back as
 * JSON. FromFile and BuildPending both go through FromJson, so parsing and error reporting are the
 * same for each. Asset loading takes two steps: Pending stores the text, and BuildPending later
 * turns it into objects.
 */
#include "engine/serial/prefab.h"

#include "engine/core/log.h"
#include "engine/serial/asset_ref.h"
#include "engine/serial/tree_io.h"
#include "engine/io/resources.h"

ENGINE_ASSET_TYPE(Engine::Prefab, "Prefab")

// Packaged and bundled prefabs: "<path>.prefab.json" or "<path>.json". The text is read on the
// loader's thread and built into objects on the main thread.
ENGINE_ON_LOAD {
    Engine::Resources::RegisterLoader<Engine::Prefab>(
        {".prefab.json", ".json"},
        [](const Engine::Bytes& bytes, const std::string& path) {
            return Engine::Prefab::Pending(std::string(bytes.begin(), bytes.end()), path);
        },
        [](Engine::Prefab& prefab) { prefab.BuildPending(); });
}

namespace Engine {

// `root` must not be null: its name is read for the Object base, which is initialized before root_
// takes the pointer.
Prefab::Prefab(std::unique_ptr<SceneObject> root, std::string sourceName)
    : Object(root->name()), root_(std::move(root)), sourceName_(std::move(sourceName)) {}

Prefab::~Prefab() = default;

Prefab::Result Prefab::FromJson(std::string_view text, std::string sourceName) {
    return detail::GuardedLoad<Result>(sourceName, [&] {
        nlohmann::json j = detail::ParseJson(text, sourceName);
        // One document goes in, so the front of the result is its tree.
        auto roots = detail::ReadTrees({&j}, sourceName);
        return Result::Success(std::shared_ptr<Prefab>(new Prefab(std::move(roots.front()), sourceName)));
    });
}

Prefab::Result Prefab::FromFile(const std::string& path) {
    return detail::LoadFile<Result>(
        path, [](const std::string& text, const std::string& p) { return FromJson(text, p); });
}

std::shared_ptr<Prefab> Prefab::FromObject(const SceneObject& original, std::string sourceName) {
    detail::TreeCopy copy;
    auto root = detail::CopyObject(original, copy);
    detail::CopyFields(copy);
    return std::shared_ptr<Prefab>(
        new Prefab(std::move(root), sourceName.empty() ? original.name() : std::move(sourceName)));
}

// The result is invalid and has no template until BuildPending succeeds.
std::shared_ptr<Prefab> Prefab::Pending(std::string text, std::string sourceName) {
    std::shared_ptr<Prefab> p(new Prefab());
    p->pendingText_ = std::move(text);
    p->sourceName_ = std::move(sourceName);
    return p;
}

void Prefab::BuildPending() {
    if (root_ || pendingText_.empty()) return;
    std::string text = std::move(pendingText_);
    // A moved-from string has no guaranteed content. Clearing it makes a second BuildPending
    // return early, even after a failed build.
    pendingText_.clear();
    Result built = FromJson(text, sourceName_);
    if (!built.ok()) return;  // FromJson logged why; the prefab stays invalid
    // Takes the tree out of the temporary prefab, which is then dropped without it. The name is
    // set here because Pending had no root to take it from.
    root_ = std::move(built.value()->root_);
    SetName(root_->name());
}

std::string Prefab::ToJson(int indent) const {
    return root_ ? Engine::ToJson(*root_, indent) : std::string();
}

std::string ToJson(const SceneObject& root, int indent) {
    return detail::WriteTrees({&root}).front().dump(indent);
}

}  // namespace Engine
