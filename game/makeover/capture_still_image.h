#pragma once
// CaptureStillImage: takes the photo of the finished look. It sits on the stage camera's
// object (the camera that sees the character and her background, not the UI overlay) and
// renders that camera once straight into an off-screen target of the asked size, stamps the
// game's logo into the lower-left corner and reads the frame back as a new RGBA texture.
//
//   CaptureStillImage::Ins()->Capture({1300, 2100}, [](std::shared_ptr<Engine::Texture2D> photo) {
//       Engine::Bytes jpg = photo->EncodeToJPG();   // upright in the file
//   });
//
// The photo handed to the callback:
//   - photoSize.x x photoSize.y texels, TextureFormat::RGBA32 (4 bytes a texel, as the target
//     holds them; the JPEG encoder drops the alpha), no mipmaps, readable (rawData() holds the
//     pixels), not yet sent to the GPU (drawing it uploads it);
//   - rows bottom-up like every engine texture (row 0 of rawData(), GetPixel(x, 0), is the
//     BOTTOM row of the picture as seen); EncodeToJPG / EncodeToPNG write it upright;
//   - the logo covers, as seen, the rectangle 63 px from the left edge and 1860 px from the top
//     edge, 407 x 191 px, in a 1300 x 2100 photo (its lower edge 49 px above the bottom); for
//     another size the rectangle is scaled by width / 1300 and height / 2100.
// The caller owns the texture. The callback runs inside Capture, before it returns; exceptions
// it throws are logged and swallowed. A null callback: the frame is read back and dropped.
// With a target callback as well, the rendered target itself (the same picture, logo stamped)
// is handed to it just before the photo: a screen can show the picture from it without
// sending the photo to the GPU again. That target is the receiver's own (not a pooled one),
// colour only (its depth buffer is freed once the picture is finished); it gets nullptr when
// there is no photo.
//
// Read back later (ReadBack::NextFrame, with a target callback): the target goes to its receiver
// inside Capture and the photo is read back from it at the next frame's routine pass, so the
// frame that renders the photo does not also wait for the read-back. Until then the capture is
// in progress; FinishReadBack does a pending read-back at once (a screen that closes before the
// next frame calls it, and so does the next Capture). The photo callback then runs there.
//
// The read-back direction: our renderer is OpenGL ES, whose targets have their origin at the
// bottom-left, the same as Texture2D's rows, so the rows are copied as they are; the logo is
// drawn under a top-left pixel matrix so that it lands upright (engine/render/graphics.h).
//
// Taken ahead (a screen that knows the photo is coming, e.g. at the shutter): PrepareAhead makes
// a target of the photo's size and its storage, TakeAhead renders _camera into it and stamps the
// logo, and the next Capture of that size with a target callback hands that picture on instead of
// rendering the stage again (the read-back follows as asked). So the frame that shows the photo
// neither makes a photo-sized target nor renders one. The picture is the stage as it was when
// taken: DropAhead forgets it (the stage changed, or the photo will not be taken); a Capture of
// another size, or without a target callback, drops it and renders as usual.
//
// Without a graphics device, a camera or a sensible size (below 1 or above 16384 a side)
// Capture logs the reason and calls back with nullptr. Main thread only.
#include <functional>
#include <memory>

#include "game/core/zu_single_mono.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/rect.h"
#include "engine/core/vector.h"
#include "engine/render/camera.h"

namespace Engine {
class RenderTexture;
class Texture2D;
template <class C>
class TypeBuilder;
}  // namespace Engine

class CaptureStillImage : public ZuSingleMono<CaptureStillImage>, public Engine::CameraImageEffect {
  public:
    using PhotoCallback = std::function<void(std::shared_ptr<Engine::Texture2D>)>;
    using TargetCallback = std::function<void(std::shared_ptr<Engine::RenderTexture>)>;

    // The photo the result screen stores, and where the logo goes in it (top-left pixel units).
    static constexpr int kPhotoWidth = 1300;
    static constexpr int kPhotoHeight = 2100;
    static constexpr float kLogoX = 63, kLogoY = 1860, kLogoWidth = 407, kLogoHeight = 191;
    static constexpr const char* kRenderTextureName = "RenderTex MakeBy GetRenderTexture()";

    // ---- scene values ----
    Engine::Ref<Engine::Camera> _camera;         // the camera to render (the stage camera)
    std::shared_ptr<Engine::Texture2D> texLogo;  // stamped into every photo; none: no logo
    Engine::Rect logoUV{0, 0, 1, 1};             // the part of texLogo that is the logo (an atlas page)

    // ---- state of the capture in progress ----
    std::shared_ptr<Engine::RenderTexture> renderTexture;
    PhotoCallback callback;
    bool captureStillImage = false;

    // Renders _camera at photoSize pixels and hands the photo to cb before returning.
    void Capture(Engine::Vector2Int photoSize, PhotoCallback cb);
    enum class ReadBack { Now, NextFrame };
    // The same, with the rendered target handed to `target` before cb runs (see above), and the
    // read-back done inside the call or at the next frame.
    void Capture(Engine::Vector2Int photoSize, PhotoCallback cb, TargetCallback target,
                 ReadBack when = ReadBack::Now);
    // A read-back left for the next frame, done now (its photo callback runs); else nothing.
    void FinishReadBack();
    bool readBackPending() const { return pendingTarget_ != nullptr; }
    // The photo taken ahead (see above). PrepareAhead: the target only (its storage made now).
    // TakeAhead: the picture now (preparing the target first if needed); false (and nothing kept)
    // without a camera, a device or a sensible size.
    void PrepareAhead(Engine::Vector2Int photoSize);
    bool TakeAhead(Engine::Vector2Int photoSize);
    void DropAhead();
    bool hasPhotoAhead() const { return aheadTaken_; }
    // Stamps the logo into rt and reads it back into a new RGBA32 texture of rt's size.
    std::shared_ptr<Engine::Texture2D> GetRTPixels(const std::shared_ptr<Engine::RenderTexture>& rt);

    // The post-render step: Capture runs it right after _camera rendered into the photo's
    // target (source null); as an image effect (enabled by someone else) it copies source over
    // first. The component stays disabled, so the camera draws straight to the screen otherwise.
    void OnRenderImage(const std::shared_ptr<Engine::RenderTexture>& source,
                       const std::shared_ptr<Engine::RenderTexture>& destination) override;

    // The logo's rectangle in a photo of this size (pixels from the top-left corner).
    static Engine::Rect LogoRect(int width, int height);

    void Awake() override;
    static void Describe(Engine::TypeBuilder<CaptureStillImage>& t);

  private:
    Engine::Routine ReadBackNextFrame(const Engine::RenderTexture* rendered);
    void StampLogo(const std::shared_ptr<Engine::RenderTexture>& rt);
    std::shared_ptr<Engine::Texture2D> ReadBackPhoto(const std::shared_ptr<Engine::RenderTexture>& rt);

    TargetCallback targetCallback_;
    ReadBack readBack_ = ReadBack::Now;
    std::shared_ptr<Engine::RenderTexture> pendingTarget_;  // rendered, stamped, not yet read back
    bool CanRender(Engine::Vector2Int photoSize, const char** why) const;
    void RenderCamera(const std::shared_ptr<Engine::RenderTexture>& target);
    bool AheadFits(Engine::Vector2Int photoSize) const;
    std::shared_ptr<Engine::RenderTexture> aheadTarget_;  // PrepareAhead's target
    bool aheadTaken_ = false;                             // aheadTarget_ holds the stamped picture
    bool renderedAhead_ = false;  // the capture in progress hands on the picture taken ahead
};
