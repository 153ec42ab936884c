#include "engine/render/texture2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <thread>

#include "engine/core/application.h"
#include "engine/io/asset_bundle.h"
#include "engine/io/input_limits.h"
#include "engine/render/graphics.h"
#include "engine/render/image_codec.h"
#include "tests/engine/render/render_fixture.h"

namespace {

using namespace Engine;
using RenderTestSupport::Near;
using RenderTestSupport::RenderTest;

class TextureTest : public RenderTest {};

// A 4x3 image whose every texel differs, so any flip or offset shows.
std::shared_ptr<Texture2D> Gradient(TextureFormat format = TextureFormat::RGBA32) {
    auto t = std::make_shared<Texture2D>(4, 3, format);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            t->SetPixel(x, y,
                        Color32{uint8_t(x * 60), uint8_t(y * 100), 77, uint8_t(255 - x * 20)}.ToColor());
    t->Apply();
    return t;
}

TEST_F(TextureTest, DeviceReportsOpenGLES3) {
    EXPECT_EQ(Application::graphicsDeviceType(), "OpenGLES3");
    EXPECT_TRUE(GraphicsDevice::Instance().isHeadless());
    EXPECT_FALSE(GraphicsDevice::Instance().rendererName().empty());
}

TEST_F(TextureTest, PngRoundTripIsExactAndKeepsOrientation) {
    auto src = Gradient();
    Bytes png = src->EncodeToPNG();
    ASSERT_FALSE(png.empty());
    auto back = Texture2D::FromFile(png, "round", true);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 4);
    EXPECT_EQ(back->height(), 3);
    EXPECT_EQ(back->format(), TextureFormat::RGBA32);
    EXPECT_EQ(back->GetPixels32(), src->GetPixels32());

    // In the file the first row is the top: texel row 2 of the texture.
    auto image = ImageCodec::Decode(png);
    ASSERT_TRUE(image);
    Bytes fileTopRowFirstTexel(image->pixels.end() - 16,
                               image->pixels.end() - 12);  // decoded bottom-up: last row = top
    EXPECT_EQ(fileTopRowFirstTexel[1], 200);
}

TEST_F(TextureTest, JpegRoundTripIsCloseAndRgb) {
    auto src = std::make_shared<Texture2D>(64, 48, TextureFormat::RGBA32);
    src->SetPixels(std::vector<Color>(64 * 48, Color(0.8f, 0.4f, 0.2f, 0.5f)));
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 8; ++y) src->SetPixel(x, y, Color(0.1f, 0.9f, 0.3f, 1));  // a bottom band
    src->Apply();
    Bytes jpg = src->EncodeToJPG(90);
    ASSERT_GT(jpg.size(), 100u);
    EXPECT_EQ(jpg[0], 0xFF);
    EXPECT_EQ(jpg[1], 0xD8);
    Texture2D back(2, 2);
    ASSERT_TRUE(back.LoadImage(jpg));
    EXPECT_EQ(back.width(), 64);
    EXPECT_EQ(back.height(), 48);
    EXPECT_EQ(back.format(), TextureFormat::RGB24);
    EXPECT_TRUE(Near(Color32::From(back.GetPixel(32, 30)), Color32::From(Color(0.8f, 0.4f, 0.2f, 1)), 6));
    EXPECT_TRUE(Near(Color32::From(back.GetPixel(32, 2)), Color32::From(Color(0.1f, 0.9f, 0.3f, 1)), 6));
    // Lower quality gives a smaller file.
    EXPECT_LT(src->EncodeToJPG(10).size(), jpg.size());
}

TEST_F(TextureTest, BrokenFilesAreRefusedAndTheTextureKept) {
    auto t = Gradient();
    auto before = t->GetPixels32();
    Bytes png = t->EncodeToPNG();
    Bytes jpg = t->EncodeToJPG(80);
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"not an image", Bytes{'h', 'e', 'l', 'l', 'o'}},
        {"truncated png", Bytes(png.begin(), png.begin() + static_cast<long>(png.size() / 2))},
        {"truncated jpeg", Bytes(jpg.begin(), jpg.begin() + static_cast<long>(jpg.size() / 2))},
    };
    for (auto& c : cases) {
        log.Clear();
        EXPECT_FALSE(t->LoadImage(c.bytes)) << c.what;
        EXPECT_TRUE(log.Contains("LoadImage")) << c.what;
        EXPECT_EQ(t->width(), 4) << c.what;
        EXPECT_EQ(t->GetPixels32(), before) << c.what;
        EXPECT_EQ(Texture2D::FromFile(c.bytes, "broken"), nullptr) << c.what;
    }
}

