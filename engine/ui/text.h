#pragma once
// Text: a label drawn with a Font (FreeType + HarfBuzz, glyphs in the shared atlas).
// Layout rules are TextGenerator's (text_generator.h): wrapping for Latin and CJK, nine
// alignments, line spacing, truncation, best fit with a floor. Rich text is not interpreted:
// "<b>" shows as those three characters. A text without a font uses Font::Default(); glyphs
// the font lacks come from the CJK fallback.
//
// Sizes (fontSize, preferred sizes) are canvas units; glyph bitmaps are rendered at the pixel
// density the canvas shows them at, so scaled canvases stay crisp.
//
// Cost: the layout is cached; a frame in which neither the text, its settings, its rect nor
// the canvas scale changed does no layout work at all. Changing only the rect re-breaks the
// lines from the cached shaping.
#include <memory>
#include <string>

#include "engine/ui/graphic.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/text_anchor.h"
#include "engine/ui/text_generator.h"

namespace Engine {

class Font;

enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

class Text : public Graphic, public ILayoutElement {
  public:
    Text();
    ~Text() override;

    const std::string& text() const { return text_; }
    void SetText(std::string t);
    const std::shared_ptr<Font>& font() const { return font_; }
    void SetFont(std::shared_ptr<Font> f);
    int fontSize() const { return fontSize_; }
    void SetFontSize(int size);  // clamped to 1..300
    float lineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float s);
    TextAnchor alignment() const { return alignment_; }
    void SetAlignment(TextAnchor a);
    HorizontalWrapMode horizontalOverflow() const { return horizontalOverflow_; }
    void SetHorizontalOverflow(HorizontalWrapMode m);
    VerticalWrapMode verticalOverflow() const { return verticalOverflow_; }
    void SetVerticalOverflow(VerticalWrapMode m);
    bool resizeTextForBestFit() const { return bestFit_; }
    void SetResizeTextForBestFit(bool on);
    int resizeTextMinSize() const { return minSize_; }
    void SetResizeTextMinSize(int s);
    int resizeTextMaxSize() const { return maxSize_; }
    void SetResizeTextMaxSize(int s);
    // Always false: markup in a text is shown as written, never interpreted.
    bool supportRichText() const { return false; }

    // The size best fit chose at the last layout (fontSize without best fit).
    int resizedFontSize();
    // Lines shown at the last layout.
    int lineCount();
    const TextLayout& layout();

    float minWidth() const override { return 0; }
    float minHeight() const override { return 0; }
    float preferredWidth() const override;
    float preferredHeight() const override;
    float flexibleWidth() const override { return -1; }
    float flexibleHeight() const override { return -1; }

    std::shared_ptr<Texture> mainTexture() const override;
    // Makes the shared glyph atlas and its GPU storage now (a screen with no text yet, such as
    // a splash), so that the first frame drawing a text neither allocates nor defines them.
    static void PrepareGlyphAtlas();
    static void Describe(TypeBuilder<Text>& t);

  protected:
    void OnPopulateMesh(UIMesh& m) override;

  private:
    TextGenerationSettings Settings(Rect r) const;
    float PixelsPerUnit() const;
    void Changed();

    std::string text_;
    std::shared_ptr<Font> font_;
    int fontSize_ = 14;
    float lineSpacing_ = 1;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow_ = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow_ = VerticalWrapMode::Truncate;
    bool bestFit_ = false;
    int minSize_ = 10;
    int maxSize_ = 40;

    mutable TextGenerator generator_;
    TextLayout layout_;
    float layoutScale_ = 0;
    uint64_t layoutGeneration_ = 0;
    // Preferred sizes, remembered for the settings they were measured with.
    mutable uint64_t version_ = 1;
    mutable uint64_t prefWidthVersion_ = 0;
    mutable float prefWidth_ = 0;
    mutable uint64_t prefHeightVersion_ = 0;
    mutable float prefHeightAt_ = -1;
    mutable float prefHeight_ = 0;
};

}  // namespace Engine
