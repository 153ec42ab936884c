#pragma once
// GalleryListing: which files of the gallery folder are photos, in the order the gallery shows
// them. A photo is a regular file directly inside the folder named "<8 digits>-<name>.jpg",
// where the name is plain (not empty, no path separator, no leading dot, no control character)
// and does not end in "_min" (that is a thumbnail, "<8 digits>-<name>_min.jpg"). The list is
// sorted by file name and reversed, so the newest photo (the highest counter) comes first
// whatever order the folder returns. Nothing here follows links out of the folder or reads a
// URL. Any thread.
#include <string>
#include <string_view>
#include <vector>

namespace VivoZa::Scripts::UI {

// One gallery card: the photo and its thumbnail's path (the thumbnail may not exist).
struct MyGridItemModel {
    std::string maxImagePath;
    std::string minImagePath;
    bool operator==(const MyGridItemModel&) const = default;
};

namespace GalleryListing {

bool IsPhotoName(std::string_view fileName);
// The name between the first "-" and ".jpg" ("Ava" for "00000012-Ava.jpg"); "" when the file
// name is not a photo's.
std::string CharacterNameOf(std::string_view fileNameOrPath);
// The photo's path with its ".jpg" suffix (only the suffix) made "_min.jpg".
std::string ThumbnailPathOf(const std::string& photoPath);
// Every regular file directly inside `folder`, in the order the folder listing returns them;
// empty when the folder cannot be read.
std::vector<std::string> ListFiles(const std::string& folder);
// The cards for `allFiles`: the photos among them, newest first.
std::vector<MyGridItemModel> Items(const std::vector<std::string>& allFiles);

}  // namespace GalleryListing
}  // namespace VivoZa::Scripts::UI
