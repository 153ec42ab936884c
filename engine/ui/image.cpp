/*
 * Builds the quads that show a sprite or a plain texture in a rect. Image::OnPopulateMesh works
 * out the drawn rect and passes control to Simple, Sliced or Filled, which pair positions with
 * UVs; RawImage stretches one UV rect over its whole rect. Setters store a value and mark the mesh
 * dirty, so the work waits until the mesh is next asked for. Lengths in sprite pixels become
 * canvas units by dividing by pixelsPerUnit().
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/mathf.h"
#include "engine/render/sprite.h"
#include "engine/render/texture2d.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace Engine {

void Image::SetSprite(std::shared_ptr<Sprite> s) {
    if (s == sprite_) return;
    sprite_ = std::move(s);
    SetAllDirty();
}
void Image::SetType(Type t) {
    type_ = t;
    SetVerticesDirty();
}
void Image::SetFillMethod(FillMethod m) {
    fillMethod_ = m;
    SetVerticesDirty();
}
void Image::SetFillOrigin(int o) {
    fillOrigin_ = o;
    SetVerticesDirty();
}
void Image::SetFillClockwise(bool cw) {
    fillClockwise_ = cw;
    SetVerticesDirty();
}
void Image::SetFillAmount(float a) {
    // Clamped before the comparison, so setting 1.5 on a full image counts as no change.
    a = Mathf::Clamp01(a);
    if (a == fillAmount_) return;
    fillAmount_ = a;
    SetVerticesDirty();
}
void Image::SetFillCenter(bool on) {
    fillCenter_ = on;
    SetVerticesDirty();
}
void Image::SetPreserveAspect(bool on) {
    preserveAspect_ = on;
    SetVerticesDirty();
}

// Sprite pixels per canvas unit: a sprite at 200 on a canvas with reference 100 gives 2, so 64
// pixels take 32 units. A missing sprite or canvas counts as 100, and a reference of zero or less
// gives 1 instead of a division by it.
float Image::pixelsPerUnit() const {
    float sp = sprite_ ? sprite_->pixelsPerUnit() : 100.0f;
    Canvas* c = canvas();
    float ref = c ? c->referencePixelsPerUnit() : 100.0f;
    return ref > 0 ? sp / ref : 1.0f;
}

std::shared_ptr<Texture> Image::mainTexture() const {
    if (!sprite_) return nullptr;
    return sprite_->texture();
}

bool Image::opaqueTexels() const {
    return !sprite_ || sprite_->opaque();
}

Rect Image::SpriteUV() const {
    return sprite_ ? sprite_->uvRect() : Rect{0, 0, 1, 1};
}

float Image::preferredWidth() const {
    if (!sprite_) return 0;
    // A bordered sliced sprite asks only for its two borders, as the middle may shrink to nothing:
    // borders 10 and 12 at 2 pixels per unit give 11.
    if (type_ == Type::Sliced && sprite_->hasBorder())
        return (sprite_->border().x + sprite_->border().z) / pixelsPerUnit();
    return sprite_->rect().width / pixelsPerUnit();
}

float Image::preferredHeight() const {
    if (!sprite_) return 0;
    if (type_ == Type::Sliced && sprite_->hasBorder())
        return (sprite_->border().y + sprite_->border().w) / pixelsPerUnit();
    return sprite_->rect().height / pixelsPerUnit();
}

void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!sprite_ || !rt) return;
    float ppu = pixelsPerUnit();
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, sprite_->rect().width / ppu);
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, sprite_->rect().height / ppu);
    SetAllDirty();
}

Rect Image::Drawn() const {
    RectTransform* rt = rectTransform();
    Rect r = rt ? rt->rect() : Rect{};
    if (!preserveAspect_ || !sprite_ || sprite_->rect().height <= 0 || r.height <= 0) return r;
    float spriteRatio = sprite_->rect().width / sprite_->rect().height;
    float rectRatio = r.width / r.height;
    Vector2 pivot = rt->pivot();
    // Shrinks the side that is too long and shares the freed space by the pivot. A 2:1 sprite in a
    // 100 x 100 rect with pivot 0.5 becomes 50 high and moves up by 25.
    if (spriteRatio > rectRatio) {
        float old = r.height;
        r.height = r.width / spriteRatio;
        r.y += (old - r.height) * pivot.y;
    } else {
        float old = r.width;
        r.width = r.height * spriteRatio;
        r.x += (old - r.width) * pivot.x;
    }
    return r;
}

void Image::OnPopulateMesh(UIMesh& m) {
    Rect r = Drawn();
    if (r.width <= 0 || r.height <= 0) return;
    switch (type_) {
        case Type::Simple:
            Simple(m, r);
            break;
        case Type::Sliced:
            // A bordered sprite fills the whole rect instead of the drawn one, so preserveAspect_
            // does not shape it.
            if (sprite_ && sprite_->hasBorder())
                Sliced(m, rectTransform()->rect());
            else
                Simple(m, r);
            break;
        case Type::Filled:
            Filled(m, r);
            break;
    }
}

void Image::Simple(UIMesh& m, Rect r) const {
    const Texture2D* texture = sprite_ ? sprite_->texture().get() : nullptr;
    // Falls back to one quad over the full rect when there are no parts to place or a size would
    // be a zero divisor below.
    if (!texture || sprite_->visibleParts().empty() || texture->width() <= 0 || texture->height() <= 0 ||
        sprite_->rect().width <= 0 || sprite_->rect().height <= 0) {
        m.AddQuad(r, SpriteUV());
        return;
    }
    // Each part where the whole sprite would show it: its transparent margins are not drawn.
    const Rect& px = sprite_->rect();
    const float texW = static_cast<float>(texture->width()), texH = static_cast<float>(texture->height());
    for (const Rect& part : sprite_->visibleParts()) {
        // Maps a texel to its place in the drawn rect: with the sprite at x 64, 32 wide, in a rect
        // from 0 to 100, texel 72 lands at 25.
        auto x = [&](float texel) { return r.x + (texel - px.x) / px.width * r.width; };
        auto y = [&](float texel) { return r.y + (texel - px.y) / px.height * r.height; };
        // Parts are in texels of the whole texture, so their UVs divide by the texture size, not
        // the sprite's.
        m.AddQuad(Rect::MinMax(x(part.xMin()), y(part.yMin()), x(part.xMax()), y(part.yMax())),
                  Rect(part.x / texW, part.y / texH, part.width / texW, part.height / texH));
    }
}

// Cuts the rect into a 3 x 3 grid, where corners keep their size and the other cells stretch.
// Positions use borders in canvas units, UVs the same borders in pixels over the texture size.
void Image::Sliced(UIMesh& m, Rect r) const {
    Vector4 b = sprite_->border();  // left, bottom, right, top (pixels)
    float ppu = pixelsPerUnit();
    float bl = b.x / ppu, bb = b.y / ppu, br = b.z / ppu, bt = b.w / ppu;
    // A rect smaller than its borders shrinks them in proportion so the corners never cross.
    if (bl + br > r.width && bl + br > 0) {
        // Borders 30 and 10 in a width of 20 give k = 0.5, so 15 and 5; the middle column is then
        // empty and skipped below.
        float k = r.width / (bl + br);
        bl *= k;
        br *= k;
    }
    if (bb + bt > r.height && bb + bt > 0) {
        float k = r.height / (bb + bt);
        bb *= k;
        bt *= k;
    }
    Rect uv = SpriteUV();
    const auto& tex = sprite_->texture();
    float tw = tex ? static_cast<float>(tex->width()) : 1.0f;
    float th = tex ? static_cast<float>(tex->height()) : 1.0f;
    float xs[4] = {r.xMin(), r.xMin() + bl, r.xMax() - br, r.xMax()};
    float ys[4] = {r.yMin(), r.yMin() + bb, r.yMax() - bt, r.yMax()};
    // Uses the unshrunk pixel borders, so a squeezed corner still shows all of its art.
    float us[4] = {uv.xMin(), uv.xMin() + b.x / tw, uv.xMax() - b.z / tw, uv.xMax()};
    float vs[4] = {uv.yMin(), uv.yMin() + b.y / th, uv.yMax() - b.w / th, uv.yMax()};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            if (x == 1 && y == 1 && !fillCenter_) continue;
            if (xs[x + 1] - xs[x] <= 0 || ys[y + 1] - ys[y] <= 0) continue;
            m.AddQuad(Rect::MinMax(xs[x], ys[y], xs[x + 1], ys[y + 1]),
                      Rect::MinMax(us[x], vs[y], us[x + 1], vs[y + 1]));
        }
}

void Image::Filled(UIMesh& m, Rect r) const {
    if (fillAmount_ <= 0) return;
    Rect uv = SpriteUV();
    float f = fillAmount_;
    if (fillMethod_ == FillMethod::Horizontal) {
        bool fromRight = fillOrigin_ == 1;
        // Position and UV are cut by the same fraction, so the picture is uncovered rather than
        // squeezed: 0.25 of a 200 wide rect shows a quarter of the image in 50 units.
        float w = r.width * f, uw = uv.width * f;
        Rect pr = fromRight ? Rect{r.xMax() - w, r.y, w, r.height} : Rect{r.x, r.y, w, r.height};
        Rect pu = fromRight ? Rect{uv.xMax() - uw, uv.y, uw, uv.height} : Rect{uv.x, uv.y, uw, uv.height};
        m.AddQuad(pr, pu);
        return;
    }
    if (fillMethod_ == FillMethod::Vertical) {
        bool fromTop = fillOrigin_ == 1;
        float h = r.height * f, uh = uv.height * f;
        Rect pr = fromTop ? Rect{r.x, r.yMax() - h, r.width, h} : Rect{r.x, r.y, r.width, h};
        Rect pu = fromTop ? Rect{uv.x, uv.yMax() - uh, uv.width, uh} : Rect{uv.x, uv.y, uv.width, uh};
        m.AddQuad(pr, pu);
        return;
    }
    // Radial: four quadrants in sweep order, each a quad (a corner repeats when the cut ends on
    // the first far edge). Work in the normalised square [-1, 1]^2 of the rect.
    auto vert = [&](Vector2 n) {
        float tx = (n.x + 1) * 0.5f, ty = (n.y + 1) * 0.5f;
        UIVertex v;
        v.position = {r.x + r.width * tx, r.y + r.height * ty, 0};
        v.uv = {uv.x + uv.width * tx, uv.y + uv.height * ty};
        return v;
    };
    static const Vector2 axes[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};  // bottom, right, top, left
    // The remainder of a negative number is negative in C++, hence the second step: -1 becomes 3,
    // the left side.
    int origin = ((fillOrigin_ % 4) + 4) % 4;
    Vector2 a = axes[origin];
    for (int q = 0; q < 4; ++q) {
        // The share of this quadrant that is filled: an amount of 0.6 gives 1, 1 and 0.4, and the
        // fourth quadrant ends the loop.
        float part = Mathf::Clamp01(f * 4 - q);
        if (part <= 0) break;
        // b = a turned 90 degrees in the sweep direction (clockwise on a y-up screen turns
        // bottom -> left -> top -> right).
        Vector2 b = fillClockwise_ ? Vector2{a.y, -a.x} : Vector2{-a.y, a.x};
        // Centre, middle of the starting side, corner and middle of the ending side. Going
        // clockwise from the bottom, a is (0, -1), b is (-1, 0) and the corner is (-1, -1).
        Vector2 C{0, 0}, S = a, K = a + b, E = b;
        // The angle is taken in the normalised square, so the cut meets the corner at 45 degrees
        // even in a 200 x 100 rect.
        float theta = part * 90.0f;
        if (part >= 1) {
            m.AddQuad(vert(C), vert(S), vert(K), vert(E));
        } else if (theta <= 45.0f) {
            // The cut still ends on the starting side, tan(theta) away from its middle: a share of
            // 0.4 is 36 degrees, about 0.73 along. Repeating P turns the quad into a triangle.
            Vector2 P = a + b * std::tan(theta * Mathf::Deg2Rad);
            m.AddQuad(vert(C), vert(S), vert(P), vert(P));
        } else {
            // Past the corner the cut ends on the other side, so it is measured back from that
            // side's middle: a share of 0.8 is 72 degrees, and tan(18) puts it about 0.32 away.
            Vector2 P = b + a * std::tan((90.0f - theta) * Mathf::Deg2Rad);
            m.AddQuad(vert(C), vert(S), vert(K), vert(P));
        }
        // The next quadrant starts on the side where this one ended.
        a = b;
    }
}

// ---------------------------------------------------------------------------------------------

void RawImage::SetTexture(std::shared_ptr<Texture> t) {
    if (t == texture_) return;
    texture_ = std::move(t);
    SetVerticesDirty();
}

void RawImage::SetUVRect(Rect r) {
    if (r == uvRect_) return;
    uvRect_ = r;
    SetVerticesDirty();
}

void RawImage::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!texture_ || !rt) return;
    // A negative UV width mirrors the texture but must not give a negative size: 256 texels at
    // -0.5 make 128.
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal,
                                  texture_->width() * std::fabs(uvRect_.width));
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical,
                                  texture_->height() * std::fabs(uvRect_.height));
    SetVerticesDirty();
}

void RawImage::OnPopulateMesh(UIMesh& m) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    // UVs pass through unclamped, so beyond 0 to 1 the texture's wrap mode decides what shows.
    m.AddQuad(rt->rect(), uvRect_);
}

}  // namespace Engine
