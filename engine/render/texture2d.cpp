/*
 * Keeps an image as a CPU copy (pixels_), a GL texture (glName_) or both, and moves it between
 * them. The setters write the copy, and Apply or the next BindableName sends it; a texture that is
 * not readable gives its copy up once it is sent. A texture made by OnRequest keeps the encoded
 * file instead and decodes it when the first hold is taken, with requestGeneration_ telling an
 * outdated result from the awaited one. Each GL name is stored with the generation of its context,
 * so a name whose context is gone can be recognised and replaced.
 */
#include "engine/render/texture2d.h"

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/io/io_worker.h"
#include "engine/render/driver_scene_pool.h"
#include "engine/render/gl_state.h"
#include "engine/render/render_stats.h"
#include "engine/render/render_target.h"
#include "engine/render/render_texture.h"
#include "engine/render/screen_damage.h"
#include "engine/render/texture_inventory.h"

namespace Engine {
namespace {

using RenderInternal::State;

// A negative size becomes 0, which counts as an empty texture: BindableName returns 0 for it and
// nothing is uploaded.
int ClampSize(int v) {
    return std::clamp(v, 0, ImageCodec::kMaxDimension);
}

// Clamps first so the cast cannot wrap, then rounds to the nearest step: 0.5 becomes 127.5 and is
// stored as 128, and 1.7 is stored as 255.
uint8_t Quantise(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

struct GlFormat {
    GLint internal;
    GLenum format;
};

// ARGB32 shares the RGBA byte order here. Both one-channel formats live in the red channel;
// DefineGpuImage sets the swizzle that tells Alpha8 from R8.
GlFormat ToGl(TextureFormat f) {
    switch (f) {
        case TextureFormat::RGBA32:
        case TextureFormat::ARGB32:
            return {GL_RGBA8, GL_RGBA};
        case TextureFormat::RGB24:
            return {GL_RGB8, GL_RGB};
        case TextureFormat::Alpha8:
        case TextureFormat::R8:
            return {GL_R8, GL_RED};
    }
    return {GL_RGBA8, GL_RGBA};
}

// Reads a block of a GL texture's image (the whole image by default) through a temporary
// framebuffer, as RGBA rows bottom-up.
Bytes ReadBackRgba(GLuint texture, int width, int height, int x = 0, int y = 0) {
    Bytes rgba(static_cast<size_t>(width) * height * 4);
    // The caller may be in the middle of drawing to another target, so its framebuffer is
    // remembered and bound again at the end.
    GLuint previous = State().boundFramebuffer();
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    State().BindFramebuffer(fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    } else {
        Log::Error("Render",
                   "reading a texture back from the GPU failed: its format cannot be a render target");
        // Callers index the result by width and height, so a failure still returns a buffer of the
        // full size, filled with zeros.
        rgba.assign(rgba.size(), 0);
    }
    State().BindFramebuffer(previous);
    // GL may hand a deleted name out again, so the state cache has to forget this one before it
    // goes.
    State().ForgetFramebuffer(fbo);
    glDeleteFramebuffers(1, &fbo);
    return rgba;
}

}  // namespace

// The size of one texel in the CPU copy. Buffer sizes, row offsets and upload pointers are worked
// out from it, so it has to agree with the layout ToGl names.
int BytesPerPixel(TextureFormat format) {
    switch (format) {
        case TextureFormat::RGBA32:
        case TextureFormat::ARGB32:
            return 4;
        case TextureFormat::RGB24:
            return 3;
        case TextureFormat::Alpha8:
        case TextureFormat::R8:
            return 1;
    }
    return 4;
}

namespace {

// A GPU image deleted or replaced: the driver may still hold its storage for a while.
void ImageGone(int width, int height, TextureFormat format) {
    // Counts the base level at the copy's own texel size: 1024x1024 in RGBA32 is 4194304 bytes.
    RenderInternal::DriverScenePool::Get().StorageDeleted(static_cast<size_t>(width) * height *
                                                          BytesPerPixel(format));
}

}  // namespace

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain) : Texture("Texture2D") {
    Allocate(width, height, format, mipChain);
    TextureInventory::Add(this);
}

Texture2D::~Texture2D() {
    // The inventory was given this object's address, so the entry has to go before the object
    // does.
    TextureInventory::Remove(this);
    ReleaseGpu();
}

// Starts the texture over with a zeroed copy that is readable and waits to be uploaded. The GL
// name is kept: with gpuSizeValid_ cleared, the next Upload defines a new image under the same
// name.
void Texture2D::Allocate(int width, int height, TextureFormat format, bool mipChain) {
    // The GPU image it had is replaced at the next upload.
    if (gpuSizeValid_ && RenderInternal::GlName{glName_, glGeneration_}.live())
        ImageGone(width_, height_, format_);
    // Size and format change only after the old storage has been reported above, which is worked
    // out from the old values.
    width_ = ClampSize(width);
    height_ = ClampSize(height);
    format_ = format;
    mipChain_ = mipChain;
    readable_ = true;
    pixels_.assign(static_cast<size_t>(width_) * height_ * BytesPerPixel(format_), 0);
    uploadPending_ = true;
    gpuSizeValid_ = false;
    rowsSent_ = 0;
    // New contents of its own: the texture is an ordinary one from now on.
    requestFile_.reset();
    holds_ = 0;
    decoding_ = false;
    // A decode still running for the old file carries the earlier number, so TakeDecoded drops its
    // result instead of overwriting the new contents.
    ++requestGeneration_;
}

// Deletes the GL image if its context still exists. A name from a lost context is just forgotten,
// because the same number may by now belong to another texture. The CPU copy and uploadPending_
// are left to the caller.
void Texture2D::ReleaseGpu() {
    RenderInternal::GlName gl{glName_, glGeneration_};
    if (gl.live()) {
        // Must come before the delete: draws that still wait to read this image are drawn first.
        ContentChanging();
        State().ForgetTexture(glName_);
        glDeleteTextures(1, &glName_);
        if (gpuSizeValid_) ImageGone(width_, height_, format_);
    }
    glName_ = 0;
    gpuSizeValid_ = false;
}

std::shared_ptr<Texture2D> Texture2D::FromImage(ImageCodec::Image image, std::string name, bool readable) {
    // One channel is taken as alpha, not grey, so such an image draws as white with varying
    // opacity.
    TextureFormat format = image.channels == 1   ? TextureFormat::Alpha8
                           : image.channels == 3 ? TextureFormat::RGB24
                                                 : TextureFormat::RGBA32;
    // Made empty and given the decoded buffer: a full-size zeroed copy first would cost as much
    // as the decode's own output (tens of megabytes for an atlas page).
    auto tex = std::make_shared<Texture2D>(0, 0, format);
    if (!name.empty()) tex->SetName(std::move(name));
    tex->width_ = ClampSize(image.width);
    tex->height_ = ClampSize(image.height);
    size_t need = static_cast<size_t>(tex->width_) * tex->height_ * BytesPerPixel(format);
    // The buffer is taken over only if it covers the whole image and no side was clamped, since a
    // clamped width would shift the rows. Otherwise the texture gets zeros, so the copy still
    // matches its size.
    if (image.pixels.size() >= need && tex->width_ == image.width && tex->height_ == image.height) {
        image.pixels.resize(need);
        tex->pixels_ = std::move(image.pixels);
    } else {
        tex->pixels_.assign(need, 0);
    }
    // No GL here (decoders run on worker threads): the first bind uploads, and a texture that
    // is not readable drops its copy then.
    tex->readable_ = readable;
    tex->uploadPending_ = true;
    return tex;
}

std::shared_ptr<Texture2D> Texture2D::FromFile(const Bytes& fileBytes, std::string name, bool readable) {
    std::string error;
    auto image = ImageCodec::Decode(fileBytes, &error);
    if (!image) {
        Log::Error("Render", Log::Cat("texture '", name, "' could not be decoded: ", error));
        return nullptr;
    }
    auto tex = FromImage(std::move(*image), std::move(name), readable);
    // With a device the image is uploaded right away, and a texture that is not readable frees its
    // copy here. Without one the copy waits for the first bind.
    if (GraphicsDevice::Instance().isInitialised()) tex->BindableName();
    return tex;
}

// Reads just the PNG header, so the size is known before any pixel is decoded. Until a hold brings
// the pixels in, the texture has neither a copy nor a GL image and BindableName returns 0.
std::shared_ptr<Texture2D> Texture2D::OnRequest(Bytes pngBytes, std::string name) {
    std::string error;
    auto info = ImageCodec::ReadPngInfo(pngBytes, &error);
    if (!info) {
        Log::Error("Render", Log::Cat("texture '", name, "' cannot wait for its pixels: ", error));
        return nullptr;
    }
    auto tex = std::make_shared<Texture2D>(0, 0, TextureFormat::RGBA32);
    if (!name.empty()) tex->SetName(std::move(name));
    tex->width_ = ClampSize(info->width);
    tex->height_ = ClampSize(info->height);
    tex->readable_ = false;
    tex->uploadPending_ = true;
    // Shared, so that a decode on a worker can keep reading the bytes even if the texture lets go
    // of them meanwhile.
    tex->requestFile_ = std::make_shared<const Bytes>(std::move(pngBytes));
    TextureInventory::NoteRequestFile(tex.get(), tex->requestFile_->size());
    return tex;
}

// Counts a user of the pixels, and the first one starts the decode. The count rises even when
// nothing has to start, so each call needs its own Release: after two holds and one Release the
// image stays. Textures not made by OnRequest ignore holds.
void Texture2D::Hold() {
    if (!requestFile_) return;
    if (holds_++ > 0 || resident_ || decoding_) return;
    StartDecode(false);
}

// Shares its count with Hold. The difference is that the decode goes to the worker, if there is
// one, even when decoding in place is switched on.
void Texture2D::HoldAhead() {
    if (!requestFile_) return;
    if (holds_++ > 0 || resident_ || decoding_) return;
    StartDecode(true);
}

// Letting go of the last hold frees the copy and the GL image but keeps the encoded file, so a
// later Hold can decode it again. A call without a matching hold does nothing.
void Texture2D::Release() {
    if (!requestFile_ || holds_ == 0) return;
    if (--holds_ > 0) return;
    // A decode still under way is left to finish; its result no longer matches and is dropped.
    ++requestGeneration_;
    decoding_ = false;
    resident_ = false;
    // Swapping with an empty buffer gives the memory back, where clear() would keep the capacity.
    Bytes().swap(pixels_);
    ReleaseGpu();
    uploadPending_ = true;
    rowsSent_ = 0;
}

// Decodes on the calling thread for a caller that cannot wait.
void Texture2D::DecodeNow() {
    if (!isLoading()) return;
    // Raising the number first makes a background decode of the same file outdated, so its result
    // is dropped when it arrives; this decode carries the new number.
    const uint64_t generation = ++requestGeneration_;
    std::string error;
    auto image = ImageCodec::Decode(*requestFile_, &error);
    TakeDecoded(generation, std::move(image), error, StorageAhead{});
}

namespace {
bool decodeInPlace = false;
}  // namespace

// Applies to all textures from the next StartDecode on. Decodes already posted to a worker are not
// affected.
void Texture2D::SetDecodeInPlace(bool inPlace) {
    decodeInPlace = inPlace;
}

// Decodes the file either here or on the worker, and both ways end in TakeDecoded. The request
// number is captured and not raised, so a Release, DecodeNow or Allocate in the meantime makes the
// result outdated.
void Texture2D::StartDecode(bool inBackground) {
    decoding_ = true;
    const uint64_t generation = requestGeneration_;
    // No worker, by choice or because this runtime has none, means the decode is finished before
    // this method returns.
    IoWorker* worker = decodeInPlace && !inBackground ? nullptr : IoWorker::ForCurrentRuntime();
    if (!worker) {
        std::string error;
        auto image = ImageCodec::Decode(*requestFile_, &error);
        TakeDecoded(generation, std::move(image), error, StorageAhead{});
        return;
    }
    Ref<Texture2D> self(this);
    // The job works on captured values (file, width and height) and leaves the texture's fields
    // alone; those change back on the main thread.
    worker->PostDecode([worker, self, generation, file = requestFile_, width = width_, height = height_] {
        auto error = std::make_shared<std::string>();
        auto image = std::make_shared<std::optional<ImageCodec::Image>>();
        // Tries first to decode straight into a GL image. If that gives no storage, the whole
        // image is decoded to memory and empty storage may be made for it, which leaves the main
        // thread just the copying.
        StorageAhead storage = DecodeIntoNewStorage(*file, width, height);
        const bool filled = storage.name != 0;
        if (!filled) {
            *image = ImageCodec::Decode(*file, error.get());
            if (*image) storage = MakeStorage(width, height, TextureFormat::RGBA32, false);
        }
        // The texture may be gone by the time this runs. Its storage then has no owner and is
        // deleted here.
        worker->PostToMain([self, generation, image, error, storage, filled] {
            if (Texture2D* tex = self.Get())
                tex->TakeDecoded(generation, std::move(*image), *error, storage, filled);
            else
                DropStorage(storage);
        });
    });
}

// Takes over the result of a decode. With `filled` the pixels are already in `storage` and `image`
// is empty; otherwise `image` holds them and `storage` is at most empty room for them. Storage
// with a live name is either adopted or deleted here, so the caller must not use it afterwards.
void Texture2D::TakeDecoded(uint64_t generation, std::optional<ImageCodec::Image> image,
                            const std::string& error, StorageAhead storage, bool filled) {
    if (generation != requestGeneration_ || !requestFile_) return DropStorage(storage);
    decoding_ = false;
    if (filled) {
        if (!RenderInternal::GlName{storage.name, storage.generation}.live()) {
            // Its context is gone: decoded again, as a new hold would.
            StartDecode(false);
            return;
        }
        // The old GL name has to be deleted before the new one overwrites it, or its image would
        // leak.
        ReleaseGpu();
        format_ = TextureFormat::RGBA32;
        Bytes().swap(pixels_);
        glName_ = storage.name;
        glGeneration_ = storage.generation;
        gpuSizeValid_ = true;
        uploadPending_ = false;
        rowsSent_ = 0;
        resident_ = true;
        // A new GL name starts with GL's default sampling, so the filter and wrap modes have to be
        // applied again.
        MarkSamplingDirty();
        return;
    }
    // OnRequest fixed the size from the header and the format as RGBA32, so anything else cannot
    // be uploaded as it is. On failure the texture does not become resident.
    if (!image || image->width != width_ || image->height != height_ || image->channels != 4) {
        Log::Error("Render", Log::Cat("texture '", name(), "' could not be decoded: ",
                                      image ? "the pixels do not match the file's header" : error));
        return DropStorage(storage);
    }
    format_ = TextureFormat::RGBA32;
    image->pixels.resize(static_cast<size_t>(width_) * height_ * BytesPerPixel(format_));
    pixels_ = std::move(image->pixels);
    resident_ = true;
    uploadPending_ = true;
    // uploadPending_ has to be set before this, because AdoptStorage deletes storage offered to a
    // texture that waits for nothing. Once adopted, the upload fills the existing image instead of
    // defining one.
    AdoptStorage(storage);
    if (GraphicsDevice::Instance().isInitialised()) BindableName();
}

// A failed decode returns before anything is changed. Otherwise the texture takes the image's size
// and format, keeps its mip setting and is readable again, unless markNonReadable gives the copy
// up after the upload.
bool Texture2D::LoadImage(const Bytes& fileBytes, bool markNonReadable) {
    std::string error;
    auto image = ImageCodec::Decode(fileBytes, &error);
    if (!image) {
        Log::Error("Render", Log::Cat("LoadImage on '", name(), "' failed: ", error));
        return false;
    }
    TextureFormat format = image->channels == 3 ? TextureFormat::RGB24 : TextureFormat::RGBA32;
    if (image->channels == 1) format = TextureFormat::Alpha8;
    Allocate(image->width, image->height, format, mipChain_);
    pixels_ = std::move(image->pixels);
    Apply(true, markNonReadable);
    return true;
}

// Brings the GPU image up to date before returning its name: a name from a lost context is
// dropped, pending pixels are uploaded and changed sampling modes are applied. A texture that
// still has its CPU copy recovers from a lost context this way.
uint32_t Texture2D::BindableName() {
    if (width_ == 0 || height_ == 0) return 0;
    if (!GraphicsDevice::Instance().isInitialised()) return 0;
    RenderInternal::GlName gl{glName_, glGeneration_};
    if (!gl.live()) {
        glName_ = 0;
        gpuSizeValid_ = false;
        if (!readable_ && pixels_.empty()) {
            // The CPU copy was dropped and the context that held the image is gone.
            return 0;
        }
        uploadPending_ = true;
    }
    if (uploadPending_ && !Upload()) return 0;
    // Comes after the upload, which may have made a new name with its sampling marked dirty.
    ApplySampling(glName_, mipChain_);
    return glName_;
}

// Works on whichever texture is bound, so the caller has to bind it first. Null `data` reserves
// the storage and leaves its contents undefined until they are sent. It touches no cached state,
// so it can also run on the shared context.
void Texture2D::DefineGpuImage(TextureFormat format, int width, int height, bool mipChain, const void* data) {
    GlFormat gl = ToGl(format);
    // Said before the image arrives: the driver then stores one level, not a mip chain
    // it would guess from the default filter (a third more memory for every page).
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, mipChain ? 1000 : 0);
    glTexImage2D(GL_TEXTURE_2D, 0, gl.internal, width, height, 0, gl.format, GL_UNSIGNED_BYTE, data);
    // The single stored channel is read as alpha and the colour as one: a stored 128 samples as
    // white at about half opacity.
    if (format == TextureFormat::Alpha8) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
    } else {
        // Set explicitly because the same GL name may have held an Alpha8 image before a Resize.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_RED);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_GREEN);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_BLUE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ALPHA);
    }
}

