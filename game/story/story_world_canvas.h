#pragma once
// StoryWorldCanvas: on the root of a story level whose canvas is a world-space canvas seen by
// the main camera (the line-drawing and line-matching levels: their strokes and lines are line
// renderers, their balls physics bodies, and the pointer is read through the main camera, so
// the level's UI has to share the camera's world units). Screen-space overlay screens draw
// above everything a camera draws, so while such a level is shown the home screen, which
// stays open under the story mode, is hidden by scale (it neither draws nor takes presses);
// it is shown again when the level goes away. A home screen hidden by someone else is left
// as it is.
// Main thread only.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Engine {
class SceneObject;
template <class C>
class TypeBuilder;
}  // namespace Engine

class StoryWorldCanvas : public Engine::Behaviour {
  public:
    void OnEnable() override;
    void LateUpdate() override;
    void OnDisable() override;
    static void Describe(Engine::TypeBuilder<StoryWorldCanvas>& t);

  private:
    void HideHome();
    Engine::Ref<Engine::SceneObject> hidden_;
};
