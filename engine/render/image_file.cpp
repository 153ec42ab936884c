/*
 * Loads a picture file in two hops: the I/O worker reads and decodes it, then a task posted back
 * to the main thread makes the texture and finishes the request. The worker touches only the
 * request's path; texture and error are written on the main thread.
 */
#include "engine/render/image_file.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include "engine/io/bytes.h"
#include "engine/io/io_worker.h"
#include "engine/render/image_codec.h"
#include "engine/render/texture2d.h"

namespace Engine {

// The request's friend, through which results are set. They are stored before Finish, so a
// finished request already holds them.
struct ImageFileAccess {
    static void Fail(ImageFileRequest& r, std::string error) {
        r.error_ = std::move(error);
        r.Finish();
    }
    static void Succeed(ImageFileRequest& r, std::shared_ptr<Texture2D> texture) {
        r.texture_ = std::move(texture);
        r.Finish();
    }
};

namespace {

// Reads the whole file when it is a regular file within the cap; otherwise says why not.
std::optional<Bytes> ReadCapped(const std::string& path, size_t maxBytes, std::string& error) {
    std::error_code ec;
    // Follows symbolic links, so the target's type decides. A missing file ends here too.
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::is_regular_file(status)) {
        error = "not a regular file";
        return std::nullopt;
    }
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = "cannot read its size";
        return std::nullopt;
    }
    // Checked before the buffer is allocated; a file of exactly maxBytes passes.
    if (size > maxBytes) {
        error = "larger than " + std::to_string(maxBytes) + " bytes";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    Bytes bytes(static_cast<size_t>(size));
    // A file that has shrunk since it was measured fails the read instead of leaving zeros at the
    // end.
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        error = "cannot be read";
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

namespace ImageFile {

std::shared_ptr<ImageFileRequest> LoadAsync(const std::string& path, size_t maxBytes) {
    auto request = std::make_shared<ImageFileRequest>(path);
    IoWorker* worker = IoWorker::ForCurrentRuntime();
    if (!worker) {
        ImageFileAccess::Fail(*request, "no running game to load it in");
        return request;
    }
    // The tasks share ownership of the request, so it survives a caller that drops it.
    worker->Post([worker, request, maxBytes] {
        std::string error;
        std::optional<ImageCodec::Image> image;
        if (std::optional<Bytes> bytes = ReadCapped(request->path(), maxBytes, error)) {
            image = ImageCodec::Decode(*bytes, &error);
            if (!image && error.empty()) error = "not a picture";
        }
        // `mutable` lets the pixels be moved into the texture rather than copied.
        worker->PostToMain([request, image = std::move(image), error = std::move(error)]() mutable {
            if (!image) {
                ImageFileAccess::Fail(*request, error);
                return;
            }
            ImageFileAccess::Succeed(*request, Texture2D::FromImage(std::move(*image), request->path()));
        });
    });
    return request;
}

}  // namespace ImageFile
}  // namespace Engine
