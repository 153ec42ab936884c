// The folders the app starts with: a data folder that cannot be written still starts the game,
// which reads the saved progress, says once that progress will not be kept, and plays on.
#include "engine/platform/app.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "engine/io/file_system.h"
#include "engine/io/paths.h"
#include "engine/io/prefs.h"
#include "tests/support/engine_test.h"

namespace {

namespace fs = std::filesystem;
using namespace Engine;

// Every file below `dir` with its bytes.
std::map<std::string, Bytes> Snapshot(const std::string& dir) {
    std::map<std::string, Bytes> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file())
            out[fs::relative(e.path(), dir).string()] =
                FileSystem::ReadFile(e.path().string()).value_or(Bytes{});
    return out;
}

// `dir` made read-only for every process, root included: bound read-only onto itself in a mount
// namespace of this test process alone (ctest runs each test in a process of its own, and the
// mount ends with it). Needs the right to mount; ok() is false without it.
class ReadOnlyBind {
  public:
    explicit ReadOnlyBind(const std::string& dir) : dir_(dir) {
        static const bool ownNamespace =
            unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        if (!ownNamespace || mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0) return;
        if (mount(nullptr, dir.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            umount2(dir.c_str(), MNT_DETACH);
            return;
        }
        ok_ = true;
    }
    ~ReadOnlyBind() {
        if (ok_) umount2(dir_.c_str(), MNT_DETACH);
    }
    bool ok() const { return ok_; }

  private:
    std::string dir_;
    bool ok_ = false;
};

struct Case {
    const char* what;
    bool withCacheFolder;
    bool realMount;  // a read-only mount; otherwise the writability check says no
};

class ReadOnlyDataFolderTest : public ::testing::TestWithParam<Case> {
  protected:
    ~ReadOnlyDataFolderTest() override {
        Paths::SetWritableCheck({});
        Prefs::Close();
    }
    TestSupport::TempDir temp;
};

TEST_P(ReadOnlyDataFolderTest, TheGameStartsReadsTheSavedProgressAndSaysOnceItIsNotKept) {
    const Case& c = GetParam();
    const std::string data = temp.File("data");
    ASSERT_TRUE(Paths::EnsureDirectory(data));
    ASSERT_TRUE(Paths::EnsureDirectory(temp.File("content")));
    if (c.withCacheFolder) {
        ASSERT_TRUE(Paths::EnsureDirectory(data + "/cache"));
    }
    ASSERT_TRUE(Prefs::Open(data + "/prefs.db"));
    Prefs::SetInt("Ava_level", 4);
    Prefs::Close();

    std::optional<ReadOnlyBind> bind;
    if (c.realMount) {
        bind.emplace(data);
        if (!bind->ok()) GTEST_SKIP() << "this process may not mount; the check-based cases cover the rest";
    } else {
        Paths::SetWritableCheck([data](const std::string& dir) { return dir.rfind(data, 0) != 0; });
    }
    const auto before = Snapshot(data);

    TestSupport::LogCapture log;
    {
        AppConfig config;
        config.headless = true;
        config.frames = 3;
        config.dataDir = data;
        config.contentDir = temp.File("content");
        App app(config);
        ASSERT_TRUE(app.Init()) << "a read-only data folder stopped the start";
        EXPECT_EQ(Prefs::GetInt("Ava_level"), 4) << "the saved progress was not read";
        Prefs::SetInt("Ava_level", 5);  // the run plays on
        EXPECT_EQ(Prefs::GetInt("Ava_level"), 5);
        EXPECT_EQ(app.Run(), 0);
    }
    EXPECT_EQ(log.Count("progress will not be kept"), 1);
    EXPECT_FALSE(log.Contains("cannot create the data folder"));
    EXPECT_EQ(Snapshot(data), before) << "nothing in the folder changed";

    bind.reset();
    Paths::SetWritableCheck({});
    ASSERT_TRUE(Prefs::Open(data + "/prefs.db"));
    EXPECT_TRUE(Prefs::IsKept());
    EXPECT_EQ(Prefs::GetInt("Ava_level"), 4);
}

INSTANTIATE_TEST_SUITE_P(Folders, ReadOnlyDataFolderTest,
                         ::testing::Values(Case{"WithItsCacheFolder", true, false},
                                           Case{"WithoutACacheFolder", false, false},
                                           Case{"MountedReadOnlyWithItsCacheFolder", true, true},
                                           Case{"MountedReadOnlyWithoutACacheFolder", false, true}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
