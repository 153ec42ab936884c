#pragma once
// Graphic: the base of everything a canvas draws (Image, RawImage, Text) and of EmptyRaycast.
// A graphic draws its mesh (see ui_mesh.h) with its colour, its material (nullptr: the default
// "UI/Default" material) and its main texture, and takes pointer hits over its rect while
// raycastTarget is set.
//
// Colour when drawn = color * tint * vertex colour, with alpha also multiplied by every
// CanvasGroup above. `tint` is the transition colour of buttons and toggles (CrossFadeColor /
// CrossFadeAlpha); it starts white and is kept apart from `color`, so game code that sets
// `color` and a button's tint never fight.
//
// The mesh is rebuilt lazily: when the graphic was marked dirty, or when its rect size changed.
// Moving, rotating or scaling a graphic never rebuilds it.
#include <memory>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/rect.h"
#include "engine/ui/ui_mesh.h"

namespace Engine {

class Camera;
class Canvas;
class Material;
class RectTransform;
class Texture;
template <class C>
class TypeBuilder;

class Graphic : public Behaviour {
  public:
    Graphic();
    ~Graphic() override;

    Color color() const { return color_; }
    virtual void SetColor(Color c);
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool on) { raycastTarget_ = on; }
    const std::shared_ptr<Material>& material() const { return material_; }
    void SetMaterial(std::shared_ptr<Material> m);
    // `material`, or the shared "UI/Default" material when none is set.
    std::shared_ptr<Material> baseMaterial() const;
    // The material the canvas draws with (nullptr: the default). Subclasses may hand out a
    // modified copy of baseMaterial() (stencil tricks such as a "_StencilComp" override).
    virtual std::shared_ptr<Material> materialForRendering();
    // The texture sampled by the material's main texture; nullptr draws white.
    virtual std::shared_ptr<Texture> mainTexture() const { return nullptr; }
    // Every texel the mesh reads is fully opaque, so at full alpha the graphic hides what lies
    // beneath it (the canvas renderer then leaves that out). Default: not known, false.
    virtual bool opaqueTexels() const { return false; }

    RectTransform* rectTransform() const;
    // The nearest enabled canvas at or above this object (nullptr outside a canvas).
    Canvas* canvas() const;
    // Draw index within its canvas group at the last draw or raycast (-1 before any).
    int depth() const { return depth_; }

    Color tint() const;
    void SetTint(Color c);
    // Fades the tint to `target` over `duration` seconds (unscaled with ignoreTimeScale).
    // useAlpha false keeps the tint's current alpha.
    void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha = true);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);

    // An extra hit test after the rect test (screen pixels). Default: every point of the rect.
    virtual bool Raycast(Vector2 screenPoint, Camera* eventCamera);
    // Sets the rect to the content's natural size (Image: the sprite's pixels). Default: nothing.
    virtual void SetNativeSize() {}

    void SetVerticesDirty();
    void SetLayoutDirty();
    void SetAllDirty();
    // The current mesh in local space (rebuilt here when needed).
    const UIMesh& mesh();
    // Bumped whenever the mesh is rebuilt (renderer caches, tests).
    uint64_t meshVersion() const { return meshVersion_; }

    // Advances a running cross-fade (UISystem calls it once per frame).
    void TickFade(float scaledDelta, float unscaledDelta);
    bool fading() const { return fadeRemaining_ > 0; }

    static void Describe(TypeBuilder<Graphic>& t);
    void OnEnable() override;
    void OnDisable() override;

    int depth_ = -1;  // written by the canvas walk

  protected:
    // Fills `m` with this graphic's quads; the default is one quad over the rect.
    virtual void OnPopulateMesh(UIMesh& m);
    // Called when the rect size changed (layout may need to know).
    virtual void OnRectSizeChanged() {}

    Color color_ = Color::white();
    bool raycastTarget_ = true;
    std::shared_ptr<Material> material_;

  private:
    UIMesh mesh_;
    bool meshDirty_ = true;
    Rect meshRect_{0, 0, -1, -1};
    uint64_t meshVersion_ = 0;
    Color tint_ = Color::white();
    Color fadeFrom_, fadeTo_;
    float fadeDuration_ = 0, fadeRemaining_ = 0;
    bool fadeUnscaled_ = true;
};

// A graphic that draws nothing but takes pointer hits over its rect (invisible touch areas).
class EmptyRaycast : public Graphic {
  public:
    static void Describe(TypeBuilder<EmptyRaycast>& t);

  protected:
    void OnPopulateMesh(UIMesh& m) override { m.Clear(); }
};

}  // namespace Engine
