#pragma once
// BundleCache: asset bundles downloaded once per (address, version) and kept between runs.
//
//   auto load = BundleCache::LoadFromCacheOrDownload(url, version, 60, "1a2b3c4d");
//   co_await load;                                  // in a routine
//   if (load->succeeded()) bundle = load->assetBundle();
//
// - A copy is named by the MD5 digest of the URL and the version
//   ("<folder>/<md5 of url>_<version>.ab"), never by the URL or a downloaded name.
// - A bundle is checked before it is kept or handed out: when `expectedHash` is given, the hex
//   MD5 of the bundle file must begin with it (case ignored); the archive must open as a
//   bundle; and every entry must read whole (checksums, and the sizes InputLimits allow).
// - When the copy for this version exists it is checked and opened (no network needed, so it
//   works while offline); progress() jumps to 1. A copy that fails the check is deleted and
//   downloaded anew, once: when that download fails too, the request fails with it.
// - Otherwise the bundle is downloaded through Web (same outcomes; progress() follows the
//   download), checked, written to a temporary file in the folder, opened from there, and only
//   then renamed into place; the copies of older (or other) versions of the same URL are
//   deleted then. A download that fails, or whose body fails the check (DataError), leaves no
//   file behind and every older copy untouched. When the copy cannot be stored (a full disk, a
//   read-only folder) the bundle is still opened, from memory, for this run.
// - The opened bundle is listed as loaded (asset_bundle.h); when a bundle of that name is
//   loaded already the request ends as DataError (the stored copy stays).
// - bytes() of these requests is empty: the body went into the file.
// - The folder is Paths::cache() + "/bundles" (Paths::persistent() + "/cache/bundles" when no
//   cache folder is set). Needs a running Runtime. Main thread only.
#include <memory>
#include <string>

#include "engine/io/web.h"

namespace Engine {

class BundleCacheRequest : public WebRequest {
  public:
    using WebRequest::WebRequest;
    int version() const { return version_; }
    // True when the bundle came from the stored copy (no download).
    bool fromCache() const { return fromCache_; }

  private:
    friend struct BundleCacheAccess;
    int version_ = 0;
    bool fromCache_ = false;
};

namespace BundleCache {

// `maxBodyBytes` is the download's reply size limit (web.h); the stored copy is not read by it.
std::shared_ptr<BundleCacheRequest> LoadFromCacheOrDownload(const std::string& url, int version,
                                                            double timeoutSeconds = 0,
                                                            const std::string& expectedHash = {},
                                                            size_t maxBodyBytes = Web::kMaxBodyBytes);
bool IsVersionCached(const std::string& url, int version);

// Where the copy of (url, version) is or would be stored.
std::string CachedPath(const std::string& url, int version);
std::string folder();
// Deletes every stored copy (and stray temporary files). Bundles open from them stay usable.
void ClearCache();
// Deletes the stored copy of (url, version), so the next load downloads it again: for a copy
// whose assets turned out not to load. Bundles open from it stay usable.
void Drop(const std::string& url, int version);

}  // namespace BundleCache
}  // namespace Engine
