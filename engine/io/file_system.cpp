/*
 * Wraps POSIX file calls so that failures come back as a status or false instead of a bare errno.
 * The whole-file readers all end in ReadAtMost, which checks the opened descriptor and then reads
 * to the end under a size limit. The WriteFileAtomic overloads share one path: fill a temporary
 * file, flush it, rename it over the target and sync the folder. MoveNoReplace tries a hard link
 * first and falls back to a checked rename. No state is kept between calls.
 */
#include "engine/io/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "engine/core/log.h"

namespace Engine::FileSystem {
namespace {

std::string ErrnoText(int e) {
    return std::strerror(e);
}

// Retries interrupted and partial writes; false on a real error (errno set).
bool WriteAll(int fd, const uint8_t* data, size_t size) {
    // With size 0 nothing is written and the result is true, so an empty file needs no special
    // case.
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// "dir/a.txt" gives "dir", "/a.txt" gives "/", and a bare "a.txt" gives ".", so the result can
// always be opened as a folder.
std::string ParentOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The rename is only durable once the folder entry itself reaches the disk.
void SyncFolder(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Best effort: the rename has already happened by now, so a failure here is not reported to
    // the caller.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

ReadResult Read(const std::string& path) {
    return ReadAtMost(path, std::numeric_limits<size_t>::max());
}

ReadResult ReadAtMost(const std::string& path, size_t maxBytes) {
    ReadResult r;
    // Without O_NONBLOCK the open itself waits for a writer when the path is a FIFO; a regular
    // file reads the same either way.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        int e = errno;
        // ENOTDIR means that a parent in the path is itself a file, so nothing can exist at this
        // path either.
        if (e == ENOENT || e == ENOTDIR) {
            r.status = ReadStatus::Missing;
            return r;
        }
        r.status = ReadStatus::Unreadable;
        r.error = ErrnoText(e);
        Log::Warning("FileSystem", Log::Cat("cannot open '", path, "': ", r.error));
        return r;
    }
    // Zeroed so that, when fstat fails, the S_ISDIR test below reads a defined value and picks
    // "not a regular file".
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        r.status = ReadStatus::Unreadable;
        r.error = S_ISDIR(st.st_mode) ? "is a folder" : "not a regular file";
        ::close(fd);
        Log::Warning("FileSystem", Log::Cat("cannot read '", path, "': ", r.error));
        return r;
    }
    // The early refusal avoids reading a file already known to be too large. The test for a
    // positive size comes first so that the cast never sees a negative value.
    if (st.st_size > 0 && static_cast<uintmax_t>(st.st_size) > maxBytes) {
        r.status = ReadStatus::Unreadable;
        r.error = Log::Cat("larger than ", maxBytes, " bytes");
        ::close(fd);
        Log::Warning("FileSystem", Log::Cat("cannot read '", path, "': ", r.error));
        return r;
    }
    // Growing the vector can throw; catching it here lets the descriptor be closed below and turns
    // the failure into a status.
    try {
        // The size is only a hint for the allocation. The loop reads until end of file, so a file
        // that shrinks or grows meanwhile is still read to its actual end.
        if (st.st_size > 0) r.bytes.reserve(static_cast<size_t>(st.st_size));
        uint8_t buffer[64 * 1024];
        for (;;) {
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0) {
                if (errno == EINTR) continue;
                r.status = ReadStatus::Unreadable;
                r.error = ErrnoText(errno);
                break;
            }
            if (n == 0) {
                r.status = ReadStatus::Ok;
                break;
            }
            // A file that grew since fstat is still held to the limit.
            if (static_cast<size_t>(n) > maxBytes - r.bytes.size()) {
                r.status = ReadStatus::Unreadable;
                r.error = Log::Cat("larger than ", maxBytes, " bytes");
                break;
            }
            // Appended only after the limit check, so r.bytes never exceeds maxBytes and the
            // subtraction above cannot wrap. With a limit of 100 and 90 bytes held, a read of 10
            // is kept and one of 11 is refused.
            r.bytes.insert(r.bytes.end(), buffer, buffer + n);
        }
    } catch (const std::bad_alloc&) {
        r.status = ReadStatus::Unreadable;
        r.error = "out of memory";
    }
    ::close(fd);
    // A read that broke off midway may have left part of the file in r.bytes; it is dropped so
    // that no caller mistakes it for the contents.
    if (!r.ok()) {
        r.bytes.clear();
        Log::Warning("FileSystem", Log::Cat("cannot read '", path, "': ", r.error));
    }
    return r;
}

std::optional<Bytes> ReadFile(const std::string& path) {
    ReadResult r = Read(path);
    if (!r.ok()) return std::nullopt;
    // The move is needed to avoid a copy, since a member of a local is not moved implicitly on
    // return.
    return std::move(r.bytes);
}

std::optional<std::string> ReadText(const std::string& path) {
    ReadResult r = Read(path);
    if (!r.ok()) return std::nullopt;
    return r.text();
}

bool WriteFileAtomic(const std::string& path, const void* data, size_t size) {
    if (path.empty() || path.back() == '/') {
        Log::Error("FileSystem", Log::Cat("cannot write '", path, "': not a file name"));
        return false;
    }
    // The temporary goes into the target's own folder because rename cannot cross file systems.
    const std::string dir = ParentOf(path);
    // Hidden, and unique per call: two writers of the same file never share a temporary.
    std::string tmp = dir + "/." + BaseOf(path) + ".tmp-XXXXXX";
    // Replaces the XXXXXX in `tmp` with the name it chose, so `tmp` is the real path from here on.
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        Log::Error("FileSystem", Log::Cat("cannot write '", path, "': ", ErrnoText(errno)));
        return false;
    }
    // Takes the error as a value because close and unlink may change errno before the message is
    // built.
    auto fail = [&](const char* step, int e) {
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        Log::Error("FileSystem", Log::Cat("cannot write '", path, "' (", step, "): ", ErrnoText(e)));
        return false;
    };
    struct stat old {};
    // mkostemp creates the file with mode 0600, so the mode is set explicitly. fchmod ignores the
    // umask, which makes a new file exactly 0644.
    mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    if (::fchmod(fd, mode) != 0) return fail("chmod", errno);
    if (!WriteAll(fd, static_cast<const uint8_t*>(data), size)) return fail("write", errno);
    // The data must reach the disk before the rename; otherwise a power loss could leave the new
    // name on incomplete contents.
    if (::fsync(fd) != 0) return fail("fsync", errno);
    int closed = ::close(fd);
    // Cleared even when close failed, so that `fail` does not close the number again after another
    // thread may have been given it.
    fd = -1;
    if (closed != 0) return fail("close", errno);
    if (::rename(tmp.c_str(), path.c_str()) != 0) return fail("rename", errno);
    SyncFolder(dir);
    return true;
}

