/*
 * Turns PNG and JPEG bytes into bottom-up pixel images and back. Decode picks a codec from the
 * leading bytes, and the size is checked between reading the header and allocating pixels. PNG
 * goes through libpng's simplified API for whole images and through the classic row API for bands,
 * after ReadPngInfo has accepted the header. The libraries' errors in the classic PNG and JPEG
 * paths come back by longjmp, so the functions that call setjmp are kept apart from the wrappers,
 * which own the buffers and strings. Failures end as nullopt, a BandDecode value or empty Bytes.
 */
#include "engine/render/image_codec.h"

#include "engine/io/input_limits.h"

#include <png.h>
// libjpeg needs FILE and size_t declared before its header.
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

namespace Engine::ImageCodec {
namespace {

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// Checked on the header, before any pixel is decoded: a small file may claim a huge picture.
bool SizeAcceptable(long long width, long long height) {
    // Each side is tested before the product, which is taken in 64 bits so it cannot wrap. 16384 x
    // 16384 passes the side test with 268435456 pixels, and maxPicturePixels then decides.
    return width > 0 && height > 0 && width <= kMaxDimension && height <= kMaxDimension &&
           static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= Limits().maxPicturePixels;
}

std::optional<Image> DecodePng(const uint8_t* data, size_t size, std::string* error) {
    png_image png;
    // The simplified API wants a zeroed struct with its version set before the first call.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size)) {
        SetError(error, std::string("PNG: ") + png.message);
        return std::nullopt;
    }
    if (!SizeAcceptable(png.width, png.height)) {
        SetError(error, "PNG: image size out of range");
        // Once the header has been read, libpng holds state behind `png`, so giving up here must
        // release it. A successful finish_read releases it by itself.
        png_image_free(&png);
        return std::nullopt;
    }
    png.format = PNG_FORMAT_RGBA;
    Image out;
    out.width = static_cast<int>(png.width);
    out.height = static_cast<int>(png.height);
    out.channels = 4;
    // PNG_IMAGE_SIZE counts from the format set above, so that must come first: 100 x 50 as RGBA
    // is 100 * 4 * 50 = 20000 bytes.
    out.pixels.resize(PNG_IMAGE_SIZE(png));
    // A negative row stride makes libpng store the rows bottom-up.
    png_int_32 stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(png));
    if (!png_image_finish_read(&png, nullptr, out.pixels.data(), stride, nullptr)) {
        SetError(error, std::string("PNG: ") + png.message);
        png_image_free(&png);
        return std::nullopt;
    }
    return out;
}

// Classic libpng reading from memory, for the band-by-band decode.
struct PngMemoryReader {
    const uint8_t* data;
    size_t size;
    // Bytes already handed out. It stays at or below `size`, so `size - at` cannot wrap.
    size_t at;
};

void PngReadFromMemory(png_structp png, png_bytep out, size_t length) {
    auto* reader = static_cast<PngMemoryReader*>(png_get_io_ptr(png));
    // Compared with what is left rather than by adding to `at`, which a huge length could
    // overflow. png_error does not return, so the copy runs only when the bytes are there.
    if (length > reader->size - reader->at) png_error(png, "the file is truncated");
    std::memcpy(out, reader->data + reader->at, length);
    reader->at += length;
}

// PngFail gets the message buffer as a bare pointer with no length, so a buffer passed to
// DecodePngBandsInto must have this size.
constexpr size_t kPngMessageSize = 200;

// libpng requires an error handler that does not return. The text is saved first, then control
// jumps to the setjmp in DecodePngBandsInto, which cleans up.
void PngFail(png_structp png, png_const_charp text) {
    std::snprintf(static_cast<char*>(png_get_error_ptr(png)), kPngMessageSize, "PNG: %s", text);
    png_longjmp(png, 1);
}

// Drops warnings, which libpng would otherwise print to stderr; decoding goes on after them.
void PngQuiet(png_structp, png_const_charp) {}

