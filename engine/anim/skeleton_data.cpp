/*
 * Turns skeleton JSON into a SkeletonData, samples its timelines, and ties its attachments to
 * sprites. Parse hands the parsed document to a SkeletonReader, which fills the data section by
 * section and throws on a structural fault; Parse turns that throw into an error string, so
 * callers see a null pointer and a message. Sections refer to each other by name in the text and
 * by index or pointer once read, which is why the reading order matters. Sprites come later:
 * LoadFile sets an atlas found beside the file, otherwise EnsureSprites finds one on first use,
 * and both end in ResolveSprites, which sets the flag that stops EnsureSprites from working again.
 */
#include "engine/anim/skeleton_data.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/io/resources.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_atlas.h"
#include "engine/serial/asset_ref.h"

namespace Engine {

using Json = nlohmann::json;

// ---- sampling --------------------------------------------------------------------------------

namespace {

// Index of the last key at or before `time` (keys sorted, non-empty); -1 before the first.
template <class K>
int KeyAt(const std::vector<K>& keys, float time) {
    // upper_bound finds the first key strictly after `time`, so one step back is the key in force.
    // With keys at 0, 0.5, 0.5 and 1, time 0.5 gives position 3 and so index 2: of keys sharing a
    // time, the last one wins.
    auto it =
        std::upper_bound(keys.begin(), keys.end(), time, [](float t, const K& k) { return t < k.time; });
    return static_cast<int>(it - keys.begin()) - 1;
}

// Shared by the Vector2, float and Color overloads below, which differ only in the lerp they pass.
// K needs `time`, `value` and `stepped`, and the keys must already be sorted by time, as ReadKeys
// leaves them.
template <class K, class V, class Lerp>
V Sample(const std::vector<K>& keys, float time, V fallback, Lerp lerp) {
    // The fallback serves only a timeline without keys; before the first key of a non-empty one,
    // that key's value is used instead.
    if (keys.empty()) return fallback;
    int i = KeyAt(keys, time);
    if (i < 0) return keys.front().value;
    // The last key has no successor to blend towards, so it holds like a stepped one. This test
    // must come before keys[i + 1] is read.
    if (i + 1 >= static_cast<int>(keys.size()) || keys[i].stepped) return keys[i].value;
    const K& a = keys[i];
    const K& b = keys[i + 1];
    float span = b.time - a.time;
    // For keys at 0.5 and 1.0 and time 0.75, span is 0.5 and f is 0.25 / 0.5 = 0.5. The test on
    // span keeps a zero out of the division.
    float f = span > 0 ? (time - a.time) / span : 1.0f;
    return lerp(a.value, b.value, f);
}

}  // namespace

// The unclamped lerp is enough here, because Sample only blends between two keys that enclose
// `time`, which keeps f within 0..1.
Vector2 SampleKeys(const std::vector<Vector2Key>& keys, float time, Vector2 fallback) {
    return Sample(keys, time, fallback,
                  [](Vector2 a, Vector2 b, float f) { return Vector2::LerpUnclamped(a, b, f); });
}
float SampleKeys(const std::vector<FloatKey>& keys, float time, float fallback) {
    return Sample(keys, time, fallback,
                  [](float a, float b, float f) { return Mathf::LerpUnclamped(a, b, f); });
}
Color SampleKeys(const std::vector<ColorKey>& keys, float time, Color fallback) {
    return Sample(keys, time, fallback,
                  [](Color a, Color b, float f) { return Color::LerpUnclamped(a, b, f); });
}
// Returns a pointer so that callers can tell "no key applies yet" (null) from "a key hides the
// slot" (a pointer to an empty name). It points into `keys` and is good only while that vector is
// unchanged.
const std::string* SampleKeys(const std::vector<AttachmentKey>& keys, float time) {
    if (keys.empty()) return nullptr;
    int i = KeyAt(keys, time);
    return i < 0 ? nullptr : &keys[i].name;
}

// Null means either that this skin has nothing for the slot or that the slot has no attachment of
// that name. The result points into the skin's own map, so it must not outlive the skin.
const AttachmentData* SkinData::Find(int slot, const std::string& name) const {
    auto s = attachments.find(slot);
    if (s == attachments.end()) return nullptr;
    auto a = s->second.find(name);
    return a == s->second.end() ? nullptr : &a->second;
}

const std::string& SkeletonEvent::name() const {
    // A static string, because the function returns a reference and needs something that outlives
    // the call when the event has no definition.
    static const std::string none;
    return data ? data->name : none;
}

// ---- reading -----------------------------------------------------------------------------------

struct SkeletonParseError {
    // Already includes the path to the faulty place. The type does not derive from std::exception,
    // so Parse needs a separate catch for it.
    std::string message;
};

// Walks the document keeping the path for messages: "animations.walk.bones.arm.rotate[2]".
class SkeletonReader {
  public:
    // Keeps a reference to `data`, which must outlive the reader. The name is used only to label
    // warnings.
    SkeletonReader(SkeletonData& data, std::string name) : d_(data), name_(std::move(name)) {}

