#pragma once
// AtlasPagesHold: holds the pages of atlases kept on request (SpriteAtlas::HoldPages) while its
// object is active, and lets them go while it is inactive or gone: art that only a hidden screen
// shows holds no pixels and no GPU image until the screen shows again.
//
// Showing again finds the pages there: a page whose decode has not arrived by then is decoded in
// place (Texture2D::DecodeNow), so nothing ever draws with the white fallback texture. Atlases
// that are not on request are ignored. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace Engine {

class SceneObject;
class SpriteAtlas;

class AtlasPagesHold : public Behaviour {
  public:
    ~AtlasPagesHold() override;

    // Adds a hold to `object` for those of `atlasPaths` (packaged "SpriteAtlas/<Name>" paths,
    // loaded from the cache or read now) whose pages are on request; nothing when none is.
    static AtlasPagesHold* Attach(SceneObject& object, const std::vector<std::string>& atlasPaths);

    void SetAtlases(std::vector<std::shared_ptr<SpriteAtlas>> atlases);
    const std::vector<std::shared_ptr<SpriteAtlas>>& atlases() const { return atlases_; }
    bool holding() const { return held_; }

    void OnEnable() override;
    void OnDisable() override;

  private:
    void Hold();
    void Release();
    std::vector<std::shared_ptr<SpriteAtlas>> atlases_;
    bool held_ = false;
};

}  // namespace Engine
