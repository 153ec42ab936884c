/*
 * Fills a recycling grid with the photos of the gallery folder and slides the panel that carries
 * it in and out. Opening lists the folder; a bound card then loads its picture in a routine, and a
 * tap loads the full photo and announces it through the event manager. Meanwhile the screen swaps
 * what lies beneath it for a still, and its waiting routines compare the move counter with the
 * value they started with, so an open or close in between ends them. Page holds are turned on
 * again before the still is dropped.
 */
#include "game/screens/gallery_ui.h"

#include <algorithm>

#include "engine/anim/tween.h"
#include "engine/anim/ui_tweens.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/static_init.h"
#include "engine/core/time.h"
#include "engine/io/prefs.h"
#include "engine/render/atlas_pages_hold.h"
#include "engine/render/sprite_atlas.h"
#include "engine/render/image_file.h"
#include "engine/render/texture2d.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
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
    // Both come from the same child: the transform sizes and places the picture, the image draws
    // it.
    rectTransPhoto = Find<Engine::RectTransform>("MaskPhoto/imgPhoto");
    imgPhoto = Find<Engine::RawImage>("MaskPhoto/imgPhoto");
    txtScore = Find<Engine::Text>("MaskPhoto/Score/txtScore");
    txtHighScore = Find<Engine::Text>("MaskPhoto/Score/txtHighScore");
    btn = Find<Engine::Button>("MaskPhoto");
}

void MyGridItemViewsHolder::SetMatchRate(int value) {
    // The two texts are switched as a pair because a recycled card may still show the other one
    // from its previous photo. The hidden text keeps its old string.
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
    // Without a texture the layout stays as it was, and the width test keeps the division below
    // from dividing by zero.
    if (!rectTransPhoto || !shown || shown->width() <= 0) return;
    // A picture of 1080 x 1920 gives 1.78 and is laid out as a portrait; 1000 x 1400 gives 1.4 and
    // gets the wide frame.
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
    // The grid is initialised once, but the folder is read on each call, so photos stored since
    // the last one appear.
    if (!initialized()) Initialize();
    const std::optional<std::string> folder = GameRoot::GetFolderInPersist(GalleryModel::GalleryFolderName);
    // The file list has to be in place before SetItems, because binding a card searches it for the
    // thumbnail.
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
    // Existence is judged from the listing taken in InitAdapter, so binding costs a search in
    // memory and no disk access. A thumbnail written later is not noticed until the folder is
    // listed again.
    const bool hasThumbnail =
        std::find(allFiles.begin(), allFiles.end(), item.minImagePath) != allFiles.end();
    cell.maxImgPath = photoAddress;
    if (cell.btn) {
        // A recycled card still carries the listener of its previous photo; without the removal
        // one tap would open both.
        cell.btn->onClick.RemoveAllListeners();
        Engine::Ref<GalleryGridAdapter> self(this);
        ObjectExtension::BindEvent(cell.btn, [self, photoAddress] {
            if (self) self->OpenPhoto(photoAddress);
        });
    }
    // The token is taken now and travels with the routine. The name passed is the full photo's
    // even when the thumbnail is loaded, because the score is stored under it.
    StartRoutine(FillCell(&cell, cell.bindToken, hasThumbnail ? item.minImagePath : item.maxImagePath,
                          FileNameOf(item.maxImagePath)));
}

// The strings are taken by value because the routine runs on after the call that started it;
// references would dangle past the wait.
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
    // Clearing the flag makes a late finish of the old slide do nothing, and the raised count ends
    // a routine that still waits to slide out.
    closing_ = false;
    ++moves_;
    // The panel slides in again over the screens beneath drawn live.
    TakeBackBeneath();
    backdrop_.Drop();
    BaseUI::OnOpen(args);
    if (panel) {
        // The panel starts from the hidden position even when a close was cancelled half-way.
        panel->SetAnchoredPosition({kHiddenX, 0});
        Engine::Ref<GalleryUI> self(this);
        slide_ = Engine::Tweens::AnchorPos(panel.Get(), {0, 0}, kSlideSeconds)
                     ->SetTarget(this)
                     ->OnComplete([self] {
                         if (self) self->OnPanelIn();
                     });
    }
    if (mainAdapter) mainAdapter->InitAdapter();
    ScreenLinks::InvokeAndroidMethod("showGalleryNative", {std::vector<std::string>{}});
}

void GalleryUI::OnPanelIn() {
    // A slide-in that ends after a close began must not put up a still, and one already shown is
    // kept.
    if (closing_ || backdrop_.shown()) return;
    // The panel's own background rests too: it goes into the still with the veil, and a frame
    // draws the still and the grid where it blended the whole panel over it.
    auto* veil = panel ? panel->sceneObject()->Get<Engine::Image>() : nullptr;
    // If no still can be shown the page holds stay on, since the screens beneath are then drawn
    // live and need their art.
    if (!veil || !backdrop_.Show(*veil, "BackdropStill")) return;
    StartRoutine(LetGoBeneath(moves_));
}

