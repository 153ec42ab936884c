#pragma once
// Prefab: a template tree of objects read from JSON, copied into scenes by Instantiate.
//
// File format (one format for prefabs and scene files):
//   { "name": "Root", "active": true, "layer": 0, "tag": "Untagged",
//     "components": [ {"type": "Transform", "localPosition": [0, 1, 0]},
//                     {"type": "Button", "onClick": [{"target": "Root/Panel/Ok", "method": "OnOk"}]},
//                     {"type": "SpriteRenderer", "sprite": "Common:btn_bg", "color": [1, 1, 1, 1],
//                      "target": {"ref": "Root/Child"}, "other": {"ref": "Root/Child", "component":
//                      "Button"}} ],
//     "children": [ ...objects... ] }
//   name is required; active (true), layer (0), tag ("Untagged"), components and children are
//   optional. Every object has a transform: a plain Transform unless a component entry names a
//   Transform subclass (a RectTransform), which then takes its place; at most one transform
//   entry per object. Fields absent from the file keep the constructor's defaults.
//
// Field values: bool true/false; int a whole number; float/double any number; string a
//   string; Vector2/Vector2Int [x, y]; Vector3 [x, y, z]; Vector4 [x, y, z, w]; Rect
//   [x, y, width, height]; Color [r, g, b] or [r, g, b, a] (0..1) or "#RRGGBB"/"#RRGGBBAA";
//   enum an int or one of its registered names; object/component ref {"ref": "Root/A/B",
//   "component"?: "TypeName", "index"?: n} or null — a path inside the same file that starts
//   with the root's name (for Ref<Transform>/Ref<Component> the first fitting component of the
//   object, or the n-th of the named type); asset "bundle-or-folder:name" or null (see
//   asset_ref.h); PersistentEvent see persistent_call.h; std::vector<T> a JSON array of T.
//
// Errors: FromJson checks EVERYTHING before any object can reach a scene — JSON syntax (with
// line and column), unknown keys, unknown or abstract component types, unknown fields, wrong
// JSON types, ref paths that lead nowhere, a component a ref names that is not there. Any of
// these fails the whole load: a failed result naming the source and the place ("Root/Panel,
// component #2 (Button), field 'onClick'"), one "Serial: " log line, and nothing built is
// left anywhere. An asset ref that does not resolve is only logged (see asset_ref.h).
//
// A Prefab owns its template objects (detached: they never wake, run or draw) and the assets
// they hold. Loading builds components, so it runs on the main thread with a Runtime current;
// drop prefabs before that Runtime ends (a component's destructor may still reach it). The
// source name is only used in messages.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/serial/serial_result.h"

namespace Engine {

class Prefab final : public Object {
  public:
    using Result = SerialResult<std::shared_ptr<Prefab>>;

    static Result FromJson(std::string_view text, std::string sourceName);
    // Reads a file from disk (its path is the source name).
    static Result FromFile(const std::string& path);
    // A template copied from a live (or template) object now; refs into it are remapped to the
    // template's own objects, refs outside kept.
    static std::shared_ptr<Prefab> FromObject(const SceneObject& original, std::string sourceName = {});

    ~Prefab() override;
    // False for a prefab whose text failed to build (Resources and bundles hand such a one out
    // only after logging why; Instantiate of it gives nullptr).
    bool isValid() const { return root_ != nullptr; }
    const SceneObject& root() const { return *root_; }

    // For asset loaders, which read files on a worker thread: a prefab that holds its text
    // until BuildPending() builds it on the main thread.
    static std::shared_ptr<Prefab> Pending(std::string text, std::string sourceName);
    void BuildPending();
    const std::string& sourceName() const { return sourceName_; }
    // The template written back in the file format (pretty-printed with `indent` spaces, -1: one line).
    std::string ToJson(int indent = 2) const;

  private:
    Prefab(std::unique_ptr<SceneObject> root, std::string sourceName);
    Prefab() = default;
    std::unique_ptr<SceneObject> root_;
    std::string sourceName_;
    std::string pendingText_;
};

// Any object (live or template) in the file format. Refs to objects outside `root` are
// written as null (with a "Serial: " warning); assets as the ref they were resolved from.
std::string ToJson(const SceneObject& root, int indent = 2);

}  // namespace Engine
