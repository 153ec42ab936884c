#pragma once
// Texture2D: an image with an optional CPU copy ("readable") and its GPU texture.
//
// Pixels are addressed bottom-up: (0, 0) is the bottom-left texel and GetPixels returns rows
// from the bottom row up, left to right. SetPixel/SetPixels change the CPU copy only; Apply
// sends the copy to the GPU (until then draws show the previous image).
//
// A texture made in code is readable. A texture loaded with LoadImage(bytes, true) or through
// Resources drops its CPU copy after upload; reading it (GetPixels, Encode...) then copies the
// image back from the GPU, which is slower but never fails while the device lives.
//
// The GPU texture is made on demand, so textures can be built before the device starts
// (and after a context loss they are re-sent from the CPU copy when they have one).
//
// A texture on request (OnRequest) keeps only its PNG file's bytes: its size is known from the
// header, so sprites can be cut from it, but it holds no pixels until someone holds it. The
// first Hold decodes the file on one of the I/O worker's decode threads; the pixels arrive on
// the main thread in a later frame, where they are uploaded. The last Release drops the pixels
// and the GPU image again and keeps the file bytes. A headless run decodes in place instead
// (SetDecodeInPlace): it waits for all background work before every frame anyway to stay
// repeatable, and so a page held in a frame is there in that same frame, as on a device fast
// enough for the wait not to show (a hold ahead, HoldAhead, still decodes in the background and
// lands a frame later). Until its pixels are there the texture binds nothing, so
// draws fall back to the white texture: keep what shows it hidden while isLoading().
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/rect.h"
#include "engine/io/bytes.h"
#include "engine/io/staged_finish.h"
#include "engine/render/image_codec.h"
#include "engine/render/texture.h"

namespace Engine {

enum class TextureFormat : uint8_t {
    RGBA32,  // 8-bit RGBA
    ARGB32,  // stored and sampled as RGBA32 (the name is kept for code that asks for it)
    RGB24,   // 8-bit RGB, alpha reads 1
    Alpha8,  // one channel; samples as (1, 1, 1, a) so a vertex colour tints it (glyphs, masks)
    R8,      // one channel; samples as (r, 0, 0, 1)
};
int BytesPerPixel(TextureFormat format);

class Texture2D : public Texture, public StagedFinish {
  public:
    // A readable texture of width x height texels, all zero (transparent black). Sizes are
    // clamped to 0..ImageCodec::kMaxDimension; a 0-sized texture holds no pixels and draws nothing.
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = false);
    ~Texture2D() override;

    // From decoded pixels (1, 3 or 4 channels become Alpha8, RGB24, RGBA32). Touches no GL, so
    // asset decoders may call it on a worker thread; the first bind uploads (and drops the
    // copy of a texture that is not readable).
    static std::shared_ptr<Texture2D> FromImage(ImageCodec::Image image, std::string name = {},
                                                bool readable = true);
    // From PNG or JPEG file contents, uploaded at once when a device runs (main thread);
    // nullptr (and a log line naming `name`) when the bytes are broken.
    static std::shared_ptr<Texture2D> FromFile(const Bytes& fileBytes, std::string name,
                                               bool readable = false);

    // Keeps the PNG file `pngBytes` undecoded until held (see the top of the file); nullptr (and a
    // log line naming `name`) when the bytes are no PNG of a usable size.
    static std::shared_ptr<Texture2D> OnRequest(Bytes pngBytes, std::string name);

    // Replaces size, format and pixels with a PNG (-> RGBA32) or JPEG (-> RGB24) file and
    // uploads it. On broken data: returns false, logs, and keeps the texture as it was.
    bool LoadImage(const Bytes& fileBytes, bool markNonReadable = false);

    // ---- textures on request (every call is a no-op on an ordinary texture) ----
    bool isOnRequest() const { return requestFile_ != nullptr; }
    // The pixels are there (always true for an ordinary texture).
    bool isResident() const { return !requestFile_ || resident_; }
    // Held and its decode not yet arrived: what shows the texture should wait. A file that turns
    // out broken is logged and ends the wait with the texture left empty.
    bool isLoading() const { return requestFile_ && holds_ > 0 && decoding_; }
    int holdCount() const { return holds_; }
    // Main thread. Holds are counted: the first one starts the decode (in place when no Runtime
    // runs), the last Release drops the pixels; a Release without a Hold is ignored.
    void Hold();
    void Release();
    // A hold for art that is not shown yet (a screen a step ahead): decodes on a decode thread
    // even in a headless run, whose wait for background work before each frame lands the pixels
    // in the next frame, the same in every run; the frame that holds it does not decode.
    void HoldAhead();
    // Held and still decoding: decodes the file here and now instead of waiting for the decode
    // thread (whose result is then dropped), for art that must show in this very frame.
    void DecodeNow();
    // Process-wide; set by a headless App before its first frame. Main thread.
    static void SetDecodeInPlace(bool inPlace);

    TextureFormat format() const { return format_; }
    bool isReadable() const { return readable_; }
    bool hasMipmaps() const { return mipChain_; }

    // Coordinates outside the texture are clamped to its edge.
    Color GetPixel(int x, int y) const;
    // Bilinear sample at normalised (u, v), v = 0 at the bottom.
    Color GetPixelBilinear(float u, float v) const;
    std::vector<Color> GetPixels() const;
    // A block (clipped to the texture), rows bottom-up.
    std::vector<Color> GetPixels(int x, int y, int blockWidth, int blockHeight) const;
    std::vector<Color32> GetPixels32() const;

