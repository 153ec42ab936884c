/*
 * Builds the strings that tie a photo to its files and its score: the numbered base name comes
 * first, and the photo's file name, its thumbnail and its score key follow from it by adding a
 * suffix or prefix. The counter is read from the preferences on each call, so a base name must be
 * taken before the counter is advanced, or it names the next photo.
 */
#include "game/screens/gallery_model.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "engine/io/prefs.h"
#include "game/core/links/model_links.h"

namespace VivoZa::Scripts::UI {

int GalleryModel::CurrentGalleryNum() {
    return std::max(0, Engine::Prefs::GetInt(LastGalleryNumKey, 0));
}

std::string GalleryModel::GalleryNameOf(int number, const std::string& characterName) {
    char digits[16];
    // Eight digits is a minimum: 12 with "Ava" gives "00000012-Ava". The largest int has ten
    // digits, which still fits the buffer.
    std::snprintf(digits, sizeof digits, "%08d", std::max(0, number));
    return std::string(digits) + "-" + characterName;
}

std::string GalleryModel::GetCurrentGalleryName() const {
    return GalleryNameOf(CurrentGalleryNum(), ModelLinks::CurCharacterName());
}

void GalleryModel::UpdateCurrentGalleryNum() {
    const int current = CurrentGalleryNum();
    // The counter only grows; at the int limit it stays there rather than wrap to a negative.
    Engine::Prefs::SetInt(LastGalleryNumKey,
                          current == std::numeric_limits<int>::max() ? current : current + 1);
    Engine::Prefs::Save();
}

std::string GalleryModel::PhotoFileNameOf(const std::string& galleryName) {
    return galleryName + PhotoExtension;
}

std::string GalleryModel::ThumbnailFileNameOf(const std::string& galleryName) {
    return galleryName + ThumbnailSuffix;
}

std::string GalleryModel::ScoreKeyOf(const std::string& photoFileName) {
    return std::string(PhotoScoreKeyPrefix) + photoFileName;
}

std::string GalleryModel::ThumbnailPathOf(const std::string& photoPath) {
    const std::string ext = PhotoExtension;
    // The size is tested first because the subtraction would wrap for a path shorter than the
    // extension.
    if (photoPath.size() >= ext.size() &&
        photoPath.compare(photoPath.size() - ext.size(), ext.size(), ext) == 0)
        return photoPath.substr(0, photoPath.size() - ext.size()) + ThumbnailSuffix;
    return photoPath + ThumbnailSuffix;
}

}  // namespace VivoZa::Scripts::UI