// A frame after the still shows: freeing the pages is not added to the frame that drew it.
Engine::Routine GalleryUI::LetGoBeneath(int resting) {
    co_await Engine::Wait::Frame();
    // The frame's wait may have let in a close or a new opening, which both raise the count, or a
    // disable, which drops the still. Freeing art then would take it from screens that are being
    // drawn.
    if (closing_ || moves_ != resting || !backdrop_.shown()) co_return;
    Core::Mgrs::UIMgr* mgr = Core::Mgrs::UIMgr::Ins();
    if (!mgr) co_return;
    const Engine::Transform* parent = transform()->parent();
    // Screens under one parent draw in child order, so one with a higher index lies above the
    // gallery and must keep its art.
    const int mine = transform()->GetSiblingIndex();
    for (const auto& screen : mgr->inMemoryUI) {
        BaseUI* beneath = screen.Get();
        if (!beneath || beneath == this || !beneath->activeSelf() ||
            beneath->transform()->parent() != parent || beneath->transform()->GetSiblingIndex() > mine)
            continue;
        // A screen on a canvas of its own (the banner, the toasts) may draw above the gallery.
        if (beneath->sceneObject()->Get<Engine::Canvas>()) continue;
        auto* hold = beneath->sceneObject()->Get<Engine::AtlasPagesHold>();
        // A hold that is already off is not recorded, so the way back does not turn on one that
        // was switched off elsewhere.
        if (!hold || !hold->enabled()) continue;
        hold->SetEnabled(false);
        beneathHolds_.emplace_back(hold);
    }
    ReleaseBeneathAhead();  // a close called off had them decoding
}

void GalleryUI::OnClose() {
    // A second close during the wait or the slide is ignored; otherwise the host would be told
    // twice and another slide would start.
    if (closing_) return;
    closing_ = true;
    ++moves_;
    ScreenLinks::InvokeAndroidMethod("hideGalleryNative", {std::vector<std::string>{}});
    if (slide_) slide_->Kill();
    // With no hold turned off the art beneath is still in place and there is nothing to wait for.
    // This is so when the close comes before the slide-in has ended.
    if (beneathHolds_.empty()) {
        SlideOut();
        return;
    }
    if (beneathAhead_.empty())
        for (const auto& hold : beneathHolds_)
            if (const Engine::AtlasPagesHold* h = hold.Get())
                for (const auto& atlas : h->atlases()) {
                    // Each of these calls is matched by one entry in the list, and
                    // ReleaseBeneathAhead releases once per entry. An atlas shared by two holds is
                    // therefore entered and released twice.
                    atlas->HoldPagesAhead();
                    beneathAhead_.push_back(atlas);
                }
    StartRoutine(SlideOutOnceBeneathIsBack(moves_));
}

Engine::Routine GalleryUI::SlideOutOnceBeneathIsBack(int closing) {
    // The deadline bounds how long the panel can stay after the player asked to leave, even if a
    // page is still loading.
    const double until = Engine::Time::realtimeSinceStartup() + kBeneathWaitSeconds;
    // A null page counts as ready. If nothing is loading, the loop below ends before its first
    // wait and the slide starts without losing a frame.
    auto back = [this] {
        for (const auto& atlas : beneathAhead_)
            for (const auto& page : atlas->pages())
                if (page && page->isLoading()) return false;
        return true;
    };
    while (!back() && Engine::Time::realtimeSinceStartup() < until) {
        co_await Engine::Wait::Frame();
        if (!closing_ || moves_ != closing) co_return;  // opened again meanwhile
    }
    SlideOut();
}

void GalleryUI::SlideOut() {
    TakeBackBeneath();
    backdrop_.Drop();
    // Runs when the slide ends, or at once when there is no panel. It tests the flag because an
    // opening in between clears it, and then the grid and the screen must stay.
    auto finish = [self = Engine::Ref<GalleryUI>(this)] {
        if (!self || !self->closing_) return;
        self->closing_ = false;
        if (self->mainAdapter) self->mainAdapter->OnRelease();
        // This comes last because the screen is not cached and closing it destroys it; the grid
        // has to be emptied before.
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

void GalleryUI::TakeBackBeneath() {
    // A page whose decode has not arrived is decoded here, in place: nothing draws the white fallback.
    for (const auto& hold : beneathHolds_)
        if (Engine::AtlasPagesHold* h = hold.Get()) h->SetEnabled(true);
    beneathHolds_.clear();
    // The early holds are released after the screens' own holds are on again, so the decoded pages
    // are wanted throughout and are not freed in between.
    ReleaseBeneathAhead();
}

void GalleryUI::ReleaseBeneathAhead() {
    for (auto& atlas : beneathAhead_) atlas->ReleasePages();
    beneathAhead_.clear();
}

// This may follow a SlideOut that has already done the same; both lists are then empty, so giving
// back again changes nothing.
void GalleryUI::OnDisable() {
    TakeBackBeneath();
    backdrop_.Drop();
}

void GalleryUI::InstallLinks() {
    // The manager is looked up when the hook is called and not when it is installed, because
    // installing happens at load. Without a manager the call does nothing.
    ScreenLinks::hooks().openGalleryUI = [] {
        if (auto* mgr = Core::Mgrs::UIMgr::Ins()) mgr->OnOpen<GalleryUI>();
    };
}

ENGINE_ON_LOAD {
    GalleryUI::InstallLinks();
}
