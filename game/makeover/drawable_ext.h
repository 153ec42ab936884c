#pragma once
// DrawableExt: the GPU mask painter the painting tools carry on their tool object.
//
// It takes one face layer (a sprite renderer of the character), draws it through a copy of the
// mask material ("Custom/SpriteMask") that shows the layer through a mask render texture, and
// stamps the brush into that mask where the player drags: in Draw mode the layer shows where
// the mask is painted (lipstick, blush, cream), in Erase mode it shows where the mask is not
// painted (foam wiped off, stubble shaved). After a stroke the tool asks JudgeWin(), which reads
// the mask back; once enough is painted, painting stops and the layer goes back to its
// ordinary material, drawn whole.
//
// The mask: a temporary render texture RTScaleFatio (4) times smaller than the sprite's texture
// in each direction (integer division), no depth, 8-bit RGBA, cleared to transparent on every
// InitPaint. It covers the whole texture, so an atlas sprite paints only its own rectangle of
// it; every layer of one atlas shares one mask. A layer of another texture size gets a mask of
// its own size (the old one goes back to the pool).
//
// Conventions (one each, used by stamping, read-back and the mask shader alike):
// - Mask pixels are addressed bottom-up like every texture of the engine: row 0 is the bottom
//   row, the same rows the sprite's rect and UVs use. The layer's rectangle in the mask,
//   TexRect(), is therefore never flipped (our renderer is GL ES everywhere).
// - A stamp is centred on the pointer: its brushSize * brush-texture-size rectangle has the
//   pen point in its middle.
//
// Coverage: TexRect() (clipped to the mask) is read back; its every 5th pixel, row-major
// (indices 0, 5, 10, ...), is a sample; a sample with alpha <= 10/255 is unpainted. The share
// is 1 - unpainted / samples, 0 for an empty rectangle (which never wins). JudgeWin() wins
// strictly above finishPercent, at most once per InitPaint: it answers false whenever canPaint
// is false, so the cleared mask of a finished layer (filled opaque in Draw mode) never counts
// again.
//
// Lifetime: the mask and the read-back buffer belong to the painter; destroying the painter's
// object gives the mask back to the temporary pool. Shared materials come from PaintMaterials.
// The render target that was active before a call is active again after it.
// Main thread only; every call does its GL work at once.
#include <memory>
#include <vector>

#include "game/core/jqv_base.h"
#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/core/rect.h"
#include "engine/core/vector.h"

namespace Engine {
class Material;
class RenderTexture;
class SpriteRenderer;
class Texture2D;
class Transform;
template <class C>
class TypeBuilder;
}  // namespace Engine

enum class DrawMode : int32_t { Draw = 0, Erase = 1 };

class DrawableExt : public JQV_Base {
  public:
    // Brush stamp size relative to the brush texture's pixel size.
    Engine::Vector2 brushSize{3, 3};
    // World offset added to the pointer by UpdatePaintByMousePos.
    Engine::Vector2 brushOffset{0, 0};
    // Coverage that must be exceeded (strictly) to finish.
    float finishPercent = 0.73f;
    // Painting allowed: set by InitPaint, cleared by a win.
    bool canPaint = false;
    // The layer being painted.
    Engine::Ref<Engine::SpriteRenderer> targetRenderer;
    // The brush stamp (template value).
    std::shared_ptr<Engine::Texture2D> brushTex;
    DrawMode drawMode = DrawMode::Erase;
    // Opacity of one stamp (0..1); stamps accumulate ("over").
    float alphaValue = 0.3f;
    // The mask (a pooled temporary render texture), none before the first InitPaint.
    std::shared_ptr<Engine::RenderTexture> targetRenderTexture;
    // The layer's mask material and the brush material (copies of the shared ones).
    std::shared_ptr<Engine::Material> mMat;
    std::shared_ptr<Engine::Material> mPenMat;
    // The layer's transform: strokes are converted into its local space.
    Engine::Ref<Engine::Transform> dressRoot;
    // Baseline read once from the fresh mask, as into an opaque colour texture (alpha 1: every
    // sample takes part), and the last read-back of the mask; TexRect-sized, rows bottom-up.
    std::vector<Engine::Color32> orig_Colors;
    std::vector<Engine::Color32> cur_colors;
    // The sprite's rectangle in its texture, in texture pixels (bottom-left origin).
    Engine::Rect textureRect;
    // Read-back buffer: TexRect-sized and reused while a layer is painted, shrunk to 10 x 10
    // when its painting ends.
    std::shared_ptr<Engine::Texture2D> drawTexture;
    // The mask is this many times smaller than the texture in each direction (1 or more).
    int RTScaleFatio = 4;

    // The layer's rectangle in mask pixels (bottom-up, unflipped; see above).
    Engine::Rect TexRect() const;

    // Prepares to paint `_targetRenderer` (null: the current layer again). A previous layer gets
    // the default material back; the mask starts clear. Without a layer, a sprite or a texture
    // it logs and leaves canPaint false.
    void InitPaint(Engine::SpriteRenderer* _targetRenderer);
    // One stamp at the pointer (main camera): world point = pointer - offset + brushOffset.
    void UpdatePaintByMousePos(Engine::Vector2 offset);
    // One stamp at world point pos - offset.
    void UpdatePaint(Engine::Vector2 pos, Engine::Vector2 offset);
    // Coverage test (see above); a win clears canPaint and ends the layer's painting.
    bool JudgeWin();
    // The painted share of the layer's rectangle, 0..1.
    float GetPaintPercent();
    // Ends the layer's painting: fills the mask (transparent in Erase mode, opaque in Draw
    // mode), unhooks it from the layer's material and gives the layer the default material.
    void ClearRenderTexture();

    // Steps of the above, public for the tools and tests.
    void NewRenderTexture(int w, int h);
    void GetOrigColor();
    // One stamp at `penpos`, in the layer's local space (sprite pixels / pixelsPerUnit from its pivot).
    void CopyTexture(Engine::Vector2 penpos);

    void OnDestroy() override;

    static void Describe(Engine::TypeBuilder<DrawableExt>& t);

  private:
    int Scale() const { return RTScaleFatio > 0 ? RTScaleFatio : 1; }
    // TexRect in whole mask pixels, clipped to the mask (may be empty).
    Engine::RectInt ReadRect() const;
    size_t lastSamples_ = 0;  // samples of the last coverage read
    bool warnedNoBrush_ = false;
};
