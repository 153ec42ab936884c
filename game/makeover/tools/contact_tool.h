#pragma once
// ContactTool: what the tools that work by contact share — the player drags the tool onto a
// face layer; when the tool's own trigger collider (set in its template) meets the layer's
// collider, the tool snaps on and plays its application.
//
// Per frame, only while isReady and the input guard is on (ToolPointer::GuardOn):
//   a press the guard allows (no HUD control under it)   the finger guide when
//                                                          Style().guideOnPress, OnPress(),
//                                                          isDragging
//   a release                                            the guide closed (Style())
//   while CanDrag():
//     held and isDragging                                the tool follows the pointer at its
//                                                          PointerToTool() distance (z kept or
//                                                          0), clamped to the drag area
//     a release while isDragging                         isDragging off, releaseAnimation looping;
//                                                          on her face, under the HUD's top
//                                                          band or partly off screen, back to
//                                                          rest in view (GoToRest)
//   otherwise                                            WhileHeld() (a running application)
//
// Contacts (trigger enter or stay) are taken only while the tool is ready, no application
// runs (Applying()), and the other collider is one the tool works on now (TakesContactFrom:
// by default only ContactTarget(); a tool with several live targets widens it to them); any
// other contact is ignored. OnContact() then starts the application.
//
// ReportFinish() calls CanvasController::OnFinishTool() at most once per tool object. A tool's
// own tweens carry its own id (ToolKit); its callbacks are bound to the tool object, so none
// runs once it is gone. Main thread only.
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/core/vector.h"
#include "engine/physics/collision_handler.h"
#include "game/makeover/tool_base.h"

namespace Engine {
class AudioClip;
class Collider2D;
class Sequence;
class Tween;
template <class C>
class TypeBuilder;
}  // namespace Engine

class ContactTool : public ToolBase, public Engine::ICollisionHandler2D {
  public:
    bool isDragging = false;
    bool isReady = false;  // input accepted

    void Update() override;
    void OnTriggerEnter2D(Engine::Collider2D* other) override;
    void OnTriggerStay2D(Engine::Collider2D* other) override;

    // The collider the tool takes a contact from now; null while it takes none (arriving, an
    // application under way, the target not yet enabled).
    virtual Engine::Collider2D* ContactTarget() const = 0;
    // An application runs: contacts are ignored.
    virtual bool Applying() const = 0;
    // Whether a contact with `other` counts now (ContactTarget() in the base; never null).
    virtual bool TakesContactFrom(const Engine::Collider2D& other) const { return &other == ContactTarget(); }
    // Tool position minus pointer position while dragged.
    virtual Engine::Vector3 PointerToTool() const = 0;
    // Where the pointer must be (world, z = 0) for the tool's own collider to be centred on
    // `world` (drivers, tests).
    Engine::Vector3 PointerFor(Engine::Vector3 world) const;
    // Whether this tool object reported its step (CanvasController::OnFinishTool) already.
    bool finishReported() const { return finishReported_; }

    static void Describe(Engine::TypeBuilder<ContactTool>& t);

  protected:
    struct DragStyle {
        bool guideOnPress = true;                // a press opens the finger guide
        bool releaseClosesGuide = true;          // a release closes it
        const char* releaseAnimation = nullptr;  // set looping on a drag's release
        bool keepZ = false;                      // false: the dragged tool sits at z = 0
    };
    virtual DragStyle Style() const = 0;
    virtual bool CanDrag() const { return true; }
    virtual void WhileHeld() {}
    virtual void OnPress() {}
    virtual void OnContact(Engine::Collider2D& other) = 0;

    void ReportFinish();
    // The tool's own skeletal animation (ToolKit).
    void PlayAnimation(const std::string& name, bool loop);
    float AnimationDuration(const std::string& name) const;
    void SetAnimationTimeScale(float scale);
    // The tool's own trigger collider (on the tool object), or null.
    Engine::Collider2D* OwnCollider() const;
    void SetOwnColliderEnabled(bool on);
    // A tool let go on her face, under the HUD's top band or partly off screen goes back beside
    // her face (RestPlace of endPos, in view below the band), so that it never hides her face
    // or its work and never waits where the HUD hides it; the next press takes it from there.
    // Elsewhere: nothing.
    void GoToRest();

  private:
    void TakeContact(Engine::Collider2D* other);
    bool finishReported_ = false;
    Engine::Ref<Engine::Tween> rest_;
};
