#pragma once
// ContentSource: where Resources reads packaged files from. The game runs on the packaged
// folder (FolderContentSource); tests swap in a fixture folder or an in-memory set of files.
//
// Paths handed to Read are relative, '/'-separated and already checked by Resources (no
// leading '/', no "." or ".." elements, no backslashes). Read may run on a worker thread at the
// same time as the main thread uses the source: implementations must be thread-safe.
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/io/bytes.h"
#include "engine/io/file_system.h"

namespace Engine {

class ContentSource {
  public:
    virtual ~ContentSource() = default;
    // Missing when the source has no such file; Unreadable (with error) when it has one it cannot read.
    virtual FileSystem::ReadResult Read(const std::string& relativePath) const = 0;
    // For log lines: "folder '/opt/glimmerdeck/content'".
    virtual std::string Describe() const = 0;
    // Whether an atlas read from here takes a live page made from the same file bytes instead of
    // decoding its own (engine/render/shared_pages.h). Bundles do: whoever takes their assets
    // holds them. Packaged files do not: the Resources cache judges an atlas unused by counting
    // its pages' holders, and an atlas sharing a page would keep the other one in use.
    virtual bool SharesAtlasPages() const { return false; }

    // A file beside `file` (both relative to this source): ReadSibling("Atlas/Common.atlas.json",
    // "Common_0.png") reads "Atlas/Common_0.png". `relative` may name a sub-folder
    // ("pages/0.png") but never leave the source: ".." elements, absolute paths and backslashes
    // give Unreadable. Thread-safe like Read.
    FileSystem::ReadResult ReadSibling(const std::string& file, const std::string& relative) const;
    // The path ReadSibling reads; "" when the result would not be a plain relative path.
    static std::string SiblingPath(const std::string& file, const std::string& relative);
};

// Files below a folder. A file that resolves outside the folder (through a symlink) is refused.
class FolderContentSource : public ContentSource {
  public:
    explicit FolderContentSource(std::string root) : root_(std::move(root)) {}
    FileSystem::ReadResult Read(const std::string& relativePath) const override;
    std::string Describe() const override { return "folder '" + root_ + "'"; }
    const std::string& root() const { return root_; }

  private:
    std::string root_;
};

// Files held in memory, keyed by relative path ("Config/MainConfig.json").
class MemoryContentSource : public ContentSource {
  public:
    void Add(const std::string& relativePath, Bytes bytes);
    void Add(const std::string& relativePath, std::string_view text);
    void Remove(const std::string& relativePath);
    FileSystem::ReadResult Read(const std::string& relativePath) const override;
    std::string Describe() const override { return "memory"; }

  private:
    mutable std::mutex mutex_;
    std::map<std::string, Bytes> files_;
};

}  // namespace Engine
