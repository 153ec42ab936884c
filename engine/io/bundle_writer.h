#pragma once
// BundleWriter: builds an asset bundle (see asset_bundle.h for the layout) in memory or on disk.
// Used by the bundle packer at build time and by tests.
//
// Everything is checked as it is added, so a written bundle always opens: asset names
// non-empty, types non-empty identifiers, entries plain relative paths ("Amy.atlas.json",
// "pages/Amy_0.png"; never "manifest.json"), no (name, type) twice, and an entry path names
// one content only (adding the same bytes again under the same path is fine: two assets may
// share a file). Images and sounds are stored as they are (already compressed); text is
// deflated. Entry times are fixed, so the same input gives the same bytes.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/io/bytes.h"

namespace Engine {

class BundleWriter {
  public:
    explicit BundleWriter(std::string name, int version = 1);

    // False (and `error`) when the asset or its entry is refused; the writer is unchanged then.
    bool AddAsset(const std::string& name, const std::string& type, const std::string& entry, Bytes bytes,
                  std::string* error = nullptr);
    // A file that is only read beside an asset (an atlas's page image).
    bool AddFile(const std::string& entry, Bytes bytes, std::string* error = nullptr);
    bool HasEntry(const std::string& entry) const { return files_.count(entry) != 0; }

    // The zip; nullopt (and `error`) when the zip library fails.
    std::optional<Bytes> ToBytes(std::string* error = nullptr) const;
    // Writes the zip atomically (FileSystem::WriteFileAtomic); the folder must exist.
    bool WriteFile(const std::string& path, std::string* error = nullptr) const;

    const std::string& name() const { return name_; }

  private:
    struct Asset {
        std::string name, type, entry;
    };
    std::string name_;
    int version_;
    std::vector<Asset> assets_;
    std::map<std::string, Bytes> files_;  // entry path -> bytes, written in path order
};

}  // namespace Engine
