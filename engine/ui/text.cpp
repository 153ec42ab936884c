/*
 * Connects a label's settings to the text generator and the shared glyph atlas. A setter that
 * changes a value calls Changed, which raises version_ and marks the vertices dirty; the rebuild
 * runs OnPopulateMesh, which fills layout_ and records the atlas generation and pixel density it
 * was made for. mainTexture compares both with the present ones and rebuilds if either moved.
 * Preferred sizes bypass the mesh and are cached against version_.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

#include "engine/render/texture2d.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font.h"
#include "engine/ui/glyph_atlas.h"
#include "engine/ui/rect_transform.h"

namespace Engine {

Text::Text() = default;
Text::~Text() = default;

void Text::Changed() {
    // version_ starts at 1 and the cached versions at 0, so the first preferred-size query always
    // measures.
    ++version_;
    SetVerticesDirty();
}

void Text::SetText(std::string t) {
    if (t == text_) return;
    text_ = std::move(t);
    Changed();
}
void Text::SetFont(std::shared_ptr<Font> f) {
    if (f == font_) return;
    font_ = std::move(f);
    Changed();
}
void Text::SetFontSize(int s) {
    // Clamping before comparing means that asking for 500 when the size is already 300 causes no
    // rebuild.
    s = std::clamp(s, 1, 300);
    if (s == fontSize_) return;
    fontSize_ = s;
    Changed();
}
void Text::SetLineSpacing(float s) {
    if (s == lineSpacing_) return;
    lineSpacing_ = s;
    Changed();
}
void Text::SetAlignment(TextAnchor a) {
    if (a == alignment_) return;
    alignment_ = a;
    Changed();
}
void Text::SetHorizontalOverflow(HorizontalWrapMode m) {
    if (m == horizontalOverflow_) return;
    horizontalOverflow_ = m;
    Changed();
}
void Text::SetVerticalOverflow(VerticalWrapMode m) {
    if (m == verticalOverflow_) return;
    verticalOverflow_ = m;
    Changed();
}
void Text::SetResizeTextForBestFit(bool on) {
    if (on == bestFit_) return;
    bestFit_ = on;
    Changed();
}
void Text::SetResizeTextMinSize(int s) {
    s = std::clamp(s, 1, 300);
    if (s == minSize_) return;
    minSize_ = s;
    Changed();
}
void Text::SetResizeTextMaxSize(int s) {
    s = std::clamp(s, 1, 300);
    if (s == maxSize_) return;
    maxSize_ = s;
    Changed();
}

float Text::PixelsPerUnit() const {
    // Screen pixels per canvas unit along x at this text's place.
    RectTransform* rt = rectTransform();
    Canvas* c = canvas();
    if (!rt) return 1;
    // Measuring a transformed unit step takes in the scale of the whole parent chain. Without an
    // event camera, world units count as pixels.
    Vector3 a = rt->TransformPoint({0, 0, 0}), b = rt->TransformPoint({1, 0, 0});
    float ppu;
    if (c && c->eventCamera())
        ppu = Vector2::Distance(c->WorldToScreenPoint(a), c->WorldToScreenPoint(b));
    else
        ppu = Vector2::Distance(a.xy(), b.xy());
    // The negated comparison also catches NaN. The rounding that follows turns 1.3 into round(5.2)
    // / 4 = 1.25.
    if (!(ppu > 0.01f) || !std::isfinite(ppu)) ppu = 1;
    // Quarter steps keep a tweened scale from rendering a new atlas size every frame.
    return std::max(0.25f, std::round(ppu * 4) / 4);
}

TextGenerationSettings Text::Settings(Rect r) const {
    TextGenerationSettings s;
    s.font = font_;
    s.fontSize = fontSize_;
    s.lineSpacing = lineSpacing_;
    s.alignment = alignment_;
    s.wrap = horizontalOverflow_ == HorizontalWrapMode::Wrap;
    s.truncate = verticalOverflow_ == VerticalWrapMode::Truncate;
    s.bestFit = bestFit_;
    s.minSize = minSize_;
    s.maxSize = maxSize_;
    s.rect = r;
    return s;
}

const TextLayout& Text::layout() {
    // Called for its side effect: a pending rebuild refills layout_ through OnPopulateMesh.
    mesh();
    return layout_;
}

int Text::resizedFontSize() {
    return layout().fontSizeUsed;
}
int Text::lineCount() {
    return static_cast<int>(layout().lines.size());
}

void Text::OnPopulateMesh(UIMesh& m) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    TextGenerationSettings s = Settings(rt->rect());
    s.pixelsPerUnit = PixelsPerUnit();
    layoutScale_ = s.pixelsPerUnit;
    generator_.Populate(text_, s, layout_);
    layoutGeneration_ = layout_.atlasGeneration;
    for (const auto& q : layout_.quads) m.AddQuad(q.rect, q.uv);
}

void Text::PrepareGlyphAtlas() {
    GlyphAtlas::Instance().ApplyIfDirty();
}

std::shared_ptr<Texture> Text::mainTexture() const {
    auto* self = const_cast<Text*>(this);
    // A new atlas, or a new screen density, means new glyph bitmaps: rebuild before drawing.
    GlyphAtlas& atlas = GlyphAtlas::Instance();
    // layoutGeneration_ is 0 until the first layout, when there is nothing to rebuild yet.
    if (self->layoutGeneration_ != 0 &&
        (atlas.generation() != self->layoutGeneration_ || self->PixelsPerUnit() != self->layoutScale_)) {
        self->SetVerticesDirty();
        self->mesh();
    }
    // This must follow the rebuild, which may have added glyphs to the atlas.
    atlas.ApplyIfDirty();
    return atlas.texture();
}

float Text::preferredWidth() const {
    if (prefWidthVersion_ != version_) {
        // An empty rect will do, since the width is measured without wrapping.
        prefWidth_ = generator_.PreferredWidth(text_, Settings({}));
        prefWidthVersion_ = version_;
    }
    return prefWidth_;
}

float Text::preferredHeight() const {
    RectTransform* rt = rectTransform();
    float width = rt ? rt->rect().width : 0;
    // Wrapping makes the height depend on the width, so the width is part of the cache key.
    if (prefHeightVersion_ != version_ || prefHeightAt_ != width) {
        prefHeight_ = generator_.PreferredHeight(text_, Settings(Rect(0, 0, width, 0)));
        prefHeightVersion_ = version_;
        prefHeightAt_ = width;
    }
    return prefHeight_;
}

}  // namespace Engine
