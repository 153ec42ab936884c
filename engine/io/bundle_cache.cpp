/*
 * Keeps downloaded asset bundles on disk, one file per URL and version, and hands them back
 * through a request. A load looks for the stored file first. If it exists, the I/O worker checks
 * its hash, opens it and reads it whole, then finishes the request on the main thread. If it is
 * absent or broken, a download runs the same checks before the body takes its final name in the
 * cache. Bundles come out opened but not listed as loaded.
 */
#include "engine/io/bundle_cache.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/log.h"
#include "engine/io/asset_bundle.h"
#include "engine/io/file_system.h"
#include "engine/io/io_worker.h"
#include "engine/io/md5.h"
#include "engine/io/paths.h"

namespace Engine {

// Writes the request's private fields on behalf of the free functions below.
struct BundleCacheAccess {
    static void SetVersion(BundleCacheRequest& r, int v) { r.version_ = v; }
    static void SetFromCache(BundleCacheRequest& r, bool c) { r.fromCache_ = c; }
};

namespace BundleCache {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPartSuffix = ".part";

// Hashes the whole URL, query included, so addresses differing only in their query are cached
// apart. The hex digest has a fixed length and is valid as a file name whatever the URL contains.
std::string KeyOf(const std::string& url) {
    return Md5::Hex(url);
}

// Version 3 of a key is stored as "<key>_3.ab". RemoveOthers relies on the key and underscore
// coming first.
std::string FileName(const std::string& key, int version) {
    return key + "_" + std::to_string(version) + ".ab";
}

// The URL without query and fragment, for log lines.
std::string ForLog(const std::string& url) {
    size_t cut = url.find_first_of("?#");
    return cut == std::string::npos ? url : url.substr(0, cut) + "?...";
}

// Flushes the directory entry, so that a rename just made survives a power loss. It is best
// effort: a folder that cannot be opened is skipped.
void SyncFolder(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Removes the other stored versions of `key`, and temporary files of `key` left by a run that
// was killed mid-write, keeping `keep`.
void RemoveOthers(const std::string& dir, const std::string& key, const std::string& keep) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        // rfind with position 0 is a prefix test. After storing version 4, "<key>_3.ab" and a
        // leftover ".<key>_3.ab.part..." both go, while "<key>_4.ab" equals `keep` and stays.
        std::string name = it->path().filename().string();
        bool mine = name.rfind(key + "_", 0) == 0 || name.rfind("." + key + "_", 0) == 0;
        if (!mine || name == keep) continue;
        FileSystem::RemoveFile(it->path().string());
    }
}

bool IsHex(const std::string& s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// Empty when `digest` (lower-case hex) begins with `expected`; otherwise why not.
std::string HashMismatch(const std::string& digest, const std::string& expected) {
    // No expected hash means nothing to compare, so the bundle's own checks decide alone.
    if (expected.empty()) return {};
    std::string want = expected;
    std::transform(want.begin(), want.end(), want.begin(), [](unsigned char c) { return std::tolower(c); });
    // A shortened hash is enough: "9E10" is lowered to "9e10" and accepts any digest starting with
    // it. A value longer than the digest is a mismatch.
    if (IsHex(want) && want.size() <= digest.size() && digest.compare(0, want.size(), want) == 0) return {};
    return Log::Cat("its hash is ", digest.substr(0, std::max<size_t>(want.size(), 8)), ", not the '",
                    Log::Excerpt(expected, 40), "' its version list gives");
}

// The hex MD5 of a file read in pieces; "" when it cannot be read.
std::string FileDigest(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    Md5::Hasher hasher;
    std::vector<char> buffer(1 << 16);
    while (in) {
        // The last read usually comes up short and sets the fail state, yet its bytes still count.
        // A file of 70000 bytes gives 65536, then 4464, and the loop ends after hashing both.
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        if (in.gcount() > 0) hasher.Update(buffer.data(), static_cast<size_t>(in.gcount()));
    }
    // Reaching the end of the file sets eof and fail but not bad, so only a real read error
    // discards the digest.
    if (in.bad()) return {};
    return hasher.FinishHex();
}

// The last two checks of a bundle: it opened, and every entry reads whole.
std::shared_ptr<AssetBundle> Whole(std::shared_ptr<AssetBundle> bundle, std::string& why) {
    // `why` was already filled by the open that returned null.
    if (!bundle) return nullptr;
    return bundle->ReadsWhole(&why) ? bundle : nullptr;  // never listed: dropping it closes it
}

void Fail(const std::shared_ptr<BundleCacheRequest>& request, WebResult result, std::string error) {
    detail::WebPayload p;
    p.result = result;
    p.error = std::move(error);
    detail::WebAccess::Complete(*request, std::move(p));
}

void StartDownload(const std::shared_ptr<BundleCacheRequest>& request, int version,
                   const std::string& expectedHash) {
    const std::string url = request->url();
    // The folder and key are worked out before the download starts and captured by value, so the
    // callback does not depend on later path changes.
    const std::string dir = folder();
    const std::string key = KeyOf(url);
    detail::WebAccess::Start(request, [url, dir, key, version, expectedHash](detail::WebPayload& p) {
        // With the process id, the counter gives each attempt its own temporary name, even when
        // two downloads of one URL overlap.
        static std::atomic<unsigned> counter{0};
        auto refuse = [&](const std::string& why) {
            p.body.clear();
            p.result = WebResult::DataError;
            p.error = "not an asset bundle: " + why;
            Log::Error("Bundle", Log::Cat("the download of ", ForLog(url), " (version ", version,
                                          ") is refused: ", why, "; nothing was stored"));
        };
        // The hash first: a damaged or foreign body is never written anywhere.
        if (std::string mismatch = HashMismatch(Md5::Hex(p.body), expectedHash); !mismatch.empty())
            return refuse(mismatch);
        const std::string finalName = FileName(key, version);
        const std::string finalPath = Paths::Join(dir, finalName);
        const std::string temp = Paths::Join(dir, "." + finalName + kPartSuffix + std::to_string(::getpid()) +
                                                      "-" + std::to_string(counter++));
        std::string why;
        // The body goes under a temporary name first, which CachedPath never yields, so an
        // unchecked bundle cannot be found as a cached one.
        bool stored =
            !dir.empty() && Paths::EnsureDirectory(dir) && FileSystem::WriteFileAtomic(temp, p.body);
        std::shared_ptr<AssetBundle> bundle;
        if (stored) {
            bundle = Whole(AssetBundle::OpenFile(temp, &why), why);
        } else {
            Log::Warning("Bundle", Log::Cat("cannot store the download of ", ForLog(url), " in '", dir,
                                            "'; it is used from memory for this run"));
            // The body is moved into the bundle here, so nothing after this may read it.
            bundle = Whole(AssetBundle::OpenMemory(std::move(p.body), &why), why);
        }
        p.body.clear();
        if (!bundle) {
            if (stored) FileSystem::RemoveFile(temp);
            return refuse(why);
        }
        if (stored) {
            // The open bundle reads through its own file handle, so the rename does not disturb it.
            if (std::rename(temp.c_str(), finalPath.c_str()) == 0) {
                // The new name is flushed before older versions are deleted, so a power loss in
                // between does not cost both copies.
                SyncFolder(dir);
                RemoveOthers(dir, key, finalName);
            } else {
                Log::Warning("Bundle",
                             Log::Cat("cannot move the download of ", ForLog(url), " into the cache"));
                // Removing the name leaves the open handle readable, so the bundle still serves
                // this request; it just is not cached.
                FileSystem::RemoveFile(temp);
            }
        }
        p.bundle = std::move(bundle);
    });
}

}  // namespace

std::string folder() {
    if (!Paths::cache().empty()) return Paths::Join(Paths::cache(), "bundles");
    if (!Paths::persistent().empty())
        return Paths::Join(Paths::Join(Paths::persistent(), "cache"), "bundles");
    return {};
}

// Empty when there is no cache folder; callers treat that as not cached.
std::string CachedPath(const std::string& url, int version) {
    std::string dir = folder();
    return dir.empty() ? std::string() : Paths::Join(dir, FileName(KeyOf(url), version));
}

// Tests only that the file exists. Its content is checked when it is loaded.
bool IsVersionCached(const std::string& url, int version) {
    std::string path = CachedPath(url, version);
    return !path.empty() && FileSystem::IsFile(path);
}

void Drop(const std::string& url, int version) {
    std::string path = CachedPath(url, version);
    if (path.empty() || !FileSystem::IsFile(path)) return;
    if (FileSystem::RemoveFile(path))
        Log::Warning("Bundle", Log::Cat("dropped the cached copy of ", ForLog(url), " (version ", version,
                                        "); the next load downloads it again"));
}

void ClearCache() {
    std::string dir = folder();
    if (dir.empty()) return;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) FileSystem::RemoveFile(it->path().string());
}

