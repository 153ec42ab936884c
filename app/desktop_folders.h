#pragma once
// The folders a desktop run writes into besides its data folder.
#include <string>

namespace App {

// The album "Save to album" copies into: `picturesDir` when given; otherwise, for a run with
// its own data folder, "Pictures" inside it (a run kept in one folder writes nothing outside
// it); otherwise "" (the desktop host's default, the user's Pictures folder).
std::string AlbumFolder(const std::string& picturesDir, const std::string& dataDir);

}  // namespace App
