/*
 * Turns a folder's files into the gallery's item list. ListFiles collects the regular files, and
 * Items keeps those whose names pass IsPhotoName, orders them by name from last to first and pairs
 * each with the thumbnail path derived from it. The functions share one name pattern, eight
 * digits, a dash, a name and ".jpg", and keep no state between calls.
 */
#include "game/screens/gallery_listing.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace VivoZa::Scripts::UI::GalleryListing {
namespace {

constexpr std::string_view kExtension = ".jpg";
constexpr std::string_view kThumbnailStem = "_min";
constexpr size_t kCounterDigits = 8;

std::string_view FileNameOf(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool PlainName(std::string_view name) {
    if (name.empty() || name.front() == '.') return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        // The cast matters where char is signed: bytes of 0x80 and above would be negative there
        // and be refused as control characters.
        const auto u = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || u < 0x20 || u == 0x7f;
    });
}

}  // namespace

bool IsPhotoName(std::string_view fileName) {
    // Eight digits, the dash and ".jpg" make 13 characters, so at least 14 are needed for a name
    // to exist. This also keeps the indexing and substr below in range.
    if (fileName.size() <= kCounterDigits + 1 + kExtension.size()) return false;
    for (size_t i = 0; i < kCounterDigits; ++i)
        if (fileName[i] < '0' || fileName[i] > '9') return false;
    if (fileName[kCounterDigits] != '-' || !fileName.ends_with(kExtension)) return false;
    const std::string_view name =
        fileName.substr(kCounterDigits + 1, fileName.size() - kCounterDigits - 1 - kExtension.size());
    // Thumbnails follow the same pattern, so "00000012-Ann_min.jpg" is refused here and does not
    // show up as a photo of its own.
    return PlainName(name) && !name.ends_with(kThumbnailStem);
}

std::string CharacterNameOf(std::string_view fileNameOrPath) {
    const std::string_view file = FileNameOf(fileNameOrPath);
    if (!IsPhotoName(file)) return {};
    // The first dash is the one after the digits, so later ones stay in the name:
    // "00000012-Mary-Ann.jpg" gives "Mary-Ann".
    const size_t dash = file.find('-');
    return std::string(file.substr(dash + 1, file.size() - dash - 1 - kExtension.size()));
}

std::string ThumbnailPathOf(const std::string& photoPath) {
    if (!std::string_view(photoPath).ends_with(kExtension)) return photoPath;
    return photoPath.substr(0, photoPath.size() - kExtension.size()) + std::string(kThumbnailStem) +
           std::string(kExtension);
}

std::vector<std::string> ListFiles(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    // A folder that is missing or cannot be opened sets ec and gives an empty list.
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return files;
    for (const auto& entry : it) {
        std::error_code statError;
        // symlink_status: a link is never taken for the file it points to.
        if (std::filesystem::is_regular_file(entry.symlink_status(statError)) && !statError)
            files.push_back(entry.path().string());
    }
    return files;
}

std::vector<MyGridItemModel> Items(const std::vector<std::string>& allFiles) {
    std::vector<std::string> photos;
    for (const std::string& path : allFiles)
        if (IsPhotoName(FileNameOf(path))) photos.push_back(path);
    // Comparing file names alone keeps the folder out of the order. The fixed digit count makes
    // text order match number order: 00000009 sorts before 00000010, and the reverse walk below
    // then puts 00000010 first.
    std::sort(photos.begin(), photos.end(),
              [](const std::string& a, const std::string& b) { return FileNameOf(a) < FileNameOf(b); });
    std::vector<MyGridItemModel> items;
    items.reserve(photos.size());
    for (auto it = photos.rbegin(); it != photos.rend(); ++it) items.push_back({*it, ThumbnailPathOf(*it)});
    return items;
}

}  // namespace VivoZa::Scripts::UI::GalleryListing
