/*
 * Exercises the path helpers: joining, containment, file name rules, default folders, stored
 * folder settings and folder creation. Several tests walk a table of inputs and wanted results.
 * The containment tests first build folders and symlinks in the test's temporary folder, because
 * the answers depend on what the links point to. The environment and the working directory belong
 * to the whole process, so the tests that change them put the old values back.
 */
#include "engine/io/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "tests/support/engine_test.h"

using namespace Engine;

namespace {

class PathsTest : public TestSupport::EngineTest {};

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied before setenv runs, since that call may invalidate the pointer
        // getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        // A null value removes the variable while "" sets it to an empty one; the XDG test uses
        // both states.
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        // An empty optional means the variable did not exist before, so it is removed again
        // instead of being left behind as an empty string.
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    // A bare pointer, not a copy: the name must outlive this object, as the string literals used
    // here do.
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

TEST_F(PathsTest, JoinNeverDoublesSeparators) {
    // Separators are trimmed at the seam but not elsewhere: "a//" with "//b" gives "a/b", while
    // the trailing one of "b/" stays. An empty side adds no separator.
    struct Case {
        const char *a, *b, *want;
    } cases[] = {
        {"a", "b", "a/b"},   {"a/", "b", "a/b"}, {"a", "/b", "a/b"}, {"a//", "//b", "a/b"},
        {"/", "b", "/b"},    {"", "b", "b"},     {"a", "", "a"},     {"/data/x", "y/z.db", "/data/x/y/z.db"},
        {"a", "b/", "a/b/"},
    };
    for (const Case& c : cases) EXPECT_EQ(Paths::Join(c.a, c.b), c.want) << c.a << " + " << c.b;
}

TEST_F(PathsTest, IsInsideResolvesDotDotAndSymlinks) {
    namespace fs = std::filesystem;
    const std::string root = temp.File("root");
    fs::create_directories(root + "/sub");
    fs::create_directories(temp.File("rootx"));
    fs::create_directories(temp.File("outside"));
    // This link's own path lies under the root but its target does not, so comparing path text
    // alone would give the wrong answer for the "escape" cases.
    fs::create_directory_symlink(temp.File("outside"), root + "/escape");
    fs::create_directory_symlink(root + "/sub", root + "/alias");
    struct Case {
        std::string path;
        bool inside;
    } cases[] = {
        {root + "/sub/file.txt", true},
        {root + "/new/not/yet/made.bin", true},
        {root, true},
        {root + "/", true},
        {root + "/./sub/../sub/file", true},
        {root + "/alias/file", true},  // a symlink that stays inside
        {root + "/..", false},
        {root + "/sub/../../outside/file", false},
        {root + "/missing/../../outside", false},  // ".." after a part that does not exist yet
        {temp.File("rootx/file"), false},          // a shared name prefix is not inside
        {temp.File("outside/file"), false},
        {root + "/escape/file", false},  // a symlink pointing out
        {root + "/escape", false},
        {root + "/escape/../sub", false},  // ".." of a symlink is the target's parent
        {"/etc/passwd", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Paths::IsInside(c.path, root), c.inside) << c.path;
    // The root may be given with dots and a trailing separator.
    EXPECT_TRUE(Paths::IsInside(root + "/sub/x", root + "/sub/../"));
    // An empty root contains nothing; it does not stand for the current folder.
    EXPECT_FALSE(Paths::IsInside(root + "/x", ""));
}

TEST_F(PathsTest, IsInsideWorksForRelativePaths) {
    namespace fs = std::filesystem;
    fs::create_directories(temp.File("r/a"));
    // Relative paths resolve against the working directory, so the test moves into the temporary
    // folder and goes back at the end.
    auto saved = fs::current_path();
    fs::current_path(temp.path());
    EXPECT_TRUE(Paths::IsInside("r/a/f", "r"));
    // An absolute path and a relative root have to be brought to one form before they can be
    // compared.
    EXPECT_TRUE(Paths::IsInside(temp.File("r/a"), "r"));
    EXPECT_FALSE(Paths::IsInside("r/../f", "r"));
    fs::current_path(saved);
}

TEST_F(PathsTest, IsPlainFileName) {
    // The length limit sits between 128 and 129 characters. "." and ".." are refused but "..." is
    // an ordinary name. The explicit length 5 keeps the NUL and the x after it in the string.
    struct Case {
        std::string name;
        bool plain;
    } cases[] = {
        {"prefs.db", true},
        {"Bundle_01-v2.zip", true},
        {"a", true},
        {"...", true},
        {".hidden", true},
        {std::string(128, 'x'), true},
        {std::string(129, 'x'), false},
        {"", false},
        {".", false},
        {"..", false},
        {"a/b", false},
        {"a\\b", false},
        {"/abs", false},
        {"space name", false},
        {"semi;colon", false},
        {"ünïcode", false},
        {std::string("nul\0x", 5), false},
        {"new\nline", false},
        {"$(cmd)", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Paths::IsPlainFileName(c.name), c.plain) << c.name;
}

TEST_F(PathsTest, DefaultFoldersFollowXdg) {
    // Outlives the inner scopes, so the fallback paths below are built from this HOME and not from
    // the one of the user running the tests.
    ScopedEnv home("HOME", "/home/player");
    {
        ScopedEnv data("XDG_DATA_HOME", "/xdg/data");
        ScopedEnv cache("XDG_CACHE_HOME", "/xdg/cache/");
        EXPECT_EQ(Paths::DefaultPersistentDir(), "/xdg/data/glimmerdeck");
        EXPECT_EQ(Paths::DefaultCacheDir(), "/xdg/cache/glimmerdeck");
    }
    {
        ScopedEnv data("XDG_DATA_HOME", nullptr);
        // An empty variable counts as unset, so both folders fall back to their place under HOME.
        ScopedEnv cache("XDG_CACHE_HOME", "");
        EXPECT_EQ(Paths::DefaultPersistentDir(), "/home/player/.local/share/glimmerdeck");
        EXPECT_EQ(Paths::DefaultCacheDir(), "/home/player/.cache/glimmerdeck");
    }
    {
        // Relative values are invalid by the XDG rules and are ignored.
        ScopedEnv data("XDG_DATA_HOME", "relative/data");
        EXPECT_EQ(Paths::DefaultPersistentDir(), "/home/player/.local/share/glimmerdeck");
    }
}

TEST_F(PathsTest, SetFoldersAreReadBack) {
    Paths::SetPackaged(temp.File("content"));
    Paths::SetPersistent(temp.File("data"));
    Paths::SetCache(temp.File("cache"));
    EXPECT_EQ(Paths::packaged(), temp.File("content"));
    EXPECT_EQ(Paths::persistent(), temp.File("data"));
    EXPECT_EQ(Paths::cache(), temp.File("cache"));
}

TEST_F(PathsTest, EnsureDirectory) {
    EXPECT_TRUE(Paths::EnsureDirectory(temp.File("x/y/z")));
    EXPECT_TRUE(std::filesystem::is_directory(temp.File("x/y/z")));
    EXPECT_TRUE(Paths::EnsureDirectory(temp.File("x/y/z")));  // already there
    {
        // A regular file now holds the name, so neither a folder in its place nor one below it can
        // be made.
        std::FILE* f = std::fopen(temp.File("file").c_str(), "w");
        std::fclose(f);
    }
    // Earlier lines are dropped so that the message looked for below must come from the two
    // failing calls.
    log.Clear();
    EXPECT_FALSE(Paths::EnsureDirectory(temp.File("file")));
    EXPECT_FALSE(Paths::EnsureDirectory(temp.File("file/below")));
    EXPECT_TRUE(log.Contains("Paths: cannot create folder"));
    EXPECT_FALSE(Paths::EnsureDirectory(""));
}