    void SetPixel(int x, int y, Color color);  // outside the texture: ignored
    // Whole texture: `colors` must hold width * height values (else logged and ignored).
    void SetPixels(const std::vector<Color>& colors);
    void SetPixels(int x, int y, int blockWidth, int blockHeight, const std::vector<Color>& colors);
    void SetPixels32(const std::vector<Color32>& colors);

    // Sends the CPU copy to the GPU. makeNoLongerReadable drops the CPU copy afterwards.
    void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);

    // New size (and format); contents become transparent black. Returns false for sizes out
    // of range. (The read-back buffers of mask painting shrink themselves this way.)
    bool Resize(int width, int height);
    bool Resize(int width, int height, TextureFormat format, bool mipChain);

    // Copies `source` (pixels of the active render target, RenderTexture::active or the
    // screen, bottom-left origin) into the CPU copy at (destX, destY). Parts outside the
    // target or the texture are skipped with a warning. Call Apply to show the result.
    void ReadPixels(const Rect& source, int destX, int destY, bool recalculateMipMaps = false);

    // File bytes of the current image (the GPU image when not readable). Empty on failure.
    Bytes EncodeToPNG() const;
    Bytes EncodeToJPG(int quality = 75) const;  // RGB 24-bit; alpha is dropped

    // The CPU copy (rows bottom-up, BytesPerPixel(format) each); empty once a texture that is
    // not readable has been uploaded.
    const Bytes& rawData() const { return pixels_; }
    // The image as codec pixels (from the GPU when not readable).
    ImageCodec::Image ToImage() const;
    // The same image, its pixels moved out of the CPU copy instead of copied (for a large
    // read-back that goes on to an encoder); the texture is left 0 x 0. A texture whose copy
    // cannot be handed over as it is (not readable, one channel) gives ToImage() and keeps it.
    ImageCodec::Image TakeImage();

    // Shared 4x4 textures that draws fall back to.
    static const std::shared_ptr<Texture2D>& whiteTexture();
    static const std::shared_ptr<Texture2D>& blackTexture();

    uint32_t BindableName() override;

    // Main thread, for loads that spread their uploads over frames: sends the next band of rows
    // of a pending upload, within the bytes a frame allows all textures together, and says
    // whether the GPU image is complete. A texture that is not readable gives the memory of the
    // rows it has sent back to the system as it goes (its copy is dropped at the end anyway). A bind
    // meanwhile sends the whole image at once. True when there is nothing to send yet either (no device, a
    // texture on request without pixels).
    bool ContinueUpload();
    bool ContinueFinish() override { return ContinueUpload(); }
    void PrepareOffMainThread() override { MakeStorageAhead(); }

    // Any thread but the main one, while no other thread uses the texture (a decode job before
    // it hands the texture over): makes the GPU storage of a large texture on the device's
    // second context, so that the main thread's upload only copies the pixels in, instead of
    // also waiting for the driver to allocate and clear tens of megabytes first. Does nothing
    // without a second context, for a texture below kStorageAheadMinBytes or one that has a GPU
    // image already. The same happens inside the decode of a held texture on request.
    void MakeStorageAhead();
    bool hasGpuStorage() const { return glName_ != 0 && gpuSizeValid_; }
    static constexpr size_t kStorageAheadMinBytes = size_t{1} << 20;
    // What all textures together send a frame through ContinueUpload: on a software renderer a
    // 4096 x 4096 page takes about a tenth of a second to send whole.
    static constexpr size_t kUploadBytesPerFrame = size_t{12} << 20;

  private:
    void Allocate(int width, int height, TextureFormat format, bool mipChain);
    // A GL name made with its storage on the second context, and the generation it belongs to.
    struct StorageAhead {
        uint32_t name = 0;
        uint64_t generation = 0;
    };
    // Any thread but the main one; {} when it cannot or need not be made.
    static StorageAhead MakeStorage(int width, int height, TextureFormat format, bool mipChain);
    void AdoptStorage(StorageAhead storage);        // main thread: uses it, or drops it when not wanted
    static void DropStorage(StorageAhead storage);  // main thread
    void StartDecode(bool inBackground);
    void TakeDecoded(uint64_t generation, std::optional<ImageCodec::Image> image, const std::string& error,
                     StorageAhead storage);
    bool Upload();
    bool FinishUpload();  // the GPU image is complete: drops the copy unless readable
    // A banded upload under way whose sent rows may be gone from the copy (not readable).
    bool BandsSentAndGone() const;
    void GiveBackSentBands(size_t rowBytes);  // the sent rows' memory back to the system
    void BindForUpload();                     // makes the GL texture when there is none
    // Storage of the current size and format for the bound texture.
    static void DefineGpuImage(TextureFormat format, int width, int height, bool mipChain, const void* data);
    void ReleaseGpu();
    const Bytes& Pixels(Bytes& scratch) const;  // CPU copy, or a read-back into scratch
    Color ReadTexel(const Bytes& px, int x, int y) const;
    void WriteTexel(int x, int y, Color color);

    TextureFormat format_ = TextureFormat::RGBA32;
    bool mipChain_ = false;
    bool readable_ = true;
    bool uploadPending_ = true;  // the GPU image is older than the CPU copy's last Apply
    bool gpuSizeValid_ = false;  // GPU storage matches the current size and format
    int rowsSent_ = 0;           // bottom rows of the pending upload ContinueUpload has sent
    Bytes pixels_;
    uint32_t glName_ = 0;
    uint64_t glGeneration_ = 0;
    // On request: the file, the holds, whether a decode is under way, and the generation a
    // decode's result must match to be taken (a Release to zero starts a new one).
    std::shared_ptr<const Bytes> requestFile_;
    int holds_ = 0;
    bool decoding_ = false;
    bool resident_ = false;
    uint64_t requestGeneration_ = 0;
};

}  // namespace Engine
