/*
 * Holds the process-wide folder settings and answers questions about paths. The persistent and
 * cache folders get their XDG default on first read unless a setter ran before; the packaged
 * folder has no default and stays empty until set. The getters return references into this shared
 * state, which has no lock, so a setter or a first read must not overlap other calls. IsInside
 * asks the file system where a path really leads, while Join and IsPlainFileName look at the text
 * alone.
 */
#include "engine/io/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/core/log.h"

namespace fs = std::filesystem;

namespace Engine::Paths {
namespace {

struct Folders {
    std::string packaged;
    std::string persistent;
    std::string cache;
    // A flag of its own, so that a folder set to an empty string is not replaced by the default.
    bool persistentSet = false;
    bool cacheSet = false;
};

Folders& folders() {
    static Folders f;
    return f;
}

std::string HomeDir() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    // No HOME (a service account, a stripped environment): ask the user database.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    return ".";
}

// XDG says a relative value in these variables is invalid and must be ignored.
std::string XdgDir(const char* variable, const char* homeRelative) {
    const char* value = std::getenv(variable);
    // An empty value fails this test too, as its first character is the terminator, and gets the
    // folder under home.
    if (value && value[0] == '/') return value;
    return Join(HomeDir(), homeRelative);
}

// The path's elements after canonicalisation, without the empty element a trailing
// separator leaves behind.
std::vector<std::string> Elements(const fs::path& p) {
    std::vector<std::string> out;
    for (const auto& e : p) {
        std::string s = e.string();
        if (s.empty() || s == ".") continue;
        out.push_back(std::move(s));
    }
    return out;
}

std::optional<fs::path> Resolve(const std::string& path) {
    std::error_code ec;
    // Made absolute first, because weakly_canonical can leave a relative path relative when no
    // part of it exists.
    fs::path p = fs::absolute(fs::path(path), ec);
    if (ec) return std::nullopt;
    // weakly_canonical resolves the existing part through the OS (so "link/.." means the parent of
    // the link's target, as open() sees it) and normalises the rest lexically.
    fs::path c = fs::weakly_canonical(p, ec);
    if (ec) return std::nullopt;
    return c.lexically_normal();
}

}  // namespace

void SetPackaged(const std::string& dir) {
    folders().packaged = dir;
}
void SetPersistent(const std::string& dir) {
    folders().persistent = dir;
    folders().persistentSet = true;
}
void SetCache(const std::string& dir) {
    folders().cache = dir;
    folders().cacheSet = true;
}

const std::string& packaged() {
    return folders().packaged;
}

const std::string& persistent() {
    Folders& f = folders();
    // The default is worked out once; later changes to the environment have no effect.
    if (!f.persistentSet) {
        f.persistent = DefaultPersistentDir();
        f.persistentSet = true;
    }
    return f.persistent;
}

const std::string& cache() {
    Folders& f = folders();
    if (!f.cacheSet) {
        f.cache = DefaultCacheDir();
        f.cacheSet = true;
    }
    return f.cache;
}

bool EnsureDirectory(const std::string& dir) {
    if (dir.empty()) {
        Log::Error("Paths", "cannot create a folder with an empty name");
        return false;
    }
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return true;
    fs::create_directories(dir, ec);
    // Asks again instead of using the call's result, which is also false when the folder already
    // exists, for instance because another process has just made it.
    if (fs::is_directory(dir)) return true;
    Log::Error("Paths",
               Log::Cat("cannot create folder '", dir, "': ", ec ? ec.message() : "a file is in the way"));
    return false;
}

namespace {
std::function<bool(const std::string&)>& WritableCheck() {
    static std::function<bool(const std::string&)> check;
    return check;
}
}  // namespace

void SetWritableCheck(std::function<bool(const std::string& dir)> check) {
    WritableCheck() = std::move(check);
}

bool IsWritable(const std::string& dir) {
    if (dir.empty()) return false;
    // An installed check replaces the probe entirely, so nothing is written to the folder.
    if (WritableCheck()) return WritableCheck()(dir);
    std::string probe = Join(dir, ".write-probe-XXXXXX");
    // mkstemp replaces the X characters in place with a name not yet taken, so probes running at
    // once do not collide and no existing file is touched.
    int fd = ::mkstemp(probe.data());
    if (fd < 0) return false;
    // Creating an empty file can succeed on a full disk, so one byte is written as well.
    bool written = ::write(fd, "x", 1) == 1;
    ::close(fd);
    ::unlink(probe.c_str());
    return written;
}

// Puts exactly one slash at the seam: "/data//" and "/x/y" give "/data/x/y", and "/" with "x"
// gives "/x". A leading slash in `b` does not make it replace `a`, unlike the / operator of
// std::filesystem::path.
std::string Join(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    size_t end = a.find_last_not_of('/');
    std::string head = end == std::string::npos ? std::string() : a.substr(0, end + 1);  // "/" -> ""
    size_t begin = b.find_first_not_of('/');
    std::string tail = begin == std::string::npos ? std::string() : b.substr(begin);
    return head + "/" + tail;
}

// Compares whole elements, so /data/app2 is not inside /data/app, as a text prefix test would
// claim. The root counts as inside itself, and a path that cannot be resolved counts as outside.
bool IsInside(const std::string& path, const std::string& root) {
    if (path.empty() || root.empty()) return false;
    auto p = Resolve(path);
    auto r = Resolve(root);
    if (!p || !r) return false;
    std::vector<std::string> pe = Elements(*p);
    std::vector<std::string> re = Elements(*r);
    // Also keeps the loop below within the bounds of `pe`.
    if (pe.size() < re.size()) return false;
    for (size_t i = 0; i < re.size(); ++i)
        if (pe[i] != re[i]) return false;
    return true;
}

bool IsPlainFileName(const std::string& name) {
    // The two dot names consist of allowed characters, so they need their own test; ".hidden" and
    // "a..b" pass.
    if (name.empty() || name.size() > 128 || name == "." || name == "..") return false;
    // Slashes are refused, so the name cannot lead into another folder. Bytes of non-ASCII
    // characters are above 127 here and fail every range.
    for (unsigned char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

std::string DefaultPersistentDir() {
    // With HOME=/home/u and XDG_DATA_HOME unset, the base is /home/u/.local/share. Only the name
    // is built; the folder is not created here.
    return Join(XdgDir("XDG_DATA_HOME", ".local/share"), "glimmerdeck");
}

std::string DefaultCacheDir() {
    return Join(XdgDir("XDG_CACHE_HOME", ".cache"), "glimmerdeck");
}

}  // namespace Engine::Paths
