// The render module's components as files and Instantiate see them.
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer_component.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/serial/component_registry.h"

namespace Engine {
namespace {

// The strings are the property names that files use, and each is tied to a getter and a setter, so
// renaming a C++ method leaves existing files readable while renaming a string does not. The value
// called "material" is read through sharedMaterial but written through SetMaterial.
void DescribeRenderer(TypeBuilder<RendererComponent>& t) {
    t.Base<Behaviour>()
        .Property("sortingLayerName", &RendererComponent::sortingLayerName,
                  &RendererComponent::SetSortingLayerName)
        .Property("sortingOrder", &RendererComponent::sortingOrder, &RendererComponent::SetSortingOrder)
        .Property("material", &RendererComponent::sharedMaterial, &RendererComponent::SetMaterial);
}

void DescribeSpriteRenderer(TypeBuilder<SpriteRenderer>& t) {
    // Naming RendererComponent as the base ties in the sorting and material properties described
    // above, which is why they are not repeated here.
    t.Base<RendererComponent>()
        .Property("sprite", &SpriteRenderer::sprite, &SpriteRenderer::SetSprite)
        .Property("color", &SpriteRenderer::color, &SpriteRenderer::SetColor)
        .Property("flipX", &SpriteRenderer::flipX, &SpriteRenderer::SetFlipX)
        .Property("flipY", &SpriteRenderer::flipY, &SpriteRenderer::SetFlipY)
        .Property("drawMode", &SpriteRenderer::drawMode, &SpriteRenderer::SetDrawMode)
        .Enum<SpriteDrawMode>({{"Simple", SpriteDrawMode::Simple}, {"Sliced", SpriteDrawMode::Sliced}})
        .Property("size", &SpriteRenderer::size, &SpriteRenderer::SetSize);
}

// The points travel as one value through SetPositions, not one by one. The two end widths and
// widthMultiplier are separate properties, so a file keeps the factors and not their product.
void DescribeLineRenderer(TypeBuilder<LineRenderer>& t) {
    t.Base<RendererComponent>()
        .Property("positions", &LineRenderer::positions, &LineRenderer::SetPositions)
        .Property("startWidth", &LineRenderer::startWidth, &LineRenderer::SetStartWidth)
        .Property("endWidth", &LineRenderer::endWidth, &LineRenderer::SetEndWidth)
        .Property("widthMultiplier", &LineRenderer::widthMultiplier, &LineRenderer::SetWidthMultiplier)
        .Property("startColor", &LineRenderer::startColor, &LineRenderer::SetStartColor)
        .Property("endColor", &LineRenderer::endColor, &LineRenderer::SetEndColor)
        .Property("useWorldSpace", &LineRenderer::useWorldSpace, &LineRenderer::SetUseWorldSpace)
        .Property("loop", &LineRenderer::loop, &LineRenderer::SetLoop);
}

void DescribeCamera(TypeBuilder<Camera>& t) {
    // Starts from Behaviour and not from RendererComponent, so a camera has no sorting or material
    // properties. The Enum call stands directly after clearFlags, whose values it spells as words;
    // a new CameraClearFlags value needs its own pair in that list.
    t.Base<Behaviour>()
        .Property("orthographicSize", &Camera::orthographicSize, &Camera::SetOrthographicSize)
        .Property("backgroundColor", &Camera::backgroundColor, &Camera::SetBackgroundColor)
        .Property("clearFlags", &Camera::clearFlags, &Camera::SetClearFlags)
        .Enum<CameraClearFlags>({{"Skybox", CameraClearFlags::Skybox},
                                 {"SolidColor", CameraClearFlags::SolidColor},
                                 {"Depth", CameraClearFlags::Depth},
                                 {"Nothing", CameraClearFlags::Nothing}})
        .Property("cullingMask", &Camera::cullingMask, &Camera::SetCullingMask)
        .Property("depth", &Camera::depth, &Camera::SetDepth)
        .Property("targetTexture", &Camera::targetTexture, &Camera::SetTargetTexture)
        .Property("rect", &Camera::rect, &Camera::SetRect)
        .Property("nearClipPlane", &Camera::nearClipPlane, &Camera::SetNearClipPlane)
        .Property("farClipPlane", &Camera::farClipPlane, &Camera::SetFarClipPlane);
}

}  // namespace

// Hands the describe functions over as pointers, each under the type name given beside it.
// RendererComponent is listed as "Renderer" and as abstract, since it serves as the shared base of
// the sprite and line renderers; it comes before both of them here. A new component needs a
// describe function and a line in this block.
ENGINE_ON_LOAD {
    ComponentRegistry::RegisterAbstract<RendererComponent>("Renderer", &DescribeRenderer);
    ComponentRegistry::Register<SpriteRenderer>("SpriteRenderer", &DescribeSpriteRenderer);
    ComponentRegistry::Register<LineRenderer>("LineRenderer", &DescribeLineRenderer);
    ComponentRegistry::Register<Camera>("Camera", &DescribeCamera);
}

}  // namespace Engine
