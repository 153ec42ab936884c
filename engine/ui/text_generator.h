#pragma once
// TextGenerator: lays a string out into glyph quads — shaping (HarfBuzz), CJK fallback,
// line breaking, alignment, truncation and best fit. Text uses one; tests and tools may too.
//
// Line breaking (when wrapping): a line may end after a space (the spaces hang past the end and
// do not count to its width), between two CJK characters, and between a CJK character and a
// Latin one — never before closing punctuation ("，。！？、）」" and their ASCII kin) nor after
// opening punctuation ("（「“"). A word longer than a whole line is cut between characters.
// "\n" always breaks. Nothing is hyphenated.
//
// Vertical metrics come from the text's own font: a line is lineHeight * lineSpacing tall,
// the first baseline sits `ascender` below the top of the block, and the block (all lines)
// is placed in the rect by the alignment. With truncation, only lines that fit the rect's
// height entirely are kept. Best fit picks the largest size in [minSize, maxSize] at which the
// text fits without cutting a word (or, with wrapping off, without a line wider than the rect);
// when no size fits it uses minSize — the floor.
//
// The generator keeps the shaping of its last few (text, font, size) triples, so laying the same
// text out again at another width or alignment costs only the line breaking and placement.
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/rect.h"
#include "engine/ui/font_face.h"
#include "engine/ui/text_anchor.h"

namespace Engine {

class Font;

struct TextGenerationSettings {
    std::shared_ptr<Font> font;  // null: Font::Default()
    int fontSize = 14;
    float lineSpacing = 1;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;       // horizontal overflow: wrap (else lines run past the rect)
    bool truncate = false;  // vertical overflow: drop lines below the rect (else overflow)
    bool bestFit = false;
    int minSize = 10;
    int maxSize = 40;
    Rect rect;                // the box, in the text's local units
    float pixelsPerUnit = 1;  // screen pixels per unit: glyph bitmaps are rendered at this density
};

struct TextGlyphQuad {
    Rect rect;  // local units
    Rect uv;    // in the glyph atlas
};

struct TextLine {
    int firstChar = 0;  // index into the decoded characters
    int charCount = 0;
    float width = 0;     // without trailing spaces
    float baseline = 0;  // local y
};

struct TextLayout {
    std::vector<TextGlyphQuad> quads;
    std::vector<TextLine> lines;  // the lines shown
    int totalLines = 0;           // before truncation
    int fontSizeUsed = 0;
    float contentWidth = 0;   // widest shown line
    float contentHeight = 0;  // lines shown x line height
    uint64_t atlasGeneration = 0;
};

class TextGenerator {
  public:
    TextGenerator();
    ~TextGenerator();

    void Populate(const std::string& text, const TextGenerationSettings& settings, TextLayout& out);
    // Width of the widest paragraph, unwrapped, at settings.fontSize (no best fit).
    float PreferredWidth(const std::string& text, const TextGenerationSettings& settings);
    // Height of all lines at settings.fontSize, wrapped at the rect's width when wrapping.
    float PreferredHeight(const std::string& text, const TextGenerationSettings& settings);

    // UTF-8 to code points; broken sequences become U+FFFD.
    static std::vector<uint32_t> DecodeUtf8(const std::string& text);
    static bool IsCjk(uint32_t codepoint);

    struct Shaped;

  private:
    const Shaped& Shape(const std::string& text, const std::shared_ptr<Font>& font, int size);
    struct Breaks;
    void BreakLines(const Shaped& s, float maxWidth, bool wrap, Breaks& out) const;
    std::list<std::unique_ptr<Shaped>> cache_;  // most recent first
};

}  // namespace Engine
