/*
 * These tests compare what TextureInventory::Snapshot reports with byte counts worked out by hand
 * as a texture is made, sent to the GPU, held, released and destroyed. Entry looks a texture up by
 * name in a fresh snapshot, so each texture gets a name of its own and is looked up again after
 * each change. The last test creates no textures: it feeds handmade entries to the functions that
 * total and describe them.
 */
#include "engine/render/texture_inventory.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/io/asset_bundle.h"
#include "tests/engine/render/render_fixture.h"

namespace {

using namespace Engine;
using RenderTestSupport::RenderTest;

class TextureInventoryTest : public RenderTest {
  protected:
    // The one entry of that name, if any.
    static std::optional<TextureEntry> Entry(const std::string& name) {
        std::optional<TextureEntry> found;
        for (const TextureEntry& entry : TextureInventory::Snapshot())
            if (entry.name == name) {
                // Not fatal: a duplicate name marks the test failed, and the later entry is the
                // one returned.
                EXPECT_FALSE(found) << "two textures named " << name;
                found = entry;
            }
        return found;
    }
};

TEST_F(TextureInventoryTest, ATextureCountsItsCopyAndItsGpuImageUntilItIsGone) {
    auto texture = std::make_shared<Texture2D>(16, 8);
    texture->SetName("inventory.plain");
    auto entry = Entry("inventory.plain");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->kind, "Texture2D");
    EXPECT_EQ(entry->width, 16);
    EXPECT_EQ(entry->height, 8);
    EXPECT_EQ(entry->cpuBytes, 16u * 8 * 4);
    EXPECT_EQ(entry->gpuBytes, 0u);
    // -1 marks a texture that is not loaded on request; one that is starts at 0 holds, as the page
    // test below shows.
    EXPECT_EQ(entry->holds, -1);

    texture->Apply(false, true);  // sent, and the copy dropped
    entry = Entry("inventory.plain");
    EXPECT_EQ(entry->cpuBytes, 0u);
    EXPECT_EQ(entry->gpuBytes, 16u * 8 * 4);

    texture.reset();
    // Dropping the last shared_ptr removes the entry, so the inventory must not keep textures
    // alive.
    EXPECT_FALSE(Entry("inventory.plain"));
}

// What the driver keeps: three channels padded to four, a mipmap chain a third more.
TEST_F(TextureInventoryTest, GpuBytesFollowTheDriversStorage) {
    struct Case {
        const char* name;
        TextureFormat format;
        bool mips;
        size_t gpu;
    };
    // For the mipmap case 4096 * 4 / 3 gives 5461 in integers, while the levels from 32x32 down to
    // 1x1 add up to 5460. The expected figure is therefore the one-third estimate, not a sum over
    // levels.
    for (const Case& c : {Case{"inventory.rgb", TextureFormat::RGB24, false, 32u * 32 * 4},
                          Case{"inventory.alpha", TextureFormat::Alpha8, false, 32u * 32},
                          Case{"inventory.mips", TextureFormat::RGBA32, true, 32u * 32 * 4 * 4 / 3}}) {
        auto texture = std::make_shared<Texture2D>(32, 32, c.format, c.mips);
        texture->SetName(c.name);
        texture->Apply(c.mips, false);
        auto entry = Entry(c.name);
        ASSERT_TRUE(entry) << c.name;
        EXPECT_EQ(entry->gpuBytes, c.gpu) << c.name;
        // The copy is counted in the texture's own format and without the mipmap chain, so it can
        // differ from the GPU figure.
        EXPECT_EQ(entry->cpuBytes, 32u * 32 * BytesPerPixel(c.format)) << c.name;
    }
}

TEST_F(TextureInventoryTest, ATextureOnRequestCountsItsFileAndItsPixelsOnlyWhileHeld) {
    Bytes png = Solid(40, 20, Color::red())->EncodeToPNG();
    auto page = Texture2D::OnRequest(png, "inventory.page");
    ASSERT_TRUE(page);
    auto entry = Entry("inventory.page");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->fileBytes, png.size());
    EXPECT_EQ(entry->holds, 0);
    EXPECT_EQ(entry->gpuBytes + entry->cpuBytes, 0u);

    // The pixels are counted only after this whole sequence: hold, finish the loads, run a frame,
    // ask for the bindable name.
    page->Hold();
    AssetBundle::WaitForAsyncLoads();
    Frames(1);
    page->BindableName();
    entry = Entry("inventory.page");
    EXPECT_EQ(entry->holds, 1);
    EXPECT_EQ(entry->gpuBytes, 40u * 20 * 4);
    EXPECT_EQ(entry->fileBytes, png.size());

    page->Release();
    entry = Entry("inventory.page");
    EXPECT_EQ(entry->holds, 0);
    EXPECT_EQ(entry->gpuBytes + entry->cpuBytes, 0u);
}

TEST_F(TextureInventoryTest, ARenderTargetCountsItsColourAndDepthWhileCreated) {
    auto target = std::make_shared<RenderTexture>(10, 10, 24);
    target->SetName("inventory.target");
    EXPECT_EQ(Entry("inventory.target")->gpuBytes, 0u);
    ASSERT_TRUE(target->Create());
    EXPECT_EQ(Entry("inventory.target")->kind, "RenderTexture");
    // Depth asked for as 24 bits is counted as four bytes a pixel: 800 bytes with colour, 400 once
    // the depth is released.
    EXPECT_EQ(Entry("inventory.target")->gpuBytes, 10u * 10 * (4 + 4));
    target->ReleaseDepth();
    EXPECT_EQ(Entry("inventory.target")->gpuBytes, 10u * 10 * 4);
    target->Release();
    EXPECT_EQ(Entry("inventory.target")->gpuBytes, 0u);
}

TEST_F(TextureInventoryTest, TheDescriptionPutsTheBiggestFirstAndCountsAlikeOnes) {
    std::vector<TextureEntry> entries = {
        {"Texture2D", "small", 2, 2, 0, 16},
        {"RenderTexture", "big", 100, 100, 40000},
        {"Texture2D", "twin", 4, 4, 64},
        {"Texture2D", "twin", 4, 4, 64},
    };
    EXPECT_EQ(TextureInventory::TotalBytes(entries), 40000u + 16 + 128);
    // The limit applies to lines after alike entries are merged: "big" and "twin x2" fill both,
    // while the header still counts all 4 textures.
    const std::string text = TextureInventory::Describe(entries, 2);
    EXPECT_EQ(text.rfind("4 textures, ", 0), 0u) << text;
    EXPECT_NE(text.find("twin"), std::string::npos) << text;
    EXPECT_NE(text.find(" x2"), std::string::npos) << text;
    EXPECT_EQ(text.find("small"), std::string::npos) << "only the top two lines: " << text;
}

}  // namespace
