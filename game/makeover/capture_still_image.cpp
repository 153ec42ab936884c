#include "game/makeover/capture_still_image.h"

#include <exception>
#include <utility>

#include "engine/core/log.h"
#include "engine/render/graphics.h"
#include "engine/render/graphics_device.h"
#include "engine/render/image_codec.h"
#include "engine/render/render_target_scope.h"
#include "engine/render/render_texture.h"
#include "engine/render/texture2d.h"
#include "engine/serial/component_registry.h"
#include "game/makeover/role_bg_control.h"

ENGINE_COMPONENT(CaptureStillImage, "CaptureStillImage")

namespace {
constexpr const char* kModule = "CaptureStillImage";
}

void CaptureStillImage::Describe(Engine::TypeBuilder<CaptureStillImage>& t) {
    t.Base<Engine::Behaviour>()
        .Field("_camera", &CaptureStillImage::_camera)
        .Field("texLogo", &CaptureStillImage::texLogo)
        .Field("logoUV", &CaptureStillImage::logoUV);
}

void CaptureStillImage::Awake() {
    ZuSingleMono<CaptureStillImage>::Awake();
    // Never enabled: an enabled image effect would make the camera draw every frame through an
    // extra full-screen copy; Capture runs the post-render step itself.
    SetEnabled(false);
}

Engine::Rect CaptureStillImage::LogoRect(int width, int height) {
    const float sx = static_cast<float>(width) / kPhotoWidth, sy = static_cast<float>(height) / kPhotoHeight;
    return {kLogoX * sx, kLogoY * sy, kLogoWidth * sx, kLogoHeight * sy};
}

void CaptureStillImage::Capture(Engine::Vector2Int photoSize, PhotoCallback cb) {
    Capture(photoSize, std::move(cb), nullptr);
}

bool CaptureStillImage::CanRender(Engine::Vector2Int photoSize, const char** why) const {
    if (!_camera.Get())
        *why = "no camera to render";
    else if (photoSize.x < 1 || photoSize.y < 1 || photoSize.x > Engine::ImageCodec::kMaxDimension ||
             photoSize.y > Engine::ImageCodec::kMaxDimension)
        *why = "the photo size is out of range";
    else if (!Engine::GraphicsDevice::Instance().isInitialised())
        *why = "no graphics device";
    else
        return true;
    return false;
}

// The camera draws straight into the photo's target and the post-render step follows. The
// component stays disabled: as an enabled image effect it would have the camera draw into a
// second target of the photo's size first and copy that over (two photos' worth of pixels and
// depth for one picture). The camera's own target is put back afterwards.
void CaptureStillImage::RenderCamera(const std::shared_ptr<Engine::RenderTexture>& target) {
    Engine::Camera* camera = _camera.Get();
    std::shared_ptr<Engine::RenderTexture> previousTarget = camera->targetTexture();
    camera->SetTargetTexture(target);
    VivoZa::Scripts::UI::RoleBGControl::PrepareStageForRender();
    camera->Render();
    camera->SetTargetTexture(previousTarget);
}

bool CaptureStillImage::AheadFits(Engine::Vector2Int photoSize) const {
    return aheadTarget_ && aheadTarget_->width() == photoSize.x && aheadTarget_->height() == photoSize.y;
}

void CaptureStillImage::PrepareAhead(Engine::Vector2Int photoSize) {
    const char* why = nullptr;
    if (!CanRender(photoSize, &why)) return;
    if (AheadFits(photoSize) && !aheadTaken_) return;
    aheadTaken_ = false;
    aheadTarget_ = std::make_shared<Engine::RenderTexture>(photoSize.x, photoSize.y, 24);
    aheadTarget_->SetName(kRenderTextureName);
    // Made and cleared now: the frame that renders into it does not also pay for its storage.
    aheadTarget_->Create();
}

bool CaptureStillImage::TakeAhead(Engine::Vector2Int photoSize) {
    const char* why = nullptr;
    if (!CanRender(photoSize, &why)) {
        DropAhead();
        return false;
    }
    if (!AheadFits(photoSize) || aheadTaken_) PrepareAhead(photoSize);
    RenderCamera(aheadTarget_);
    StampLogo(aheadTarget_);
    aheadTarget_->ReleaseDepth();
    aheadTaken_ = true;
    return true;
}

void CaptureStillImage::DropAhead() {
    aheadTarget_ = nullptr;
    aheadTaken_ = false;
}

void CaptureStillImage::Capture(Engine::Vector2Int photoSize, PhotoCallback cb, TargetCallback target,
                                ReadBack when) {
    auto fail = [&](const char* why) {
        Engine::Log::Error(kModule, Engine::Log::Cat("no photo: ", why));
        try {
            if (target) target(nullptr);
            if (cb) cb(nullptr);
        } catch (const std::exception& e) {
            Engine::Log::Error(kModule, Engine::Log::Cat("the photo's receiver threw: ", e.what()));
        }
    };
    const char* why = nullptr;
    if (!CanRender(photoSize, &why)) {
        DropAhead();
        return fail(why);
    }
    if (pendingTarget_) FinishReadBack();
    if (captureStillImage) return fail("a capture is already in progress");

    // The picture taken ahead, or a target prepared for it, is the receiver's own; otherwise a
    // target that is handed on is made for the receiver, and one that is not goes back to the pool.
    const bool useAhead = target && AheadFits(photoSize);
    renderedAhead_ = useAhead && aheadTaken_;
    if (useAhead)
        renderTexture = std::move(aheadTarget_);
    else
        renderTexture = target ? std::make_shared<Engine::RenderTexture>(photoSize.x, photoSize.y, 24)
                               : Engine::RenderTexture::GetTemporary(photoSize.x, photoSize.y, 24);
    DropAhead();
    renderTexture->SetName(kRenderTextureName);
    callback = std::move(cb);
    targetCallback_ = std::move(target);
    readBack_ = targetCallback_ ? when : ReadBack::Now;
    captureStillImage = true;

    if (!renderedAhead_) RenderCamera(renderTexture);
    if (captureStillImage) OnRenderImage(nullptr, renderTexture);
}