uint32_t Crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}
void PutBigEndian(Bytes& b, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * (bytes - 1 - i)));
}

// A small file may claim a huge picture: the claim is refused before any pixel is decoded.
TEST_F(TextureTest, APictureOfTooManyPixelsIsRefusedBeforeDecoding) {
    auto t = Gradient();
    Bytes png = t->EncodeToPNG();
    // IHDR: width and height at bytes 16..23, its CRC (over type and data) at 29.
    PutBigEndian(png, 16, 10000, 4);
    PutBigEndian(png, 20, 10000, 4);
    PutBigEndian(png, 29, Crc32(png.data() + 12, 17), 4);
    Bytes jpg = t->EncodeToJPG(80);
    for (size_t i = 2; i + 8 < jpg.size(); ++i)
        if (jpg[i] == 0xFF && (jpg[i + 1] == 0xC0 || jpg[i + 1] == 0xC2)) {  // the frame header
            PutBigEndian(jpg, i + 5, 10000, 2);
            PutBigEndian(jpg, i + 7, 10000, 2);
            break;
        }
    for (const Bytes& claim : {png, jpg}) {
        std::string error;
        EXPECT_FALSE(ImageCodec::Decode(claim, &error));
        EXPECT_NE(error.find("image size out of range"), std::string::npos) << error;
    }
    // Within the limit a file still decodes; the limit is a setting.
    Bytes small = Solid(64, 64, Color::red())->EncodeToPNG();
    EXPECT_TRUE(ImageCodec::Decode(small));
    SetLimits({.maxPicturePixels = 64 * 63});
    EXPECT_FALSE(ImageCodec::Decode(small));
    SetLimits({});
    EXPECT_TRUE(ImageCodec::Decode(small));
}

TEST_F(TextureTest, SetPixelsReachTheGpuOnlyOnApply) {
    auto t = Solid(2, 2, Color::red());
    auto target = std::make_shared<RenderTexture>(2, 2);
    RenderTexture::SetActive(target);
    t->SetPixels(std::vector<Color>(4, Color::blue()));
    Graphics::Blit(t, target);
    EXPECT_TRUE(Near(ReadBack(target)[0], {255, 0, 0, 255}));
    t->Apply();
    Graphics::Blit(t, target);
    EXPECT_TRUE(Near(ReadBack(target)[0], {0, 0, 255, 255}));
}

TEST_F(TextureTest, PixelAccessIsBottomUpAndClamped) {
    auto t = Gradient();
    auto all = t->GetPixels();
    ASSERT_EQ(all.size(), 12u);
    EXPECT_EQ(Color32::From(all[4 * 2 + 1]), Color32::From(t->GetPixel(1, 2)));  // row 2 starts at 8
    EXPECT_EQ(Color32::From(t->GetPixel(-5, 99)), Color32::From(t->GetPixel(0, 2)));
    auto block = t->GetPixels(2, 1, 5, 5);  // clipped to 2x2
    EXPECT_EQ(block.size(), 4u);
    t->SetPixel(10, 10, Color::white());  // ignored
    log.Clear();
    t->SetPixels(std::vector<Color>(3));
    EXPECT_TRUE(log.Contains("SetPixels"));

    auto rgb = Gradient(TextureFormat::RGB24);
    EXPECT_FLOAT_EQ(rgb->GetPixel(3, 0).a, 1.0f);
    auto alpha = std::make_shared<Texture2D>(1, 1, TextureFormat::Alpha8);
    alpha->SetPixel(0, 0, Color(0, 0, 0, 0.4f));
    EXPECT_EQ(Color32::From(alpha->GetPixel(0, 0)), (Color32{255, 255, 255, 102}));
}

