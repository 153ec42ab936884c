/*
 * Resolves what a renderer draws with: its sorting layer's value, looked up by name at each call,
 * and its material, be it given, copied or default.
 */
#include "engine/render/renderer_component.h"

#include "engine/render/material.h"
#include "engine/render/sorting_layer.h"

namespace Engine {

int RendererComponent::sortingLayerValue() const {
    return SortingLayer::GetLayerValueFromName(sortingLayerName_);
}

std::shared_ptr<Material> RendererComponent::material() const {
    return material_ ? material_ : DefaultMaterial();
}

void RendererComponent::SetMaterial(std::shared_ptr<Material> material) {
    material_ = std::move(material);
    // The new material may be shared, so materialInstance() must copy again before it hands one
    // out to change.
    ownsInstance_ = false;
}

std::shared_ptr<Material> RendererComponent::materialInstance() {
    if (!ownsInstance_) {
        material_ = Material::Copy(*material());
        ownsInstance_ = true;
    }
    return material_;
}

std::shared_ptr<Material> RendererComponent::DefaultMaterial() const {
    return Material::DefaultSprite();
}

}  // namespace Engine
