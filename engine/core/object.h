#pragma once
// Object: the base of everything a handle can point at (scene objects, components, assets).
// Ref<T>: a weak handle. It tests false once its target is destroyed: a destroyed object reads
// as absent, never as a dangling pointer. Hold Refs across systems; raw pointers only within one
// call.
#include <memory>
#include <string>
#include <type_traits>

namespace Engine {

class Object;

namespace detail {
struct LifeToken {
    Object* object = nullptr;
};
}  // namespace detail

class Object {
  public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    int GetInstanceID() const { return instanceId_; }
    // False from the moment destruction begins (handles read absent inside OnDestroy's aftermath).
    bool IsAlive() const { return life_->object != nullptr; }
    const std::shared_ptr<detail::LifeToken>& lifeToken() const { return life_; }
    // For assets: every handle to this object reads absent from now on (a bundle unloaded
    // together with the assets taken from it). Scene objects are destroyed through SceneObject.
    void InvalidateAsset() { MarkDestroyed(); }

  protected:
    Object();
    explicit Object(std::string name);
    // Called by the owner just before the object is torn down, so handles go absent first.
    void MarkDestroyed() { life_->object = nullptr; }

  private:
    std::string name_;
    std::shared_ptr<detail::LifeToken> life_;
    int instanceId_;
    friend class SceneObject;
    friend class ObjectDestroyer;
};

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT: a null handle reads like a null pointer
    Ref(T* target)          // NOLINT: handles are taken from pointers everywhere
        : ptr_(target), token_(target ? static_cast<const Object*>(target)->lifeToken() : nullptr) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)  // NOLINT
        : ptr_(other.Get()), token_(ptr_ ? other.token() : nullptr) {}

    T* Get() const { return token_ && token_->object ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    // Identity: two handles are equal when they name the same target (both absent counts as equal).
    template <class U>
    bool operator==(const Ref<U>& o) const {
        return static_cast<const void*>(Get() ? token_.get() : nullptr) ==
               static_cast<const void*>(o.Get() ? o.token().get() : nullptr);
    }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const T* p) const { return Get() == p; }
    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(Get()));
    }
    void Reset() {
        ptr_ = nullptr;
        token_.reset();
    }
    const std::shared_ptr<detail::LifeToken>& token() const { return token_; }

  private:
    T* ptr_ = nullptr;
    std::shared_ptr<detail::LifeToken> token_;
};

// True when the handle or pointer names a live object (absent and destroyed read false).
template <class T>
bool IsAlive(const Ref<T>& r) {
    return static_cast<bool>(r);
}

}  // namespace Engine
