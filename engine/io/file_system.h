#pragma once
// FileSystem: the one way the engine reads and writes files on disk (persistent data, the
// cache, packaged content through Resources). Every call is thread-safe and never throws.
//
// Reads say "missing" apart from "empty": a missing file is an expected case the caller
// handles (no log line here); a file that exists but cannot be read is logged.
// Writes are atomic: the bytes go to a temporary file in the same folder, are flushed to the
// disk, and only then renamed over the target, so a reader (or the game after a kill) sees
// either the old file or the whole new one, never a torn one.
#include <optional>
#include <string>
#include <string_view>

#include "engine/io/bytes.h"

namespace Engine::FileSystem {

enum class ReadStatus {
    Ok,          // bytes hold the whole file (possibly none)
    Missing,     // nothing at that path
    Unreadable,  // something is there but could not be read (a folder, no permission, I/O error)
};

struct ReadResult {
    ReadStatus status = ReadStatus::Missing;
    Bytes bytes;
    std::string error;  // why, when Unreadable
    bool ok() const { return status == ReadStatus::Ok; }
    bool missing() const { return status == ReadStatus::Missing; }
    explicit operator bool() const { return ok(); }
    std::string text() const { return std::string(bytes.begin(), bytes.end()); }
};

// Reads regular files only: a folder, a FIFO or a device is Unreadable (and a FIFO never
// makes the call wait).
ReadResult Read(const std::string& path);
// Read, refusing (Unreadable, "larger than N bytes") a file of more than `maxBytes`.
ReadResult ReadAtMost(const std::string& path, size_t maxBytes);
// nullopt when the file is missing or unreadable; an empty value for an empty file.
std::optional<Bytes> ReadFile(const std::string& path);
std::optional<std::string> ReadText(const std::string& path);

// Replaces `path` atomically and durably (temporary file + fsync + rename + fsync of the
// folder). The folder must exist. Returns false with a log line on failure, leaving the old
// file (if any) untouched and no temporary file behind. A new file gets mode 0644; a replaced
// file keeps its mode.
bool WriteFileAtomic(const std::string& path, const void* data, size_t size);
bool WriteFileAtomic(const std::string& path, const Bytes& bytes);
bool WriteFileAtomic(const std::string& path, std::string_view text);

// Gives `from` the name `to` when nothing is at `to` yet; an existing `to` is never replaced
// (false, logged, `from` left where it was). Both must be in the same file system. The test
// and the move are one step where the file system links files (a link to `to`, then `from`
// removed); elsewhere a check of `to` comes right before the rename.
bool MoveNoReplace(const std::string& from, const std::string& to);

bool Exists(const std::string& path);
bool IsFile(const std::string& path);
// Removes a file; a missing file counts as removed. Logs and returns false on failure.
bool RemoveFile(const std::string& path);

}  // namespace Engine::FileSystem
