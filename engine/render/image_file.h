#pragma once
// ImageFile::LoadAsync: a picture file on the local disk read and decoded on the I/O worker, its
// texture made on the main thread. Only a regular file (no folder, device or link to one) of at
// most `maxBytes` bytes is read; anything else, a missing file or a file that does not decode
// finishes the request with no texture and an error that says why. Never a URL: a path only.
//
//   auto request = Engine::ImageFile::LoadAsync(path, 8 << 20);
//   co_await request;
//   if (auto texture = request->texture()) ...
//
// Main thread: LoadAsync and the results. Without a running Runtime the request finishes at
// once with an error.
#include <cstddef>
#include <memory>
#include <string>

#include "engine/core/async_operation.h"

namespace Engine {

class Texture2D;

class ImageFileRequest : public AsyncOperation {
  public:
    explicit ImageFileRequest(std::string path) : path_(std::move(path)) {}
    const std::string& path() const { return path_; }
    // The decoded picture (readable), or nullptr when the load failed.
    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    const std::string& error() const { return error_; }

  private:
    friend struct ImageFileAccess;
    std::string path_;
    std::shared_ptr<Texture2D> texture_;
    std::string error_;
};

namespace ImageFile {

std::shared_ptr<ImageFileRequest> LoadAsync(const std::string& path, size_t maxBytes);

}  // namespace ImageFile
}  // namespace Engine
