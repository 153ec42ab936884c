/*
 * Checks reading, atomic writing and removal against real files in the fixture's temporary folder.
 * The tests compare the returned status with what is on disk afterwards, and where logging matters
 * they also search the captured log. Entries lists the folder after a write, so that a leftover
 * temporary file shows up as an extra name.
 */
#include "engine/io/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/support/engine_test.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

class FileSystemTest : public TestSupport::EngineTest {
  protected:
    // Sorted because directory_iterator gives no fixed order. It does not go into subfolders, and
    // a folder that cannot be opened throws.
    std::vector<std::string> Entries(const std::string& dir) {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace

TEST_F(FileSystemTest, ReadSaysMissingApartFromEmptyAndUnreadable) {
    { std::ofstream(temp.File("empty")); }
    fs::create_directory(temp.File("folder"));
    // Drops whatever the setup logged, so the check for an empty log below sees only the reads of
    // missing paths.
    log.Clear();

    auto missing = FileSystem::Read(temp.File("nothing"));
    EXPECT_EQ(missing.status, FileSystem::ReadStatus::Missing);
    EXPECT_FALSE(FileSystem::ReadFile(temp.File("nothing")).has_value());
    EXPECT_FALSE(FileSystem::Read(temp.File("nothing/below")).ok());
    EXPECT_TRUE(log.Lines().empty());  // an expected case: no log line

    auto empty = FileSystem::Read(temp.File("empty"));
    EXPECT_EQ(empty.status, FileSystem::ReadStatus::Ok);
    // ASSERT, because the next line dereferences the optional. An empty file gives a value holding
    // zero bytes, where a missing one gives no value.
    ASSERT_TRUE(FileSystem::ReadFile(temp.File("empty")).has_value());
    EXPECT_TRUE(FileSystem::ReadFile(temp.File("empty"))->empty());
    EXPECT_EQ(FileSystem::ReadText(temp.File("empty")), std::string());

    auto folder = FileSystem::Read(temp.File("folder"));
    EXPECT_EQ(folder.status, FileSystem::ReadStatus::Unreadable);
    EXPECT_TRUE(log.Contains("FileSystem: cannot read"));
}

TEST_F(FileSystemTest, AFifoIsUnreadableAtOnceAndAFileOverTheLimitIsRefused) {
    ASSERT_EQ(mkfifo(temp.File("fifo").c_str(), 0600), 0);
    // No writer ever opens the FIFO: a read that waited for one would hang the test here.
    auto fifo = FileSystem::Read(temp.File("fifo"));
    EXPECT_EQ(fifo.status, FileSystem::ReadStatus::Unreadable);
    EXPECT_EQ(fifo.error, "not a regular file");

    { std::ofstream(temp.File("ten")) << "0123456789"; }
    // The limit is inclusive: ten bytes pass at 10. At 9 the read is refused outright, with no
    // bytes handed back instead of the first nine.
    EXPECT_EQ(FileSystem::ReadAtMost(temp.File("ten"), 10).text(), "0123456789");
    auto over = FileSystem::ReadAtMost(temp.File("ten"), 9);
    EXPECT_EQ(over.status, FileSystem::ReadStatus::Unreadable);
    EXPECT_TRUE(over.bytes.empty());
    EXPECT_NE(over.error.find("larger than 9 bytes"), std::string::npos);
    EXPECT_TRUE(FileSystem::ReadAtMost(temp.File("nothing"), 9).missing());
}

TEST_F(FileSystemTest, AtomicWriteRoundTripsBinaryAndLeavesNoTemporaryFiles) {
    Bytes data;
    // As 31 is odd, the low byte runs through all 256 values (0, 31, 62, ...), so zero bytes and
    // line ends are covered too.
    for (int i = 0; i < 300000; ++i) data.push_back(static_cast<uint8_t>(i * 31));
    const std::string path = temp.File("blob.bin");
    ASSERT_TRUE(FileSystem::WriteFileAtomic(path, data));
    EXPECT_EQ(FileSystem::ReadFile(path), data);
    // Going from 300000 bytes to 6 shows that nothing of the longer old content stays behind the
    // new one.
    ASSERT_TRUE(FileSystem::WriteFileAtomic(path, std::string_view("second")));
    EXPECT_EQ(FileSystem::ReadText(path), "second");
    ASSERT_TRUE(FileSystem::WriteFileAtomic(path, std::string_view()));
    EXPECT_EQ(FileSystem::ReadText(path), "");
    EXPECT_EQ(Entries(temp.path()), std::vector<std::string>{"blob.bin"});
}

TEST_F(FileSystemTest, AFailedWriteKeepsTheOldFileAndLeavesNothingBehind) {
    fs::create_directory(temp.File("target"));
    { std::ofstream(temp.File("target/inside")) << "x"; }
    log.Clear();
    EXPECT_FALSE(
        FileSystem::WriteFileAtomic(temp.File("target"), std::string_view("new")));  // a folder is in the way
    EXPECT_TRUE(fs::is_directory(temp.File("target")));
    EXPECT_EQ(Entries(temp.path()), std::vector<std::string>{"target"});
    EXPECT_FALSE(FileSystem::WriteFileAtomic(temp.File("no/such/folder/file"), std::string_view("x")));
    EXPECT_FALSE(FileSystem::WriteFileAtomic(temp.path() + "/", std::string_view("x")));
    EXPECT_TRUE(log.Contains("FileSystem: cannot write"));
}

TEST_F(FileSystemTest, AReplacedFileKeepsItsMode) {
    const std::string path = temp.File("private");
    ASSERT_TRUE(FileSystem::WriteFileAtomic(path, std::string_view("a")));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask strips the file type bits and leaves the permissions. A new file gets 0644, so the
    // 0600 found after the second write can only come from the chmod.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    ASSERT_TRUE(FileSystem::WriteFileAtomic(path, std::string_view("b")));
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(FileSystemTest, RemoveFile) {
    ASSERT_TRUE(FileSystem::WriteFileAtomic(temp.File("f"), std::string_view("a")));
    EXPECT_TRUE(FileSystem::IsFile(temp.File("f")));
    EXPECT_TRUE(FileSystem::RemoveFile(temp.File("f")));
    EXPECT_FALSE(FileSystem::Exists(temp.File("f")));
    EXPECT_TRUE(FileSystem::RemoveFile(temp.File("f")));  // already gone counts as removed
}
