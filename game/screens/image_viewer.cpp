/*
 * Shows one gallery photo enlarged and hands its file to the host for saving or sharing. A card
 * click arrives as an event, which stores the address and passes the texture to OnShow; that sizes
 * the body to the photo's shape and scales it in. OnClose scales it out and drops the texture at
 * the end. Save and share work from the stored address alone, so it has to change together with
 * the picture. Both directions share the single tween in scale_.
 */
#include "game/screens/image_viewer.h"

#include "engine/anim/ease.h"
#include "engine/anim/transform_tweens.h"
#include "engine/anim/tween.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/render/texture2d.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/core/config_mgr.h"
#include "game/core/event_mgr.h"
#include "game/core/fun.h"
#include "game/core/gp_localize_mgr.h"
#include "game/core/links/makeover_links.h"
#include "game/core/object_extension.h"
#include "game/core/util.h"
#include "game/screens/gallery_listing.h"
#include "game/services/plugin_mgr.h"

using VivoZa::Scripts::UI::GalleryUI::ImageViewer;

ENGINE_COMPONENT(ImageViewer, "ImageViewer")

namespace VivoZa::Scripts::UI::GalleryUI {
namespace {

// Height over width, so 1080 x 2400 gives about 2.22. A screen without a width gives 0, which
// counts as not tall and leaves the template's size alone.
float ScreenAspect() {
    const Engine::Vector2 size = Engine::UISystem::Current().screenSize();
    return size.x > 0 ? size.y / size.x : 0.0f;
}

// The character's place in the roster (-1 when it has none).
int RosterIndexOf(const std::string& name) {
    const auto& roster = Core::Mgrs::ConfigMgr::Ins().roleAdConfigList;
    for (size_t i = 0; i < roster.size(); ++i)
        if (roster[i].JueseName == name) return static_cast<int>(i);
    return -1;
}

}  // namespace

void ImageViewer::Describe(Engine::TypeBuilder<ImageViewer>& t) {
    t.Base<Engine::Behaviour>()
        .Field("bodyTrans", &ImageViewer::bodyTrans)
        .Field("rawImage", &ImageViewer::rawImage)
        .Field("btnClose", &ImageViewer::btnClose)
        .Field("btnSave", &ImageViewer::btnSave)
        .Field("btnShare", &ImageViewer::btnShare);
}

void ImageViewer::OnInit() {
    sceneObject()->SetActive(true);
    // Hiding leaves the object active, so the handler registered next can bring the viewer up.
    ObjectExtension::SetHide(sceneObject());
    Core::EventMgr::Ins().RegHandler(Core::EGallery::OnImgCardClick,
                                     Core::EventMgr::Handler::Bind(this, &ImageViewer::OnImgCardClick), this);
    if (btnClose) ObjectExtension::BindEvent(btnClose.Get(), [this] { OnClose(); });
    if (btnSave) ObjectExtension::BindEvent(btnSave.Get(), [this] { OnBtnSaveClick(); });
    if (btnShare) ObjectExtension::BindEvent(btnShare.Get(), [this] { OnBtnShareClick(); });
    if (bodyTrans) {
        if (ScreenAspect() > kTallScreenAspect)
            bodyTrans->SetSizeDelta(bodyTrans->sizeDelta() * kTallScreenScale);
        // Taken after the tall-screen scaling, as OnShow returns to this size: a 600 x 1000 body
        // on a 2.22 screen is kept as 480 x 800.
        normalSize = bodyTrans->sizeDelta();
    }
}

bool ImageViewer::shown() const {
    return transform()->localScale().x != 0;
}

void ImageViewer::OnImgCardClick(const Core::EventMsg& msg) {
    const auto* texture = msg.Get<std::shared_ptr<Engine::Texture2D>>(0);
    const auto* address = msg.Get<std::string>(1);
    // A message lacking either argument, or carrying a null texture, stops here, before the
    // address changes, so save and share still match the photo on show.
    if (!texture || !*texture || !address) return;
    photoLocalPath = *address;
    OnShow(*texture);
}

void ImageViewer::OnShow(std::shared_ptr<Engine::Texture2D> texture) {
    ObjectExtension::SetShow(sceneObject());
    if (!texture || texture->width() <= 0) return;
    texture->SetFilterMode(Engine::FilterMode::Point);
    // The viewer only draws the photo (save and share go by its file): the decoded copy goes
    // once the picture is on the GPU.
    if (texture->isReadable()) texture->Apply(false, true);
    if (rawImage) rawImage->SetTexture(texture);
    const float aspect = static_cast<float>(texture->height()) / static_cast<float>(texture->width());
    Fun::Log(Engine::Log::Cat("AspectRatio:", aspect));
    if (!bodyTrans) return;
    // A 1000 x 1200 photo has aspect 1.2 and turns a 480 x 800 body into 480 x 480. The width
    // never changes, so squares in a row stay the same size, and the next 1000 x 1500 photo gets
    // normalSize back.
    if (aspect < kPortraitAspect) {
        const float side = bodyTrans->sizeDelta().x;
        bodyTrans->SetSizeDelta({side, side});
    } else {
        bodyTrans->SetSizeDelta(normalSize);
    }
    // A closing tween left running would, on completing, blank the new photo and hide the viewer.
    if (scale_) scale_->Kill();
    bodyTrans->SetLocalScale({0, 0, 0});
    scale_ = Engine::Tweens::Scale(bodyTrans.Get(), 1.0f, kShowSeconds)
                 ->SetEase(Engine::Ease::OutBack)
                 ->SetTarget(this);
}

void ImageViewer::OnClose() {
    if (!bodyTrans) return;
    if (scale_) scale_->Kill();
    scale_ = Engine::Tweens::Scale(bodyTrans.Get(), 0.0f, kShowSeconds)
                 ->SetEase(Engine::Ease::InBack)
                 ->SetTarget(this)
                 ->OnComplete([self = Engine::Ref<ImageViewer>(this)] {
                     // The root is hidden only now, so shown() stays true while the body shrinks.
                     if (!self) return;
                     if (self->rawImage) self->rawImage->SetTexture(nullptr);
                     ObjectExtension::SetHide(self->sceneObject());
                 });
}

std::string ImageViewer::LocalPath() const {
    constexpr std::string_view prefix = "file://";
    return std::string_view(photoLocalPath).starts_with(prefix) ? photoLocalPath.substr(prefix.size())
                                                                : photoLocalPath;
}

void ImageViewer::LogPhotoEvent(const std::string& eventName) const {
    const std::string name = GalleryListing::CharacterNameOf(LocalPath());
    MakeoverLinks::LogCustomEvent(eventName, {{"num", RosterIndexOf(name)}, {"name", name}});
}

void ImageViewer::OnBtnSaveClick() {
    if (photoLocalPath.empty()) return;
    Core::Mgrs::PluginMgr* plugin = Core::Mgrs::PluginMgr::Ensure();
    if (!plugin) return;
    Engine::Ref<ImageViewer> self(this);
    plugin->SaveMedia(
        LocalPath(), ZorbSDK::MediaType::Picture,
        [self] {
            if (!self) return;  // the gallery closed before the host answered
            GPLocalizeMgr* lang = GPLocalizeMgr::Ins();
            // Until the localized texts are ready, the toast shows the key itself.
            Util::ShowTips(lang && lang->GetIsReady() ? lang->GetLocalizedValue("ID_125") : "ID_125");
            self->LogPhotoEvent("save");
        },
        this);
}

void ImageViewer::OnBtnShareClick() {
    if (photoLocalPath.empty()) return;
    Core::Mgrs::PluginMgr* plugin = Core::Mgrs::PluginMgr::Ensure();
    if (!plugin) return;
    plugin->ShareImage(LocalPath());
    // Logged as soon as the share is handed over, whereas a save is logged from its callback.
    LogPhotoEvent("share");
}

}  // namespace VivoZa::Scripts::UI::GalleryUI
