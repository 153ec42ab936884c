#pragma once
// GalleryModel: names the gallery's photos. A photo is "<counter>-<character>.jpg" in the
// gallery folder, the counter being the preference "last_gallery_num" (int, default 0) written
// as a decimal number left-padded with "0" to 8 digits; its thumbnail is the same name with
// ".jpg" replaced by "_min.jpg"; its match score is the int preference "PhotoScore_" + the
// photo's file name. The gallery screen reads them; the photo store writes them.
//
// The counter only grows: the result screen advances it after each photo it stored. A stored
// value below 0 reads as 0, so a name never carries a minus sign.
// Process singleton; main thread only.
#include <string>

#include "game/core/singleton.h"

namespace VivoZa::Scripts::UI {

class GalleryModel : public QN::Singleton<GalleryModel> {
    friend class QN::Singleton<GalleryModel>;

  public:
    static constexpr const char* GalleryFolderName = "gallery";
    static constexpr const char* LastGalleryNumKey = "last_gallery_num";
    static constexpr const char* PhotoScoreKeyPrefix = "PhotoScore_";
    static constexpr const char* PhotoExtension = ".jpg";
    static constexpr const char* ThumbnailSuffix = "_min.jpg";

    // "<8-digit counter>-<the controller's current character>", without extension.
    std::string GetCurrentGalleryName() const;
    // "last_gallery_num" + 1.
    void UpdateCurrentGalleryNum();

    // The stored counter (never below 0).
    static int CurrentGalleryNum();
    // "<8-digit number>-<character>" for any number and name (no check of the name).
    static std::string GalleryNameOf(int number, const std::string& characterName);
    // The photo's file name ("<name>.jpg") and its thumbnail's ("<name>_min.jpg").
    static std::string PhotoFileNameOf(const std::string& galleryName);
    static std::string ThumbnailFileNameOf(const std::string& galleryName);
    // "PhotoScore_" + the photo's file name.
    static std::string ScoreKeyOf(const std::string& photoFileName);
    // A photo path with its ".jpg" end replaced by "_min.jpg" (a path without that end gets
    // "_min.jpg" appended, so the thumbnail never lands on the photo itself).
    static std::string ThumbnailPathOf(const std::string& photoPath);

  private:
    GalleryModel() = default;
};

}  // namespace VivoZa::Scripts::UI
