#pragma once
// ToolSelectPanel: the style strip. A row of icons, one per style variant of the running step,
// that slides up from the bottom of the screen; the player taps one and the opening tool is
// called back with its position in the list it gave. A cached screen (Prefabs/UI/
// ToolSelectPanel), opened through UIMgr with (names, step name, isZhuangShi):
//
//   auto* strip = ToolSelectPanel::Open(names, "KouHong", false, [this](int p) { OnSelect(p); });
//   strip->isCanChangeIcon = false;   // optional: until the tool's arrival is over
//
// Opening: the icons are made from `iconTemplate` under `content`, named "0", "1", ... (their
// position in `names`; that number is what `callback` receives). Main mode: the icons are
// sorted by the task's match level, highest first (a stable sort; equal levels keep their
// order), holiday icons ("hd" in their picture's name) are put right after the matching ones
// when showHoliday is 1, and the icons at sorted positions 1..4 carry the lock badge
// "LockIcon" (a rewarded video unlocks them one by one); DIY mode: no sort, locks by list order.
// Pictures: a plain name -> "<step lower case><position - tyCount>" from the character's icon
// atlas; a name with "ty" (or "hd" while showHoliday is not 0) -> "hd_<step><tyCount-1>" from
// the character's icon atlas, or, in a decoration strip outside DIY mode, the name itself from
// the common atlas "tyIcon" (its packaged copy when the common bundle fails). A picture the
// atlas lacks leaves the icon blank (logged).
//
// Links it provides: MakeoverLinks setToolSelectCanChangeIcon and ModelLinks isDecorationStrip
// (installed at load and again when the strip is made).
//
// Busy lock `isCanChangeIcon`: true on open; a tap sets it false; it is true again 0.35 s
// (decoration) / 1 s (others) after a pick, at once after the offline notice or an unavailable
// video, and at the outcome of a failed, interrupted or unanswered video (services/
// ads_manager.h: each locked-icon video is one request with one outcome).
//
// Pick: the icon is raised (anchored y -170) with its frame (child 0) shown and the last one
// lowered (y -200); the task's temporary score is saved for the icon's name. Tapping a raised
// decoration icon deselects it (its score taken back). If the step's tool is gone (the
// controller's toolParent is empty), the controller's StartGame() re-creates it before the
// callback. Analytics ("ad_triger2" / "ad_diytriger", "ad_show2" / "ad_diyshow") go through
// MakeoverLinks::LogCustomEvent; HUD calls through MakeoverLinks. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/core/base_ui.h"
#include "engine/core/object.h"
#include "engine/core/vector.h"

namespace Engine {
class AudioClip;
class Image;
class RectTransform;
class SceneObject;
class SpriteAtlas;
class Tween;
template <class C>
class TypeBuilder;
}  // namespace Engine

class IconMgrUI;

class ToolSelectPanel : public Core::Base::UI::BaseUI {
  public:
    static constexpr Core::ScreenType kScreenType = Core::ScreenType::ToolSelectPanel;
    static constexpr const char* kIconTemplateName = "IconTemplate";
    static constexpr const char* kCommonIconAtlas = "tyIcon";
    // Local heights of the strip on a canvas 1920 high (kept from the bottom edge on others).
    static constexpr float kHiddenY = -1850;  // after closing
    static constexpr float kEnterY = -1750;   // before sliding up
    static constexpr float kShownY = -1300;   // shown
    static constexpr float kIconLoweredY = -200, kIconRaisedY = -170, kIconRaisedAtLeast = -180;

    // The decoration tool's count of face stickers on the face (ZhuangShiTool.mbzsNum): the
    // strip lowers the oldest sticker icon once it exceeds 3 and counts down on a deselect.
    // It lives here so the decoration tool and the strip share one counter; reset it when a
    // decoration step starts.
    static inline int mbzsNum = 0;