// Plain C-style body: nothing with a destructor lives across the setjmp. `band` holds bandRows
// rows of `width` RGBA texels; `message` kPngMessageSize characters.
BandDecode DecodePngBandsInto(const uint8_t* data, size_t size, int width, int height, int bandRows,
                              uint8_t* band, const BandSink* sink, char* message) {
    PngMemoryReader reader{data, size, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, message, PngFail, PngQuiet);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        std::snprintf(message, kPngMessageSize, "PNG: out of memory");
        png_destroy_read_struct(&png, nullptr, nullptr);
        return BandDecode::Broken;
    }
    // Later libpng errors, including a short read in PngReadFromMemory, land here with `message`
    // already filled by PngFail. It has to be set before the first call that parses the file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return BandDecode::Broken;
    }
    png_set_read_fn(png, &reader, PngReadFromMemory);
    png_read_info(png, info);
    png_uint_32 fileWidth = 0, fileHeight = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &fileWidth, &fileHeight, &depth, &colour, &interlace, nullptr, nullptr);
    // Decode converts a file of its own gamma or colour profile to sRGB as a whole: such files
    // (and interlaced or 16-bit ones) are left to it.
    const bool ownColours = !png_get_valid(png, info, PNG_INFO_sRGB) &&
                            png_get_valid(png, info, PNG_INFO_gAMA | PNG_INFO_iCCP | PNG_INFO_cHRM) != 0;
    // tRNS holds either alpha for palette entries or one colour that counts as transparent. Both
    // become a real alpha channel below, so such files must not get the opaque filler as well.
    const bool transparentColour = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // The band buffer was sized from the caller's width, so the header read here must agree with
    // it. A file with both sRGB and gAMA chunks passes; one with gAMA alone does not.
    if (fileWidth != static_cast<png_uint_32>(width) || fileHeight != static_cast<png_uint_32>(height) ||
        depth > 8 || interlace != PNG_INTERLACE_NONE || ownColours) {
        png_destroy_read_struct(&png, &info, nullptr);
        return BandDecode::Unsupported;
    }
    // These steps bring each accepted layout to 8-bit RGBA. A 2-bit grey value of 2 becomes 170
    // when expanded, then (170, 170, 170) as RGB, and the filler adds alpha 255.
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (transparentColour) png_set_tRNS_to_alpha(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if ((colour & PNG_COLOR_MASK_ALPHA) == 0 && !transparentColour)
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    // Applies the conversions requested above to `info`; before this call the row size would still
    // be that of the file's own layout.
    png_read_update_info(png, info);
    const size_t stride = static_cast<size_t>(width) * 4;
    // png_read_row writes this many bytes per row, so any other size would not fit the rows laid
    // out in `band`.
    if (png_get_rowbytes(png, info) != stride) {
        png_destroy_read_struct(&png, &info, nullptr);
        return BandDecode::Unsupported;
    }
    // `top` counts file rows from the top, while the sink gets bottom-up numbers. With height 10
    // and bandRows 4 the calls are (firstRow 6, 4 rows), (2, 4) and (0, 2), so the short band is
    // the bottom one.
    for (int top = 0; top < height;) {
        const int rows = std::min(bandRows, height - top);
        // File rows come top-down: the band's first file row is its top row, the last one bottom-up.
        for (int i = 0; i < rows; ++i)
            png_read_row(png, band + static_cast<size_t>(rows - 1 - i) * stride, nullptr);
        if (!(*sink)(band, height - top - rows, rows)) {
            png_destroy_read_struct(&png, &info, nullptr);
            return BandDecode::Stopped;
        }
        top += rows;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return BandDecode::Done;
}

struct JpegError {
    // Must stay the first member: libjpeg passes around a pointer to `base`, and the handlers cast
    // it back to JpegError.
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default handler, which ends the process. It must not return either, so it
// formats the text and jumps to the setjmp of the running encode or decode.
void JpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Used when encoding: warnings and trace messages are dropped.
void JpegSilence(j_common_ptr, int) {}

// libjpeg pads a truncated file with grey and only warns; a cut-off download must fail.
void JpegTruncationIsFatal(j_common_ptr cinfo, int level) {
    // Negative levels are warnings, the others trace output. Other warnings are ignored and
    // decoding continues with what libjpeg could recover.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) {
        auto* err = reinterpret_cast<JpegError*>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, "the file is truncated");
        std::longjmp(err->jump, 1);
    }
}

