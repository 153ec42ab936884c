#pragma once
// Image codecs: PNG (libpng) and JPEG (libjpeg-turbo) to and from 8-bit pixels in memory.
// Pure CPU work, safe on any thread (texture decodes may run on worker threads; the GPU upload
// then happens on the main thread).
//
// Rows are bottom-up (row 0 is the bottom row, the GL convention of engine/render); files are
// top-down, so both directions flip. Channels: 1 (grey/alpha), 3 (RGB), 4 (RGBA, straight alpha).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/io/bytes.h"

namespace Engine::ImageCodec {

struct Image {
    int width = 0;
    int height = 0;
    int channels = 4;
    Bytes pixels;  // width * height * channels bytes, rows bottom-up, tightly packed
};

enum class FileType { Unknown, Png, Jpeg };
FileType Sniff(const uint8_t* data, size_t size);

// The largest width or height a decode accepts; larger files are refused as broken or hostile,
// and so are pictures of more pixels than InputLimits allow (engine/io/input_limits.h), before
// anything is decoded.
inline constexpr int kMaxDimension = 16384;

// PNG decodes to 4 channels (RGBA), JPEG to 3 (RGB; greyscale and CMYK are converted).
// A broken, truncated or unknown file gives nullopt and, when `error` is given, says why.
std::optional<Image> Decode(const uint8_t* data, size_t size, std::string* error = nullptr);
inline std::optional<Image> Decode(const Bytes& bytes, std::string* error = nullptr) {
    return Decode(bytes.data(), bytes.size(), error);
}

// The size and channel count a PNG decodes to, read from its header alone (nothing else is
// decoded); nullopt for any other file and for a size Decode would refuse.
struct Info {
    int width = 0;
    int height = 0;
    int channels = 4;
};
std::optional<Info> ReadPngInfo(const Bytes& bytes, std::string* error = nullptr);

// A PNG decoded a band of rows at a time, for a caller that never holds the whole picture (a
// large page decoded straight into its GPU storage). `band` gets the same RGBA rows Decode
// gives, at most `bandRows` of them a call, bottom-up and tightly packed: rows [firstRow,
// firstRow + rowCount) of Decode's bottom-up numbering. The file is read top-down, so the top
// band comes first. A `band` that returns false stops the decode (Stopped). Unsupported, before
// any band, for the files whose pixels Decode cannot give a band at a time or converts as a
// whole: interlaced, more than 8 bits a channel, a gamma or a colour profile other than sRGB;
// decode those with Decode. Broken: the file is cut or corrupt (`error` says why; bands may have
// been handed out already).
enum class BandDecode { Done, Unsupported, Broken, Stopped };
using BandSink = std::function<bool(const uint8_t* rows, int firstRow, int rowCount)>;
BandDecode DecodePngBands(const Bytes& bytes, int bandRows, const BandSink& band,
                          std::string* error = nullptr);

// Empty result on failure (an image with no pixels or an unsupported channel count).
Bytes EncodePng(const Image& image);
// JPEG is always RGB 24-bit: an alpha channel is dropped, grey is expanded. quality 1..100.
Bytes EncodeJpeg(const Image& image, int quality);

}  // namespace Engine::ImageCodec