// Reserves an empty GL image through the shared context, so that the later upload has just the
// pixels to copy. Name 0 in the result means none was made, either because the image is below
// kStorageAheadMinBytes or because GL failed; the ordinary upload then defines the image itself.
Texture2D::StorageAhead Texture2D::MakeStorage(int width, int height, TextureFormat format, bool mipChain) {
    const size_t bytes = static_cast<size_t>(width) * height * BytesPerPixel(format);
    if (width <= 0 || height <= 0 || bytes < kStorageAheadMinBytes) return {};
    StorageAhead made;
    GraphicsDevice::Instance().RunOnSharedContext([&](uint64_t generation) {
        GLuint name = 0;
        glGenTextures(1, &name);
        if (name == 0) return;
        glBindTexture(GL_TEXTURE_2D, name);
        DefineGpuImage(format, width, height, mipChain, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        // A failed allocation shows up as a GL error, not in the name, so the error is checked
        // before the storage is offered.
        if (glGetError() != GL_NO_ERROR) {
            glDeleteTextures(1, &name);
            return;
        }
        made = {name, generation};
    });
    return made;
}

// Gives a texture without a GL name its storage early. uploadPending_ is left as it is, so pixels
// that wait are still sent, by glTexSubImage2D into this storage.
void Texture2D::MakeStorageAhead() {
    if (glName_ != 0) return;
    StorageAhead made = MakeStorage(width_, height_, format_, mipChain_);
    if (made.name == 0) return;
    ContentChanging();
    glName_ = made.name;
    glGeneration_ = made.generation;
    gpuSizeValid_ = true;
    MarkSamplingDirty();
}

// Decodes a PNG band by band and sends each band to a new GL image, which spares the caller a
// full-size pixel buffer. It is all or nothing: an error in any band deletes the image and returns
// name 0, and the caller can fall back to a whole decode.
Texture2D::StorageAhead Texture2D::DecodeIntoNewStorage(const Bytes& file, int width, int height) {
    GraphicsDevice& device = GraphicsDevice::Instance();
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    if (width <= 0 || height <= 0 || rowBytes * height < kStorageAheadMinBytes ||
        !device.sharedContextUsableHere())
        return {};
    StorageAhead storage;
    bool failed = false;
    auto sendBand = [&](const uint8_t* rows, int firstRow, int rowCount) {
        const bool ran = device.RunOnSharedContext([&](uint64_t generation) {
            // The first band makes the storage, so a file that fails before giving any rows costs
            // no GL image.
            if (storage.name == 0) {
                glGenTextures(1, &storage.name);
                storage.generation = generation;
                glBindTexture(GL_TEXTURE_2D, storage.name);
                DefineGpuImage(TextureFormat::RGBA32, width, height, false, nullptr);
            } else {
                glBindTexture(GL_TEXTURE_2D, storage.name);
            }
            // A context made anew meanwhile: the bands sent before it are gone with the old one.
            if (generation != storage.generation) {
                glBindTexture(GL_TEXTURE_2D, 0);
                failed = true;
                return;
            }
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, firstRow, width, rowCount, GL_RGBA, GL_UNSIGNED_BYTE, rows);
            glBindTexture(GL_TEXTURE_2D, 0);
            if (glGetError() != GL_NO_ERROR) failed = true;
        });
        return ran && !failed;
    };
    // A 2048 wide image has rows of 8192 bytes, so a band is kDecodeBandBytes / 8192 rows. The
    // minimum of one row covers images whose single row is larger than a band.
    const int bandRows = static_cast<int>(std::max<size_t>(1, kDecodeBandBytes / rowBytes));
    const ImageCodec::BandDecode result = ImageCodec::DecodePngBands(file, bandRows, sendBand);
    if (result == ImageCodec::BandDecode::Done && !failed) return storage;
    if (storage.name != 0)
        device.RunOnSharedContext([&](uint64_t generation) {
            // In a newer context the same number could name another texture, so the delete is
            // limited to the context that made it.
            if (generation == storage.generation) glDeleteTextures(1, &storage.name);
        });
    return {};
}

