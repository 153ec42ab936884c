#pragma once
// PaintMaterials: the three shared materials the mask painter works with — the layer-through-
// mask material it copies for each layer, the brush material it copies for its stamps, and
// the ordinary material it gives a layer back. The asset loader owns the real ones; it hands
// them over through a source function, read each time a painter needs them, so painters never
// depend on when the loader finished. A slot the source leaves empty (or every slot, before a
// source is set, as in tests) falls back to the built-in shader of that job:
//   spriteMask  "Custom/SpriteMask" (_MainTex, _MaskTex, _MaskReverse)
//   brushMat    "Custom/Brush"      (_Alpha)
//   defaultMat  the engine's default sprite material
// Main thread only.
#include <functional>
#include <memory>

namespace Engine {
class Material;
}

struct PaintMaterials {
    std::shared_ptr<Engine::Material> spriteMask;
    std::shared_ptr<Engine::Material> brushMat;
    std::shared_ptr<Engine::Material> defaultMat;

    using Source = std::function<PaintMaterials()>;
    // Replaces the source (an empty function restores the built-ins).
    static void SetSource(Source source);
    // The materials now: the source's, each empty slot filled with its built-in (never null).
    static PaintMaterials Current();
};
