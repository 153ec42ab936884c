#pragma once
// SkeletonData: the shared, read-only description of a skeletal character — bones, slots,
// skins, events and animations — read from our own JSON format ("<name>.skel.json").
//
// Format (all keys optional unless marked; angles in degrees, counter-clockwise; lengths in
// the skeleton's units — world units for SkeletonAnimation, scaled to pixels by SkeletonGraphic):
//   {
//     "version": 1,
//     "atlas": "girl",              // sprites come from this atlas: a file name beside the
//                                   // skeleton ("girl" -> "girl.atlas.json") or "bundle:name"
//     "bones": [                    // parents before children; the first bone is the root
//       {"name": "root"},           // name required and unique
//       {"name": "torso", "parent": "root", "x": 0, "y": 1.2, "rotation": 0, "scaleX": 1, "scaleY": 1}
//     ],
//     "slots": [                    // draw order = list order (first drawn first, at the back)
//       {"name": "torso", "bone": "torso", "attachment": "torso", "color": "#ffffffff"}
//     ],
//     "skins": {                    // skin -> slot -> attachment name -> what to draw
//       "default": {"torso": {"torso": {"sprite": "girl_torso", "x": 0, "y": 0, "rotation": 0,
//                                       "width": 1.0, "height": 2.0, "scaleX": 1, "scaleY": 1}}}
//     },
//     "events": {"step": {"int": 0, "float": 0, "string": ""}},   // names and default values
//     "animations": {
//       "walk": {
//         "duration": 1.0,          // default: the time of the last key or event
//         "bones": {"torso": {
//           "translate": [{"time": 0, "x": 0, "y": 0}, {"time": 0.5, "x": 0, "y": 0.1, "stepped": true}],
//           "rotate":    [{"time": 0, "angle": 5}],
//           "scale":     [{"time": 0, "x": 1, "y": 1}]}},
//         "slots": {"torso": {
//           "attachment": [{"time": 0, "name": "torso"}, {"time": 0.5, "name": null}],
//           "color":      [{"time": 0, "color": "#ffffffff"}]}},
//         "events": [{"time": 0.25, "name": "step", "int": 1, "float": 0.5, "string": "left"}]
//       }
//     }
//   }
// Colours: "#rrggbb", "#rrggbbaa" (the '#' optional) or [r, g, b, a] in 0..1.
// Timelines: translate adds to the setup position, rotate adds to the setup rotation, scale
// multiplies the setup scale. Keys are sorted by time when read. Before the first key the first
// key's value holds, after the last the last's; between keys values move linearly (angles as
// plain numbers: 350 -> 10 turns back through 180), or, after a key marked "stepped", hold
// until the next key. Attachment keys always hold (null hides the slot).
// Width/height default to the sprite's own size (pixels / pixels per unit); the sprite's pivot
// sits at (x, y) in the bone's space.
//
// Errors: text that is not JSON, or a structural fault (a bone without a name, a parent or
// bone that does not exist, a parent listed after its child, a wrong value type) fails the
// whole read with a message naming the place ("animations.walk.bones.arm.rotate[2].angle:
// expected number"). Unknown keys are ignored. An animation naming an unknown bone or slot, or
// an event not listed in "events", is logged and that timeline left out.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/core/vector.h"

