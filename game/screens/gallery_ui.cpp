#include "game/screens/gallery_ui.h"

#include <algorithm>

#include "engine/anim/tween.h"
#include "engine/anim/ui_tweens.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/static_init.h"
#include "engine/io/prefs.h"
#include "engine/render/image_file.h"
#include "engine/render/texture2d.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "game/core/event_mgr.h"
#include "game/core/game_root.h"
#include "game/core/links/screen_links.h"
#include "game/core/object_extension.h"
#include "game/core/ui_mgr.h"
#include "game/core/util.h"
#include "game/screens/gallery_model.h"
#include "game/screens/image_viewer.h"

ENGINE_COMPONENT(GalleryUI, "GalleryUI")
ENGINE_COMPONENT(GalleryGridAdapter, "GalleryGridAdapter")

using VivoZa::Scripts::UI::GalleryModel;
using VivoZa::Scripts::UI::MyGridItemModel;
namespace GalleryListing = VivoZa::Scripts::UI::GalleryListing;

namespace {

constexpr const char* kModule = "GalleryUI";
constexpr int kHighScore = 85;
constexpr float kPortraitAspect = 1.5f;
constexpr Engine::Vector2 kPortraitSize{366.25f, 591.6f};
constexpr Engine::Vector2 kPortraitPos{0, -30};
constexpr Engine::Vector2 kWideSize{366.25f, 426.7f};

// "file://" + path becomes path again; a bare path stays as it is.
std::string PathOf(const std::string& address) {
    constexpr std::string_view prefix = "file://";
    return std::string_view(address).starts_with(prefix) ? address.substr(prefix.size()) : address;
}

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// ---- a card --------------------------------------------------------------------------------------

void MyGridItemViewsHolder::CollectViews() {
    rectTransPhoto = Find<Engine::RectTransform>("MaskPhoto/imgPhoto");
    imgPhoto = Find<Engine::RawImage>("MaskPhoto/imgPhoto");
    txtScore = Find<Engine::Text>("MaskPhoto/Score/txtScore");
    txtHighScore = Find<Engine::Text>("MaskPhoto/Score/txtHighScore");
    btn = Find<Engine::Button>("MaskPhoto");
}

void MyGridItemViewsHolder::SetMatchRate(int value) {
    const bool high = value >= kHighScore;
    const std::string text = std::to_string(value) + "%";
    if (txtHighScore) {
        txtHighScore->sceneObject()->SetActive(high);
        if (high) txtHighScore->SetText(text);
    }
    if (txtScore) {
        txtScore->sceneObject()->SetActive(!high);
        if (!high) txtScore->SetText(text);
    }
}

void MyGridItemViewsHolder::Show(std::shared_ptr<Engine::Texture2D> texture) {
    shown = std::move(texture);
    // A card only draws its picture: the decoded copy goes once the picture is on the GPU.
    if (shown && shown->isReadable()) shown->Apply(false, true);
    if (imgPhoto) imgPhoto->SetTexture(shown);
    if (!rectTransPhoto || !shown || shown->width() <= 0) return;
    const float aspect = static_cast<float>(shown->height()) / static_cast<float>(shown->width());
    const bool portrait = aspect >= kPortraitAspect;
    rectTransPhoto->SetSizeDelta(portrait ? kPortraitSize : kWideSize);
    rectTransPhoto->SetAnchoredPosition(portrait ? kPortraitPos : Engine::Vector2{0, 0});
}

// ---- the grid ------------------------------------------------------------------------------------

void GalleryGridAdapter::Describe(Engine::TypeBuilder<GalleryGridAdapter>& t) {
    t.Base<Engine::RecyclingGridView>();
}

std::unique_ptr<Engine::CellViewsHolder> GalleryGridAdapter::CreateViewsHolder() {
    return std::make_unique<MyGridItemViewsHolder>();
}

void GalleryGridAdapter::InitAdapter() {
    if (!initialized()) Initialize();
    const std::optional<std::string> folder = GameRoot::GetFolderInPersist(GalleryModel::GalleryFolderName);
    allFiles = folder ? GalleryListing::ListFiles(*folder) : std::vector<std::string>{};
    if (!folder) Engine::Log::Error(kModule, "the gallery folder cannot be had: an empty gallery");
    SetItems(GalleryListing::Items(allFiles));
}

void GalleryGridAdapter::OnRelease() {
    ClearItems();
    Refresh();
    allFiles.clear();
}

void GalleryGridAdapter::UpdateCellViewsHolder(Engine::CellViewsHolder& base) {
    auto& cell = static_cast<MyGridItemViewsHolder&>(base);
    if (cell.itemIndex < 0 || cell.itemIndex >= static_cast<int>(items().size())) return;
    const MyGridItemModel& item = items()[static_cast<size_t>(cell.itemIndex)];
    const std::string photoAddress = Util::ToAdaptPlatform(item.maxImagePath);
    const bool hasThumbnail =
        std::find(allFiles.begin(), allFiles.end(), item.minImagePath) != allFiles.end();
    cell.maxImgPath = photoAddress;
    if (cell.btn) {
        cell.btn->onClick.RemoveAllListeners();
        Engine::Ref<GalleryGridAdapter> self(this);
        ObjectExtension::BindEvent(cell.btn, [self, photoAddress] {
            if (self) self->OpenPhoto(photoAddress);
        });
    }
    StartRoutine(FillCell(&cell, cell.bindToken, hasThumbnail ? item.minImagePath : item.maxImagePath,
                          FileNameOf(item.maxImagePath)));
}

Engine::Routine GalleryGridAdapter::FillCell(MyGridItemViewsHolder* cell, uint64_t token,
                                             std::string loadPath, std::string photoName) {
    auto request = Engine::ImageFile::LoadAsync(loadPath, kMaxPictureBytes);
    co_await request;
    // The grid owns its cells for as long as this routine can run (both end with the grid).
    if (!cell->IsBoundTo(token)) co_return;  // rebound meanwhile: the late picture is dropped
    if (!request->texture()) {
        Engine::Log::Error(kModule, Engine::Log::Cat(photoName, ": ", request->error()));
        co_return;
    }
    cell->Show(request->texture());
    cell->SetMatchRate(Engine::Prefs::GetInt(GalleryModel::ScoreKeyOf(photoName), 100));
}

void GalleryGridAdapter::OpenPhoto(const std::string& photoAddress) {
    StartRoutine(LoadFullPhoto(photoAddress));
}

Engine::Routine GalleryGridAdapter::LoadFullPhoto(std::string photoAddress) {
    auto request = Engine::ImageFile::LoadAsync(PathOf(photoAddress), kMaxPictureBytes);
    co_await request;
    if (!request->texture()) {
        Engine::Log::Error(kModule, Engine::Log::Cat(FileNameOf(photoAddress), ": ", request->error()));
        co_return;
    }
    Core::EventMgr::Ins().Notify(Core::EGallery::OnImgCardClick,
                                 Core::EventMsg::Of(request->texture(), photoAddress));
}

// ---- the screen ----------------------------------------------------------------------------------

void GalleryUI::Describe(Engine::TypeBuilder<GalleryUI>& t) {
    t.Base<Core::Base::UI::BaseUI>()
        .Field("mainAdapter", &GalleryUI::mainAdapter)
        .Field("panel", &GalleryUI::panel)
        .Field("btnReturn", &GalleryUI::btnReturn)
        .Field("imageViewer", &GalleryUI::imageViewer);
}

void GalleryUI::OnInit() {
    BaseUI::OnInit();
    SetIsCache(false);
    if (imageViewer) imageViewer->OnInit();
    if (btnReturn) ObjectExtension::BindEvent(btnReturn.Get(), [this] { CloseSelf(); });
}

void GalleryUI::OnOpen(const Core::Base::UI::UIArgs& args) {
    // Opened again while it slides out: the close is called off and the gallery stays.
    if (slide_) slide_->Kill();
    closing_ = false;
    BaseUI::OnOpen(args);
    if (panel) {
        panel->SetAnchoredPosition({kHiddenX, 0});
        slide_ = Engine::Tweens::AnchorPos(panel.Get(), {0, 0}, kSlideSeconds)->SetTarget(this);
    }
    if (mainAdapter) mainAdapter->InitAdapter();
    ScreenLinks::InvokeAndroidMethod("showGalleryNative", {std::vector<std::string>{}});
}

void GalleryUI::OnClose() {
    if (closing_) return;
    closing_ = true;
    ScreenLinks::InvokeAndroidMethod("hideGalleryNative", {std::vector<std::string>{}});
    if (slide_) slide_->Kill();
    auto finish = [self = Engine::Ref<GalleryUI>(this)] {
        if (!self || !self->closing_) return;
        self->closing_ = false;
        if (self->mainAdapter) self->mainAdapter->OnRelease();
        self->BaseUI::OnClose();
    };
    if (!panel) {
        finish();
        return;
    }
    slide_ = Engine::Tweens::AnchorPos(panel.Get(), {kHiddenX, 0}, kSlideSeconds)
                 ->SetTarget(this)
                 ->OnComplete(finish);
}

void GalleryUI::InstallLinks() {
    ScreenLinks::hooks().openGalleryUI = [] {
        if (auto* mgr = Core::Mgrs::UIMgr::Ins()) mgr->OnOpen<GalleryUI>();
    };
}

ENGINE_ON_LOAD {
    GalleryUI::InstallLinks();
}
