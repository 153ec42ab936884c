// MoveNoReplace: a file takes a free name; a taken name is never replaced.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/io/file_system.h"
#include "tests/support/engine_test.h"

using namespace Engine;

namespace {

class FileMoveTest : public TestSupport::EngineTest {};

// ASSERT guards the setup, since the checks below mean nothing unless both files were written.
TEST_F(FileMoveTest, MovesToAFreeNameAndNeverReplacesATakenOne) {
    const std::string from = temp.File("a.part"), to = temp.File("a.jpg"), taken = temp.File("b.jpg");
    ASSERT_TRUE(FileSystem::WriteFileAtomic(from, std::string_view("new")));
    ASSERT_TRUE(FileSystem::WriteFileAtomic(taken, std::string_view("old")));

    // The different contents show which file holds which name after the refusal: "old" must still
    // be at the taken name and "new" at the source.
    EXPECT_FALSE(FileSystem::MoveNoReplace(from, taken));
    EXPECT_EQ(FileSystem::ReadText(taken).value_or(""), "old");
    EXPECT_EQ(FileSystem::ReadText(from).value_or(""), "new");  // left where it was
    EXPECT_TRUE(log.Contains("the target exists"));

    EXPECT_TRUE(FileSystem::MoveNoReplace(from, to));
    EXPECT_EQ(FileSystem::ReadText(to).value_or(""), "new");
    EXPECT_FALSE(FileSystem::Exists(from));

    // A source that does not exist gives false, and the attempt must not leave an empty file at
    // the free target name.
    EXPECT_FALSE(FileSystem::MoveNoReplace(temp.File("missing"), temp.File("c.jpg")));
    EXPECT_FALSE(FileSystem::Exists(temp.File("c.jpg")));
}

}  // namespace