namespace Engine {

class Sprite;
class SpriteAtlas;

struct BoneData {
    std::string name;
    int index = 0;
    int parent = -1;  // index of the parent bone, -1 for a root
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
};

struct SlotData {
    std::string name;
    int index = 0;
    int bone = 0;
    std::string attachment;  // shown in the setup pose; empty: nothing
    Color color = Color::white();
};

struct AttachmentData {
    std::string name;
    std::string spriteName;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    float width = -1, height = -1;   // < 0: the sprite's own size
    std::shared_ptr<Sprite> sprite;  // filled once the atlas is known (null: drawn as nothing)
};

struct SkinData {
    std::string name;
    // slot index -> attachment name -> attachment
    std::map<int, std::map<std::string, AttachmentData>> attachments;
    const AttachmentData* Find(int slot, const std::string& name) const;
};

struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

// One event as it fires: the definition's defaults overridden by the key.
struct SkeletonEvent {
    const EventData* data = nullptr;
    float time = 0;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    const std::string& name() const;
};

struct Vector2Key {
    float time = 0;
    Vector2 value;
    bool stepped = false;
};
struct FloatKey {
    float time = 0;
    float value = 0;
    bool stepped = false;
};
struct ColorKey {
    float time = 0;
    Color value;
    bool stepped = false;
};
struct AttachmentKey {
    float time = 0;
    std::string name;  // empty: no attachment
};

struct BoneTimeline {
    int bone = 0;
    std::vector<Vector2Key> translate;
    std::vector<FloatKey> rotate;
    std::vector<Vector2Key> scale;
};

struct SlotTimeline {
    int slot = 0;
    std::vector<AttachmentKey> attachment;
    std::vector<ColorKey> color;
};

struct AnimationData {
    std::string name;
    float duration = 0;
    std::vector<BoneTimeline> bones;
    std::vector<SlotTimeline> slots;
    std::vector<SkeletonEvent> events;  // sorted by time (ties keep file order)
};

// Values of a timeline at `time` (see the header comment for holds and steps).
Vector2 SampleKeys(const std::vector<Vector2Key>& keys, float time, Vector2 fallback);
float SampleKeys(const std::vector<FloatKey>& keys, float time, float fallback);
Color SampleKeys(const std::vector<ColorKey>& keys, float time, Color fallback);
// The name of the last key at or before `time`; nullptr before the first key.
const std::string* SampleKeys(const std::vector<AttachmentKey>& keys, float time);

class SkeletonData : public Object {
  public:
    // Finds a sprite by attachment sprite name (an atlas, a bundle, a test's own sprites).
    using SpriteSource = std::function<std::shared_ptr<Sprite>(const std::string& spriteName)>;

    struct ParseResult {
        std::shared_ptr<SkeletonData> data;  // null on failure
        std::string error;
    };
    static ParseResult Parse(std::string_view json, std::string name);
    // Reads "<path>" (a .skel.json file) and the atlas it names beside it; null (logged) on failure.
    static std::shared_ptr<SkeletonData> LoadFile(const std::string& path);

    const std::vector<BoneData>& bones() const { return bones_; }
    const std::vector<SlotData>& slots() const { return slots_; }
    const std::vector<SkinData>& skins() const { return skins_; }
    const std::vector<AnimationData>& animations() const { return animations_; }
    const std::vector<EventData>& events() const { return events_; }
    const std::string& atlasName() const { return atlas_; }

    int FindBone(std::string_view name) const;  // -1 when absent
    int FindSlot(std::string_view name) const;  // -1 when absent
    const SkinData* FindSkin(std::string_view name) const;
    const SkinData* defaultSkin() const { return FindSkin("default"); }
    const AnimationData* FindAnimation(std::string_view name) const;
    const EventData* FindEvent(std::string_view name) const;
    bool HasAnimation(std::string_view name) const { return FindAnimation(name) != nullptr; }
    // Seconds; -1 for an unknown animation.
    float AnimationDuration(std::string_view name) const;

    // Resolves every attachment's sprite now (a missing sprite is logged once and draws nothing).
    void ResolveSprites(const SpriteSource& source);
    void ResolveSprites(const SpriteAtlas& atlas);
    bool spritesResolved() const { return spritesResolved_; }
    // The atlas the sprites came from, kept alive with the data.
    void SetAtlas(std::shared_ptr<SpriteAtlas> atlas);
    const std::shared_ptr<SpriteAtlas>& atlas() const { return atlasAsset_; }
    // Main thread: resolves the sprites once, from the atlas set, else the one "atlas" names —
    // "bundle:name" through the asset resolver, a plain name through packaged Resources beside
    // the skeleton file. Without any atlas the attachments draw nothing (logged once).
    void EnsureSprites();
    // The packaged folder the data was loaded from ("Characters/"), for the atlas beside it.
    void SetSourceFolder(std::string folder) { sourceFolder_ = std::move(folder); }

  private:
    friend class SkeletonReader;
    std::vector<BoneData> bones_;
    std::vector<SlotData> slots_;
    std::vector<SkinData> skins_;
    std::vector<EventData> events_;
    std::vector<AnimationData> animations_;
    std::string atlas_;
    std::shared_ptr<SpriteAtlas> atlasAsset_;
    std::string sourceFolder_;
    bool spritesResolved_ = false;
};

}  // namespace Engine