TEST_F(TextureTest, Alpha8SamplesAsWhiteWithAlphaSoTintsColourIt) {
    auto glyphs = std::make_shared<Texture2D>(1, 1, TextureFormat::Alpha8);
    glyphs->SetPixel(0, 0, Color(0, 0, 0, 0.6f));
    glyphs->Apply();
    auto target = std::make_shared<RenderTexture>(4, 4);
    RenderTexture::SetActive(target);
    Graphics::Clear(true, true, Color::clear());
    Graphics::DrawTexture(Rect(0, 0, 4, 4), glyphs, Rect(0, 0, 1, 1), Color::red());
    EXPECT_TRUE(Near(ReadBack(target)[5], {153, 0, 0, 153}));  // premultiplied red at alpha 0.6
}

TEST_F(TextureTest, ResizeReallocatesAndZeroSizeIsHarmless) {
    auto t = Gradient();
    ASSERT_TRUE(t->Resize(10, 10));
    EXPECT_EQ(t->width(), 10);
    EXPECT_EQ(t->GetPixels().size(), 100u);
    EXPECT_EQ(Color32::From(t->GetPixel(5, 5)), (Color32{0, 0, 0, 0}));
    EXPECT_FALSE(t->Resize(-1, 3));
    Texture2D empty(0, 0);
    EXPECT_TRUE(empty.GetPixels().empty());
    empty.ReadPixels(Rect(0, 0, 0, 0), 0, 0);
    empty.Apply();
    EXPECT_EQ(empty.BindableName(), 0u);
}

TEST_F(TextureTest, NonReadableTexturesReadBackFromTheGpu) {
    auto src = Gradient();
    Bytes png = src->EncodeToPNG();
    auto t = Texture2D::FromFile(png, "packed", false);
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->isReadable());
    EXPECT_TRUE(t->rawData().empty());
    EXPECT_EQ(t->GetPixels32(), src->GetPixels32());
    EXPECT_EQ(t->EncodeToPNG(), png);
    // A block comes back alone, in its place, bottom-up and clipped to the image.
    for (auto [x, y, w, h] : {std::array{1, 2, 3, 4}, std::array{-2, -1, 4, 3}, std::array{2, 0, 9, 9}}) {
        const auto block = t->GetPixels(x, y, w, h);
        EXPECT_EQ(block, src->GetPixels(x, y, w, h)) << x << "," << y;
        EXPECT_FALSE(block.empty());
    }
}

