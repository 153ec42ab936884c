#pragma once
// Font: a TrueType/OpenType face (FreeType) with HarfBuzz shaping, as an asset.
//
// Fonts are loaded by file path (or from file bytes, e.g. out of a bundle) and shared: loading
// the same path twice gives the same Font. Characters the font lacks are taken from the CJK
// fallback face (WenQuanYi Micro Hei), so Chinese text never shows empty boxes in a Latin font.
//
//   Font::Load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")   Latin default
//   Font::Load("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc")    CJK, and the fallback
//
// Sizes are in the units of the text that uses them (canvas units); glyph bitmaps are rendered
// at the size the screen shows them (see glyph_atlas.h). Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace Engine {

class FontFace;  // engine/ui internal (font_face.h)

class Font : public Object {
  public:
    static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kCjkPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

    // nullptr (and a log line naming the path) when the file is missing or not a font.
    static std::shared_ptr<Font> Load(const std::string& path);
    // From file contents; `name` appears in log lines.
    static std::shared_ptr<Font> FromBytes(std::vector<uint8_t> bytes, std::string name);
    // The Latin default and the CJK fallback (nullptr only when the system fonts are missing).
    static std::shared_ptr<Font> Default();
    static std::shared_ptr<Font> CjkFallback();

    ~Font() override;
    const std::string& path() const { return path_; }
    FontFace* face() const { return face_.get(); }
    // Whether this font itself draws the character (without the fallback).
    bool HasCharacter(uint32_t codepoint) const;

    explicit Font(std::unique_ptr<FontFace> face, std::string path);

  private:
    std::unique_ptr<FontFace> face_;
    std::string path_;
};

}  // namespace Engine
