#pragma once
// BundleCache: asset bundles downloaded once per (address, version) and kept between runs.
//
//   auto load = BundleCache::LoadFromCacheOrDownload(url, version, 60);
//   co_await load;                                  // in a routine
//   if (load->succeeded()) bundle = load->assetBundle();
//
// - A copy is named by the MD5 digest of the URL and the version
//   ("<folder>/<md5 of url>_<version>.ab"), never by the URL or a downloaded name.
// - When the copy for this version exists it is opened (no network needed, so it works while
//   offline); progress() jumps to 1. A copy that no longer opens is deleted and downloaded anew.
// - Otherwise the bundle is downloaded through Web (same outcomes; progress() follows the
//   download), written to a temporary file in the folder, opened from there, and only then
//   renamed into place; the copies of older (or other) versions of the same URL are deleted
//   then. A download that fails, or whose body is not a bundle (DataError), leaves no file
//   behind and every older copy untouched. When the copy cannot be stored (a full disk) the
//   bundle is still opened, from memory, for this run.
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

std::shared_ptr<BundleCacheRequest> LoadFromCacheOrDownload(const std::string& url, int version,
                                                            double timeoutSeconds = 0);
bool IsVersionCached(const std::string& url, int version);

// Where the copy of (url, version) is or would be stored.
std::string CachedPath(const std::string& url, int version);
std::string folder();
// Deletes every stored copy (and stray temporary files). Bundles open from them stay usable.
void ClearCache();

}  // namespace BundleCache
}  // namespace Engine