// Taller than a frame's upload allowance, with every row different, so a band sent to the wrong
// rows or left out shows in the read-back.
ImageCodec::Image TallImage(int width = 1024) {
    const int height = static_cast<int>(Texture2D::kUploadBytesPerFrame / (width * 4)) * 2 + 37;
    ImageCodec::Image image;
    image.width = width;
    image.height = height;
    image.channels = 4;
    image.pixels.resize(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &image.pixels[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = uint8_t(y);
            p[1] = uint8_t(y >> 8);
            p[2] = uint8_t(x);
            p[3] = 255;
        }
    return image;
}

// A PNG chunk with its CRC, to build files the encoder never writes.
Bytes Chunk(const char* type, const Bytes& data) {
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    uint32_t crc = 0xffffffffu;
    for (uint8_t b : body) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xffffffffu;
    Bytes out;
    for (uint32_t v : {static_cast<uint32_t>(data.size())})
        for (int shift : {24, 16, 8, 0}) out.push_back(uint8_t(v >> shift));
    out.insert(out.end(), body.begin(), body.end());
    for (int shift : {24, 16, 8, 0}) out.push_back(uint8_t(crc >> shift));
    return out;
}

// Bands joined give what the whole decode gives, top band first, for every layout the encoder
// writes; files the whole decode converts as a whole are left to it; a cut file and a sink that
// stops end the decode.
TEST_F(TextureTest, APngDecodedInBandsIsTheWholeDecodeTopFirst) {
    for (int channels : {4, 3, 1}) {
        SCOPED_TRACE(channels);
        ImageCodec::Image image;
        image.width = 37;
        image.height = 29;
        image.channels = channels;
        image.pixels.resize(static_cast<size_t>(37) * 29 * channels);
        for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = uint8_t(i * 7 + i / 37);
        const Bytes png = ImageCodec::EncodePng(image);
        auto whole = ImageCodec::Decode(png);
        ASSERT_TRUE(whole);
        Bytes joined(whole->pixels.size());
        int nextTop = 29, calls = 0;
        auto result =
            ImageCodec::DecodePngBands(png, 8, [&](const uint8_t* rows, int firstRow, int rowCount) {
                EXPECT_EQ(firstRow + rowCount, nextTop);
                EXPECT_LE(rowCount, 8);
                std::copy(rows, rows + static_cast<size_t>(rowCount) * 37 * 4,
                          joined.begin() + firstRow * 37 * 4);
                nextTop = firstRow;
                ++calls;
                return true;
            });
        EXPECT_EQ(result, ImageCodec::BandDecode::Done);
        EXPECT_EQ(nextTop, 0);
        EXPECT_EQ(calls, 4);
        EXPECT_TRUE(joined == whole->pixels);
    }

    ImageCodec::Image square;
    square.width = square.height = 64;
    square.pixels.assign(64 * 64 * 4, 0);
    for (size_t i = 0; i < square.pixels.size(); ++i) square.pixels[i] = uint8_t(i / 3);
    const Bytes png = ImageCodec::EncodePng(square);
    auto none = [](const uint8_t*, int, int) { return true; };
    // A gamma of its own instead of sRGB (the chunk after the header replaced): left to Decode.
    const size_t afterHeader = 8 + 25, srgbChunk = 13;
    ASSERT_EQ(std::string(png.begin() + afterHeader + 4, png.begin() + afterHeader + 8), "sRGB");
    Bytes linear(png.begin(), png.begin() + afterHeader);
    const Bytes gamma = Chunk("gAMA", {0, 1, 0x86, 0xa0});  // 1.0
    linear.insert(linear.end(), gamma.begin(), gamma.end());
    linear.insert(linear.end(), png.begin() + afterHeader + srgbChunk, png.end());
    std::string why;
    ASSERT_TRUE(ImageCodec::Decode(linear, &why)) << why;
    int calls = 0;
    EXPECT_EQ(ImageCodec::DecodePngBands(linear, 8, [&](const uint8_t*, int, int) { return ++calls > 0; }),
              ImageCodec::BandDecode::Unsupported);
    EXPECT_EQ(calls, 0);

    Bytes cut(png.begin(), png.begin() + png.size() / 2);
    std::string error;
    EXPECT_EQ(ImageCodec::DecodePngBands(cut, 8, none, &error), ImageCodec::BandDecode::Broken);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ImageCodec::DecodePngBands(Bytes{1, 2, 3}, 8, none), ImageCodec::BandDecode::Broken);
    EXPECT_EQ(ImageCodec::DecodePngBands(png, 8, [](const uint8_t*, int, int) { return false; }),
              ImageCodec::BandDecode::Stopped);
}