// Returns null without logging when this route is not possible, leaving the choice of another to
// the caller. The texture it makes has neither a CPU copy nor the file, so after a lost context
// BindableName returns 0.
std::shared_ptr<Texture2D> Texture2D::DecodeIntoStorage(const Bytes& pngBytes, std::string name) {
    if (!GraphicsDevice::Instance().sharedContextUsableHere()) return nullptr;
    auto info = ImageCodec::ReadPngInfo(pngBytes);
    if (!info) return nullptr;
    StorageAhead storage = DecodeIntoNewStorage(pngBytes, info->width, info->height);
    if (storage.name == 0) return nullptr;
    auto tex = std::make_shared<Texture2D>(0, 0, TextureFormat::RGBA32);
    if (!name.empty()) tex->SetName(std::move(name));
    tex->width_ = info->width;
    tex->height_ = info->height;
    tex->readable_ = false;
    tex->glName_ = storage.name;
    tex->glGeneration_ = storage.generation;
    tex->gpuSizeValid_ = true;
    tex->uploadPending_ = false;
    tex->MarkSamplingDirty();
    return tex;
}

// Storage that was not adopted has been bound with plain GL calls and not through State(), so
// there is no cached binding to forget.
void Texture2D::DropStorage(StorageAhead storage) {
    RenderInternal::GlName made{storage.name, storage.generation};
    if (made.live()) glDeleteTextures(1, &storage.name);  // else its context is gone, and it too
}

