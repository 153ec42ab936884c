/*
 * Turns a UTF-8 string into positioned glyph quads. Shape decodes the text and finds its glyphs
 * and advances at one font size, keeping recent results in a small cache; BreakLines splits the
 * shaped characters into lines for a width; Populate chooses the size, aligns the lines and takes
 * each glyph's bitmap from the shared atlas. The preferred-size methods use the first two steps
 * and stop before the atlas lookup. Line ranges are indexes into the decoded characters, not byte
 * offsets.
 */
#include "engine/ui/text_generator.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/font.h"
#include "engine/ui/glyph_atlas.h"

namespace Engine {

namespace {
// Best fit shapes the text once per size tried. A range of 10 to 40 needs at most 5 tries, so all
// of them stay cached for the next layout.
constexpr size_t kShapeCacheSize = 8;
// Slack in canvas units, so that rounding in summed advances does not wrap or drop a line that
// just fits.
constexpr float kEpsilon = 0.01f;

// These characters never push a line into wrapping, and at a line's end they are left out of its
// width.
bool IsSpace(uint32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000 || c == 0xA0;
}

// Characters that must not begin a line. Testing x skips the literal's terminating zero, so a NUL
// in the text does not match.
bool NoBreakBefore(uint32_t c) {
    static const char32_t list[] =
        U"，。、；：？！）」』】》〉”’…—～·,.;:?!)]}%ー々ゝゞっゃゅょァィゥェォッャュョ";
    for (char32_t x : list)
        if (x && x == c) return true;
    return false;
}

bool NoBreakAfter(uint32_t c) {
    static const char32_t list[] = U"（「『【《〈“‘([{";
    for (char32_t x : list)
        if (x && x == c) return true;
    return false;
}
}  // namespace

struct TextGenerator::Shaped {
    struct Char {
        uint32_t cp = 0;
        float advance = 0;
        // Range in Shaped::glyphs. A count of 0 is normal for newlines and for the later
        // characters of a ligature.
        int glyphBegin = 0, glyphCount = 0;
        bool space = false, newline = false, cjk = false;
    };
    struct Glyph {
        const FontFace* face = nullptr;
        uint32_t glyph = 0;
        float x = 0;  // pen offset within its character
        float xOffset = 0, yOffset = 0;
    };
    std::string text;
    const Font* font = nullptr;
    int size = 0;
    std::vector<Char> chars;
    std::vector<Glyph> glyphs;
    FaceMetrics metrics;
};

struct TextGenerator::Breaks {
    struct Line {
        int begin = 0, end = 0;  // chars [begin, end), newline excluded
        // Measured up to the last character that is not a space, so trailing spaces do not shift
        // centred or right-aligned lines.
        float width = 0;
    };
    std::vector<Line> lines;
    bool forced = false;  // a word had to be cut
};

TextGenerator::TextGenerator() = default;
TextGenerator::~TextGenerator() = default;

// Malformed input never stops decoding: a bad lead byte or a broken sequence gives U+FFFD and
// skips one byte, so the next byte is tried afresh. C3 41 becomes U+FFFD and then "A".
std::vector<uint32_t> TextGenerator::DecodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        int extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c >> 5) == 6) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c >> 4) == 14) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c >> 3) == 30) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= n || (static_cast<unsigned char>(s[i + k]) >> 6) != 2) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