// Returns the request at once; the caller waits on it for the outcome. Without a running Runtime
// it is already completed with a ConnectionError.
std::shared_ptr<BundleCacheRequest> LoadFromCacheOrDownload(const std::string& url, int version,
                                                            double timeoutSeconds,
                                                            const std::string& expectedHash,
                                                            size_t maxBodyBytes) {
    auto request = std::make_shared<BundleCacheRequest>(url, timeoutSeconds);
    detail::WebAccess::SetMaxBodyBytes(*request, maxBodyBytes);
    BundleCacheAccess::SetVersion(*request, version);
    IoWorker* io = IoWorker::ForCurrentRuntime();
    if (!io) {
        Log::Error("Bundle", Log::Cat("loading ", ForLog(url), " needs a running Runtime"));
        Fail(request, WebResult::ConnectionError, "no runtime is running");
        return request;
    }
    std::string path = CachedPath(url, version);
    if (path.empty() || !FileSystem::IsFile(path)) {
        StartDownload(request, version, expectedHash);
        return request;
    }
    // Set before the check has run, and taken back below if the stored copy turns out broken.
    BundleCacheAccess::SetFromCache(*request, true);
    io->Post([io, request, path, version, expectedHash] {
        // The stored copy gets the same checks as a download: a disk can damage it later.
        std::string why = HashMismatch(FileDigest(path), expectedHash);
        std::shared_ptr<AssetBundle> bundle;
        if (why.empty()) bundle = Whole(AssetBundle::OpenFile(path, &why), why);
        if (!bundle) {
            Log::Error("Bundle", Log::Cat("the cached copy of ", ForLog(request->url()), " (version ",
                                          version, ") is broken (", why, "); downloading it again"));
            // Deleted before the main thread hears of it, so a later lookup does not find the
            // broken copy again.
            FileSystem::RemoveFile(path);
        }
        io->PostToMain([request, bundle, version, expectedHash] {
            // Completing twice is avoided here, and an aborted request does not start a fresh
            // download either.
            if (request->isDone()) return;  // aborted meanwhile
            if (!bundle) {
                BundleCacheAccess::SetFromCache(*request, false);
                StartDownload(request, version, expectedHash);
                return;
            }
            detail::WebPayload p;
            p.result = WebResult::Success;
            p.bundle = bundle;
            detail::WebAccess::Complete(*request, std::move(p));
        });
    });
    return request;
}

}  // namespace BundleCache
}  // namespace Engine
