#pragma once
// Image: a sprite (or plain colour when it has none) drawn over the rect.
//   Simple   the sprite stretched over the rect (preserveAspect: fitted inside it, placed by the pivot);
//            one quad for each of the sprite's visible parts when it has them
//   Sliced   9-slice: the sprite's border (left, bottom, right, top pixels) keeps its size, the
//            middle stretches; borders shrink in proportion when the rect is smaller than them.
//            A sprite without a border draws as Simple.
//   Filled   only `fillAmount` (0..1) of the sprite shows:
//              Horizontal  from the left (fillOrigin 0) or the right (1)
//              Vertical    from the bottom (0) or the top (1)
//              Radial360   a sweep around the centre starting at the bottom (0), right (1),
//                          top (2) or left (3), clockwise or not; angles are measured in the
//                          rect's normalised space (1/8 of a turn reaches a corner)
// Sizes: one sprite pixel is 1 / (sprite pixelsPerUnit / canvas referencePixelsPerUnit) canvas
// units — one unit per pixel for sprites at the default 100.
#include <memory>

#include "engine/ui/graphic.h"
#include "engine/ui/layout_element.h"

namespace Engine {

class Sprite;

class Image : public Graphic, public ILayoutElement {
  public:
    enum class Type { Simple = 0, Sliced = 1, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 4 };
    enum class OriginHorizontal { Left = 0, Right = 1 };
    enum class OriginVertical { Bottom = 0, Top = 1 };
    enum class Origin360 { Bottom = 0, Right = 1, Top = 2, Left = 3 };

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> s);
    Type type() const { return type_; }
    void SetType(Type t);
    FillMethod fillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod m);
    int fillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int origin);
    bool fillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool cw);
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);  // clamped to 0..1
    bool fillCenter() const { return fillCenter_; }
    void SetFillCenter(bool on);
    bool preserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool on);

    // Sprite pixels per canvas unit.
    float pixelsPerUnit() const;
    std::shared_ptr<Texture> mainTexture() const override;
    // A plain colour (no sprite), or a sprite the atlas marks opaque.
    bool opaqueTexels() const override;
    void SetNativeSize() override;

    float minWidth() const override { return 0; }
    float minHeight() const override { return 0; }
    float preferredWidth() const override;
    float preferredHeight() const override;

    static void Describe(TypeBuilder<Image>& t);

  protected:
    void OnPopulateMesh(UIMesh& m) override;

  private:
    void Simple(UIMesh& m, Rect r) const;
    void Sliced(UIMesh& m, Rect r) const;
    void Filled(UIMesh& m, Rect r) const;
    Rect Drawn() const;  // the rect after preserveAspect
    Rect SpriteUV() const;

    std::shared_ptr<Sprite> sprite_;
    Type type_ = Type::Simple;
    FillMethod fillMethod_ = FillMethod::Radial360;
    int fillOrigin_ = 0;
    bool fillClockwise_ = true;
    float fillAmount_ = 1;
    bool fillCenter_ = true;
    bool preserveAspect_ = false;
};

// RawImage: a texture (a photo, a render texture) with a UV rectangle over it.
class RawImage : public Graphic {
  public:
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    void SetTexture(std::shared_ptr<Texture> t);
    Rect uvRect() const { return uvRect_; }
    void SetUVRect(Rect r);
    std::shared_ptr<Texture> mainTexture() const override { return texture_; }
    // The texture's pixel size times the UV rect's size.
    void SetNativeSize() override;
    // Whoever filled the texture vouches that it is to be shown as it stands, nothing beneath
    // showing through (a still of the screen): the canvas renderer may take it for a cover.
    // Off by default.
    void SetOpaqueTexels(bool opaque) { opaqueTexels_ = opaque; }
    bool opaqueTexels() const override { return opaqueTexels_; }
    static void Describe(TypeBuilder<RawImage>& t);

  protected:
    void OnPopulateMesh(UIMesh& m) override;

  private:
    std::shared_ptr<Texture> texture_;
    Rect uvRect_{0, 0, 1, 1};
    bool opaqueTexels_ = false;
};

}  // namespace Engine
