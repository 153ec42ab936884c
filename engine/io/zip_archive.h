#pragma once
// ZipArchive: read-only access to a zip held in memory or in a file, entry by exact name.
// Engine-internal (asset bundles); the zip library stays behind this header.
//
// Entries are only ever read into memory by name: nothing is extracted, so an entry name like
// "../../x" is just a string that is looked up, never a path. Archives with two entries of the
// same name are refused (which one a reader saw would depend on the reader), and so are
// archives whose entries claim more unpacked bytes than InputLimits allow, one entry or all
// together (input_limits.h). Thread-safe: one lock per archive serialises the zip library's reads.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/io/bytes.h"
#include "engine/io/file_system.h"
#include "engine/io/input_limits.h"

namespace Engine {

class ZipArchive {
  public:
    // nullptr with `error` set when the data is not a sound zip.
    static std::shared_ptr<ZipArchive> OpenFile(const std::string& path, std::string* error);
    static std::shared_ptr<ZipArchive> OpenMemory(Bytes bytes, std::string* error);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool Has(const std::string& entry) const { return index_.count(entry) != 0; }
    // Ok with the whole entry; Missing when there is no such entry; Unreadable (error) when
    // it is there but broken (bad compressed data, CRC mismatch, too large).
    FileSystem::ReadResult Read(const std::string& entry) const;
    const std::vector<std::string>& entryNames() const { return names_; }
    // Reads every entry to its end, so each one's data is checked against its checksum. False
    // with the first broken entry named in `error`.
    bool ReadsWhole(std::string* error) const;

  private:
    ZipArchive() = default;
    bool Index(std::string* error);
    mutable std::mutex mutex_;
    void* zip_ = nullptr;  // zip_t
    Bytes memory_;         // the archive when opened from memory (the zip reads it in place)
    std::unordered_map<std::string, uint64_t> index_;
    std::vector<std::string> names_;
};

}  // namespace Engine