bool WriteFileAtomic(const std::string& path, const Bytes& bytes) {
    return WriteFileAtomic(path, bytes.data(), bytes.size());
}

bool WriteFileAtomic(const std::string& path, std::string_view text) {
    return WriteFileAtomic(path, text.data(), text.size());
}

bool MoveNoReplace(const std::string& from, const std::string& to) {
    // link fails with EEXIST when the target exists, which makes it both the test and the move.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        SyncFolder(ParentOf(to));
        return true;
    }
    // Saved at once, since the calls below can overwrite errno.
    const int e = errno;
    if (e == EEXIST) {
        Log::Error("FileSystem", Log::Cat("cannot move '", from, "' to '", to, "': the target exists"));
        return false;
    }
    // File systems without hard links (FAT, some phone storage) say so with one of these.
    if (e != EPERM && e != ENOTSUP && e != ENOSYS && e != EMLINK) {
        Log::Error("FileSystem", Log::Cat("cannot move '", from, "' to '", to, "': ", ErrnoText(e)));
        return false;
    }
    // rename would silently replace an existing target, so this path has to look first.
    if (Exists(to)) {
        Log::Error("FileSystem", Log::Cat("cannot move '", from, "' to '", to, "': the target exists"));
        return false;
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
        Log::Error("FileSystem", Log::Cat("cannot move '", from, "' to '", to, "': ", ErrnoText(errno)));
        return false;
    }
    SyncFolder(ParentOf(to));
    return true;
}

// lstat does not follow links, so a symlink whose target is gone still counts as existing.
// MoveNoReplace relies on this to leave such a link in place.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Unlike Exists this follows links: a symlink to a regular file is true, a dangling one false.
bool IsFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool RemoveFile(const std::string& path) {
    // For a symlink this removes the link itself, not the file it points to.
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    Log::Error("FileSystem", Log::Cat("cannot remove '", path, "': ", ErrnoText(errno)));
    return false;
}

}  // namespace Engine::FileSystem
