#pragma once
// CommonAnimTool: the tool a story scene hands out (through its tool launcher) for the player
// to drag onto one object of the scene. It works on its own: no layer binding, no parking, no
// makeover controller; when its application has played it tells the puzzle step it was given.
//
//   InitTool(info)  info[0]: the target (a scene object; its sprite renderer is targetLayer,
//                   its name is the one contact that counts), info[1]: the receiver (a scene
//                   object whose puzzle step hears OnRight). The target is shown; a mask
//                   painter on the tool object starts painting the target's sprite.
//   arriving        from startPos to endPos in 1 s, then "open" once; then ready
//   free            a press anywhere takes the tool at its distance from the pointer; held,
//                   it follows the pointer (z 0) and the painter paints under the pointer; a
//                   release loops "idle". No input guard: the story's HUD does not stop it.
//   applying        a contact with the target (and no other object): to animStartPos in
//                   0.5 s, "action1" once; when it has played (its length in the skeleton's
//                   data), "action2" loops and the receiver's step hears OnRight
//   leaving         back to startPos in 1 s ("action2" still looping), then the tool is gone
//
// Contacts count only while the tool is free, so one tool applies once even when its way out
// crosses the target again. A launch without a target is logged and the tool is taken down (it
// could never finish); a receiver without a puzzle step is logged when the step would be told.
// Main thread only.
#include "engine/core/object.h"
#include "engine/core/vector.h"
#include "engine/physics/collision_handler.h"
#include "game/makeover/tool_base.h"

namespace Engine {
class Collider2D;
class Sequence;
class SkeletonAnimation;
class SpriteRenderer;
template <class C>
class TypeBuilder;
}  // namespace Engine

class DrawableExt;

class CommonAnimTool : public ToolBase, public Engine::ICollisionHandler2D {
  public:
    Engine::Ref<Engine::SpriteRenderer> targetLayer;
    Engine::Ref<Engine::SceneObject> onEndReceiver;
    Engine::Vector3 animStartPos{1.23f, -1.2f, 0};         // template: where the tool stands while it plays
    Engine::Ref<Engine::SkeletonAnimation> toolAnimation;  // its own skeleton
    Engine::Vector2 offset{0, 0};                          // pointer minus tool position at the press
    bool isDragging = false;
    bool isReady = false;
    Engine::Ref<DrawableExt> drawable;

    void InitTool(const ToolInfo* info) override;
    // The tool at startPos, brought to endPos; "open"; ready.
    virtual void MoveIn();
    void Update() override;
    void OnTriggerEnter2D(Engine::Collider2D* other) override;
    void OnTriggerStay2D(Engine::Collider2D* other) override;

    // The application sequence (see above).
    void Attach();
    // Appends the way out to `seq`: back to startPos in 1 s, then the tool object destroyed.
    void MoveOut(Engine::Sequence* seq);

    // The name a contact must carry to count (the target's object), empty without a target.
    const std::string& targetName() const { return targetName_; }

    static void Describe(Engine::TypeBuilder<CommonAnimTool>& t);

  private:
    void TakeContact(Engine::Collider2D* other);
    void TellReceiver();
    std::string targetName_;
};
