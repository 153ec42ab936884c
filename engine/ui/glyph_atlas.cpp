/*
 * Packs rendered glyphs into one square alpha texture, filling it shelf by shelf, and finds them
 * again through a map. On a miss, Get renders the glyph, asks Place for room, writes the texels
 * and marks the texture dirty for ApplyIfDirty. When there is no room it calls Reset, which
 * empties the map and raises generation_, so glyph pointers and UVs handed out earlier no longer
 * hold.
 */
#include "engine/ui/glyph_atlas.h"

#include <vector>

#include "engine/core/color.h"
#include "engine/core/log.h"
#include "engine/render/texture2d.h"
#include "engine/ui/font_face.h"

namespace Engine {

namespace {
constexpr int kMaxSize = 4096;
constexpr int kPad = 1;  // empty texels between glyphs so bilinear sampling never bleeds
// The face id takes the top 16 bits, the size 12 bits from bit 32, the glyph the low 32: face 2,
// size 20, glyph 5 gives 0x0002001400000005.
uint64_t Key(const FontFace* face, uint32_t glyph, int px) {
    return (static_cast<uint64_t>(face->id() & 0xFFFF) << 48) | (static_cast<uint64_t>(px & 0xFFF) << 32) |
           glyph;
}
}  // namespace

GlyphAtlas& GlyphAtlas::Instance() {
    static auto* atlas = new GlyphAtlas();  // lives for the process, like the fonts
    return *atlas;
}

GlyphAtlas::GlyphAtlas() {
    Reset(1024);
}

void GlyphAtlas::Reset(int newSize) {
    size_ = newSize;
    if (!texture_) {
        texture_ = std::make_shared<Texture2D>(size_, size_, TextureFormat::Alpha8);
        texture_->SetName("Glyph atlas");
    } else {
        // Resizes the same object, so holders of the pointer from texture() stay on the current
        // atlas.
        texture_->Resize(size_, size_, TextureFormat::Alpha8, false);
    }
    glyphs_.clear();
    shelfX_ = kPad;
    shelfY_ = kPad;
    shelfH_ = 0;
    ++generation_;
    dirty_ = true;
}

const std::shared_ptr<Texture2D>& GlyphAtlas::texture() {
    return texture_;
}

bool GlyphAtlas::Place(int w, int h, int& x, int& y) {
    if (w + 2 * kPad > size_ || h + 2 * kPad > size_) return false;
    if (shelfX_ + w + kPad > size_) {  // next shelf
        // The tallest glyph sets the shelf's height: a shelf at y 1 with height 20 puts the next
        // at 22.
        shelfY_ += shelfH_ + kPad;
        shelfX_ = kPad;
        shelfH_ = 0;
    }
    if (shelfY_ + h + kPad > size_) return false;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + kPad;
    shelfH_ = std::max(shelfH_, h);
    return true;
}

const AtlasGlyph* GlyphAtlas::Get(const FontFace* face, uint32_t glyph, int px) {
    if (!face) return nullptr;
    uint64_t key = Key(face, glyph, px);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
    GlyphBitmap bm;
    if (!face->Render(glyph, px, bm)) return nullptr;
    AtlasGlyph g;
    g.width = bm.width;
    g.rows = bm.rows;
    g.left = bm.left;
    g.top = bm.top;
    if (bm.width > 0 && bm.rows > 0) {
        int x = 0, y = 0;
        if (!Place(bm.width, bm.rows, x, y)) {
            // Full: grow (or start over at the largest size). Every text rebuilds next time it draws.
            int next = size_ < kMaxSize ? size_ * 2 : size_;
            Log::Info("Font",
                      Log::Cat("glyph atlas full at ", size_, " px; now ", next, " px, glyphs redrawn"));
            Reset(next);
            // The atlas is empty now, so this fails only for a glyph that exceeds its size less
            // the padding.
            if (!Place(bm.width, bm.rows, x, y)) return nullptr;
        }
        std::vector<Color> block(static_cast<size_t>(bm.width) * bm.rows);
        for (int r = 0; r < bm.rows; ++r)  // bitmap rows run top-down, texture rows bottom-up
            for (int c = 0; c < bm.width; ++c)
                block[static_cast<size_t>(bm.rows - 1 - r) * bm.width + c] =
                    Color(1, 1, 1, bm.coverage[static_cast<size_t>(r) * bm.width + c] / 255.0f);
        texture_->SetPixels(x, y, bm.width, bm.rows, block);
        dirty_ = true;
        // Read after placing, because Reset may have changed size_.
        float s = static_cast<float>(size_);
        g.uv = Rect(x / s, y / s, bm.width / s, bm.rows / s);
    }
    // Blank glyphs are stored too, without texels, so a space is rendered only once. The pointer
    // survives later insertions, but not Reset.
    return &glyphs_.emplace(key, g).first->second;
}

void GlyphAtlas::ApplyIfDirty() {
    if (!dirty_) return;
    dirty_ = false;
    texture_->Apply(false);
}

}  // namespace Engine
