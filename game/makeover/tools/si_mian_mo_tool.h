#pragma once
// SiMianMoTool: a peel handle for the face-mask step, another way to take the mask off than the
// page. A plain component on a scene object with a box collider; its grip is a 2D collider named
// kGripName (the object's own or a child's), and `targetCollider` is where the handle must be
// dropped (the mask to take away).
//
//   start    the rest place is the local position it starts at; it is ready at once
//   press    (input guard on) on the grip: the handle follows the finger, keeping where it was
//            taken (z 0), with the peeling sound while it moves
//   release  with the handle's box touching the target: it slides to kPeeledPosition (0.5 s),
//            then the target's object is destroyed and the step is reported, once (the handle
//            takes no press after that); anywhere else: back to the rest place (0.3 s)
// Main thread only.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/vector.h"

namespace Engine {
class AudioClip;
class BoxCollider2D;
class Collider2D;
template <class C>
class TypeBuilder;
}  // namespace Engine

class SiMianMoTool : public Engine::Behaviour {
  public:
    static constexpr const char* kGripName = "KongZhi";
    static constexpr Engine::Vector3 kPeeledPosition{-10, 10, 0};
    static constexpr float kPeelSeconds = 0.5f, kBackSeconds = 0.3f;

    // ---- template values ----
    Engine::Ref<Engine::Collider2D> targetCollider;
    std::shared_ptr<Engine::AudioClip> sound;

    // ---- state ----
    Engine::Vector3 originPos{};
    Engine::Vector3 offset{};       // pointer minus position, taken at the press
    Engine::Vector3 preMousePos{};  // the pointer at the last press
    Engine::Ref<Engine::BoxCollider2D> thisCollider;
    bool isReady = false;
    bool isDragging = false;

    void Start() override;
    void Update() override;
    bool finished() const { return finished_; }

    static void Describe(Engine::TypeBuilder<SiMianMoTool>& t);

  private:
    bool OnGrip(Engine::Vector3 world) const;
    void Release();
    void Peeled();
    bool finished_ = false;
};