    // The order is a dependency chain: slots look up bones, skins look up slots, and animations
    // look up bones, slots and events. Moving a section ahead of one it needs would make its names
    // appear unknown.
    void Read(const Json& root) {
        if (!root.is_object()) Fail("expected an object");
        ReadAtlas(root);
        ReadBones(root);
        ReadSlots(root);
        ReadSkins(root);
        ReadEvents(root);
        ReadAnimations(root);
    }

  private:
    // Adds one part to path_ for as long as the object lives. Declared as a local at each level of
    // the document, it takes the part off again on return, on `continue` and when Fail throws, so
    // the path always matches the nesting.
    struct Scope {
        SkeletonReader& r;
        Scope(SkeletonReader& reader, std::string part) : r(reader) { r.path_.push_back(std::move(part)); }
        ~Scope() { r.path_.pop_back(); }
    };

    std::string Path() const {
        std::string p;
        for (const auto& part : path_) {
            // Index parts attach without a dot: "bones", "[2]", "name" become "bones[2].name". An
            // empty key is fine too, since part[0] of an empty std::string reads its terminating
            // zero.
            if (!p.empty() && part[0] != '[') p += '.';
            p += part;
        }
        return p.empty() ? "(top level)" : p;
    }
    // The message is put together before the throw, while the Scopes are still alive; during
    // unwinding they empty path_. Being noreturn lets the checks below carry on without a return
    // after it.
    [[noreturn]] void Fail(const std::string& what) const { throw SkeletonParseError{Path() + ": " + what}; }
    // For faults that cost only one entry: the caller logs and skips it, and reading goes on.
    void Warn(const std::string& what) const {
        Log::Warning("Skeleton", Log::Cat(name_, ": ", Path(), ": ", what));
    }

    void ReadAtlas(const Json& root) {
        if (auto it = root.find("atlas"); it != root.end() && !it->is_null()) {
            Scope s(*this, "atlas");
            // Only the name is stored. Which forms of it are accepted is decided where the atlas
            // is loaded, in LoadFile and EnsureSprites.
            d_.atlas_ = String(*it);
        }
    }

