#pragma once
// FontFace: one FreeType face and its HarfBuzz font (engine/ui internal; the only file that
// sees FreeType or HarfBuzz types is font_face.cpp).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

struct GlyphBitmap {
    int width = 0, rows = 0;        // pixels
    int left = 0, top = 0;          // bearing: pen to the left edge, baseline to the top row (pixels, y up)
    std::vector<uint8_t> coverage;  // rows top-down, width bytes each
};

struct ShapedRun {
    struct Glyph {
        uint32_t glyph = 0;
        uint32_t cluster = 0;  // index of the first character (in the run's codepoints) it draws
        float advance = 0;     // at the shaping size, in its units
        float xOffset = 0, yOffset = 0;
    };
    std::vector<Glyph> glyphs;
};

struct FaceMetrics {
    float ascender = 0;    // above the baseline, positive
    float descender = 0;   // below the baseline, negative
    float lineHeight = 0;  // baseline to baseline
};

class FontFace {
  public:
    // nullptr with `error` set when the data is not a font.
    static std::unique_ptr<FontFace> FromFile(const std::string& path, std::string& error);
    static std::unique_ptr<FontFace> FromBytes(std::vector<uint8_t> bytes, std::string& error);
    ~FontFace();

    bool HasCharacter(uint32_t codepoint) const;
    FaceMetrics Metrics(int size) const;
    // Shapes codepoints[begin, end) at `size` (left to right; the script is guessed).
    void Shape(const std::vector<uint32_t>& codepoints, size_t begin, size_t end, int size,
               ShapedRun& out) const;
    // The glyph rendered at `pixelSize` (an empty bitmap for blanks); false on a FreeType error.
    bool Render(uint32_t glyph, int pixelSize, GlyphBitmap& out) const;
    uint64_t id() const { return id_; }

  private:
    FontFace() = default;
    void SetSize(int size) const;
    struct Impl;
    // A face FreeType opened: its Unicode map selected, its shaper made, its id given.
    static std::unique_ptr<FontFace> FromOpenFace(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    uint64_t id_ = 0;
};

}  // namespace Engine
