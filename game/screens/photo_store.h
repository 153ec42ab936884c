#pragma once
// PhotoStore: writes one result photo into the gallery folder — the photo "<name>.jpg" (JPEG,
// quality 75) and its thumbnail "<name>_min.jpg" (every 5th pixel of the photo in both
// directions, JPEG) — and only once both files exist, the score preference "PhotoScore_" +
// "<name>.jpg" = the match score. The gallery counter is the caller's (GalleryModel), advanced
// after a stored photo.
//
// Safety, each checked before anything is written:
//   - the folder must be given (not "") and exist; the name must be a plain file name (no
//     separators, no "..", no leading dot: Engine::Paths::IsPlainFileName), so every file lands inside the
//     folder, which is checked again on the final paths;
//   - an existing photo or thumbnail is never overwritten (the store reports Exists);
//   - both JPEGs go to temporary files ("<file>.part") first and are moved to their names only
//     when both were written (the thumbnail first, then the photo); a failure removes what this
//     call wrote and leaves no score key; what a killed run left is put right by
//     RecoverGallery on the next start.
// A failure is logged ("PhotoStore: ..."); showing the player a toast is the caller's (the
// result screen).
//
// Store does all of it on the calling thread. StoreAsync does the same checks, encodes and
// file steps, in the same order, on the I/O worker (so no frame waits for the encoder or the
// disk) and then, on the main thread, the score key and the caller's completion. Stores run
// one at a time in the order they were asked for and complete in that order: a second photo
// asked for before the first is stored finds the first one's files and takes the next free
// number. A store asked for while the game quits either finishes its files or writes nothing.
// Store, WriteScore and StoreAsync: main thread only; WriteFiles and WriteFilesUnderFreeName:
// any thread (files and codecs only, no preference).
#include <functional>
#include <memory>
#include <string>

#include "engine/render/image_codec.h"

namespace Engine {
class Texture2D;
}

namespace VivoZa::Scripts::UI {

struct PhotoStoreResult {
    enum class Status {
        Ok,
        NoFolder,      // the folder is "" or missing
        BadName,       // not a plain file name, or a path that would leave the folder
        NoImage,       // no frame, or one without pixels
        Exists,        // the photo or its thumbnail is there already (left untouched)
        EncodeFailed,  // the JPEG encoder gave nothing
        WriteFailed,   // a temporary file could not be written or moved to its name
    };
    Status status = Status::NoImage;
    std::string photoPath;      // "<folder>/<name>.jpg" when Ok, else ""
    std::string thumbnailPath;  // "<folder>/<name>_min.jpg" when Ok, else ""
    std::string error;          // why, when not Ok
    int number = -1;            // WriteFilesUnderFreeName / StoreAsync: the gallery number last tried
    bool ok() const { return status == Status::Ok; }
};

class PhotoStore {
  public:
    static constexpr int PhotoWidth = 1300, PhotoHeight = 2100;
    static constexpr int ThumbnailRatio = 5;  // 260 x 420 for the photo
    static constexpr int JpegQuality = 75;
    // A stale counter (the preferences wiped, the photos kept) can name a photo that exists; the
    // store then tries the following numbers, this many at most.
    static constexpr int MaxNameTries = 1000;

    // Stores `frame` as the gallery photo `galleryName` ("<counter>-<character>", no
    // extension) in `folder` with `matchScore` (see above).
    static PhotoStoreResult Store(const Engine::Texture2D* frame, const std::string& folder,
                                  const std::string& galleryName, int matchScore);

    // The photo's two files as Store writes them (every check, both JPEGs, the temporary files
    // and the moves), without the score key.
    static PhotoStoreResult WriteFiles(const Engine::ImageCodec::Image& image, const std::string& folder,
                                       const std::string& galleryName);
    // WriteFiles under "<number>-<character>" for firstNumber, firstNumber + 1, ... while the
    // name is taken (Exists), MaxNameTries numbers at most; result.number is the last one tried.
    static PhotoStoreResult WriteFilesUnderFreeName(const Engine::ImageCodec::Image& image,
                                                    const std::string& folder, const std::string& character,
                                                    int firstNumber);
    // For the tests that kill the game mid-store: with the environment variable
    // "GLIMMERDECK_HOLD_PHOTO_STORE" set to "1" (read once), WriteFiles logs "PhotoStore:
    // '<photo>.part' is written; the store holds" once the photo's temporary file is whole and
    // then waits for good, before the thumbnail and the moves. Unset, nothing is held.
    static constexpr const char* HoldStoreVariable = "GLIMMERDECK_HOLD_PHOTO_STORE";
    static void HoldAfterFirstFile(const std::string& written);