    // Typed values ------------------------------------------------------------------------
    float Number(const Json& v) const {
        if (!v.is_number()) Fail("expected number");
        return v.get<float>();
    }
    int Integer(const Json& v) const {
        // A number written with a fraction part still passes when it is whole: 2.0 is read as 2,
        // while 2.5 fails.
        if (!v.is_number_integer() &&
            !(v.is_number() && v.get<double>() == static_cast<int>(v.get<double>())))
            Fail("expected integer");
        return static_cast<int>(v.get<double>());
    }
    std::string String(const Json& v) const {
        if (!v.is_string()) Fail("expected string");
        return v.get<std::string>();
    }
    bool Bool(const Json& v) const {
        if (!v.is_boolean()) Fail("expected true or false");
        return v.get<bool>();
    }
    // Like the other Opt helpers, treats a null value the same as an absent key. The Scope is
    // opened only once there is a value, so a wrong type is reported under the key itself.
    float OptNumber(const Json& obj, const char* key, float fallback) {
        auto it = obj.find(key);
        if (it == obj.end() || it->is_null()) return fallback;
        Scope s(*this, key);
        return Number(*it);
    }
    std::string OptString(const Json& obj, const char* key) {
        auto it = obj.find(key);
        if (it == obj.end() || it->is_null()) return {};
        Scope s(*this, key);
        return String(*it);
    }
    bool OptBool(const Json& obj, const char* key) {
        auto it = obj.find(key);
        if (it == obj.end() || it->is_null()) return false;
        Scope s(*this, key);
        return Bool(*it);
    }
    std::string RequiredString(const Json& obj, const char* key) {
        auto it = obj.find(key);
        // Opened before the check, unlike in the Opt helpers, so that "missing" is reported with
        // the name of the absent key.
        Scope s(*this, key);
        if (it == obj.end() || it->is_null()) Fail("missing");
        std::string v = String(*it);
        if (v.empty()) Fail("must not be empty");
        return v;
    }
    Color ColorValue(const Json& v) const {
        if (v.is_array()) {
            if (v.size() < 3 || v.size() > 4) Fail("expected [r, g, b] or [r, g, b, a]");
            // Alpha starts at 1 and is overwritten only by a fourth number, so [r, g, b] is
            // opaque.
            float c[4] = {0, 0, 0, 1};
            for (size_t i = 0; i < v.size(); ++i) {
                if (!v[i].is_number()) Fail("expected numbers in the colour");
                c[i] = v[i].get<float>();
            }
            return {c[0], c[1], c[2], c[3]};
        }
        if (!v.is_string()) Fail("expected colour (\"#rrggbbaa\" or [r, g, b, a])");
        std::string s = v.get<std::string>();
        if (!s.empty() && s[0] == '#') s.erase(0, 1);
        // Length and digits are checked first, so each two-character piece handed to strtol below
        // is a complete hex number.
        if ((s.size() != 6 && s.size() != 8) ||
            s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            Fail("expected colour \"#rrggbb\" or \"#rrggbbaa\"");
        // Reads the two digits at position i as 0..255 and scales to 0..1. "#ff8000" loses its
        // '#', then gives 255/255 = 1, 128/255 = about 0.502 and 0, with alpha 1 because there are
        // only six digits.
        auto byte = [&](size_t i) {
            return static_cast<float>(std::strtol(s.substr(i, 2).c_str(), nullptr, 16)) / 255.0f;
        };
        return {byte(0), byte(2), byte(4), s.size() == 8 ? byte(6) : 1.0f};
    }
    Color OptColor(const Json& obj, const char* key, Color fallback) {
        auto it = obj.find(key);
        if (it == obj.end() || it->is_null()) return fallback;
        Scope s(*this, key);
        return ColorValue(*it);
    }
    // Null means "nothing to read"; a value of the wrong type fails instead of being skipped. The
    // pointer refers into the parsed document, which Parse keeps alive for the whole read.
    const Json* OptArray(const Json& obj, const char* key) {
        auto it = obj.find(key);
        if (it == obj.end() || it->is_null()) return nullptr;
        if (!it->is_array()) {
            Scope s(*this, key);
            Fail("expected array");
        }
        return &*it;
    }
    const Json* OptObject(const Json& obj, const char* key) {
        auto it = obj.find(key);
        if (it == obj.end() || it->is_null()) return nullptr;
        if (!it->is_object()) {
            Scope s(*this, key);
            Fail("expected object");
        }
        return &*it;
    }
    void ExpectObject(const Json& v) const {
        if (!v.is_object()) Fail("expected object");
    }

    // Sections ----------------------------------------------------------------------------
    void ReadBones(const Json& root) {
        const Json* bones = OptArray(root, "bones");
        if (!bones) return;
        Scope s(*this, "bones");
        for (size_t i = 0; i < bones->size(); ++i) {
            Scope e(*this, "[" + std::to_string(i) + "]");
            const Json& b = (*bones)[i];
            ExpectObject(b);
            BoneData bone;
            bone.name = RequiredString(b, "name");
            if (d_.FindBone(bone.name) >= 0) Fail("bone '" + bone.name + "' is listed twice");
            // The index equals the bone's position in bones_, so an index returned by FindBone can
            // be used directly on that vector.
            bone.index = static_cast<int>(d_.bones_.size());
            std::string parent = OptString(b, "parent");
            if (!parent.empty()) {
                // The bone being read is not in bones_ yet, so only earlier bones can be found. A
                // parent's index is therefore always smaller than its child's, which rules out
                // cycles and lets a single forward pass visit parents first. Without a parent the
                // field keeps its -1.
                bone.parent = d_.FindBone(parent);
                if (bone.parent < 0) {
                    Scope p(*this, "parent");
                    Fail("no bone '" + parent + "' before this one");
                }
            }
            bone.x = OptNumber(b, "x", 0);
            bone.y = OptNumber(b, "y", 0);
            bone.rotation = OptNumber(b, "rotation", 0);
            bone.scaleX = OptNumber(b, "scaleX", 1);
            bone.scaleY = OptNumber(b, "scaleY", 1);
            d_.bones_.push_back(std::move(bone));
        }
    }

    void ReadSlots(const Json& root) {
        const Json* slots = OptArray(root, "slots");
        if (!slots) return;
        Scope s(*this, "slots");
        for (size_t i = 0; i < slots->size(); ++i) {
            Scope e(*this, "[" + std::to_string(i) + "]");
            const Json& j = (*slots)[i];
            ExpectObject(j);
            SlotData slot;
            slot.name = RequiredString(j, "name");
            if (d_.FindSlot(slot.name) >= 0) Fail("slot '" + slot.name + "' is listed twice");
            // Position in the list, which is also the draw order, so slots_ must not be reordered
            // after reading.
            slot.index = static_cast<int>(d_.slots_.size());
            std::string bone = RequiredString(j, "bone");
            slot.bone = d_.FindBone(bone);
            if (slot.bone < 0) {
                Scope b(*this, "bone");
                Fail("no bone '" + bone + "'");
            }
            // Not checked against the skins, which are read after the slots.
            slot.attachment = OptString(j, "attachment");
            slot.color = OptColor(j, "color", Color::white());
            d_.slots_.push_back(std::move(slot));
        }
    }

    void ReadSkins(const Json& root) {
        const Json* skins = OptObject(root, "skins");
        if (!skins) return;
        Scope s(*this, "skins");
        // The library's default object type is sorted by key, so skins arrive in name order and
        // not in file order. The same holds for events and animations, which are best found by
        // name and not by position.
        for (auto& [skinName, slots] : skins->items()) {
            Scope k(*this, skinName);
            ExpectObject(slots);
            SkinData skin;
            skin.name = skinName;
            for (auto& [slotName, attachments] : slots.items()) {
                Scope sl(*this, slotName);
                ExpectObject(attachments);
                int slot = d_.FindSlot(slotName);
                if (slot < 0) {
                    // Drops this slot's attachments only; the rest of the skin is still read.
                    Warn("no slot of that name; left out");
                    continue;
                }
                for (auto& [attachmentName, a] : attachments.items()) {
                    Scope at(*this, attachmentName);
                    ExpectObject(a);
                    AttachmentData att;
                    att.name = attachmentName;
                    att.spriteName = OptString(a, "sprite");
                    // Without a "sprite" entry the attachment's own name doubles as the sprite
                    // name, so an empty object is a valid attachment.
                    if (att.spriteName.empty()) att.spriteName = attachmentName;
                    att.x = OptNumber(a, "x", 0);
                    att.y = OptNumber(a, "y", 0);
                    att.rotation = OptNumber(a, "rotation", 0);
                    att.scaleX = OptNumber(a, "scaleX", 1);
                    att.scaleY = OptNumber(a, "scaleY", 1);
                    // Stays negative when not given, because the sprite that supplies the default
                    // size is not known while parsing.
                    att.width = OptNumber(a, "width", -1);
                    att.height = OptNumber(a, "height", -1);
                    skin.attachments[slot][attachmentName] = std::move(att);
                }
            }
            d_.skins_.push_back(std::move(skin));
        }
    }

    void ReadEvents(const Json& root) {
        const Json* events = OptObject(root, "events");
        if (!events) return;
        Scope s(*this, "events");
        for (auto& [name, e] : events->items()) {
            Scope k(*this, name);
            EventData ev;
            ev.name = name;
            // A null definition is allowed and declares the event with default values only.
            if (!e.is_null()) {
                ExpectObject(e);
                if (auto it = e.find("int"); it != e.end() && !it->is_null()) {
                    Scope i(*this, "int");
                    ev.intValue = Integer(*it);
                }
                ev.floatValue = OptNumber(e, "float", 0);
                ev.stringValue = OptString(e, "string");
            }
            // events_ may move its elements while it grows, so pointers into it are taken only
            // later, when the animations are read.
            d_.events_.push_back(std::move(ev));
        }
    }

    // Reads one named timeline into sorted keys. The time is handled here and `readValue` fills in
    // whatever else the key type has; it runs inside the key's Scope, so its errors name the exact
    // key. A missing timeline gives an empty vector.
    template <class K, class F>
    std::vector<K> ReadKeys(const Json& timelines, const char* key, F readValue) {
        std::vector<K> keys;
        const Json* arr = OptArray(timelines, key);
        if (!arr) return keys;
        Scope s(*this, key);
        for (size_t i = 0; i < arr->size(); ++i) {
            Scope e(*this, "[" + std::to_string(i) + "]");
            const Json& k = (*arr)[i];
            ExpectObject(k);
            K out;
            out.time = OptNumber(k, "time", 0);
            if (out.time < 0) Fail("time must not be negative");
            readValue(k, out);
            keys.push_back(std::move(out));
        }
        // Stable, so keys with equal times keep file order. Two keys at 0.5 with values 1 and 2
        // make a jump: the value moves towards 1 until just before 0.5 and is 2 from 0.5 on, since
        // KeyAt picks the later one.
        std::stable_sort(keys.begin(), keys.end(), [](const K& a, const K& b) { return a.time < b.time; });
        return keys;
    }

    void ReadAnimations(const Json& root) {
        const Json* anims = OptObject(root, "animations");
        if (!anims) return;
        Scope s(*this, "animations");
        for (auto& [name, a] : anims->items()) {
            Scope k(*this, name);
            ExpectObject(a);
            AnimationData anim;
            anim.name = name;
            float last = 0;
            // Collects the latest time over all the kept timelines and events, as the default
            // duration.
            auto seen = [&](float t) { last = std::max(last, t); };
            if (const Json* bones = OptObject(a, "bones")) {
                Scope b(*this, "bones");
                for (auto& [boneName, t] : bones->items()) {
                    Scope bn(*this, boneName);
                    ExpectObject(t);
                    int bone = d_.FindBone(boneName);
                    if (bone < 0) {
                        Warn("no bone of that name; timeline left out");
                        // Skipped before its keys are read, so they are not checked and do not
                        // lengthen the animation.
                        continue;
                    }
                    BoneTimeline tl;
                    tl.bone = bone;
                    tl.translate = ReadKeys<Vector2Key>(t, "translate", [&](const Json& j, Vector2Key& key) {
                        // An axis left out means no offset, because translation adds to the setup
                        // position.
                        key.value = {OptNumber(j, "x", 0), OptNumber(j, "y", 0)};
                        key.stepped = OptBool(j, "stepped");
                    });
                    tl.rotate = ReadKeys<FloatKey>(t, "rotate", [&](const Json& j, FloatKey& key) {
                        key.value = OptNumber(j, "angle", 0);
                        key.stepped = OptBool(j, "stepped");
                    });
                    tl.scale = ReadKeys<Vector2Key>(t, "scale", [&](const Json& j, Vector2Key& key) {
                        // Here an axis left out must be 1, not 0, because scale multiplies: {"x":
                        // 2} doubles the width and leaves the height alone.
                        key.value = {OptNumber(j, "x", 1), OptNumber(j, "y", 1)};
                        key.stepped = OptBool(j, "stepped");
                    });
                    for (auto& key : tl.translate) seen(key.time);
                    for (auto& key : tl.rotate) seen(key.time);
                    for (auto& key : tl.scale) seen(key.time);
                    anim.bones.push_back(std::move(tl));
                }
            }
            if (const Json* slots = OptObject(a, "slots")) {
                Scope sl(*this, "slots");
                for (auto& [slotName, t] : slots->items()) {
                    Scope sn(*this, slotName);
                    ExpectObject(t);
                    int slot = d_.FindSlot(slotName);
                    if (slot < 0) {
                        Warn("no slot of that name; timeline left out");
                        continue;
                    }
                    SlotTimeline tl;
                    tl.slot = slot;
                    // A null or absent name becomes an empty string, which is the key that hides
                    // the slot. These keys have no "stepped" because names cannot be blended.
                    tl.attachment = ReadKeys<AttachmentKey>(
                        t, "attachment",
                        [&](const Json& j, AttachmentKey& key) { key.name = OptString(j, "name"); });
                    tl.color = ReadKeys<ColorKey>(t, "color", [&](const Json& j, ColorKey& key) {
                        key.value = OptColor(j, "color", Color::white());
                        key.stepped = OptBool(j, "stepped");
                    });
                    for (auto& key : tl.attachment) seen(key.time);
                    for (auto& key : tl.color) seen(key.time);
                    anim.slots.push_back(std::move(tl));
                }
            }
            if (const Json* events = OptArray(a, "events")) {
                Scope ev(*this, "events");
                for (size_t i = 0; i < events->size(); ++i) {
                    Scope e(*this, "[" + std::to_string(i) + "]");
                    const Json& j = (*events)[i];
                    ExpectObject(j);
                    std::string evName = RequiredString(j, "name");
                    // The pointer is kept in the fired event and refers into this SkeletonData's
                    // events_, so the event must not be used after the data is gone.
                    const EventData* data = d_.FindEvent(evName);
                    if (!data) {
                        Warn("no event '" + evName + "' in \"events\"; left out");
                        continue;
                    }
                    SkeletonEvent fired;
                    fired.data = data;  // "events" is read before the animations and never changes after
                    fired.time = OptNumber(j, "time", 0);
                    if (fired.time < 0) Fail("time must not be negative");
                    // Starts from the definition and replaces only what the key gives: with a
                    // default of 3, a key without "int" fires 3 and a key with "int": 0 fires 0.
                    fired.intValue = data->intValue;
                    if (auto it = j.find("int"); it != j.end() && !it->is_null()) {
                        Scope in(*this, "int");
                        fired.intValue = Integer(*it);
                    }
                    fired.floatValue = OptNumber(j, "float", data->floatValue);
                    fired.stringValue = data->stringValue;
                    // Presence is tested here because OptString returns an empty string for an
                    // absent key as well; an explicit "" has to replace the default, while an
                    // absent key must not.
                    if (auto it = j.find("string"); it != j.end() && !it->is_null())
                        fired.stringValue = OptString(j, "string");
                    anim.events.push_back(std::move(fired));
                    // `fired` has been moved from, so the time is read from the stored copy.
                    seen(anim.events.back().time);
                }
                std::stable_sort(
                    anim.events.begin(), anim.events.end(),
                    [](const SkeletonEvent& x, const SkeletonEvent& y) { return x.time < y.time; });
            }
            // With the last key at 1.0 and an event at 1.25 this gives 1.25. A "duration" in the
            // file replaces it, even if it is shorter than the last key's time.
            anim.duration = last;
            if (auto it = a.find("duration"); it != a.end() && !it->is_null()) {
                Scope du(*this, "duration");
                anim.duration = Number(*it);
                if (anim.duration < 0) Fail("must not be negative");
            }
            d_.animations_.push_back(std::move(anim));
        }
    }

    SkeletonData& d_;
    std::string name_;
    // Current position in the document, outermost part first; changed only through Scope.
    std::vector<std::string> path_;
};

// Does not throw for bad text or a bad structure: `data` stays null and `error` says why. Sprites
// are not touched, so the result still needs SetAtlas, ResolveSprites or EnsureSprites.
SkeletonData::ParseResult SkeletonData::Parse(std::string_view json, std::string name) {
    ParseResult result;
    // The final `false` turns off the library's exceptions; bad text then gives a discarded value,
    // which is tested next.
    Json root = Json::parse(json.begin(), json.end(), nullptr, false);
    if (root.is_discarded()) {
        result.error = "not valid JSON";
        return result;
    }
    auto data = std::make_shared<SkeletonData>();
    data->SetName(name);
    try {
        SkeletonReader reader(*data, name);
        reader.Read(root);
    } catch (const SkeletonParseError& e) {
        result.error = e.message;
        return result;
    } catch (const std::exception& e) {
        result.error = e.what();
        return result;
    }
    // Handed over only after a complete read. On either error path the half-filled object is
    // released and never reaches the caller.
    result.data = std::move(data);
    return result;
}

// Returns null only when the file cannot be opened or parsed. A problem with the atlas still
// returns the skeleton, just without sprites for now.
std::shared_ptr<SkeletonData> SkeletonData::LoadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("Skeleton", Log::Cat("cannot read '", path, "'"));
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    // Without a '/' find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is taken
    // as the file name.
    std::string file = path.substr(path.find_last_of('/') + 1);
    std::string name = file;
    const std::string suffix = ".skel.json";
    // "art/girl.skel.json" is named "girl". A file called just ".skel.json" keeps its full name,
    // because the length must exceed the suffix, so the name does not end up empty.
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.resize(name.size() - suffix.size());
    ParseResult r = Parse(text.str(), name);
    if (!r.data) {
        Log::Error("Skeleton", Log::Cat("'", path, "' is not a usable skeleton: ", r.error));
        return nullptr;
    }
    const std::string& atlas = r.data->atlasName();
    // A name with ':' refers to a bundle and is left for EnsureSprites to resolve.
    if (!atlas.empty() && atlas.find(':') == std::string::npos) {
        std::string dir =
            path.find('/') == std::string::npos ? "" : path.substr(0, path.find_last_of('/') + 1);
        if (atlas.find('/') != std::string::npos || atlas.find("..") != std::string::npos) {
            Log::Error("Skeleton",
                       Log::Cat("'", path, "': the atlas must be a file name beside the skeleton"));
        } else if (auto a = SpriteAtlas::LoadFile(dir + atlas + ".atlas.json")) {
            // Also resolves the sprites, so a later EnsureSprites returns at once.
            r.data->SetAtlas(a);
        }
    }
    return r.data;
}

// ---- lookups -------------------------------------------------------------------------------

int SkeletonData::FindBone(std::string_view name) const {
    // A linear scan. The reader calls it while bones_ is still growing, so it sees just the bones
    // read so far.
    for (const auto& b : bones_)
        if (b.name == name) return b.index;
    return -1;
}

int SkeletonData::FindSlot(std::string_view name) const {
    for (const auto& s : slots_)
        if (s.name == name) return s.index;
    return -1;
}

// The pointer refers into skins_ and lives as long as this object; the same goes for FindAnimation
// and FindEvent.
const SkinData* SkeletonData::FindSkin(std::string_view name) const {
    for (const auto& s : skins_)
        if (s.name == name) return &s;
    return nullptr;
}

const AnimationData* SkeletonData::FindAnimation(std::string_view name) const {
    for (const auto& a : animations_)
        if (a.name == name) return &a;
    return nullptr;
}

const EventData* SkeletonData::FindEvent(std::string_view name) const {
    for (const auto& e : events_)
        if (e.name == name) return &e;
    return nullptr;
}

float SkeletonData::AnimationDuration(std::string_view name) const {
    const AnimationData* a = FindAnimation(name);
    // -1 cannot be confused with a real length, since the reader rejects negative durations and 0
    // is a valid one.
    return a ? a->duration : -1.0f;
}

void SkeletonData::SetAtlas(std::shared_ptr<SpriteAtlas> atlas) {
    atlasAsset_ = std::move(atlas);
    // A null atlas only clears the stored pointer; sprites already resolved and the flag stay as
    // they are.
    if (atlasAsset_) ResolveSprites(*atlasAsset_);
}

void SkeletonData::EnsureSprites() {
    // Both branches at the end go through ResolveSprites, which sets this flag. A missing atlas is
    // therefore looked for and logged once, not on each call.
    if (spritesResolved_) return;
    if (!atlasAsset_ && !atlas_.empty()) {
        std::shared_ptr<SpriteAtlas> found;
        // Three cases: a ':' goes to the asset resolver, a plain name to Resources in the source
        // folder, and a name with '/' or ".." to neither, so `found` stays null and is reported as
        // not found.
        if (atlas_.find(':') != std::string::npos)
            found = AssetResolver::Resolve<SpriteAtlas>(atlas_);
        else if (atlas_.find('/') == std::string::npos && atlas_.find("..") == std::string::npos)
            found = Resources::Load<SpriteAtlas>(sourceFolder_ + atlas_);
        if (!found) Log::Error("Skeleton", Log::Cat(name(), ": atlas '", atlas_, "' not found"));
        atlasAsset_ = std::move(found);
    }
    // With no atlas an empty source is passed, which sets the sprites to null and still marks them
    // as resolved.
    if (atlasAsset_)
        ResolveSprites(*atlasAsset_);
    else
        ResolveSprites(SpriteSource{});
}

void SkeletonData::ResolveSprites(const SpriteAtlas& atlas) {
    ResolveSprites([&atlas](const std::string& n) { return atlas.GetSprite(n); });
}

// Can be called again with another source: each attachment's sprite is overwritten, including with
// null where the new source has none.
void SkeletonData::ResolveSprites(const SpriteSource& source) {
    // A set, so a sprite name shared by several attachments or skins is reported once.
    std::set<std::string> missing;
    for (auto& skin : skins_)
        for (auto& [slot, byName] : skin.attachments)
            for (auto& [n, a] : byName) {
                // The source is tested first because calling an empty std::function throws.
                a.sprite = source ? source(a.spriteName) : nullptr;
                if (!a.sprite) missing.insert(a.spriteName);
            }
    for (const auto& m : missing)
        Log::Warning("Skeleton", Log::Cat(name(), ": no sprite '", m, "'; that attachment draws nothing"));
    // Set even when sprites are missing, so EnsureSprites does not search again.
    spritesResolved_ = true;
}

}  // namespace Engine
