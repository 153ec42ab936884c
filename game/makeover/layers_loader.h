#pragma once
// LayersLoader and LayersLoaderWithGroup: read a layer template exported as skeleton-style JSON
// (skins -> skin -> slot -> attachment with "x", "y", "width", "height" and "name") into
// rectangles, for editor-time tools; BuildLayers builds nothing in the game.
//
// The JSON is untrusted: text that does not parse gives false and empty results; an entry whose
// values have the wrong type (a number given as text is accepted) is skipped; nothing throws.
//
// LayersLoader::LoadTemplatePsdJson: base size 1440 x 2800; under skins/default, every
// attachment whose key does not contain "child" gives its rectangle, keyed by the attachment.
// LayersLoaderWithGroup::LoadTemplatePsdJson: every skin but "default" becomes a Group named
// after it; each slot's attachments give a SpriteInfo named after the slot, with the
// attachment's "name" as path and its rectangle.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/rect.h"

namespace Engine {
class TextAsset;
class Transform;
template <class C>
class TypeBuilder;
}  // namespace Engine

struct SpriteInfo {
    std::string name;
    std::string path;
    Engine::Rect rect;
    bool operator==(const SpriteInfo&) const = default;
};

struct Group {
    std::string name;
    std::vector<SpriteInfo> spritesInfo;
};

class LayersLoader : public Engine::Behaviour {
  public:
    std::shared_ptr<Engine::TextAsset> psdJson;
    Engine::Ref<Engine::Transform> psdParent;

    void BuildLayers() {}
    static bool LoadTemplatePsdJson(const std::string& psdJsonText, float& basePixelWidth,
                                    float& basePixelHeight,
                                    std::map<std::string, Engine::Rect>& rectDictionary);
    static void Describe(Engine::TypeBuilder<LayersLoader>& t);
};

class LayersLoaderWithGroup : public Engine::Behaviour {
  public:
    std::shared_ptr<Engine::TextAsset> psdJson;
    Engine::Ref<Engine::Transform> psdParent;
    float basePixelWidth = 1536;
    float basePixelHeight = 2268;

    void BuildLayers() {}
    static bool LoadTemplatePsdJson(const std::string& psdJsonText, std::vector<Group>& groupList);
    static void Describe(Engine::TypeBuilder<LayersLoaderWithGroup>& t);
};