    // The score preference of a stored photo ("PhotoScore_<photo file name>").
    static void WriteScore(const PhotoStoreResult& stored, int matchScore);

    // WriteFilesUnderFreeName on the I/O worker; then on the main thread, on a later frame and
    // in the order of the calls: the score key when stored, and `done` with the result.
    // The score key and what `done` writes reach the store together, in one transaction.
    using StoreCallback = std::function<void(const PhotoStoreResult& result)>;
    static void StoreAsync(Engine::ImageCodec::Image image, std::string folder, std::string character,
                           int firstNumber, int matchScore, StoreCallback done);
    // The same for a frame the caller keeps (to store it again after a failure).
    static void StoreAsync(std::shared_ptr<const Engine::ImageCodec::Image> image, std::string folder,
                           std::string character, int firstNumber, int matchScore, StoreCallback done);

    // A store that was asked for and has not completed: "photo_pending" = "<first number>,
    // <match score>,<character>". The result screen writes it before the store starts and
    // removes it once the store completed (EndPending).
    // "photo_pending_end" = 1 beside it: the photo is the last step of her makeover, and the
    // character is finished together with its score (RecoverGallery's `finish`).
    static constexpr const char* PendingKey = "photo_pending";
    static constexpr const char* PendingEndKey = "photo_pending_end";
    static void WritePending(int firstNumber, int matchScore, const std::string& character,
                             bool endsCharacter = false);
    // One store that wrote its record has completed. With stores still in flight the record
    // stays: it is the last one written, the store whose photo is not scored yet.
    static void EndPending();
    // The record goes whatever is in flight (the start's tidy-up).
    static void ClearPending();

    // What the start's tidy-up of the gallery did.
    struct Recovery {
        int completed = 0;  // photos moved into place from a whole "<photo>.part"
        int scored = 0;     // photos of a pending store given their score
        int removed = 0;    // temporary files removed
    };
    // Runs once at the start, before anything stores a photo, on the gallery folder a killed run
    // may have left mid-store:
    //   - a "<photo>.part" whose thumbnail is in place already (the kill came between the two
    //     moves) is whole: it is moved to its name, so the photo is listed; so is a pair of
    //     "<photo>.part" and "<thumbnail>.part" (both were written whole, neither moved): the
    //     thumbnail goes first, as the store does;
    //   - every other temporary file of a store ("<photo or thumbnail>.part" and the hidden
    //     ".<…>.part.tmp-<…>" of a write) is removed;
    //   - a pending store's photos ("<n>-<character>.jpg" from its first number on) that have no
    //     score key get its score, the counter moves past them, and the record is removed; when
    //     the record ends her makeover (PendingEndKey) and a photo was scored, `finish` (character,
    //     score) writes her finish. All of it in one store transaction.
    // A log line says what was done. Files that are none of these are left as they are.
    using FinishCallback = std::function<void(const std::string& character, int matchScore)>;
    static Recovery RecoverGallery(const std::string& folder, const FinishCallback& finish = {});

    // null gives null; a ratio below 2 gives `tex` itself; otherwise a new readable RGB24
    // texture (no mipmaps) of tex width / ratio x tex height / ratio (integer division) whose
    // pixel (i, j) is tex pixel (ratio * i, ratio * j), (0, 0) the bottom-left texel.
    static std::shared_ptr<Engine::Texture2D> TextureScale(const std::shared_ptr<Engine::Texture2D>& tex,
                                                           int scaleRatio);

    static const char* StatusName(PhotoStoreResult::Status status);
};

}  // namespace VivoZa::Scripts::UI
