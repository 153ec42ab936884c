/*
 * Checks text layout: font loading and fallback, line breaking for Latin and Chinese, preferred
 * sizes, best fit, truncation, alignment and mesh reuse. Expected widths are measured with the
 * font itself through WidthOf and then used to size a label's box, so the tests hold no glyph
 * metrics. Layout is read straight after a setter without running a frame, so a getter must
 * reflect the latest text, size and settings.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/font.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace Engine;
using namespace UITest;

namespace {

class TextTest : public UIFixture {
  protected:
    Text* MakeText(const std::string& s, Vector2 size, int fontSize = 20) {
        auto* o = Box("label", top(), {0, 0}, size);
        auto* t = o->Add<Text>();
        t->SetFontSize(fontSize);
        t->SetText(s);
        return t;
    }
    // The shown lines as strings, trailing spaces dropped.
    static std::vector<std::string> Lines(Text* t) {
        // The layout's line ranges count code points, not bytes, so the text is decoded before it
        // is cut into lines.
        auto cps = TextGenerator::DecodeUtf8(t->text());
        std::vector<std::string> out;
        for (auto& l : t->layout().lines) {
            std::string s;
            for (int i = l.firstChar; i < l.firstChar + l.charCount; ++i) {
                uint32_t c = cps[i];
                if (c < 0x80)
                    s += static_cast<char>(c);
                else if (c < 0x800) {
                    s += static_cast<char>(0xC0 | (c >> 6));
                    s += static_cast<char>(0x80 | (c & 0x3F));
                } else {
                    // Three-byte form: 0x4F60 becomes E4 BD A0, four bits in the first byte and
                    // six in each of the others.
                    s += static_cast<char>(0xE0 | (c >> 12));
                    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                    s += static_cast<char>(0x80 | (c & 0x3F));
                }
            }
            while (!s.empty() && s.back() == ' ') s.pop_back();
            out.push_back(s);
        }
        return out;
    }
    // Measures on a throwaway label that is destroyed at once. The tiny box does not matter,
    // because the preferred width is that of the unwrapped text.
    float WidthOf(const std::string& s, int size = 20) {
        auto* t = MakeText(s, {10, 10}, size);
        float w = t->preferredWidth();
        SceneObject::DestroyImmediate(t->sceneObject());
        return w;
    }
};

TEST_F(TextTest, FontsLoadAndAreShared) {
    auto a = Font::Load(Font::kDefaultPath);
    ASSERT_TRUE(a);
    // Compares pointers, so loading the same path twice must hand out one shared font.
    EXPECT_EQ(a, Font::Default());
    ASSERT_TRUE(Font::CjkFallback());
    EXPECT_TRUE(a->HasCharacter('A'));
    EXPECT_FALSE(a->HasCharacter(0x4F60)) << "DejaVu has no Chinese";
    EXPECT_TRUE(Font::CjkFallback()->HasCharacter(0x4F60));
    // A missing file and bytes that are no font both give an empty result; the missing file also
    // leaves a log entry.
    EXPECT_FALSE(Font::Load(temp.File("missing.ttf")));
    EXPECT_TRUE(log.Contains("Font: '"));
    EXPECT_FALSE(Font::FromBytes({1, 2, 3}, "junk"));
}

TEST_F(TextTest, LatinWrapsAtSpaces) {
    float w = WidthOf("hello world");
    auto* t = MakeText("hello world foo", {w + 2, 500});
    EXPECT_EQ(Lines(t), (std::vector<std::string>{"hello world", "foo"}));
    // Wide enough for the longer of the two words but not for both, so each word ends up on its
    // own line.
    RT(t->sceneObject())->SetSizeDelta({std::max(WidthOf("hello"), WidthOf("world")) + 2, 500});
    EXPECT_EQ(Lines(t), (std::vector<std::string>{"hello", "world", "foo"}));
    t->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    EXPECT_EQ(Lines(t), (std::vector<std::string>{"hello world foo"}));
}

TEST_F(TextTest, WordLongerThanALineIsCut) {
    float w = WidthOf("abcd");
    // There is no space to break at, so the word is split where the box ends: four characters fit,
    // with one unit to spare.
    auto* t = MakeText("abcdefgh", {w + 1, 500});
    auto lines = Lines(t);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0] + lines[1], "abcdefgh");
    EXPECT_EQ(lines[0], "abcd");
}

TEST_F(TextTest, CjkWrapsBetweenAnyTwoCharacters) {
    float one = WidthOf("你");
    EXPECT_GT(one, 0);
    // Room for three and a half characters means three per line, so eight characters split 3, 3,
    // 2.
    auto* t = MakeText("你好世界你好世界", {one * 3.5f, 500});
    EXPECT_EQ(Lines(t), (std::vector<std::string>{"你好世", "界你好", "世界"}));
    // Closing punctuation never starts a line: the character before it moves down with it.
    t->SetText("你好，世界");
    // Two characters fit, which would leave the comma at the start of the second line; the
    // character before it is moved down too, leaving the first line with one.
    RT(t->sceneObject())->SetSizeDelta({one * 2.2f, 500});
    EXPECT_EQ(Lines(t), (std::vector<std::string>{"你", "好，", "世界"}));
    // Mixed text breaks between a CJK character and a Latin word.
    t->SetText("你好abc");
    RT(t->sceneObject())->SetSizeDelta({one * 2.2f, 500});
    EXPECT_EQ(Lines(t), (std::vector<std::string>{"你好", "abc"}));
}

TEST_F(TextTest, NewlinesAlwaysBreak) {
    // The pair \r\n is one break, and the newline at the end opens a fourth, empty line.
    auto* t = MakeText("a\nb\r\nc\n", {500, 500});
    EXPECT_EQ(Lines(t), (std::vector<std::string>{"a", "b", "c", ""}));
}

TEST_F(TextTest, PreferredSizeFollowsTextSizeAndSpacing) {
    auto* t = MakeText("hello world", {10000, 10000});
    float w = t->preferredWidth();
    EXPECT_GT(w, 50);
    EXPECT_LT(w, 200);
    float h1 = t->preferredHeight();
    EXPECT_GT(h1, 20);
    EXPECT_LT(h1, 30) << "one line of a 20-unit font";
    t->SetText("hello world\nsecond");
    EXPECT_FLOAT_EQ(t->preferredHeight(), 2 * h1);
    t->SetLineSpacing(2);
    // Line spacing multiplies the height: two lines at double spacing take four single heights.
    EXPECT_FLOAT_EQ(t->preferredHeight(), 4 * h1);
    t->SetFontSize(40);
    // The preferred width is that of the widest line, still "hello world", so the added second
    // line does not disturb the comparison with w.
    EXPECT_NEAR(t->preferredWidth(), 2 * w, w * 0.1f) << "twice the size, about twice as wide";
    // Narrow: preferred height counts the wrapped lines at the current width.
    t->SetLineSpacing(1);
    t->SetText("aaa bbb ccc");
    float wide = t->preferredHeight();
    // Measured at size 40, the label's current size. "aaa bbb" just fits and "ccc" wraps, making
    // two lines where the wide box had one.
    RT(t->sceneObject())->SetSizeDelta({WidthOf("aaa bbb", 40) + 1, 100});
    EXPECT_FLOAT_EQ(t->preferredHeight(), 2 * wide);
}

TEST_F(TextTest, BestFitShrinksDownToItsFloor) {
    auto* t = MakeText("a rather long sentence that will never fit in a small box", {60, 30});
    t->SetResizeTextForBestFit(true);
    t->SetResizeTextMinSize(10);
    t->SetResizeTextMaxSize(40);
    EXPECT_EQ(t->resizedFontSize(), 10) << "nothing fits: the floor";
    RT(t->sceneObject())->SetSizeDelta({5000, 200});
    EXPECT_EQ(t->resizedFontSize(), 40) << "room to spare: the ceiling";
    t->SetText("short");
    float w40 = WidthOf("short", 40);
    // At 0.6 of the width needed for size 40, the answer should lie near 24, strictly between
    // floor and ceiling, so the search itself is tested. Measuring at the chosen size and one
    // above pins it to the largest that fits.
    RT(t->sceneObject())->SetSizeDelta({w40 * 0.6f, 200});
    int size = t->resizedFontSize();
    EXPECT_GT(size, 10);
    EXPECT_LT(size, 40);
    EXPECT_LE(WidthOf("short", size), w40 * 0.6f + 0.01f) << "the chosen size fits";
    EXPECT_GT(WidthOf("short", size + 1), w40 * 0.6f) << "and is the largest that does";
}

TEST_F(TextTest, TruncateDropsLinesBelowTheRect) {
    auto* t = MakeText("1\n2\n3\n4\n5", {200, 10});
    // The preferred height covers all five lines although the box is only 10 high, so a fifth of
    // it is one line.
    float lineH = t->preferredHeight() / 5;
    // Half a line of room is not enough: the third line is dropped whole, while totalLines still
    // counts all five.
    RT(t->sceneObject())->SetSizeDelta({200, lineH * 2.5f});
    EXPECT_EQ(t->lineCount(), 2);
    EXPECT_EQ(t->layout().totalLines, 5);
    t->SetVerticalOverflow(VerticalWrapMode::Overflow);
    EXPECT_EQ(t->lineCount(), 5);
}

TEST_F(TextTest, AlignmentPlacesLinesInTheRect) {
    auto* t = MakeText("ab", {300, 100});
    float lineW = t->preferredWidth();
    // Reads the layout anew on each call, since every alignment change moves the quads.
    auto firstX = [&] { return t->layout().quads.front().rect.x; };
    auto rect = RT(t->sceneObject())->rect();
    float left = firstX();
    t->SetAlignment(TextAnchor::UpperRight);
    // The label starts out left-aligned, so moving to the right edge shifts the first glyph by all
    // the free width, and centring by half of it.
    EXPECT_NEAR(firstX() - left, rect.width - lineW, 0.01f);
    t->SetAlignment(TextAnchor::MiddleCenter);
    EXPECT_NEAR(firstX() - left, (rect.width - lineW) / 2, 0.01f);
    float mid = t->layout().lines[0].baseline;
    t->SetAlignment(TextAnchor::LowerCenter);
    float low = t->layout().lines[0].baseline;
    // Going from middle to bottom lowers the baseline by half of the free height; y points up, so
    // mid is the larger.
    EXPECT_NEAR(mid - low, (rect.height - t->layout().contentHeight) / 2, 0.01f);
}

TEST_F(TextTest, MissingGlyphsComeFromTheFallbackAndRichTextStaysText) {
    auto* t = MakeText("a你b", {500, 100});
    EXPECT_EQ(t->layout().quads.size(), 3u) << "the Chinese character drew from the fallback";
    t->SetText("<b>x</b>");
    EXPECT_EQ(Lines(t), (std::vector<std::string>{"<b>x</b>"}));
    // The bytes FF and FE cannot occur in UTF-8; each becomes its own replacement character and
    // the valid text before them survives.
    t->SetText(std::string("ok\xff\xfe", 4));
    EXPECT_EQ(TextGenerator::DecodeUtf8(t->text()), (std::vector<uint32_t>{'o', 'k', 0xFFFD, 0xFFFD}));
    EXPECT_GE(t->layout().quads.size(), 2u);
}

TEST_F(TextTest, UnchangedTextKeepsItsMesh) {
    auto* t = MakeText("same text every frame", {500, 100});
    // mesh() is called before each version reading, so a rebuild that was due would already show
    // in the number.
    t->mesh();
    uint64_t v = t->meshVersion();
    Frames(3);
    t->mesh();
    EXPECT_EQ(t->meshVersion(), v);
    t->SetText("other");
    t->mesh();
    EXPECT_GT(t->meshVersion(), v);
}

}  // namespace