// Takes the storage only if the texture has no GL name yet and still waits for its pixels;
// otherwise the storage is deleted. Either way it no longer belongs to the caller.
void Texture2D::AdoptStorage(StorageAhead storage) {
    if (storage.name == 0) return;
    RenderInternal::GlName made{storage.name, storage.generation};
    if (!made.live() || glName_ != 0 || !uploadPending_) return DropStorage(storage);
    ContentChanging();
    glName_ = storage.name;
    glGeneration_ = storage.generation;
    gpuSizeValid_ = true;
    MarkSamplingDirty();
}

// Makes the GL name on first use and notes which context it belongs to. Binding through State()
// keeps the cached binding in step with GL.
void Texture2D::BindForUpload() {
    if (glName_ == 0) {
        glGenTextures(1, &glName_);
        glGeneration_ = GraphicsDevice::Instance().generation();
        gpuSizeValid_ = false;
        MarkSamplingDirty();
    }
    State().BindTexture(0, glName_);
}

// Sends the copy in one of three ways: it defines the image if there is none of this size, sends
// the remaining rows if a banded upload was under way, or overwrites the existing image whole.
bool Texture2D::Upload() {
    if (!RenderInternal::DeviceReady("texture upload")) return false;
    if (RenderStats::current().drawCalls > 0) ++RenderStats::current().uploadsAfterDraws;
    // Comes before any GL call that alters the image, so that waiting draws still read the old
    // one.
    ContentChanging();
    BindForUpload();
    const void* data = pixels_.empty() ? nullptr : pixels_.data();
    if (!gpuSizeValid_) {
        DefineGpuImage(format_, width_, height_, mipChain_, data);
        gpuSizeValid_ = true;
    } else if (data && BandsSentAndGone()) {
        // The bands sent so far are on the GPU (and no longer in the copy): the rest follows.
        const size_t rowBytes = static_cast<size_t>(width_) * BytesPerPixel(format_);
        // With height 1000 and 600 rows sent, this sends rows 600 to 999.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, rowsSent_, width_, height_ - rowsSent_, ToGl(format_).format,
                        GL_UNSIGNED_BYTE, pixels_.data() + rowsSent_ * rowBytes);
    } else if (data) {
        GlFormat gl = ToGl(format_);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, gl.format, GL_UNSIGNED_BYTE, data);
    }
    // The smaller levels are computed from the base level, so this has to follow the last of its
    // rows.
    if (mipChain_) glGenerateMipmap(GL_TEXTURE_2D);
    return FinishUpload();
}