bool TextGenerator::IsCjk(uint32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// The result is the front entry of cache_. The reference lasts until enough other shapings push
// that entry out, so callers finish with it before shaping more.
const TextGenerator::Shaped& TextGenerator::Shape(const std::string& text,
                                                  const std::shared_ptr<Font>& fontIn, int size) {
    std::shared_ptr<Font> font = fontIn ? fontIn : Font::Default();
    for (auto it = cache_.begin(); it != cache_.end(); ++it)
        if ((*it)->size == size && (*it)->font == font.get() && (*it)->text == text) {
            // Moving a hit to the front keeps the list in order of last use, so pop_back drops the
            // entry unused for longest. Splicing leaves the entry itself in place.
            if (it != cache_.begin()) cache_.splice(cache_.begin(), cache_, it);
            return *cache_.front();
        }
    auto s = std::make_unique<Shaped>();
    s->text = text;
    s->font = font.get();
    s->size = size;
    std::vector<uint32_t> cps = DecodeUtf8(text);
    s->chars.resize(cps.size());
    const FontFace* primary = font ? font->face() : nullptr;
    std::shared_ptr<Font> fallbackFont = Font::CjkFallback();
    const FontFace* fallback = fallbackFont ? fallbackFont->face() : nullptr;
    if (primary) s->metrics = primary->Metrics(size);

    std::vector<const FontFace*> faceOf(cps.size(), primary);
    for (size_t i = 0; i < cps.size(); ++i) {
        auto& c = s->chars[i];
        c.cp = cps[i];
        c.newline = cps[i] == '\n' || cps[i] == '\r';
        c.space = IsSpace(cps[i]);
        c.cjk = IsCjk(cps[i]);
        // The fallback is taken only if it really has the character; one that neither face has
        // stays with the primary.
        if (!c.newline && primary && !primary->HasCharacter(cps[i]) && fallback && fallback != primary &&
            fallback->HasCharacter(cps[i]))
            faceOf[i] = fallback;
    }
    // Runs of one face between line breaks go to HarfBuzz together (kerning, ligatures).
    ShapedRun run;
    size_t i = 0;
    while (i < cps.size()) {
        // Newlines, and every character when there is no primary face, get no glyphs and no
        // advance, but glyphBegin is still set so that loops over the range are empty.
        if (s->chars[i].newline || !faceOf[i]) {
            s->chars[i].glyphBegin = static_cast<int>(s->glyphs.size());
            ++i;
            continue;
        }
        size_t j = i;
        while (j < cps.size() && !s->chars[j].newline && faceOf[j] == faceOf[i]) ++j;
        faceOf[i]->Shape(cps, i, j, size, run);
        // Glyphs come in cluster order for left-to-right text; a cluster's width goes to its
        // first character.
        size_t g = 0;
        for (size_t k = i; k < j; ++k) {
            auto& c = s->chars[k];
            c.glyphBegin = static_cast<int>(s->glyphs.size());
            float pen = 0;
            // Clusters are compared as indexes into the whole text, not as offsets within the run.
            while (g < run.glyphs.size() && run.glyphs[g].cluster == k) {
                const auto& rg = run.glyphs[g];
                s->glyphs.push_back({faceOf[i], rg.glyph, pen, rg.xOffset, rg.yOffset});
                pen += rg.advance;
                ++g;
            }
            // If "fi" becomes one ligature, "f" holds the glyph and its full advance, while "i"
            // gets a count and an advance of 0.
            c.glyphCount = static_cast<int>(s->glyphs.size()) - c.glyphBegin;
            c.advance = pen;
            // Glyphs of a cluster that starts later than k belong to that later character.
            while (g < run.glyphs.size() && run.glyphs[g].cluster < k) ++g;
        }
        i = j;
    }
    cache_.push_front(std::move(s));
    if (cache_.size() > kShapeCacheSize) cache_.pop_back();
    return *cache_.front();
}

void TextGenerator::BreakLines(const Shaped& s, float maxWidth, bool wrap, Breaks& out) const {
    out.lines.clear();
    out.forced = false;
    const auto& ch = s.chars;
    int n = static_cast<int>(ch.size());
    // The order of the tests matters: the punctuation bans come before the CJK rule, so a line may
    // break between two ideographs but not before a following "。". In a run of spaces only the
    // last one allows a break.
    auto canBreakAfter = [&](int i) {
        if (i + 1 >= n) return true;
        const auto& a = ch[i];
        const auto& b = ch[i + 1];
        if (b.newline) return true;
        if (NoBreakBefore(b.cp) || NoBreakAfter(a.cp)) return false;
        if (a.space) return !b.space;
        return a.cjk || b.cjk;
    };
    auto emit = [&](int begin, int end) {
        float w = 0, visible = 0;
        for (int k = begin; k < end; ++k) {
            w += ch[k].advance;
            if (!ch[k].space) visible = w;
        }
        out.lines.push_back({begin, end, visible});
    };
    int p = 0;  // paragraph start
    for (;;) {
        int e = p;
        while (e < n && !ch[e].newline) ++e;  // the paragraph is [p, e)
        if (!wrap) {
            emit(p, e);
        } else {
            int ls = p;
            do {
                // Grow the line a character at a time; when it overflows, end it at the last break.
                float width = 0;
                // With advances of 10 and a width of 50, "abc defg" overflows at "e". The last
                // break is after the space, so the first line is "abc " with width 30, and "defg"
                // starts the next.
                int lastBreak = -1;
                int k = ls;
                for (; k < e; ++k) {
                    // Spaces may hang past the edge instead of starting the next line. Requiring k
                    // > ls puts at least one character on each line, so the loop ends even with a
                    // width of 0.
                    if (!ch[k].space && width + ch[k].advance > maxWidth + kEpsilon && k > ls) break;
                    width += ch[k].advance;
                    if (canBreakAfter(k)) lastBreak = k;
                }
                // The rest fits. An empty paragraph also lands here at once and gives an empty
                // line, so an empty text counts as one line.
                if (k >= e) {
                    emit(ls, e);
                    break;
                }
                int end = k;
                if (lastBreak >= ls)
                    end = lastBreak + 1;
                else
                    out.forced = true;  // no break in sight: cut the word
                emit(ls, end);
                ls = end;
            } while (ls < e);
        }
        if (e >= n) break;
        p = e + 1;  // "\r\n" counts as one break; a text ending in a break has an empty last line
        if (ch[e].cp == '\r' && p < n && ch[p].cp == '\n') ++p;
    }
}

float TextGenerator::PreferredWidth(const std::string& text, const TextGenerationSettings& st) {
    const Shaped& s = Shape(text, st.font, std::max(1, st.fontSize));
    Breaks b;
    // With wrapping off the width of 0 is ignored, and each paragraph is one line.
    BreakLines(s, 0, false, b);
    float w = 0;
    for (auto& l : b.lines) w = std::max(w, l.width);
    return w;
}

float TextGenerator::PreferredHeight(const std::string& text, const TextGenerationSettings& st) {
    const Shaped& s = Shape(text, st.font, std::max(1, st.fontSize));
    Breaks b;
    BreakLines(s, st.rect.width, st.wrap, b);
    // Spacing scales every line, the last included: three lines of height 20 at spacing 1.5 give
    // 90.
    return static_cast<float>(b.lines.size()) * s.metrics.lineHeight * st.lineSpacing;
}

void TextGenerator::Populate(const std::string& text, const TextGenerationSettings& st, TextLayout& out) {
    out = {};
    GlyphAtlas& atlas = GlyphAtlas::Instance();
    // Noted before any glyph is requested, because a request can restart the atlas and leave the
    // uvs already stored out of date.
    out.atlasGeneration = atlas.generation();
    int size = std::max(1, st.fontSize);
    Breaks b;
    if (st.bestFit) {
        // If the minimum is above the maximum, both bounds become the maximum: 40 and 10 give 10
        // and 10.
        int lo = std::max(1, std::min(st.minSize, st.maxSize)), hi = std::max(lo, st.maxSize);
        auto fits = [&](int sz) {
            const Shaped& s = Shape(text, st.font, sz);
            BreakLines(s, st.rect.width, st.wrap, b);
            // A size that has to cut a word does not count as fitting, even if its lines fit the
            // height.
            if (b.forced) return false;
            float h = static_cast<float>(b.lines.size()) * s.metrics.lineHeight * st.lineSpacing;
            if (h > st.rect.height + kEpsilon) return false;
            if (!st.wrap)
                for (auto& l : b.lines)
                    if (l.width > st.rect.width + kEpsilon) return false;
            return true;
        };
        // The largest size that fits; sizes that fit are assumed to form a prefix.
        int best = lo;
        // If 17 is the largest fit in 10 to 40, the sizes tried are 25, 17, 21, 19 and 18. If none
        // fits, best keeps the lower bound.
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            if (fits(mid)) {
                best = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        size = best;
    }
    out.fontSizeUsed = size;
    const Shaped& s = Shape(text, st.font, size);
    // Broken again because b may still hold the lines of the last size tried, not of the chosen
    // one.
    BreakLines(s, st.rect.width, st.wrap, b);
    out.totalLines = static_cast<int>(b.lines.size());

    float lineHeight = s.metrics.lineHeight * st.lineSpacing;
    size_t shown = b.lines.size();
    // The test on lineHeight avoids dividing by zero. A height of 50 with lines of 20 shows two; a
    // rect lower than one line shows none, though totalLines still counts them all.
    if (st.truncate && lineHeight > 0) {
        size_t fit = static_cast<size_t>(std::floor((st.rect.height + kEpsilon) / lineHeight));
        shown = std::min(shown, fit);
    }
    float blockHeight = static_cast<float>(shown) * lineHeight;
    float fromTop = AnchorFractionFromTop(st.alignment);
    float fx = AnchorFractionX(st.alignment);
    // y grows upwards. With yMax 50, height 100 and a block of 40, middle alignment gives 50 - 60
    // * 0.5 = 20. A block taller than the rect makes the difference negative, so it spills equally
    // above and below.
    float top = st.rect.yMax() - (st.rect.height - blockHeight) * fromTop;
    out.contentHeight = blockHeight;

    // Bitmaps come in whole pixel sizes, so unitsPerPixel scales them back to canvas units: size
    // 14 at 1.25 gives 17.5, rounded to 18, and 14 / 18 units per pixel.
    int px = std::clamp(static_cast<int>(std::lround(size * st.pixelsPerUnit)), 1, 1024);
    float unitsPerPixel = static_cast<float>(size) / static_cast<float>(px);
    for (size_t li = 0; li < shown; ++li) {
        const auto& line = b.lines[li];
        float baseline = top - s.metrics.ascender - static_cast<float>(li) * lineHeight;
        float x = st.rect.xMin() + (st.rect.width - line.width) * fx;
        out.lines.push_back({line.begin, line.end - line.begin, line.width, baseline});
        out.contentWidth = std::max(out.contentWidth, line.width);
        for (int c = line.begin; c < line.end; ++c) {
            const auto& chr = s.chars[c];
            for (int g = chr.glyphBegin; g < chr.glyphBegin + chr.glyphCount; ++g) {
                const auto& gl = s.glyphs[g];
                const AtlasGlyph* ag = atlas.Get(gl.face, gl.glyph, px);
                // Glyphs without a bitmap, such as spaces, get no quad, but their advance is still
                // added below.
                if (!ag || ag->width == 0 || ag->rows == 0) continue;
                // Offsets from shaping are already in canvas units; only the bitmap's own left,
                // top and size need scaling.
                float gx = x + gl.x + gl.xOffset + ag->left * unitsPerPixel;
                float gtop = baseline + gl.yOffset + ag->top * unitsPerPixel;
                float w = ag->width * unitsPerPixel, h = ag->rows * unitsPerPixel;
                out.quads.push_back({Rect(gx, gtop - h, w, h), ag->uv});
            }
            x += chr.advance;
        }
    }
    if (atlas.generation() != out.atlasGeneration) {
        // The atlas started over while this text was placed: place it again on the new atlas.
        uint64_t gen = atlas.generation();
        // A separate layout is filled so that the quads with uvs from the old atlas are thrown
        // away whole.
        TextLayout again;
        Populate(text, st, again);
        out = std::move(again);
        out.atlasGeneration = gen;
    }
}

}  // namespace Engine
