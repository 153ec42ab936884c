/*
 * Parses layer templates into plain rectangles without throwing on bad input. Both loaders clear
 * their output, parse, and go through SkinsOf to reach the skins; they then walk slots and
 * attachments and let RectOf decide which entries are usable. The first keeps one flat map from
 * the default skin, the second a list of groups from the other skins. They are static and keep no
 * state between calls.
 */
#include "game/makeover/layers_loader.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/io/text_asset.h"
#include "engine/serial/component_registry.h"

ENGINE_COMPONENT(LayersLoader, "LayersLoader")
ENGINE_COMPONENT(LayersLoaderWithGroup, "LayersLoaderWithGroup")

namespace {

using nlohmann::json;

// Text counts only when all of it is a number: "12.5" gives 12.5, while "12px" and " 12" give
// nothing.
std::optional<float> NumberOf(const json& value) {
    if (value.is_number()) return value.get<float>();
    if (!value.is_string()) return std::nullopt;
    const std::string& text = value.get_ref<const std::string&>();
    float result = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), result);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return result;
}

std::optional<Engine::Rect> RectOf(const json& attachment) {
    if (!attachment.is_object()) return std::nullopt;
    const auto field = [&attachment](const char* key) -> std::optional<float> {
        auto it = attachment.find(key);
        return it == attachment.end() ? std::nullopt : NumberOf(*it);
    };
    auto x = field("x"), y = field("y"), w = field("width"), h = field("height");
    // A rectangle needs all four values; a missing key and an unusable value are treated alike.
    if (!x || !y || !w || !h) return std::nullopt;
    return Engine::Rect{*x, *y, *w, *h};
}

// The "skins" object of the text, or nullptr.
const json* SkinsOf(const json& root) {
    if (!root.is_object()) return nullptr;
    auto it = root.find("skins");
    return it != root.end() && it->is_object() ? &*it : nullptr;
}

}  // namespace

void LayersLoader::Describe(Engine::TypeBuilder<LayersLoader>& t) {
    t.Base<Engine::Behaviour>()
        .Field("psdJson", &LayersLoader::psdJson)
        .Field("psdParent", &LayersLoader::psdParent);
}

bool LayersLoader::LoadTemplatePsdJson(const std::string& psdJsonText, float& basePixelWidth,
                                       float& basePixelHeight,
                                       std::map<std::string, Engine::Rect>& rectDictionary) {
    // The outputs are set before parsing, so a failed call still leaves the base size and an empty
    // map.
    basePixelWidth = 1440;
    basePixelHeight = 2800;
    rectDictionary.clear();
    // The false argument turns parse exceptions off. Bad text yields a discarded value, which is
    // no object, so SkinsOf returns nullptr.
    const json root = json::parse(psdJsonText, nullptr, false);
    const json* skins = SkinsOf(root);
    if (!skins) {
        Engine::Log::Warning("LayersLoader", "the layer template has no skins");
        return false;
    }
    auto def = skins->find("default");
    // Skins without a usable default are still a success, just with no rectangles.
    if (def == skins->end() || !def->is_object()) return true;
    for (const auto& [slotName, slot] : def->items()) {
        if (!slot.is_object()) continue;
        for (const auto& [key, attachment] : slot.items()) {
            if (key.find("child") != std::string::npos) continue;
            // Slots share one map, so a key found in two slots keeps the rectangle read last; the
            // json type walks its keys in sorted order.
            if (auto rect = RectOf(attachment)) rectDictionary[key] = *rect;
        }
    }
    return true;
}

void LayersLoaderWithGroup::Describe(Engine::TypeBuilder<LayersLoaderWithGroup>& t) {
    t.Base<Engine::Behaviour>()
        .Field("psdJson", &LayersLoaderWithGroup::psdJson)
        .Field("psdParent", &LayersLoaderWithGroup::psdParent)
        .Field("basePixelWidth", &LayersLoaderWithGroup::basePixelWidth)
        .Field("basePixelHeight", &LayersLoaderWithGroup::basePixelHeight);
}

bool LayersLoaderWithGroup::LoadTemplatePsdJson(const std::string& psdJsonText,
                                                std::vector<Group>& groupList) {
    groupList.clear();
    const json root = json::parse(psdJsonText, nullptr, false);
    const json* skins = SkinsOf(root);
    if (!skins) {
        Engine::Log::Warning("LayersLoaderWithGroup", "the layer template has no skins");
        return false;
    }
    for (const auto& [skinName, skin] : skins->items()) {
        if (skinName == "default" || !skin.is_object()) continue;
        Group group{skinName, {}};
        for (const auto& [slotName, slot] : skin.items()) {
            if (!slot.is_object()) continue;
            for (const auto& [key, attachment] : slot.items()) {
                auto rect = RectOf(attachment);
                auto name = attachment.is_object() ? attachment.find("name") : attachment.end();
                // An attachment needs both a full rectangle and a text name; otherwise only that
                // attachment is dropped.
                if (!rect || !attachment.is_object() || name == attachment.end() || !name->is_string())
                    continue;
                group.spritesInfo.push_back({slotName, name->get<std::string>(), *rect});
            }
        }
        // A skin without any usable attachment still gives a group, with an empty sprite list.
        groupList.push_back(std::move(group));
    }
    return true;
}
