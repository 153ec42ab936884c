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
    return width > 0 && height > 0 && width <= kMaxDimension && height <= kMaxDimension &&
           static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= Limits().maxPicturePixels;
}

std::optional<Image> DecodePng(const uint8_t* data, size_t size, std::string* error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size)) {
        SetError(error, std::string("PNG: ") + png.message);
        return std::nullopt;
    }
    if (!SizeAcceptable(png.width, png.height)) {
        SetError(error, "PNG: image size out of range");
        png_image_free(&png);
        return std::nullopt;
    }
    png.format = PNG_FORMAT_RGBA;
    Image out;
    out.width = static_cast<int>(png.width);
    out.height = static_cast<int>(png.height);
    out.channels = 4;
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

struct JpegError {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void JpegSilence(j_common_ptr, int) {}

// libjpeg pads a truncated file with grey and only warns; a cut-off download must fail.
void JpegTruncationIsFatal(j_common_ptr cinfo, int level) {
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
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    if (!SizeAcceptable(cinfo.image_width, cinfo.image_height)) {
        std::snprintf(message, messageSize, "JPEG: image size out of range");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != 3) {
        std::snprintf(message, messageSize, "JPEG: unsupported colour layout");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    out->width = static_cast<int>(cinfo.output_width);
    out->height = static_cast<int>(cinfo.output_height);
    out->channels = 3;
    out->pixels.resize(static_cast<size_t>(out->width) * out->height * 3);
    size_t stride = static_cast<size_t>(out->width) * 3;
    while (cinfo.output_scanline < cinfo.output_height) {
        // File rows come top-down; row r of the file is row (height - 1 - r) bottom-up.
        JSAMPROW row =
            out->pixels.data() + (out->height - 1 - static_cast<int>(cinfo.output_scanline)) * stride;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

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
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const size_t stride = static_cast<size_t>(image.width) * image.channels;
    while (cinfo.next_scanline < cinfo.image_height) {
        // Bottom-up pixels, top-down file.
        const uint8_t* source =
            image.pixels.data() + (image.height - 1 - static_cast<int>(cinfo.next_scanline)) * stride;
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

bool Valid(const Image& image) {
    if (image.width <= 0 || image.height <= 0) return false;
    if (image.channels != 1 && image.channels != 3 && image.channels != 4) return false;
    return image.pixels.size() >= static_cast<size_t>(image.width) * image.height * image.channels;
}

}  // namespace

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
    Info info{static_cast<int>(png.width), static_cast<int>(png.height), 4};
    const bool acceptable = SizeAcceptable(png.width, png.height);
    png_image_free(&png);
    if (!acceptable) {
        SetError(error, "PNG: image size out of range");
        return std::nullopt;
    }
    return info;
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
    if (!png_image_write_to_memory(&png, nullptr, &needed, 0, image.pixels.data(), stride, nullptr))
        return {};
    Bytes out(needed);
    if (!png_image_write_to_memory(&png, out.data(), &needed, 0, image.pixels.data(), stride, nullptr))
        return {};
    out.resize(needed);
    return out;
}

Bytes EncodeJpeg(const Image& image, int quality) {
    if (!Valid(image)) return {};
    quality = std::clamp(quality, 1, 100);
    Bytes row(image.channels != 3 ? static_cast<size_t>(image.width) * 3 : 0);
    JpegDestination dest;
    bool ok = EncodeJpegInto(image, quality, &dest, row.data());
    Bytes out;
    if (ok && dest.buffer) out.assign(dest.buffer, dest.buffer + dest.size);
    std::free(dest.buffer);
    return out;
}

}  // namespace Engine::ImageCodec
