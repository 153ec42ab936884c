#pragma once
// GlyphAtlas: every glyph any text draws, rendered once per (face, glyph, pixel size) into one
// shared Alpha8 texture (white with coverage as alpha, so the vertex colour tints it).
// engine/ui internal.
//
// The atlas starts at 1024 x 1024 and doubles up to 4096 x 4096 when a glyph no longer fits;
// growing (or, at the largest size, starting over) clears it and bumps `generation`, and texts
// whose meshes were built against an older generation rebuild them.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/core/rect.h"

namespace Engine {

class FontFace;
class Texture2D;

struct AtlasGlyph {
    Rect uv;  // in the atlas, v up
    int width = 0, rows = 0;
    int left = 0, top = 0;  // bearing in pixels (see GlyphBitmap)
};

class GlyphAtlas {
  public:
    static GlyphAtlas& Instance();

    // The glyph, rendered and packed on first use; nullptr when FreeType cannot render it.
    const AtlasGlyph* Get(const FontFace* face, uint32_t glyph, int pixelSize);
    const std::shared_ptr<Texture2D>& texture();
    uint64_t generation() const { return generation_; }
    // Sends new glyphs to the GPU (at most once per batch of additions).
    void ApplyIfDirty();
    int glyphCount() const { return static_cast<int>(glyphs_.size()); }
    int size() const { return size_; }

  private:
    GlyphAtlas();
    bool Place(int w, int h, int& x, int& y);
    void Reset(int newSize);

    std::shared_ptr<Texture2D> texture_;
    std::unordered_map<uint64_t, AtlasGlyph> glyphs_;
    int size_ = 1024;
    int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
    uint64_t generation_ = 1;
    bool dirty_ = false;
};

}  // namespace Engine
