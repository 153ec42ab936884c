#pragma once
// HomeCharacterCard: one character card of the home screen's carousel and of the replay
// picker — a copy of the screen's card template under its content, named after the character,
// with her head picture from the "FinishIcon" atlas (250 wide, height by its aspect; hidden
// rather than a white box when the atlas lacks it), its Toggle joined to the screen's group and
// reporting to `onChanged`, the lock badge "UnLock" shown when `locked`, "BackSelect" hidden and
// "Background" shown. nullptr (logged under `module`) without a template or content.
#include <functional>
#include <memory>
#include <string>

namespace Engine {
class SceneObject;
class SpriteAtlas;
class ToggleGroup;
class Transform;
}  // namespace Engine

namespace HomeCharacterCard {

inline constexpr float kPictureWidth = 250;

struct Parts {
    Engine::SceneObject* cardTemplate = nullptr;
    Engine::Transform* content = nullptr;
    Engine::ToggleGroup* toggleGroup = nullptr;
    std::shared_ptr<Engine::SpriteAtlas> heads;
};

Engine::SceneObject* Make(const Parts& parts, const std::string& name, bool locked,
                          std::function<void(bool on, Engine::SceneObject* card)> onChanged,
                          const char* module);

// The child at `path` ("Frame/Image") of `parent`; nullptr when either is missing.
Engine::SceneObject* ChildObject(Engine::SceneObject* parent, const std::string& path);

}  // namespace HomeCharacterCard
