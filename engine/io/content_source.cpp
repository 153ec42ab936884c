/*
 * Reads packaged files by relative path, either from a folder on disk or from a map in memory,
 * behind one interface. ReadSibling builds and checks a path with SiblingPath, then calls the
 * virtual Read, so it works for each kind of source. The folder source keeps no state that changes
 * after construction, while the memory source guards its map with a mutex.
 */
#include "engine/io/content_source.h"

#include "engine/io/paths.h"
#include "engine/io/resources.h"

namespace Engine {

// The joined path is what gets checked, not `relative` alone: "a/b.json" with "../c.png" becomes
// "a/../c.png" and gives "".
std::string ContentSource::SiblingPath(const std::string& file, const std::string& relative) {
    size_t slash = file.find_last_of('/');
    std::string path = slash == std::string::npos ? relative : file.substr(0, slash + 1) + relative;
    return Resources::IsSafeRelativePath(path) ? path : std::string();
}

FileSystem::ReadResult ContentSource::ReadSibling(const std::string& file,
                                                  const std::string& relative) const {
    std::string path = SiblingPath(file, relative);
    if (path.empty()) {
        FileSystem::ReadResult r;
        r.status = FileSystem::ReadStatus::Unreadable;
        r.error = "'" + relative + "' is not a plain relative path";
        return r;
    }
    return Read(path);
}

FileSystem::ReadResult FolderContentSource::Read(const std::string& relativePath) const {
    FileSystem::ReadResult r;
    if (root_.empty()) {
        r.status = FileSystem::ReadStatus::Unreadable;
        r.error = "no packaged folder is set";
        return r;
    }
    std::string full = Paths::Join(root_, relativePath);
    // Tested first so that an absent file stays an ordinary Missing and is not reported as lying
    // outside the folder.
    if (!FileSystem::Exists(full)) return r;  // Missing
    if (!Paths::IsInside(full, root_)) {
        r.status = FileSystem::ReadStatus::Unreadable;
        r.error = "resolves outside " + Describe();
        return r;
    }
    return FileSystem::Read(full);
}

void MemoryContentSource::Add(const std::string& relativePath, Bytes bytes) {
    std::lock_guard lock(mutex_);
    files_[relativePath] = std::move(bytes);
}

void MemoryContentSource::Add(const std::string& relativePath, std::string_view text) {
    // Takes no lock itself: the overload it calls locks mutex_, and a std::mutex must not be
    // locked twice by one thread.
    Add(relativePath, Bytes(text.begin(), text.end()));
}

void MemoryContentSource::Remove(const std::string& relativePath) {
    std::lock_guard lock(mutex_);
    files_.erase(relativePath);
}

FileSystem::ReadResult MemoryContentSource::Read(const std::string& relativePath) const {
    FileSystem::ReadResult r;
    std::lock_guard lock(mutex_);
    auto it = files_.find(relativePath);
    if (it == files_.end()) return r;
    r.status = FileSystem::ReadStatus::Ok;
    // Copied while the lock is held, so the result stays valid when another thread replaces or
    // removes the entry.
    r.bytes = it->second;
    return r;
}

}  // namespace Engine
