#pragma once
// RendererComponent: the base of everything a camera draws (sprites, lines, skeletons,
// particles). A camera gathers the active, enabled renderers on layers in its culling mask
// and draws them back to front by:
//   1. sorting layer value (sorting_layer.h), 2. order in layer, 3. depth (farther z first;
//   equal for flat 2D scenes), 4. hierarchy order (pre-order of the scene tree, scenes in load
//   order) — so equal keys always draw in the same, predictable order.
// Subclasses append their geometry in Submit; consecutive renderers with the same texture and
// material share a draw call.
//
// material(): the material this renderer draws with — the one it was given (shared with
// whoever else holds it), or the subclass's default. Changing that material changes every
// renderer that shares it; materialInstance() makes (once) a copy owned by this renderer.
#include <memory>
#include <string>

#include "engine/core/component.h"

namespace Engine {

class Camera;
class Material;
class QuadBatch;

class RendererComponent : public Behaviour {
  public:
    const std::string& sortingLayerName() const { return sortingLayerName_; }
    void SetSortingLayerName(std::string name) { sortingLayerName_ = std::move(name); }
    int sortingLayerValue() const;
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }

    std::shared_ptr<Material> material() const;
    const std::shared_ptr<Material>& sharedMaterial() const { return material_; }  // null: the default
    void SetMaterial(std::shared_ptr<Material> material);
    std::shared_ptr<Material> materialInstance();

    // Appends this renderer's geometry for `camera`, in world space.
    virtual void Submit(QuadBatch& batch, const Camera& camera) = 0;

  protected:
    virtual std::shared_ptr<Material> DefaultMaterial() const;

  private:
    std::string sortingLayerName_ = "Default";
    int sortingOrder_ = 0;
    std::shared_ptr<Material> material_;
    bool ownsInstance_ = false;
};

}  // namespace Engine