TEST_F(TextureTest, ALargeUploadGoesABandAFrameAndArrivesWhole) {
    ImageCodec::Image image = TallImage();
    const Bytes expected = image.pixels;
    auto big = Texture2D::FromImage(std::move(image), "big", false);
    auto small = Texture2D::FromImage(TallImage(16), "small", false);

    int frames = 1;
    while (!big->ContinueUpload()) {
        EXPECT_FALSE(big->rawData().empty()) << "the copy stays until the last band is sent";
#if defined(__linux__)
        // The memory of the rows sent went back to the system (a row well inside reads zero).
        const size_t row = 100 * 1024 * 4;
        EXPECT_TRUE(std::all_of(big->rawData().begin() + row, big->rawData().begin() + row + 1024 * 4,
                                [](uint8_t b) { return b == 0; }));
#endif
        EXPECT_FALSE(small->ContinueUpload()) << "the frame's allowance is shared";
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(frames, 3);
    EXPECT_TRUE(big->rawData().empty());
    EXPECT_TRUE(big->ContinueUpload());  // nothing left
    ImageCodec::Image back = big->ToImage();
    EXPECT_TRUE(back.pixels == expected) << "the bands make up the image, bottom row first";

    // A bind in the middle of the bands sends the whole image at once.
    Frames(1);
    ImageCodec::Image again = TallImage();
    const Bytes expectedAgain = again.pixels;
    auto bound = Texture2D::FromImage(std::move(again), "bound", false);
    EXPECT_FALSE(bound->ContinueUpload());
    EXPECT_NE(bound->BindableName(), 0u);
    EXPECT_TRUE(bound->rawData().empty());
    EXPECT_TRUE(bound->ToImage().pixels == expectedAgain);
    EXPECT_TRUE(bound->ContinueUpload());

    // Read in the middle of the bands (the rows sent are no longer in the copy): the rest is
    // sent and the whole image comes back from the GPU.
    Frames(1);
    ImageCodec::Image third = TallImage();
    const Bytes expectedThird = third.pixels;
    auto read = Texture2D::FromImage(std::move(third), "read", false);
    EXPECT_FALSE(read->ContinueUpload());
    EXPECT_TRUE(read->ToImage().pixels == expectedThird);
    EXPECT_TRUE(read->rawData().empty());
    EXPECT_TRUE(read->ContinueUpload());
}

// A loading thread makes a large page's storage on the second context: the main thread's bands
// then only fill it, and what they send is what reads back.
TEST_F(TextureTest, ALargePageGetsItsStorageOnALoadingThreadAndTheBandsFillIt) {
    ASSERT_TRUE(GraphicsDevice::Instance().hasSharedContext());
    ImageCodec::Image image = TallImage();
    const Bytes expected = image.pixels;
    auto big = Texture2D::FromImage(std::move(image), "big", false);
    auto small = std::make_shared<Texture2D>(256, 256);
    ASSERT_LT(small->rawData().size(), Texture2D::kStorageAheadMinBytes);
    std::thread loader([&] {
        big->MakeStorageAhead();
        small->MakeStorageAhead();
    });
    loader.join();
    EXPECT_TRUE(big->hasGpuStorage());
    EXPECT_FALSE(small->hasGpuStorage()) << "a small texture is made in the frame as before";
    big->MakeStorageAhead();  // the main thread: nothing, and its own context stays current
    while (!big->ContinueUpload()) Frames(1);
    EXPECT_TRUE(big->ToImage().pixels == expected);

    // On the main thread nothing is made, and drawing goes on in the main context.
    auto later = Texture2D::FromImage(TallImage(), "later", false);
    later->MakeStorageAhead();
    EXPECT_FALSE(later->hasGpuStorage());
    auto target = std::make_shared<RenderTexture>(8, 8, 0);
    RenderTexture::SetActive(target);
    Graphics::Clear(false, true, Color::red());
    EXPECT_TRUE(Near(ReadBack(target)[0], {255, 0, 0, 255}));
}

// A held page on request decodes on a decode thread, straight into storage it makes there; the
// pixels arrive a frame later, already uploaded. Let go before they arrive, the storage is dropped.
TEST_F(TextureTest, AHeldPageOnRequestArrivesInStorageMadeBesideItsDecode) {
    auto source = std::make_shared<Texture2D>(640, 600);
    std::vector<Color32> px(640 * 600);
    for (size_t i = 0; i < px.size(); ++i) px[i] = {uint8_t(i), uint8_t(i >> 8), uint8_t(i / 640), 255};
    source->SetPixels32(px);
    auto page = Texture2D::OnRequest(source->EncodeToPNG(), "page");
    ASSERT_TRUE(page);
    page->Hold();
    EXPECT_TRUE(page->isLoading());
    AssetBundle::WaitForAsyncLoads();
    Frames(1);
    ASSERT_TRUE(page->isResident());
    EXPECT_TRUE(page->hasGpuStorage());
    EXPECT_TRUE(page->rawData().empty());
    EXPECT_EQ(page->GetPixels32(), px);

    page->Release();
    EXPECT_FALSE(page->hasGpuStorage());
    page->Hold();
    page->Release();  // its decode and storage still under way: both are dropped when they land
    AssetBundle::WaitForAsyncLoads();
    Frames(1);
    EXPECT_FALSE(page->isResident());
    EXPECT_FALSE(page->hasGpuStorage());
}

// A loading thread decodes a large PNG straight into storage on the second context: no copy,
// nothing to send, and what reads back and draws is the file's picture. Small pictures, a cut
// file and the main thread are left to the whole decode.
TEST_F(TextureTest, ALargePngIsDecodedIntoItsStorageOnALoadingThread) {
    ASSERT_TRUE(GraphicsDevice::Instance().hasSharedContext());
    ImageCodec::Image image = TallImage();
    const Bytes expected = image.pixels;
    const Bytes png = ImageCodec::EncodePng(image);
    const Bytes smallPng = ImageCodec::EncodePng(TallImage(16));
    Bytes cut(png.begin(), png.begin() + png.size() / 2);
    std::shared_ptr<Texture2D> big, small, broken;
    std::thread loader([&] {
        big = Texture2D::DecodeIntoStorage(png, "big");
        small = Texture2D::DecodeIntoStorage(smallPng, "small");
        broken = Texture2D::DecodeIntoStorage(cut, "cut");
    });
    loader.join();
    ASSERT_TRUE(big);
    EXPECT_FALSE(small) << "below the storage-ahead size";
    EXPECT_FALSE(broken);
    EXPECT_EQ(Texture2D::DecodeIntoStorage(png, "main"), nullptr) << "not on the main thread";
    EXPECT_EQ(big->name(), "big");
    EXPECT_EQ(big->width(), image.width);
    EXPECT_EQ(big->height(), image.height);
    EXPECT_TRUE(big->hasGpuStorage());
    EXPECT_TRUE(big->rawData().empty());
    EXPECT_FALSE(big->isReadable());
    EXPECT_TRUE(big->ContinueUpload());
    EXPECT_TRUE(big->ToImage().pixels == expected) << "the main context sees every band";
}

TEST_F(TextureTest, ReadPixelsCopiesABlockAndClipsOutside) {
    auto target = std::make_shared<RenderTexture>(8, 8);
    RenderTexture::SetActive(target);
    Graphics::Clear(false, true, Color(0, 1, 0, 1));
    Texture2D t(4, 4);
    t.ReadPixels(Rect(2, 2, 2, 2), 1, 1);
    EXPECT_TRUE(Near(Color32::From(t.GetPixel(1, 1)), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(Color32::From(t.GetPixel(2, 2)), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(Color32::From(t.GetPixel(0, 0)), {0, 0, 0, 0}));
    EXPECT_TRUE(Near(Color32::From(t.GetPixel(3, 3)), {0, 0, 0, 0}));
    log.Clear();
    t.ReadPixels(Rect(6, 6, 4, 4), 0, 0);  // half outside the target
    EXPECT_TRUE(log.Contains("outside"));
    EXPECT_TRUE(Near(Color32::From(t.GetPixel(1, 1)), {0, 255, 0, 255}));
}

TEST_F(TextureTest, WholeRowsAreReadToTheirPlaceAndTheImageCanBeTakenOut) {
    auto target = std::make_shared<RenderTexture>(4, 4);
    RenderTexture::SetActive(target);
    Graphics::Clear(false, true, Color(1, 0, 0, 1));
    // Whole rows, put two rows up: the rows below stay as they were.
    Texture2D t(4, 6);
    t.ReadPixels(Rect(0, 0, 4, 4), 0, 2);
    RenderTexture::SetActive(nullptr);
    for (int y = 0; y < 6; ++y)
        EXPECT_TRUE(
            Near(Color32::From(t.GetPixel(3, y)), y < 2 ? Color32{0, 0, 0, 0} : Color32{255, 0, 0, 255}))
            << "row " << y;

    const Bytes copy = t.rawData();
    ImageCodec::Image taken = t.TakeImage();
    EXPECT_EQ(taken.width, 4);
    EXPECT_EQ(taken.height, 6);
    EXPECT_EQ(taken.channels, 4);
    EXPECT_TRUE(taken.pixels == copy);
    EXPECT_EQ(t.width(), 0) << "the pixels were moved out, not copied";
    EXPECT_TRUE(t.rawData().empty());

    // A texture without a copy of its own hands out a read-back and keeps its image.
    auto uploaded = Gradient();
    uploaded->Apply(false, true);
    const Bytes expected = uploaded->ToImage().pixels;
    EXPECT_TRUE(uploaded->TakeImage().pixels == expected);
    EXPECT_EQ(uploaded->width(), 4);
    EXPECT_TRUE(uploaded->ToImage().pixels == expected);
}

}  // namespace