// Plain C-style body: nothing with a destructor lives across the setjmp.
bool DecodeJpegInto(const uint8_t* data, size_t size, Image* out, char* message, size_t messageSize) {
    jpeg_decompress_struct cinfo;
    JpegError jerr;
    // The error manager and the jump target are in place before jpeg_create_decompress, because
    // that call can already report an error.
    cinfo.err = jpeg_std_error(&jerr.base);
    jerr.base.error_exit = JpegErrorExit;
    jerr.base.emit_message = JpegTruncationIsFatal;
    jerr.message[0] = 0;
    if (setjmp(jerr.jump)) {
        std::snprintf(message, messageSize, "JPEG: %s", jerr.message);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // libjpeg reads straight from `data`, which has to stay alive until the decompressor is
    // destroyed.
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    if (!SizeAcceptable(cinfo.image_width, cinfo.image_height)) {
        std::snprintf(message, messageSize, "JPEG: image size out of range");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // Set between reading the header, which fills in the default, and starting, which fixes the
    // output layout.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    // The buffer and stride below assume three bytes per pixel.
    if (cinfo.output_components != 3) {
        std::snprintf(message, messageSize, "JPEG: unsupported colour layout");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    out->width = static_cast<int>(cinfo.output_width);
    out->height = static_cast<int>(cinfo.output_height);
    out->channels = 3;
    // The pixels belong to the caller's Image, so a longjmp from a later scanline skips no
    // destructor.
    out->pixels.resize(static_cast<size_t>(out->width) * out->height * 3);
    size_t stride = static_cast<size_t>(out->width) * 3;
    while (cinfo.output_scanline < cinfo.output_height) {
        // File rows come top-down; row r of the file is row (height - 1 - r) bottom-up.
        JSAMPROW row =
            out->pixels.data() + (out->height - 1 - static_cast<int>(cinfo.output_scanline)) * stride;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    // Reads on to the end marker, so a file cut after its last row can still fail here.
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// The null buffer and zero size tell jpeg_mem_dest to allocate its own memory. The struct lives in
// EncodeJpeg, outside the function that setjmp can return to.
struct JpegDestination {
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

// `row` holds one row of RGB when the image has another channel count: each row is converted
// as it is written, so no RGB copy of the whole image is made.
bool EncodeJpegInto(const Image& image, int quality, JpegDestination* dest, uint8_t* row) {
    jpeg_compress_struct cinfo;
    JpegError jerr;
    cinfo.err = jpeg_std_error(&jerr.base);
    jerr.base.error_exit = JpegErrorExit;
    jerr.base.emit_message = JpegSilence;
    if (setjmp(jerr.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &dest->buffer, &dest->size);
    cinfo.image_width = static_cast<JDIMENSION>(image.width);
    cinfo.image_height = static_cast<JDIMENSION>(image.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first. They also set quality tables,
    // so jpeg_set_quality has to follow.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const size_t stride = static_cast<size_t>(image.width) * image.channels;
    while (cinfo.next_scanline < cinfo.image_height) {
        // Bottom-up pixels, top-down file.
        const uint8_t* source =
            image.pixels.data() + (image.height - 1 - static_cast<int>(cinfo.next_scanline)) * stride;
        // libjpeg's row type is not const, but the compressor only reads from it. RGB rows are
        // passed in place without a copy.
        JSAMPROW written = const_cast<JSAMPROW>(source);
        if (image.channels != 3) {
            for (int x = 0; x < image.width; ++x) {
                const uint8_t* s = source + static_cast<size_t>(x) * image.channels;
                uint8_t* d = row + static_cast<size_t>(x) * 3;
                if (image.channels == 1) {
                    d[0] = d[1] = d[2] = s[0];
                } else {
                    d[0] = s[0];
                    d[1] = s[1];
                    d[2] = s[2];
                }
            }
            written = row;
        }
        jpeg_write_scanlines(&cinfo, &written, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

// Guards the encoders, which read width * height * channels bytes: 10 x 4 RGB needs at least 120.
// Extra bytes at the end are accepted and ignored.
bool Valid(const Image& image) {
    if (image.width <= 0 || image.height <= 0) return false;
    if (image.channels != 1 && image.channels != 3 && image.channels != 4) return false;
    return image.pixels.size() >= static_cast<size_t>(image.width) * image.height * image.channels;
}

}  // namespace

// The length is tested before any byte is read, so empty or very short data is Unknown even with a
// null pointer.
FileType Sniff(const uint8_t* data, size_t size) {
    static const uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (size >= 8 && std::memcmp(data, png, 8) == 0) return FileType::Png;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return FileType::Jpeg;
    return FileType::Unknown;
}

std::optional<Image> Decode(const uint8_t* data, size_t size, std::string* error) {
    if (!data || size == 0) {
        SetError(error, "empty image data");
        return std::nullopt;
    }
    switch (Sniff(data, size)) {
        case FileType::Png:
            return DecodePng(data, size, error);
        case FileType::Jpeg: {
            Image out;
            // The extra 16 characters make room for the "JPEG: " put in front of libjpeg's own
            // text.
            char message[JMSG_LENGTH_MAX + 16] = {};
            if (!DecodeJpegInto(data, size, &out, message, sizeof message)) {
                SetError(error, message);
                return std::nullopt;
            }
            return out;
        }
        case FileType::Unknown:
            break;
    }
    SetError(error, "not a PNG or JPEG file");
    return std::nullopt;
}

std::optional<Info> ReadPngInfo(const Bytes& bytes, std::string* error) {
    if (Sniff(bytes.data(), bytes.size()) != FileType::Png) {
        SetError(error, "not a PNG file");
        return std::nullopt;
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        SetError(error, std::string("PNG: ") + png.message);
        return std::nullopt;
    }
    // Four channels whatever the file holds, because both PNG decoders deliver RGBA.
    Info info{static_cast<int>(png.width), static_cast<int>(png.height), 4};
    const bool acceptable = SizeAcceptable(png.width, png.height);
    png_image_free(&png);
    if (!acceptable) {
        SetError(error, "PNG: image size out of range");
        return std::nullopt;
    }
    return info;
}

BandDecode DecodePngBands(const Bytes& bytes, int bandRows, const BandSink& band, std::string* error) {
    auto info = ReadPngInfo(bytes, error);
    if (!info) return BandDecode::Broken;
    // Zero or a negative count becomes one row, and more than the picture has becomes its height.
    bandRows = std::clamp(bandRows, 1, info->height);
    // Allocated here so that a longjmp inside DecodePngBandsInto cannot skip its release. A band
    // of 64 rows of 2048 texels takes 524288 bytes.
    Bytes rows(static_cast<size_t>(bandRows) * info->width * 4);
    char message[kPngMessageSize] = {};
    BandDecode result = DecodePngBandsInto(bytes.data(), bytes.size(), info->width, info->height, bandRows,
                                           rows.data(), &band, message);
    // Unsupported and Stopped leave `error` untouched; only Broken has a message.
    if (result == BandDecode::Broken) SetError(error, message);
    return result;
}

Bytes EncodePng(const Image& image) {
    if (!Valid(image)) return {};
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = image.channels == 4   ? PNG_FORMAT_RGBA
                 : image.channels == 3 ? PNG_FORMAT_RGB
                                       : PNG_FORMAT_GRAY;
    png_int_32 stride = -static_cast<png_int_32>(image.width * image.channels);  // bottom-up rows
    png_alloc_size_t needed = 0;
    // With no output buffer this call just reports the size needed; the second call writes the
    // file.
    if (!png_image_write_to_memory(&png, nullptr, &needed, 0, image.pixels.data(), stride, nullptr))
        return {};
    Bytes out(needed);
    if (!png_image_write_to_memory(&png, out.data(), &needed, 0, image.pixels.data(), stride, nullptr))
        return {};
    // `needed` now holds the bytes really written.
    out.resize(needed);
    return out;
}

Bytes EncodeJpeg(const Image& image, int quality) {
    if (!Valid(image)) return {};
    quality = std::clamp(quality, 1, 100);
    // Scratch space for one converted row, left empty for RGB images, which do not use it.
    Bytes row(image.channels != 3 ? static_cast<size_t>(image.width) * 3 : 0);
    JpegDestination dest;
    bool ok = EncodeJpegInto(image, quality, &dest, row.data());
    Bytes out;
    if (ok && dest.buffer) out.assign(dest.buffer, dest.buffer + dest.size);
    // libjpeg allocated this buffer with malloc, so it is freed the same way once copied into
    // `out`.
    std::free(dest.buffer);
    return out;
}

}  // namespace Engine::ImageCodec
