#pragma once
// Transform: position, rotation and scale relative to the parent, and the object hierarchy.
// A transform gets Awake, OnEnable, OnDisable and OnDestroy like any component, but no Start,
// FixedUpdate, Update or LateUpdate: subclasses react to changes through OnTransformChanged.
// Rotation is kept as given in Euler degrees (so a tween from 0 to -180 moves through the
// values it was given) and always read back normalised to [0, 360).
#include <cstdint>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/matrix4x4.h"
#include "engine/core/quaternion.h"
#include "engine/core/vector.h"

namespace Engine {

class Transform : public Component {
  public:
    Transform() = default;

    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p);
    Vector3 localEulerAngles() const;
    void SetLocalEulerAngles(Vector3 degrees);
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion q);
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s);

    Vector3 position() const;
    void SetPosition(Vector3 world);
    Quaternion rotation() const;
    void SetRotation(Quaternion world);
    Vector3 eulerAngles() const { return rotation().EulerAngles(); }
    void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
    Vector3 lossyScale() const;

    Matrix4x4 localMatrix() const;
    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }
    Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint(p); }
    Vector3 InverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().MultiplyPoint(p); }
    Vector3 TransformDirection(Vector3 v) const { return rotation() * v; }
    Vector3 TransformVector(Vector3 v) const { return localToWorldMatrix().MultiplyVector(v); }
    void Translate(Vector3 worldDelta) { SetPosition(position() + worldDelta); }

    // Hierarchy. SetParent(nullptr) makes the object a root of its scene. With
    // worldPositionStays the world position, rotation and scale are kept (as far as a
    // scaled parent allows); otherwise the local values are kept.
    Transform* parent() const;
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root() const;
    int childCount() const;
    Transform* GetChild(int index) const;  // nullptr when out of range
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);  // clamped to the valid range
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform* ancestor) const;  // true for itself
    // "A/B/C": each segment is an exact child name; inactive children are included.
    // An empty path names this transform; no wildcards, no "..".
    Transform* Find(std::string_view path) const;

    // Bumped by every change of this transform or an ancestor's: lets caches (physics
    // bodies, layout) know they are stale without a callback per move.
    uint64_t changeStamp() const;

  protected:
    virtual void OnTransformChanged() {}
    friend class SceneObject;
    friend class Lifecycle;
    void CopyLocalFrom(const Transform& other);

  private:
    void Touch();
    Vector3 localPosition_{};
    Vector3 localEuler_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};
    uint64_t stamp_ = 1;
};

}  // namespace Engine
