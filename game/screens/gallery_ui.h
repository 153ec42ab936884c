#pragma once
// GalleryUI: every photo the player has taken, newest first, as a scrolling grid of cards with
// each photo's match score; a tapped card opens the photo in the image viewer (save to the
// album, share). Opened from the home screen and the character result (through ScreenLinks'
// openGalleryUI, which this screen installs). Not cached: destroyed on close, rebuilt on open.
//
// Template: "Prefabs/UI/GalleryUI". `panel` slides in from x = 2200 in 0.5 s on open and back
// out on close (opening again while it slides out cancels the close). The host is told
// "showGalleryNative" / "hideGalleryNative" (an empty string list each).
//
// While the panel rests, its margins are all that shows of the screens beneath (the home or the
// result) and of the veil "Dim" over them, and nothing moves there: once the slide-in ends they
// are drawn once, veil and the panel's own background included, into a still shown as the panel's
// first child, under its title, button and grid (VeilStill), and a frame after
// that the page holds of the screens beneath are turned off, so their art holds no pixels under
// the gallery. Closing brings their art back first, decoded in the background (the panel stays
// until it is in, kBeneathWaitSeconds at most, then it is decoded in place), then the still goes
// and the panel slides out over the screens drawn live. A gallery switched off gives their holds
// back at once.
//
// Cards (GalleryGridAdapter over the recycling grid): children "MaskPhoto/imgPhoto",
// "MaskPhoto/Score/txtScore", "MaskPhoto/Score/txtHighScore" and the button "MaskPhoto". A card
// shows the thumbnail when the folder holds it, else the photo, read from the local file with a
// size cap (never fetched as a URL); a picture that arrives after its card was bound to another
// photo is dropped. The score is "PhotoScore_<file name>" (default 100): below 85 "<n>%" in the
// ordinary text, 85 and more in the high-score text. A portrait picture (height / width >= 1.5)
// fills 366.25 x 591.6 at (0, -30); a wider one 366.25 x 426.7 at (0, 0). Main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/anim/tween.h"
#include "engine/core/routine.h"
#include "engine/ui/recycling_grid_view.h"
#include "engine/ui/scroll_rect.h"
#include "game/core/base_ui.h"
#include "game/screens/gallery_listing.h"
#include "game/screens/veil_still.h"

namespace Engine {
class AtlasPagesHold;
class Button;
class RawImage;
class RectTransform;
class SpriteAtlas;
class Text;
class Texture2D;
template <class C>
class TypeBuilder;
}  // namespace Engine

namespace VivoZa::Scripts::UI::GalleryUI {
class ImageViewer;
}

class MyGridItemViewsHolder : public Engine::CellViewsHolder {
  public:
    Engine::RectTransform* rectTransPhoto = nullptr;
    Engine::RawImage* imgPhoto = nullptr;
    Engine::Text* txtScore = nullptr;
    Engine::Text* txtHighScore = nullptr;
    Engine::Button* btn = nullptr;
    std::string maxImgPath;  // the photo's "file://" address
    std::shared_ptr<Engine::Texture2D> shown;

    void CollectViews() override;
    void SetMatchRate(int value);
    // Shows `texture`, dropping the one shown before, and lays the photo out by its shape.
    void Show(std::shared_ptr<Engine::Texture2D> texture);
};

class GalleryGridAdapter : public Engine::ListGridView<VivoZa::Scripts::UI::MyGridItemModel> {
  public:
    // The largest picture file a card or the viewer reads.
    static constexpr size_t kMaxPictureBytes = 16u << 20;

    std::vector<std::string> allFiles;  // every file in the gallery folder

    void InitAdapter();
    void OnRelease();
    // A card was tapped: its full photo goes to the viewer (EGallery::OnImgCardClick).
    void OpenPhoto(const std::string& photoAddress);

    static void Describe(Engine::TypeBuilder<GalleryGridAdapter>& t);

  protected:
    std::unique_ptr<Engine::CellViewsHolder> CreateViewsHolder() override;
    void UpdateCellViewsHolder(Engine::CellViewsHolder& cell) override;

  private:
    Engine::Routine FillCell(MyGridItemViewsHolder* cell, uint64_t token, std::string loadPath,
                             std::string photoName);
    Engine::Routine LoadFullPhoto(std::string photoAddress);
};

class GalleryUI : public Core::Base::UI::BaseUI {
  public:
    static constexpr Core::ScreenType kScreenType = Core::ScreenType::GalleryUI;
    static constexpr float kSlideSeconds = 0.5f;
    static constexpr float kHiddenX = 2200.0f;
    // The longest a close waits for the art of the screens beneath.
    static constexpr float kBeneathWaitSeconds = 0.5f;

    Engine::Ref<GalleryGridAdapter> mainAdapter;
    Engine::Ref<Engine::RectTransform> panel;
    Engine::Ref<Engine::Button> btnReturn;
    Engine::Ref<VivoZa::Scripts::UI::GalleryUI::ImageViewer> imageViewer;

    void OnInit() override;
    void OnOpen(const Core::Base::UI::UIArgs& args) override;
    void OnClose() override;
    void OnDisable() override;
    bool closing() const { return closing_; }
    // The screens beneath are shown by the still, their page holds off.
    bool stillShown() const { return backdrop_.shown(); }
    bool beneathLetGo() const { return !beneathHolds_.empty(); }

    // Fills ScreenLinks' openGalleryUI (done at load; tests call it again).
    static void InstallLinks();
    static void Describe(Engine::TypeBuilder<GalleryUI>& t);

  private:
    void OnPanelIn();
    Engine::Routine LetGoBeneath(int resting);
    Engine::Routine SlideOutOnceBeneathIsBack(int closing);
    void SlideOut();
    void TakeBackBeneath();
    void ReleaseBeneathAhead();
    Engine::Ref<Engine::Tween> slide_;
    bool closing_ = false;
    int moves_ = 0;  // opens and closes so far: a wait belongs to the move that started it
    VeilStill backdrop_;
    std::vector<Engine::Ref<Engine::AtlasPagesHold>> beneathHolds_;   // turned off under the still
    std::vector<std::shared_ptr<Engine::SpriteAtlas>> beneathAhead_;  // decoding for the way back
};
