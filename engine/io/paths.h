#pragma once
// Paths: the game's three folders.
// - packaged: read-only content shipped with the game (built into build/<preset>/content).
// - persistent: the player's data (preferences, caches, photos); default the XDG data folder
//   ($XDG_DATA_HOME or ~/.local/share)/glimmerdeck, or --data-dir.
// - cache: $XDG_CACHE_HOME/glimmerdeck, or <data-dir>/cache when --data-dir is given.
// The app sets them once at start-up; tests point them at a temporary folder.
#include <functional>
#include <optional>
#include <string>

namespace Engine::Paths {

void SetPackaged(const std::string& dir);
void SetPersistent(const std::string& dir);
void SetCache(const std::string& dir);
const std::string& packaged();
const std::string& persistent();
const std::string& cache();

// Creates `dir` and its parents. Returns false (and logs) when it cannot.
bool EnsureDirectory(const std::string& dir);
// True when files can be made in the existing folder `dir`: a file is made there and removed
// again, so a read-only file system, missing permissions and a full disk all answer false.
// Root ignores permission bits, so tests put their own check in place (an empty function
// restores the probe).
bool IsWritable(const std::string& dir);
void SetWritableCheck(std::function<bool(const std::string& dir)> check);
// a + "/" + b without doubling separators.
std::string Join(const std::string& a, const std::string& b);
// True when `path`, after resolving "." and "..", lies inside `root` (both made absolute).
// Symlinks in the existing part of either path are resolved as the OS would ("link/.." is the
// parent of the link's target), so a link pointing out of `root` is outside. `root` itself
// counts as inside. Empty paths are never inside.
bool IsInside(const std::string& path, const std::string& root);
// A plain file name: letters, digits, '_', '-', '.', not "." or "..", no separators, 1..128 chars.
bool IsPlainFileName(const std::string& name);

// Default folders from the environment (XDG), used when the command line names none.
std::string DefaultPersistentDir();
std::string DefaultCacheDir();

}  // namespace Engine::Paths