// Ends both the whole and the banded upload. Resetting rowsSent_ makes BandsSentAndGone false
// again, and a texture that is not readable gives up its copy here.
bool Texture2D::FinishUpload() {
    uploadPending_ = false;
    rowsSent_ = 0;
    if (!readable_) Bytes().swap(pixels_);
    return RenderInternal::CheckGl("texture upload");
}

namespace {

// The bytes ContinueUpload may still send in the running frame, for all textures together.
size_t& FrameUploadAllowance() {
    static int64_t frame = -1;
    static size_t left = 0;
    // The first call in a new frame refills the allowance; what the last frame left over is not
    // carried along. Callers subtract what they send through the returned reference.
    if (Time::frameCount() != frame) {
        frame = Time::frameCount();
        left = Texture2D::kUploadBytesPerFrame;
    }
    return left;
}

}  // namespace

// Sends as many rows as this frame's allowance permits. False means rows remain and it should be
// called again in a later frame; true means another call has nothing to add for now, which
// includes having no device.
bool Texture2D::ContinueUpload() {
    if (!uploadPending_ || width_ == 0 || height_ == 0 || pixels_.empty()) return true;
    if (!GraphicsDevice::Instance().isInitialised()) return true;
    RenderInternal::GlName gl{glName_, glGeneration_};
    if (glName_ != 0 && !gl.live()) {
        glName_ = 0;
        gpuSizeValid_ = false;
    }
    // Rows count as sent only as long as the image that received them exists, so without one the
    // upload starts at row 0.
    if (glName_ == 0 || !gpuSizeValid_) rowsSent_ = 0;
    size_t& allowance = FrameUploadAllowance();
    const size_t rowBytes = static_cast<size_t>(width_) * BytesPerPixel(format_);
    // With rows of 4096 bytes and 1000000 bytes left, 244 rows fit; if just 100 rows remain, 100
    // are sent.
    const int rows = static_cast<int>(std::min<size_t>(height_ - rowsSent_, allowance / rowBytes));
    if (rows <= 0) return false;
    allowance -= rows * rowBytes;
    // A mip chain is made from the whole image, and an image that fits goes in one piece.
    if (mipChain_ || (rowsSent_ == 0 && rows == height_)) {
        // Sends the complete image, even where a mip chain got here with an allowance for part of
        // it.
        BindableName();
        return true;
    }
    if (!RenderInternal::DeviceReady("texture upload")) return true;
    ContentChanging();
    BindForUpload();
    if (!gpuSizeValid_) {
        // Reserves the full image without data, because the bands can only be written into storage
        // that exists.
        DefineGpuImage(format_, width_, height_, mipChain_, nullptr);
        gpuSizeValid_ = true;
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, rowsSent_, width_, rows, ToGl(format_).format, GL_UNSIGNED_BYTE,
                    pixels_.data() + rowsSent_ * rowBytes);
    rowsSent_ += rows;
    if (rowsSent_ < height_) {
        GiveBackSentBands(rowBytes);
        return false;
    }
    FinishUpload();
    return true;
}

// True in the middle of a banded upload whose copy will not be kept. The rows below rowsSent_ must
// then not be read from pixels_, so Upload, Pixels and GetPixels ask this before they touch the
// copy.
bool Texture2D::BandsSentAndGone() const {
    return !readable_ && rowsSent_ > 0 && uploadPending_ && gpuSizeValid_ && !pixels_.empty() &&
           RenderInternal::GlName{glName_, glGeneration_}.live();
}

void Texture2D::GiveBackSentBands(size_t rowBytes) {
#if defined(__linux__)
    // A page's copy is dropped once it is uploaded anyway: the memory of the bands already on
    // the GPU goes back to the system now, so a large page is not held twice (copy and GPU
    // image) over all the frames its upload takes. Only whole pages inside the copy are given
    // back; they are never read again (BandsSentAndGone).
    if (readable_) return;
    static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t start = reinterpret_cast<uintptr_t>(pixels_.data());
    // The start is rounded up and the end down to whole pages, so neighbouring memory is not
    // touched. With 4096 byte pages, a copy at address 5000 and 20000 bytes sent, the range runs
    // from 8192 to 24576.
    const uintptr_t begin = (start + page - 1) / page * page;
    const uintptr_t end = (start + static_cast<size_t>(rowsSent_) * rowBytes) / page * page;
    // The address range stays mapped, so the buffer can still be freed in the normal way; just its
    // contents are lost. The range starts at the front each time and so covers earlier bands
    // again.
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
#else
    (void)rowBytes;
#endif
}

// The first argument is ignored: Upload rebuilds the mip levels whenever the texture has a mip
// chain.
void Texture2D::Apply(bool, bool makeNoLongerReadable) {
    if (!readable_ && pixels_.empty()) {
        Log::Warning("Render",
                     Log::Cat("Apply on '", name(), "': the texture is not readable; nothing to send"));
        return;
    }
    uploadPending_ = true;
    // Set before the upload, so that FinishUpload frees the copy within this same call.
    if (makeNoLongerReadable) readable_ = false;
    if (GraphicsDevice::Instance().isInitialised()) {
        RenderInternal::GlName gl{glName_, glGeneration_};
        if (!gl.live()) {
            glName_ = 0;
            gpuSizeValid_ = false;
        }
        if (width_ > 0 && height_ > 0) Upload();
    }
    // Without a device the copy stays until an upload can happen.
}

bool Texture2D::Resize(int width, int height) {
    return Resize(width, height, format_, mipChain_);
}

// Refuses a size out of range before anything changes, where Allocate would clamp it. After a
// resize the contents are zeros and the texture is readable. A size of 0 is accepted and uploads
// nothing.
bool Texture2D::Resize(int width, int height, TextureFormat format, bool mipChain) {
    if (width < 0 || height < 0 || width > ImageCodec::kMaxDimension || height > ImageCodec::kMaxDimension) {
        Log::Error("Render", Log::Cat("Resize of '", name(), "' to ", width, "x", height,
                                      " refused: size out of range"));
        return false;
    }
    Allocate(width, height, format, mipChain);
    if (GraphicsDevice::Instance().isInitialised() && width_ > 0 && height_ > 0) Upload();
    return true;
}

