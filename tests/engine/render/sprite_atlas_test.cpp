/*
 * Loads sprite atlases, JSON that lists page images and named rectangles on them, and checks the
 * sprites that result. The JSON counts y from the top of a page and the textures from the bottom,
 * so many of the checks are about that flip. One test goes through real files in the temporary
 * folder, while another hands Parse a loader of its own to try broken entries. Damage to one entry
 * costs only that entry, but text that can't be read as an atlas gives null.
 */
#include "engine/render/sprite_atlas.h"

#include <gtest/gtest.h>

#include "engine/io/file_system.h"
#include "engine/render/sprite.h"
#include "tests/engine/render/render_fixture.h"

namespace {

using namespace Engine;
using RenderTestSupport::Near;
using RenderTestSupport::RenderTest;

class SpriteAtlasTest : public RenderTest {
  protected:
    void WritePage(const std::string& file, int w, int h, Color c) {
        auto t = Solid(w, h, c);
        // Texture rows count from the bottom, so the top row is h - 1. The white mark lets a test
        // tell the top of the page from its bottom.
        t->SetPixel(0, h - 1, Color::white());  // the PNG's top-left pixel
        ASSERT_TRUE(FileSystem::WriteFileAtomic(temp.File(file), t->EncodeToPNG()));
    }
};

TEST_F(SpriteAtlasTest, LoadsSpritesByNameWithTopLeftRects) {
    WritePage("icons_0.png", 64, 32, Color::red());
    WritePage("icons_1.png", 16, 16, Color::green());
    ASSERT_TRUE(FileSystem::WriteFileAtomic(temp.File("icons.atlas.json"), std::string_view(R"({
      "pages": ["icons_0.png", "icons_1.png"],
      "sprites": [
        {"name": "corner", "page": 0, "rect": [0, 0, 8, 4]},
        {"name": "button", "page": 0, "rect": [10, 20, 30, 12], "pivot": [0, 1], "border": [4, 3, 4, 3]},
        {"name": "leaf", "page": 1, "rect": [0, 0, 16, 16], "pixelsPerUnit": 50, "opaque": true}
      ]})")));
    auto atlas = SpriteAtlas::LoadFile(temp.File("icons.atlas.json"));
    ASSERT_TRUE(atlas);
    // The name is the file's name without the whole ".atlas.json" ending.
    EXPECT_EQ(atlas->name(), "icons");
    EXPECT_EQ(atlas->spriteCount(), 3);
    EXPECT_EQ(atlas->GetSprite("missing"), nullptr);

    auto corner = atlas->GetSprite("corner");
    ASSERT_TRUE(corner);
    EXPECT_EQ(corner->rect(), Rect(0, 28, 8, 4));  // top-left in the PNG = top rows of the texture
    EXPECT_TRUE(Near(Color32::From(corner->texture()->GetPixel(0, 31)), {255, 255, 255, 255}));

    auto button = atlas->GetSprite("button");
    // The flip is page height - y - height: 32 - 20 - 12 = 0.
    EXPECT_EQ(button->rect(), Rect(10, 0, 30, 12));
    EXPECT_EQ(button->pivot(), Vector2(0, 1));
    EXPECT_EQ(button->border(), Vector4(4, 3, 4, 3));
    // Sprites on the same page share one texture object and do not get a copy each.
    EXPECT_EQ(button->texture(), corner->texture());

    auto leaf = atlas->GetSprite("leaf");
    EXPECT_FLOAT_EQ(leaf->pixelsPerUnit(), 50);
    EXPECT_TRUE(leaf->opaque());
    EXPECT_FALSE(corner->opaque()) << "unmarked sprites may be see-through";
    // The size is in units, not pixels: 16 / 50 = 0.32.
    EXPECT_EQ(leaf->size(), Vector2(0.32f, 0.32f));
    EXPECT_NE(leaf->texture(), corner->texture());
    EXPECT_EQ(atlas->pages().size(), 2u);
}

TEST_F(SpriteAtlasTest, BrokenEntriesAreLeftOutAndLogged) {
    auto page = Solid(32, 32, Color::red());
    // Serves the pages from memory: "p.png" is found and any other name fails to load, as
    // "gone.png" is meant to.
    auto loader = [&](const std::string& file, bool) { return file == "p.png" ? page : nullptr; };
    log.Clear();
    auto atlas = SpriteAtlas::Parse(R"({"pages": ["p.png", "gone.png"], "sprites": [
        {"name": "ok", "page": 0, "rect": [0, 0, 4, 4], "parts": [[1, 1, 2, 2], [0, 0, 1, 1]]},
        {"page": 0, "rect": [0, 0, 4, 4]},
        {"name": "badpage", "page": 7, "rect": [0, 0, 4, 4]},
        {"name": "badrect", "page": 0, "rect": [0, 0, 4]},
        {"name": "onmissing", "page": 1, "rect": [0, 0, 4, 4]},
        {"name": "ok", "page": 0, "rect": [8, 8, 4, 4]},
        {"name": "outside", "page": 0, "rect": [30, 0, 10, 10], "parts": [[0, 0, 4]]}
      ]})",
                                    loader, "test");
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->spriteCount(), 2);
    // Flipped on the 32 pixel high page, y is 32 - 0 - 4 = 28. The parts count from the sprite's
    // own top edge at 32, so [1, 1, 2, 2] starts at 32 - 1 - 2 = 29.
    EXPECT_EQ(atlas->GetSprite("ok")->rect(), Rect(0, 28, 4, 4));  // the first of the duplicates
    // The rect reaches to x = 40 on a page 32 wide, so it is cut to a width of 2 and the sprite is
    // kept. Its y is 32 - 0 - 10 = 22.
    EXPECT_EQ(atlas->GetSprite("outside")->rect(), Rect(30, 22, 2, 10));
    // Visible parts come top-left within the sprite, and are kept bottom-left in the texture.
    EXPECT_EQ(atlas->GetSprite("ok")->visibleParts(),
              (std::vector<Rect>{Rect(1, 29, 2, 2), Rect(0, 31, 1, 1)}));
    EXPECT_TRUE(atlas->GetSprite("outside")->visibleParts().empty());
    EXPECT_TRUE(log.Contains("'outside' has \"parts\" that are not [x, y, w, h] lists; it is drawn whole"));
    // Entries are numbered from 0 in the messages, so entry 1 is the second in the list.
    EXPECT_TRUE(log.Contains("entry 1 has no name"));
    EXPECT_TRUE(log.Contains("entry 2 names a page"));
    EXPECT_TRUE(log.Contains("entry 3 has no valid \"rect\""));
    EXPECT_TRUE(log.Contains("\"gone.png\" could not be loaded"));
    EXPECT_TRUE(log.Contains("second sprite named 'ok'"));

    EXPECT_EQ(SpriteAtlas::Parse("{not json", loader, "bad"), nullptr);
    EXPECT_EQ(SpriteAtlas::Parse(R"({"pages": []})", loader, "nosprites"), nullptr);
    EXPECT_EQ(SpriteAtlas::LoadFile(temp.File("absent.atlas.json")), nullptr);
}

TEST_F(SpriteAtlasTest, PageNamesCannotLeaveTheAtlasFolder) {
    ASSERT_TRUE(FileSystem::WriteFileAtomic(
        temp.File("a.atlas.json"), std::string_view(R"({"pages": ["../secret.png"], "sprites": []})")));
    log.Clear();
    auto atlas = SpriteAtlas::LoadFile(temp.File("a.atlas.json"));
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->pages().size(), 1u);
    // The refused page keeps its place in the list as null, so the page numbers used by sprites
    // still point at the right entries.
    EXPECT_EQ(atlas->pages()[0], nullptr);
    EXPECT_TRUE(log.Contains("could not be loaded"));
}

}  // namespace