    // ---- template values ----
    Engine::Ref<Engine::SceneObject> iconTemplate;  // child of content named IconTemplate
    Engine::Ref<Engine::RectTransform> content;     // the row the icons are made in
    std::shared_ptr<Engine::AudioClip> sound;       // played when a decoration icon is tapped
    Engine::Ref<Engine::SceneObject> GuideFrame;    // frame the decoration tool copies onto a sticker
    Engine::Ref<Engine::RectTransform> bodyRect;    // the strip's body (sizes the DIY icons)
    Engine::Ref<Engine::Image> imgBg;               // background, shown outside DIY mode
    Engine::Ref<Engine::Image> imgHandle;           // the background's handle, shown with it

    // ---- state ----
    std::function<void(int)> callback;  // set by the opening tool after OnOpen
    Engine::Ref<Engine::Tween> sqUp, sq;
    bool isZhuangShi = false;
    bool isCanChangeIcon = true;
    Engine::Ref<Engine::RectTransform> lastIconRt;
    std::string toolName;
    int tyCount = 0;
    int AllCount = 0;
    Engine::Vector2 iconTemplateSize;
    std::optional<std::vector<std::string>> unlockList;  // stays none
    std::vector<Engine::Ref<IconMgrUI>> allIconObj;      // icons of this opening, in strip order

    // Opens the strip through UIMgr and sets `callback`. nullptr when it cannot be opened.
    static ToolSelectPanel* Open(const std::vector<std::string>& names, const std::string& stepName,
                                 bool isZhuangShi, std::function<void(int)> onPick);
    // The strip when it exists (open or hidden), else nullptr.
    static ToolSelectPanel* Get();
    // Where the character's icon atlas comes from: by default the loaded character's record
    // (ResMgr::charResData().iconSpriteAtlas); tests and tools may hand one in. Empty: default.
    using IconAtlasSource = std::function<std::shared_ptr<Engine::SpriteAtlas>()>;
    static void SetIconAtlasSource(IconAtlasSource source);

    void OnInit() override;
    // args: (std::vector<std::string> names, std::string stepName, bool isZhuangShi)
    void OnOpen(const Core::Base::UI::UIArgs& args) override;
    void OnClose() override;
    void OnDestroy() override;

    void ClearIcons();
    void UnLockAllTool();
    void InitToolAndPos(const std::string& prefix, const std::vector<std::string>& names, bool isZhuangShi,
                        const std::optional<std::vector<std::string>>& unlock);
    void InitToolBtn(const std::vector<std::string>& names, const std::string& prefix,
                     const std::shared_ptr<Engine::SpriteAtlas>& atlas, bool isZhuangShi,
                     const std::optional<std::vector<std::string>>& unlock);
    void CheckMoveUp(const std::string& prefix);

    // The picture's sprite name and whether it comes from the common atlas, for the name at
    // `position` (advances tyCount for universal / holiday names).
    struct Picture {
        std::string sprite;
        bool common = false;
    };
    Picture PictureFor(const std::string& name, int position, const std::string& prefix, bool isZhuangShi,
                       bool diy, int showHoliday);

    static void Describe(Engine::TypeBuilder<ToolSelectPanel>& t);

    static constexpr float kRowPadding = 36, kIconSpacing = 26;
    // A decoration row fits the strip: its icons take the press to drag a sticker out, so the
    // row cannot be scrolled by a drag over them. The side of `count` icons that fills
    // `rowWidth` with kRowPadding at both ends and kIconSpacing between, never larger than `side` nor smaller
    // than kIconFitFloor (a longer row then scrolls by its free ends).
    static constexpr float kIconFitFloor = 140;
    static float FittedIconSide(float rowWidth, int count, float side);

  private:
    void OrderAndLock(bool diy, int showHoliday);
    // Places the icons left to right in strip order and sizes `content` for scrolling.
    void LayOutRow(Engine::Vector2 iconSize);
    uint64_t openSerial_ = 0;  // tells a late timer of an earlier opening to do nothing
};
