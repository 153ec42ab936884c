// Where a desktop run's album is: the folder a flag names, else inside the run's own data
// folder, else the user's Pictures folder (the desktop host's default).
#include "app/desktop_folders.h"

#include <gtest/gtest.h>

namespace {

TEST(DesktopFoldersTest, TheAlbumStaysInsideTheDataFolderUnlessAFlagNamesAnother) {
    EXPECT_EQ(App::AlbumFolder("/home/p/Pictures", "/tmp/run"), "/home/p/Pictures");
    EXPECT_EQ(App::AlbumFolder("", "/tmp/run"), "/tmp/run/Pictures");
    EXPECT_EQ(App::AlbumFolder("", "/tmp/run/"), "/tmp/run/Pictures");
    EXPECT_EQ(App::AlbumFolder("", ""), "");
}

}  // namespace