void CaptureStillImage::OnRenderImage(const std::shared_ptr<Engine::RenderTexture>& source,
                                      const std::shared_ptr<Engine::RenderTexture>& destination) {
    if (source) Engine::Graphics::Blit(source, destination);
    if (!captureStillImage || pendingTarget_) return;
    // A picture taken ahead has its logo already.
    const bool stamped = renderedAhead_ && destination == renderTexture;
    renderedAhead_ = false;
    if (readBack_ == ReadBack::NextFrame && destination && destination == renderTexture) {
        if (!stamped) StampLogo(destination);
        // The picture is finished: what shows it and the read-back need no depth buffer.
        destination->ReleaseDepth();
        pendingTarget_ = std::move(renderTexture);
        renderTexture = nullptr;
        TargetCallback targetReceiver = std::move(targetCallback_);
        targetCallback_ = nullptr;
        try {
            targetReceiver(pendingTarget_);
        } catch (const std::exception& e) {
            Engine::Log::Error(kModule, Engine::Log::Cat("the photo's receiver threw: ", e.what()));
        }
        // An object that cannot run routines reads the photo back at once.
        if (pendingTarget_ && !StartRoutine(ReadBackNextFrame(pendingTarget_.get()))) FinishReadBack();
        return;
    }

    std::shared_ptr<Engine::Texture2D> texture = !destination ? nullptr
                                                 : stamped    ? ReadBackPhoto(destination)
                                                              : GetRTPixels(destination);
    std::shared_ptr<Engine::RenderTexture> rendered = std::move(renderTexture);
    renderTexture = nullptr;
    TargetCallback targetReceiver = std::move(targetCallback_);
    targetCallback_ = nullptr;
    if (rendered && !targetReceiver) Engine::RenderTexture::ReleaseTemporary(rendered);
    if (rendered && targetReceiver) rendered->ReleaseDepth();
    // The state is cleared before the receivers run, so they may start another capture.
    PhotoCallback receiver = std::move(callback);
    callback = nullptr;
    captureStillImage = false;
    try {
        if (targetReceiver) targetReceiver(texture ? std::move(rendered) : nullptr);
        if (receiver) receiver(std::move(texture));
    } catch (const std::exception& e) {
        Engine::Log::Error(kModule, Engine::Log::Cat("the photo's receiver threw: ", e.what()));
    }
}

Engine::Routine CaptureStillImage::ReadBackNextFrame(const Engine::RenderTexture* rendered) {
    co_await Engine::Wait::Frame();
    // A read-back done meanwhile (and perhaps a newer capture pending) is not this one's.
    if (pendingTarget_.get() == rendered) FinishReadBack();
}

void CaptureStillImage::FinishReadBack() {
    if (!pendingTarget_) return;
    std::shared_ptr<Engine::RenderTexture> rendered = std::move(pendingTarget_);
    pendingTarget_ = nullptr;
    std::shared_ptr<Engine::Texture2D> texture = ReadBackPhoto(rendered);
    PhotoCallback receiver = std::move(callback);
    callback = nullptr;
    captureStillImage = false;
    readBack_ = ReadBack::Now;
    try {
        if (receiver) receiver(std::move(texture));
    } catch (const std::exception& e) {
        Engine::Log::Error(kModule, Engine::Log::Cat("the photo's receiver threw: ", e.what()));
    }
}

std::shared_ptr<Engine::Texture2D> CaptureStillImage::GetRTPixels(
    const std::shared_ptr<Engine::RenderTexture>& rt) {
    if (!rt) return nullptr;
    StampLogo(rt);
    return ReadBackPhoto(rt);
}

void CaptureStillImage::StampLogo(const std::shared_ptr<Engine::RenderTexture>& rt) {
    if (!texLogo) return;
    const int w = rt->width(), h = rt->height();
    Engine::RenderTargetScope scope(rt);
    Engine::Graphics::PushMatrix();
    // Counting from the top-left corner downwards: DrawTexture then puts the logo upright.
    Engine::Graphics::LoadPixelMatrix(0, static_cast<float>(w), static_cast<float>(h), 0);
    Engine::Graphics::DrawTexture(LogoRect(w, h), texLogo, logoUV, Engine::Color(1, 1, 1, 1));
    Engine::Graphics::PopMatrix();
}

std::shared_ptr<Engine::Texture2D> CaptureStillImage::ReadBackPhoto(
    const std::shared_ptr<Engine::RenderTexture>& rt) {
    const int w = rt->width(), h = rt->height();
    Engine::RenderTargetScope scope(rt);
    // Our targets are OpenGL ES ones: their rows start at the bottom like Texture2D's, so the
    // rows are read as they are and the picture stays the right way up. RGBA as the target
    // holds it: whole rows are copied, no texel is converted. Nothing is sent to the GPU: the
    // photo is for the encoder; what shows the picture on screen is the target itself.
    auto texture = std::make_shared<Engine::Texture2D>(w, h, Engine::TextureFormat::RGBA32, false);
    texture->SetName("CapturePhoto");
    texture->ReadPixels(Engine::Rect(0, 0, static_cast<float>(w), static_cast<float>(h)), 0, 0);
    return texture;
}