// Returns the texels in the texture's own format, from the copy if there is one and otherwise read
// back from the GPU into `scratch`. The result may refer to `scratch`, which therefore has to
// outlive it.
const Bytes& Texture2D::Pixels(Bytes& scratch) const {
    // Part of the copy is given back already: the rest is sent and the image read from the GPU.
    if (BandsSentAndGone()) const_cast<Texture2D*>(this)->Upload();
    if (readable_ || !pixels_.empty()) return pixels_;
    scratch.clear();
    RenderInternal::GlName gl{glName_, glGeneration_};
    if (!gl.live() || width_ == 0 || height_ == 0) {
        Log::Error("Render", Log::Cat("texture '", name(), "' has no readable copy and no GPU image"));
        // Zeros for the full size let callers go on indexing by width and height after the error.
        scratch.assign(static_cast<size_t>(width_) * height_ * BytesPerPixel(format_), 0);
        return scratch;
    }
    Bytes rgba = ReadBackRgba(glName_, width_, height_);
    int bpp = BytesPerPixel(format_);
    if (bpp == 4) {
        scratch = std::move(rgba);
        return scratch;
    }
    // The read-back has four channels per texel, and the first bpp of them are kept. For Alpha8
    // and R8 that is red, where the value is stored; the sampling swizzle does not apply to
    // framebuffer reads.
    size_t n = static_cast<size_t>(width_) * height_;
    scratch.resize(n * bpp);
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < bpp; ++c) scratch[i * bpp + c] = rgba[i * 4 + c];
    return scratch;
}

// Coordinates outside the image are clamped to its edge, which lets GetPixelBilinear ask for
// neighbours beyond the border. Channels the format lacks are filled in: RGB24 is opaque and
// Alpha8 is white.
Color Texture2D::ReadTexel(const Bytes& px, int x, int y) const {
    if (width_ == 0 || height_ == 0 || px.empty()) return Color::clear();
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    int bpp = BytesPerPixel(format_);
    // For RGB24 and width 10, texel (3, 2) starts at byte (2 * 10 + 3) * 3 = 69.
    const uint8_t* p = px.data() + (static_cast<size_t>(y) * width_ + x) * bpp;
    switch (format_) {
        case TextureFormat::RGBA32:
        case TextureFormat::ARGB32:
            return Color32{p[0], p[1], p[2], p[3]}.ToColor();
        case TextureFormat::RGB24:
            return Color32{p[0], p[1], p[2], 255}.ToColor();
        case TextureFormat::Alpha8:
            return Color32{255, 255, 255, p[0]}.ToColor();
        case TextureFormat::R8:
            return Color32{p[0], 0, 0, 255}.ToColor();
    }
    return Color::clear();
}

// Does no range check of its own: callers make sure that the texel is inside and the copy is
// there. Channels the format lacks are dropped, so Alpha8 keeps just the alpha and R8 just the
// red.
void Texture2D::WriteTexel(int x, int y, Color c) {
    int bpp = BytesPerPixel(format_);
    uint8_t* p = pixels_.data() + (static_cast<size_t>(y) * width_ + x) * bpp;
    switch (format_) {
        case TextureFormat::RGBA32:
        case TextureFormat::ARGB32:
            p[0] = Quantise(c.r);
            p[1] = Quantise(c.g);
            p[2] = Quantise(c.b);
            p[3] = Quantise(c.a);
            break;
        case TextureFormat::RGB24:
            p[0] = Quantise(c.r);
            p[1] = Quantise(c.g);
            p[2] = Quantise(c.b);
            break;
        case TextureFormat::Alpha8:
            p[0] = Quantise(c.a);
            break;
        case TextureFormat::R8:
            p[0] = Quantise(c.r);
            break;
    }
}

// Without a CPU copy each call reads the whole image back from the GPU, so GetPixels is the better
// choice for many texels.
Color Texture2D::GetPixel(int x, int y) const {
    Bytes scratch;
    return ReadTexel(Pixels(scratch), x, y);
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
    if (width_ == 0 || height_ == 0) return Color::clear();
    Bytes scratch;
    const Bytes& px = Pixels(scratch);
    // Texel centres lie at half steps. With width 4, u = 0.5 gives fx = 1.5, an even mix of texels
    // 1 and 2. At u = 0, fx is -0.5 and floor gives -1, which ReadTexel clamps to texel 0.
    float fx = u * width_ - 0.5f, fy = v * height_ - 0.5f;
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    float tx = fx - x0, ty = fy - y0;
    Color a = Color::LerpUnclamped(ReadTexel(px, x0, y0), ReadTexel(px, x0 + 1, y0), tx);
    Color b = Color::LerpUnclamped(ReadTexel(px, x0, y0 + 1), ReadTexel(px, x0 + 1, y0 + 1), tx);
    return Color::LerpUnclamped(a, b, ty);
}

std::vector<Color> Texture2D::GetPixels() const {
    return GetPixels(0, 0, width_, height_);
}

// The block is clipped to the image and the result holds just the part inside, so it can be
// smaller than asked for: x = -2 with a width of 5 yields columns 0 to 2. A block wholly outside
// gives an empty result.
std::vector<Color> Texture2D::GetPixels(int x, int y, int blockWidth, int blockHeight) const {
    int x0 = std::max(0, x), y0 = std::max(0, y);
    int x1 = std::min(width_, x + blockWidth), y1 = std::min(height_, y + blockHeight);
    std::vector<Color> out;
    if (x1 <= x0 || y1 <= y0) return out;
    out.reserve(static_cast<size_t>(x1 - x0) * (y1 - y0));
    // Without a CPU copy only the block comes back from the GPU, not the whole image.
    if (BandsSentAndGone()) const_cast<Texture2D*>(this)->Upload();
    if (!readable_ && pixels_.empty() && RenderInternal::GlName{glName_, glGeneration_}.live()) {
        const Bytes rgba = ReadBackRgba(glName_, x1 - x0, y1 - y0, x0, y0);
        for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
            Color32 c{rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
            // The bytes come back as stored, so the missing channels are filled in the same way as
            // ReadTexel does it.
            switch (format_) {
                case TextureFormat::Alpha8:
                    c = {255, 255, 255, rgba[i]};
                    break;
                case TextureFormat::R8:
                    c = {rgba[i], 0, 0, 255};
                    break;
                case TextureFormat::RGB24:
                    c.a = 255;
                    break;
                default:
                    break;
            }
            out.push_back(c.ToColor());
        }
        return out;
    }
    Bytes scratch;
    const Bytes& px = Pixels(scratch);
    for (int row = y0; row < y1; ++row)
        for (int col = x0; col < x1; ++col) out.push_back(ReadTexel(px, col, row));
    return out;
}

