/*
 * Stores a makeover photo as a full-size JPEG plus a subsampled thumbnail in the gallery folder,
 * keeps its match score in the prefs, and repairs what an interrupted store left behind. A store
 * turns the image into two ".part" files and moves both to their final names; the score is written
 * after that has succeeded. The asynchronous path does the file work in a background job and the
 * prefs work in the job's completion. WritePending belongs before a store and EndPending after it,
 * so that a record of the unfinished store survives a kill. RecoverGallery reads that record, and
 * since it deletes ".part" files and resets the pending count, it must not run while a store is
 * under way.
 */
#include "game/screens/photo_store.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <limits>
#include <optional>
#include <string_view>
#include <thread>

#include "engine/core/log.h"
#include "engine/io/background_job.h"
#include "engine/io/file_system.h"
#include "engine/io/paths.h"
#include "engine/io/prefs.h"
#include "engine/render/image_codec.h"
#include "engine/render/texture2d.h"
#include "game/screens/gallery_listing.h"
#include "game/screens/gallery_model.h"

namespace VivoZa::Scripts::UI {
namespace {

using Status = PhotoStoreResult::Status;

// Logs the reason as an error and returns a result that carries no paths. A taken name also passes
// through here, so a search for a free number logs one error for each number it skips.
PhotoStoreResult Fail(Status status, std::string why) {
    Engine::Log::Error("PhotoStore", why);
    PhotoStoreResult r;
    r.status = status;
    r.error = std::move(why);
    return r;
}

// Every `ratio`-th texel of an RGB24 image in both directions, rows bottom-up as the texture's.
Engine::ImageCodec::Image Subsample(const Engine::ImageCodec::Image& src, int ratio) {
    Engine::ImageCodec::Image out;
    // Integer division drops the remainder: a width of 1081 at ratio 4 gives 270 columns, the last
    // one read from source column 1076. A side shorter than the ratio becomes 0, so callers that
    // need pixels must check the size first.
    out.width = src.width / ratio;
    out.height = src.height / ratio;
    out.channels = 3;
    // Widened to size_t before multiplying, so the byte count of a large image is not computed in
    // int.
    out.pixels.resize(static_cast<size_t>(out.width) * out.height * 3);
    const size_t srcStride = static_cast<size_t>(src.width) * src.channels;
    for (int j = 0; j < out.height; ++j) {
        const uint8_t* row = src.pixels.data() + static_cast<size_t>(j) * ratio * srcStride;
        uint8_t* dst = out.pixels.data() + static_cast<size_t>(j) * out.width * 3;
        for (int i = 0; i < out.width; ++i) {
            const uint8_t* p = row + static_cast<size_t>(i) * ratio * src.channels;
            dst[i * 3 + 0] = p[0];
            // With fewer than three channels the first one is repeated, which keeps a grey image
            // grey in RGB. A fourth channel is never read, as the stride steps over it.
            dst[i * 3 + 1] = src.channels >= 3 ? p[1] : p[0];
            dst[i * 3 + 2] = src.channels >= 3 ? p[2] : p[0];
        }
    }
    return out;
}

}  // namespace

const char* PhotoStore::StatusName(Status status) {
    switch (status) {
        case Status::Ok:
            return "Ok";
        case Status::NoFolder:
            return "NoFolder";
        case Status::BadName:
            return "BadName";
        case Status::NoImage:
            return "NoImage";
        case Status::Exists:
            return "Exists";
        case Status::EncodeFailed:
            return "EncodeFailed";
        case Status::WriteFailed:
            return "WriteFailed";
    }
    // Reached only by a value outside the enumerators above. The switch has no default label, so a
    // compiler can warn when a new status lacks a name.
    return "?";
}

std::shared_ptr<Engine::Texture2D> PhotoStore::TextureScale(const std::shared_ptr<Engine::Texture2D>& tex,
                                                            int scaleRatio) {
    if (!tex) return nullptr;
    // A ratio below 2 returns the same shared texture and not a copy, so a change made through the
    // result also shows in the source.
    if (scaleRatio < 2) return tex;
    Engine::ImageCodec::Image src = tex->ToImage();
    // Without pixels to read, the caller still gets a texture of the reduced size, but nothing is
    // copied into it.
    if (src.width <= 0 || src.height <= 0 || src.pixels.empty()) {
        return std::make_shared<Engine::Texture2D>(tex->width() / scaleRatio, tex->height() / scaleRatio,
                                                   Engine::TextureFormat::RGB24, false);
    }
    return Engine::Texture2D::FromImage(Subsample(src, scaleRatio), tex->name() + "_min", true);
}

PhotoStoreResult PhotoStore::Store(const Engine::Texture2D* frame, const std::string& folder,
                                   const std::string& galleryName, int matchScore) {
    Engine::ImageCodec::Image image;
    // A null or zero-sized frame leaves the image empty. WriteFiles then reports NoImage, unless
    // the folder or the name fails its earlier check.
    if (frame && frame->width() > 0 && frame->height() > 0) image = frame->ToImage();
    PhotoStoreResult result = WriteFiles(image, folder, galleryName);
    if (result.ok()) WriteScore(result, matchScore);
    return result;
}

void PhotoStore::WriteScore(const PhotoStoreResult& stored, int matchScore) {
    // The score key is built from the file name without its folder. RecoverGallery builds the key
    // the same way, so both must change together.
    const std::string photoName = std::filesystem::path(stored.photoPath).filename().string();
    Engine::Prefs::SetInt(GalleryModel::ScoreKeyOf(photoName), matchScore);
    Engine::Prefs::Save();
}

void PhotoStore::HoldAfterFirstFile(const std::string& written) {
    // The variable is read once, at the first call; changing it later in the same process has no
    // effect.
    static const bool hold = [] {
        const char* value = std::getenv(HoldStoreVariable);
        return value && std::string_view(value) == "1";
    }();
    if (!hold) return;
    Engine::Log::Info("PhotoStore",
                      Engine::Log::Cat("'", std::filesystem::path(written).filename().string(),
                                       "' is written; the store holds (", HoldStoreVariable, ")"));
    // Never returns. The photo's ".part" is on disk by now and the thumbnail has not been written,
    // so ending the process here leaves an interrupted store for RecoverGallery to find.
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

PhotoStoreResult PhotoStore::WriteFiles(const Engine::ImageCodec::Image& image, const std::string& folder,
                                        const std::string& galleryName) {
    // The checks and both encodings come before the first write, so a failure up to that point
    // leaves the folder untouched. No prefs are used in this method, which lets StoreAsync call it
    // from the background job.
    if (folder.empty()) return Fail(Status::NoFolder, "no gallery folder: the photo is not stored");
    if (!Engine::FileSystem::Exists(folder))
        return Fail(Status::NoFolder, Engine::Log::Cat("the gallery folder '", folder, "' does not exist"));

    const std::string photoName = GalleryModel::PhotoFileNameOf(galleryName);
    const std::string thumbName = GalleryModel::ThumbnailFileNameOf(galleryName);
    // A leading dot would make hidden files ("..jpg") that the gallery still lists as photos.
    if (galleryName.empty() || galleryName.front() == '.' || !Engine::Paths::IsPlainFileName(galleryName) ||
        !Engine::Paths::IsPlainFileName(photoName) || !Engine::Paths::IsPlainFileName(thumbName + ".part"))
        return Fail(Status::BadName, Engine::Log::Cat("'", galleryName, "' is not a plain photo name"));
    const std::string photoPath = Engine::Paths::Join(folder, photoName);
    const std::string thumbPath = Engine::Paths::Join(folder, thumbName);
    const std::string photoTmp = photoPath + ".part", thumbTmp = thumbPath + ".part";
    // The joined paths are tested as well as the names: all four must lie inside the folder, and
    // none may be the folder itself.
    for (const std::string* p : {&photoPath, &thumbPath, &photoTmp, &thumbTmp})
        if (!Engine::Paths::IsInside(*p, folder) || *p == folder)
            return Fail(Status::BadName, Engine::Log::Cat("'", *p, "' lies outside the gallery folder"));

    if (image.width <= 0 || image.height <= 0 || image.pixels.empty())
        return Fail(Status::NoImage, "no photo frame to store");
    // One taken name of the two is enough to refuse, so a new photo is never paired with an older
    // thumbnail. A file that appears after this check is not overwritten either: the moves below
    // refuse to replace it and the store ends as WriteFailed.
    if (Engine::FileSystem::Exists(photoPath) || Engine::FileSystem::Exists(thumbPath))
        return Fail(Status::Exists,
                    Engine::Log::Cat("'", photoName, "' is in the gallery already; it is kept as it was"));

    Engine::Bytes photoJpeg = Engine::ImageCodec::EncodeJpeg(image, JpegQuality);
    if (photoJpeg.empty())
        return Fail(Status::EncodeFailed, Engine::Log::Cat("cannot encode '", photoName, "'"));
    Engine::Bytes thumbJpeg;
    // An image with a side shorter than ThumbnailRatio would subsample to a zero side. The
    // thumbnail bytes then stay empty and the store ends as EncodeFailed below.
    if (image.width >= ThumbnailRatio && image.height >= ThumbnailRatio)
        thumbJpeg = Engine::ImageCodec::EncodeJpeg(Subsample(image, ThumbnailRatio), JpegQuality);
    if (thumbJpeg.empty())
        return Fail(Status::EncodeFailed, Engine::Log::Cat("cannot encode '", thumbName, "'"));

    // Both files whole under temporary names first, then both moved: a kill or a full disk in
    // between leaves no photo without its thumbnail under the gallery's names.
    auto cleanUp = [&] {
        Engine::FileSystem::RemoveFile(photoTmp);
        Engine::FileSystem::RemoveFile(thumbTmp);
    };
    // The photo's ".part" is written before the thumbnail's. If it fails, the thumbnail is not
    // attempted, and the clean-up covers both names.
    const bool photoWritten = Engine::FileSystem::WriteFileAtomic(photoTmp, photoJpeg);
    if (photoWritten) HoldAfterFirstFile(photoTmp);
    if (!photoWritten || !Engine::FileSystem::WriteFileAtomic(thumbTmp, thumbJpeg)) {
        cleanUp();
        return Fail(Status::WriteFailed,
                    Engine::Log::Cat("cannot write '", photoName, "' into '", folder, "'"));
    }
    // The thumbnail moves first. A stop between the two moves leaves a thumbnail beside the
    // photo's ".part", which RecoverGallery completes with one move; the opposite order would
    // leave a listed photo without its thumbnail.
    if (!Engine::FileSystem::MoveNoReplace(thumbTmp, thumbPath)) {
        cleanUp();
        return Fail(Status::WriteFailed, Engine::Log::Cat("cannot move '", thumbName, "' into place"));
    }
    if (!Engine::FileSystem::MoveNoReplace(photoTmp, photoPath)) {
        // The thumbnail alone is removed again: the gallery lists photos, not thumbnails.
        Engine::FileSystem::RemoveFile(thumbPath);
        cleanUp();
        return Fail(Status::WriteFailed, Engine::Log::Cat("cannot move '", photoName, "' into place"));
    }

    PhotoStoreResult r;
    r.status = Status::Ok;
    r.photoPath = photoPath;
    r.thumbnailPath = thumbPath;
    return r;
}

PhotoStoreResult PhotoStore::WriteFilesUnderFreeName(const Engine::ImageCodec::Image& image,
                                                     const std::string& folder, const std::string& character,
                                                     int firstNumber) {
    PhotoStoreResult result;
    // Only a taken name leads to the next number; any other outcome ends the search. With
    // firstNumber 7 and the names for 7 and 8 taken, the photo is stored under 9 and result.number
    // is 9. When all the tries are used up, the last Exists result is returned.
    for (int tries = 0; tries < MaxNameTries; ++tries) {
        // Tests for overflow without causing one: the subtraction stays in range, whereas
        // firstNumber + tries might not. Starting at the int maximum allows one try and then
        // stops.
        if (firstNumber > std::numeric_limits<int>::max() - tries) break;
        result = WriteFiles(image, folder, GalleryModel::GalleryNameOf(firstNumber + tries, character));
        result.number = firstNumber + tries;
        if (result.status != Status::Exists) break;
    }
    return result;
}

void PhotoStore::StoreAsync(Engine::ImageCodec::Image image, std::string folder, std::string character,
                            int firstNumber, int matchScore, StoreCallback done) {
    // Moves the pixels into shared ownership, so the job holds a pointer to them and no second
    // copy is made.
    StoreAsync(std::make_shared<const Engine::ImageCodec::Image>(std::move(image)), std::move(folder),
               std::move(character), firstNumber, matchScore, std::move(done));
}

void PhotoStore::StoreAsync(std::shared_ptr<const Engine::ImageCodec::Image> shared, std::string folder,
                            std::string character, int firstNumber, int matchScore, StoreCallback done) {
    // A null image becomes an empty one, so the job fails through the ordinary checks and the
    // completion still receives a result.
    if (!shared) shared = std::make_shared<const Engine::ImageCodec::Image>();
    Engine::BackgroundJob::Run<PhotoStoreResult>(
        [shared, folder = std::move(folder), character = std::move(character), firstNumber] {
            // An exception, such as running out of memory while encoding, becomes a WriteFailed
            // result, so the completion below can still report it to done.
            try {
                return WriteFilesUnderFreeName(*shared, folder, character, firstNumber);
            } catch (const std::exception& e) {
                return Fail(Status::WriteFailed,
                            Engine::Log::Cat("the photo could not be written: ", e.what()));
            }
        },
        [matchScore, done = std::move(done)](PhotoStoreResult result) {
            // The batch spans the score and the callback, so prefs that done changes fall into the
            // same batch as the score.
            Engine::Prefs::Batch together;
            if (result.ok()) WriteScore(result, matchScore);
            if (done) done(result);
        },
        "PhotoStore", "storing a photo");
}

namespace {
// Stores whose record was written and that have not completed (main thread only).
int g_pendingStores = 0;
}  // namespace

void PhotoStore::WritePending(int firstNumber, int matchScore, const std::string& character,
                              bool endsCharacter) {
    // There is one record for all stores under way, so a newer store replaces the older one's.
    // Number 12, score 95 and character "Fox" give "12,95,Fox"; the character comes last because
    // ReadPending takes everything after the second comma as its name.
    ++g_pendingStores;
    Engine::Prefs::Batch together;
    Engine::Prefs::SetString(PendingKey, Engine::Log::Cat(firstNumber, ",", matchScore, ",", character));
    if (endsCharacter)
        Engine::Prefs::SetInt(PendingEndKey, 1);
    else
        Engine::Prefs::DeleteKey(PendingEndKey);
}

void PhotoStore::EndPending() {
    // With two stores pending, the first to finish lowers the count to 1 and keeps the record; the
    // second clears it. The guard stops the count from going negative when ClearPending has
    // already reset it.
    if (g_pendingStores > 0) --g_pendingStores;
    if (g_pendingStores == 0) ClearPending();
}

void PhotoStore::ClearPending() {
    // Drops the record whatever the count was, so an EndPending that arrives later merely clears
    // again.
    g_pendingStores = 0;
    Engine::Prefs::Batch together;
    Engine::Prefs::DeleteKey(PendingKey);
    Engine::Prefs::DeleteKey(PendingEndKey);
}

namespace {

bool EndsWith(std::string_view text, std::string_view end) {
    // The size test must come first, as the subtraction would wrap around for a text shorter than
    // the ending.
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

struct PendingStore {
    int firstNumber = 0;
    int matchScore = 0;
    std::string character;
};

// The record as the result screen wrote it; nullopt (logged) when it does not read.
std::optional<PendingStore> ReadPending() {
    // No record is the normal case after a completed store, so nothing is logged.
    if (!Engine::Prefs::HasKey(PhotoStore::PendingKey)) return std::nullopt;
    const std::string record = Engine::Prefs::GetString(PhotoStore::PendingKey, "");
    const size_t first = record.find(','),
                 second = first == std::string::npos ? first : record.find(',', first + 1);
    PendingStore pending;
    // Both numbers must use up their whole field: "12x" parses as 12 but uses 2 of 3 characters
    // and is rejected. In "12,95,A,B" the commas used are at 2 and 5, the score field is 5 - 2 - 1
    // = 2 long, and the character is "A,B". An empty or overflowing number makes stoi throw, which
    // ends in the same error message below.
    try {
        if (second != std::string::npos) {
            size_t used = 0;
            pending.firstNumber = std::stoi(record.substr(0, first), &used);
            const bool numberOk = used == first;
            pending.matchScore = std::stoi(record.substr(first + 1, second - first - 1), &used);
            pending.character = record.substr(second + 1);
            if (numberOk && used == second - first - 1 && pending.firstNumber >= 0 &&
                Engine::Paths::IsPlainFileName(pending.character))
                return pending;
        }
    } catch (const std::exception&) {
    }
    Engine::Log::Error("PhotoStore",
                       Engine::Log::Cat("\"", PhotoStore::PendingKey, "\" = '", Engine::Log::Excerpt(record),
                                        "' does not read; dropped"));
    return std::nullopt;
}

}  // namespace

PhotoStore::Recovery PhotoStore::RecoverGallery(const std::string& folder, const FinishCallback& finish) {
    Recovery done;
    // Returns before the record is touched, so a folder that is missing now leaves it for a later
    // call.
    if (folder.empty() || !Engine::FileSystem::Exists(folder)) return done;
    std::vector<std::string> names;
    for (const std::string& path : GalleryListing::ListFiles(folder))
        names.push_back(std::filesystem::path(path).filename().string());

    // The hidden files of a write cut short, and the temporaries of a store; a photo's ".part"
    // before the others, so a thumbnail's ".part" that completes a pair is still there for it.
    auto photoPart = [](const std::string& name) {
        // A thumbnail's temporary name also ends in the photo extension plus ".part", hence the
        // second test.
        return EndsWith(name, std::string(GalleryModel::PhotoExtension) + ".part") &&
               !EndsWith(name, std::string(GalleryModel::ThumbnailSuffix) + ".part");
    };
    std::stable_partition(names.begin(), names.end(), photoPart);
    for (const std::string& name : names) {
        const bool writeLeftover = name.front() == '.' && name.find(".part.tmp-") != std::string::npos;
        const bool part = EndsWith(name, ".part");
        if (!writeLeftover && !part) continue;
        const std::string path = Engine::Paths::Join(folder, name);
        if (part && photoPart(name)) {
            // "<name>.jpg.part" beside "<name>_min.jpg": both were whole, only the last move is due.
            const std::string photo = path.substr(0, path.size() - 5);
            // Five is the length of ".part": "a.jpg.part" gives "a.jpg".
            const std::string photoName = name.substr(0, name.size() - 5);
            const std::string thumb = GalleryListing::ThumbnailPathOf(photo);
            // Each ".part" was written whole (atomically) before the next step: a pair of them is
            // a whole store whose two moves are due, the thumbnail first.
            if (GalleryListing::IsPhotoName(photoName) && !Engine::FileSystem::Exists(thumb) &&
                Engine::FileSystem::IsFile(thumb + ".part") && !Engine::FileSystem::Exists(photo))
                Engine::FileSystem::MoveNoReplace(thumb + ".part", thumb);
            // Accepts a thumbnail that was already in place as well as one moved just above. If
            // the thumbnail is missing, the photo exists already or the move fails, the ".part"
            // falls through to the removal below.
            if (GalleryListing::IsPhotoName(photoName) && Engine::FileSystem::IsFile(thumb) &&
                !Engine::FileSystem::Exists(photo) && Engine::FileSystem::MoveNoReplace(path, photo)) {
                ++done.completed;
                continue;
            }
        }
        // (A thumbnail's ".part" moved into place above is gone already.)
        if (Engine::FileSystem::Exists(path) && Engine::FileSystem::RemoveFile(path)) ++done.removed;
    }

    // Stays open until the method returns, so the scores, the gallery counter, whatever finish
    // stores and the clearing of the record share one batch.
    Engine::Prefs::Batch together;
    if (std::optional<PendingStore> pending = ReadPending()) {
        const bool ends = Engine::Prefs::GetInt(PendingEndKey, 0) == 1;
        // The folder is listed again because the photos completed above are missing from the first
        // list.
        for (const std::string& path : GalleryListing::ListFiles(folder)) {
            const std::string name = std::filesystem::path(path).filename().string();
            if (!GalleryListing::IsPhotoName(name) ||
                GalleryListing::CharacterNameOf(name) != pending->character)
                continue;
            // The number is the first eight characters of the name. Photos from the recorded
            // number upwards qualify, since the store may have skipped taken names: with the
            // record "12,95,Fox", an unscored "Fox" photo numbered 13 gets 95 and moves the
            // counter to 14, while number 11 is passed over. A photo that already has a score
            // keeps it.
            const int number = std::atoi(name.substr(0, 8).c_str());
            if (number < pending->firstNumber || Engine::Prefs::HasKey(GalleryModel::ScoreKeyOf(name)))
                continue;
            Engine::Prefs::SetInt(GalleryModel::ScoreKeyOf(name), pending->matchScore);
            // The counter moves past it, as the store's completion would have done (8 digits
            // are far below the int limit).
            if (GalleryModel::CurrentGalleryNum() <= number)
                Engine::Prefs::SetInt(GalleryModel::LastGalleryNumKey, number + 1);
            ++done.scored;
        }
        // Runs at most once, however many photos were scored, and not at all when no photo was
        // given a score here.
        if (ends && done.scored > 0 && finish) finish(pending->character, pending->matchScore);
    }
    // The record goes even when it was unreadable or matched no photo; kept, it could give its
    // score to a later photo of the same character.
    ClearPending();
    if (done.completed || done.scored || done.removed)
        Engine::Log::Info("PhotoStore",
                          Engine::Log::Cat("the gallery after an unfinished store: ", done.completed,
                                           " photo(s) completed, ", done.scored, " given their score, ",
                                           done.removed, " temporary file(s) removed"));
    return done;
}

}  // namespace VivoZa::Scripts::UI
