/*
 * Tests the two folders in order of precedence and builds a path only for the second.
 */
#include "app/desktop_folders.h"

#include "engine/io/paths.h"

namespace App {

std::string AlbumFolder(const std::string& picturesDir, const std::string& dataDir) {
    if (!picturesDir.empty()) return picturesDir;
    if (!dataDir.empty()) return Engine::Paths::Join(dataDir, "Pictures");
    return "";
}

}  // namespace App