// Works on the bytes directly, without going through float colours. The texel at (x, y) ends up at
// index y * width + x.
std::vector<Color32> Texture2D::GetPixels32() const {
    std::vector<Color32> out;
    Bytes scratch;
    const Bytes& px = Pixels(scratch);
    out.reserve(static_cast<size_t>(width_) * height_);
    int bpp = BytesPerPixel(format_);
    for (size_t i = 0, n = static_cast<size_t>(width_) * height_; i < n; ++i) {
        const uint8_t* p = px.data() + i * bpp;
        switch (format_) {
            case TextureFormat::RGBA32:
            case TextureFormat::ARGB32:
                out.push_back({p[0], p[1], p[2], p[3]});
                break;
            case TextureFormat::RGB24:
                out.push_back({p[0], p[1], p[2], 255});
                break;
            case TextureFormat::Alpha8:
                out.push_back({255, 255, 255, p[0]});
                break;
            case TextureFormat::R8:
                out.push_back({p[0], 0, 0, 255});
                break;
        }
    }
    return out;
}

// Changes the CPU copy alone; the GPU image follows at Apply. Coordinates outside the image are
// ignored without a message.
void Texture2D::SetPixel(int x, int y, Color color) {
    if (!readable_) {
        Log::Error("Render", Log::Cat("SetPixel on '", name(), "': the texture is not readable"));
        return;
    }
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    WriteTexel(x, y, color);
}

void Texture2D::SetPixels(const std::vector<Color>& colors) {
    SetPixels(0, 0, width_, height_, colors);
}

void Texture2D::SetPixels(int x, int y, int blockWidth, int blockHeight, const std::vector<Color>& colors) {
    if (!readable_) {
        Log::Error("Render", Log::Cat("SetPixels on '", name(), "': the texture is not readable"));
        return;
    }
    // The count has to match the whole block, including any part that lies outside the texture.
    if (blockWidth < 0 || blockHeight < 0 || colors.size() != static_cast<size_t>(blockWidth) * blockHeight) {
        Log::Error("Render", Log::Cat("SetPixels on '", name(), "': ", colors.size(), " colours for a ",
                                      blockWidth, "x", blockHeight, " block"));
        return;
    }
    for (int row = 0; row < blockHeight; ++row) {
        int ty = y + row;
        if (ty < 0 || ty >= height_) continue;
        for (int col = 0; col < blockWidth; ++col) {
            int tx = x + col;
            if (tx < 0 || tx >= width_) continue;
            // Indexed by the full block width, so skipped texels keep their place: for a block at
            // x = -1, the first colour of a row is skipped and the second goes to column 0.
            WriteTexel(tx, ty, colors[static_cast<size_t>(row) * blockWidth + col]);
        }
    }
}

void Texture2D::SetPixels32(const std::vector<Color32>& colors) {
    if (!readable_) {
        Log::Error("Render", Log::Cat("SetPixels32 on '", name(), "': the texture is not readable"));
        return;
    }
    // The colours must cover the image exactly, row by row from y = 0: a 4x4 texture takes 16.
    if (colors.size() != static_cast<size_t>(width_) * height_) {
        Log::Error("Render", Log::Cat("SetPixels32 on '", name(), "': ", colors.size(), " colours for ",
                                      width_, "x", height_));
        return;
    }
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            WriteTexel(x, y, colors[static_cast<size_t>(y) * width_ + x].ToColor());
}

// Copies a block of the active target into the CPU copy; the texture's GPU image does not change
// until Apply. The last argument is ignored.
void Texture2D::ReadPixels(const Rect& source, int destX, int destY, bool) {
    if (!readable_) {
        Log::Error("Render", Log::Cat("ReadPixels into '", name(), "': the texture is not readable"));
        return;
    }
    if (!RenderInternal::DeviceReady("ReadPixels")) return;
    // With no render texture active the screen itself is read, and ScreenDamage has to hear of it
    // before the target is bound.
    if (!RenderTexture::active()) ScreenDamage::Get().ScreenRead();
    RenderInternal::TargetInfo target = RenderInternal::BindActiveTarget();
    if (!target.ok) return;
    int sx = static_cast<int>(std::lround(source.x)), sy = static_cast<int>(std::lround(source.y));
    int sw = static_cast<int>(std::lround(source.width)), sh = static_cast<int>(std::lround(source.height));
    // Clip the block to the target and to this texture, moving the destination along.
    int x0 = std::max({sx, 0, sx - destX}), y0 = std::max({sy, 0, sy - destY});
    // Reading 20 columns from sx = 10 to destX = -3 in a texture 8 wide gives x0 = 13 and x1 = 21
    // (if the target is that wide): the 8 columns that land inside.
    int x1 = std::min({sx + sw, target.width, sx + (width_ - destX)});
    int y1 = std::min({sy + sh, target.height, sy + (height_ - destY)});
    if (x0 != sx || y0 != sy || x1 != sx + sw || y1 != sy + sh)
        Log::Warning("Render",
                     Log::Cat("ReadPixels into '", name(), "': the block (", sx, ", ", sy, ", ", sw, ", ", sh,
                              ") reaches outside the target or the texture; only the inside is read"));
    if (x1 <= x0 || y1 <= y0) return;
    int w = x1 - x0, h = y1 - y0;
    int bpp = BytesPerPixel(format_);
    // What was cut off at the left or bottom moves the destination by as much: sx = -5 with destX
    // = 0 starts writing at column 5.
    int dx0 = destX + (x0 - sx), dy0 = destY + (y0 - sy);
    // Reading in place needs the block's rows to follow each other without gaps in the copy, hence
    // the full width from column 0. The first row may be any.
    if (bpp == 4 && dx0 == 0 && w == width_) {
        // Whole rows of an RGBA texture: read straight into the copy, with no second buffer of
        // the block's size (a photo's read-back would otherwise hold its pixels twice).
        glReadPixels(x0, y0, w, h, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels_.data() + static_cast<size_t>(dy0) * width_ * 4);
        RenderInternal::CheckGl("ReadPixels");
        return;
    }
    Bytes rgba(static_cast<size_t>(w) * h * 4);
    glReadPixels(x0, y0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    RenderInternal::CheckGl("ReadPixels");
    if (bpp == 4) {
        // Same layout as the read-back: whole rows at once (read-backs of large blocks stay cheap).
        for (int row = 0; row < h; ++row)
            std::memcpy(pixels_.data() + (static_cast<size_t>(dy0 + row) * width_ + dx0) * 4,
                        rgba.data() + static_cast<size_t>(row) * w * 4, static_cast<size_t>(w) * 4);
        return;
    }
    if (format_ == TextureFormat::RGB24) {
        // The photo's format: a straight copy of three bytes of every four, row by row.
        for (int row = 0; row < h; ++row) {
            const uint8_t* s = rgba.data() + static_cast<size_t>(row) * w * 4;
            uint8_t* d = pixels_.data() + (static_cast<size_t>(dy0 + row) * width_ + dx0) * 3;
            for (int col = 0; col < w; ++col, s += 4, d += 3) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            }
        }
        return;
    }
    // Reached by the one-channel formats, since the others have returned above.
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) {
            const uint8_t* s = rgba.data() + (static_cast<size_t>(row) * w + col) * 4;
            uint8_t* d = pixels_.data() + (static_cast<size_t>(dy0 + row) * width_ + dx0 + col) * bpp;
            switch (format_) {
                case TextureFormat::RGBA32:
                case TextureFormat::ARGB32:
                    d[0] = s[0];
                    d[1] = s[1];
                    d[2] = s[2];
                    d[3] = s[3];
                    break;
                case TextureFormat::RGB24:
                    d[0] = s[0];
                    d[1] = s[1];
                    d[2] = s[2];
                    break;
                case TextureFormat::Alpha8:
                    // The source here is a drawn target, so Alpha8 takes its alpha channel, not
                    // the red one in which its own GPU image keeps the value.
                    d[0] = s[3];
                    break;
                case TextureFormat::R8:
                    d[0] = s[0];
                    break;
            }
        }
    }
}

// Hands the pixel buffer over without copying it and leaves the texture empty at 0x0. Where that
// is not possible, as with one-channel formats or a texture that is not readable, it returns a
// copy from ToImage and the texture stays as it was.
ImageCodec::Image Texture2D::TakeImage() {
    const bool whole = format_ == TextureFormat::RGBA32 || format_ == TextureFormat::ARGB32 ||
                       format_ == TextureFormat::RGB24;
    if (!readable_ || !whole ||
        pixels_.size() != static_cast<size_t>(width_) * height_ * BytesPerPixel(format_))
        return ToImage();
    ImageCodec::Image image;
    image.width = width_;
    image.height = height_;
    image.channels = BytesPerPixel(format_);
    image.pixels = std::move(pixels_);
    Allocate(0, 0, format_, mipChain_);
    // Comes after Allocate, which has already reported the old storage as gone and cleared
    // gpuSizeValid_, so the image is not counted twice.
    ReleaseGpu();
    return image;
}

// Copies the texels, reading them back from the GPU if there is no CPU copy. The colour formats
// and R8 keep their layout, while Alpha8 grows to four channels.
ImageCodec::Image Texture2D::ToImage() const {
    ImageCodec::Image image;
    image.width = width_;
    image.height = height_;
    Bytes scratch;
    const Bytes& px = Pixels(scratch);
    switch (format_) {
        case TextureFormat::RGBA32:
        case TextureFormat::ARGB32:
        case TextureFormat::RGB24:
            image.channels = BytesPerPixel(format_);
            image.pixels = px;
            break;
        case TextureFormat::Alpha8:
        case TextureFormat::R8: {
            // One channel files are grey; Alpha8 keeps its meaning as white with alpha.
            bool alpha = format_ == TextureFormat::Alpha8;
            image.channels = alpha ? 4 : 1;
            if (!alpha) {
                image.pixels = px;
                break;
            }
            // Each alpha byte becomes four: 128 turns into 255, 255, 255, 128.
            image.pixels.resize(px.size() * 4);
            for (size_t i = 0; i < px.size(); ++i) {
                image.pixels[i * 4] = image.pixels[i * 4 + 1] = image.pixels[i * 4 + 2] = 255;
                image.pixels[i * 4 + 3] = px[i];
            }
            break;
        }
    }
    return image;
}

// An empty result means that the encoding failed, which is also logged.
Bytes Texture2D::EncodeToPNG() const {
    Bytes out = ImageCodec::EncodePng(ToImage());
    if (out.empty())
        Log::Error("Render", Log::Cat("EncodeToPNG of '", name(), "' (", width_, "x", height_, ") failed"));
    return out;
}

Bytes Texture2D::EncodeToJPG(int quality) const {
    Bytes out = ImageCodec::EncodeJpeg(ToImage(), quality);
    if (out.empty())
        Log::Error("Render", Log::Cat("EncodeToJPG of '", name(), "' (", width_, "x", height_, ") failed"));
    return out;
}

namespace {
std::shared_ptr<Texture2D> Solid(const char* name, Color32 c) {
    auto t = std::make_shared<Texture2D>(4, 4, TextureFormat::RGBA32);
    t->SetName(name);
    // Sixteen colours for 4x4 texels, as SetPixels32 insists on the exact count.
    t->SetPixels32(std::vector<Color32>(16, c));
    t->Apply(false, false);
    return t;
}
}  // namespace

// Made on first use and shared by all callers. The pointer is allocated and not deleted, so no
// texture destructor, and with it no GL call, runs for it at program exit.
const std::shared_ptr<Texture2D>& Texture2D::whiteTexture() {
    static auto* t = new std::shared_ptr<Texture2D>(Solid("white", {255, 255, 255, 255}));
    return *t;
}

// Kept for the life of the program like the white one. Its alpha is 255, so it is opaque black and
// not transparent.
const std::shared_ptr<Texture2D>& Texture2D::blackTexture() {
    static auto* t = new std::shared_ptr<Texture2D>(Solid("black", {0, 0, 0, 255}));
    return *t;
}

}  // namespace Engine
