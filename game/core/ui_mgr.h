#pragma once
// Core::Mgrs::UIMgr: the screen manager, a scene singleton. It makes every screen from its
// registered template on first open (as the last child of the UI canvas, so it draws above the
// screens made before it), keeps the screens that exist in creation order, and opens, finds
// and closes them by their exact type (a subclass of T is not a T here).
//
//   OnInit()          registers the 24 templates (the template fields below, by ScreenType);
//                     run once by the start-up before any screen is opened
//   OnOpen<T>(args)   the existing T, else a new one (OnInit right after it is made); then its
//                     OnOpen(args), also when it is already shown. Returns it.
//   GetUI<T>()        the existing T, shown or hidden; nullptr when never made or destroyed
//   OnClose<T>()      the T's OnClose, only when it exists and is shown
//
// A screen made once keeps its place among the canvas's children: reopening does not bring it
// forward, so draw order follows the order of first creation.
//
// Templates: each field holds the packaged path of a prefab whose root carries the screen
// component ("Prefabs/UI/SettingUI" -> Prefabs/UI/SettingUI.json); it is read on the screen's
// first open and kept. SetTemplate puts a template made in code in place of a path; OnInit
// keeps it only for a type whose field is empty.
// Faults are logged and skipped, never fatal: opening a type with no template (not
// registered, an empty path, a file that is missing or broken), a template whose root carries
// no screen of exactly that type, no UI canvas — each writes one "UIMgr: " error line and
// OnOpen returns nullptr. An exception from a screen's OnInit / OnOpen / OnClose is logged and
// the call returns normally. Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "game/core/base_ui.h"
#include "game/core/screen_type.h"
#include "game/core/ui_args.h"
#include "game/core/zu_single_mono.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/io/resources.h"
#include "engine/render/sprite_atlas.h"

namespace Engine {
class Prefab;
class SceneObject;
class Transform;
template <class C>
class TypeBuilder;
}  // namespace Engine

namespace Core::Mgrs {

class UIMgr : public ZuSingleMono<UIMgr> {
  public:
    using BaseUI = Core::Base::UI::BaseUI;
    using UIArgs = Core::Base::UI::UIArgs;

    // The start page the player sees until the home screen opens (the home screen hides it).
    Engine::Ref<Engine::SceneObject> startPage;
    // The canvas screens are made under when no canvas provider is installed (scene value).
    Engine::Ref<Engine::Transform> uiCanvas;

    // Template fields, one per screen type, in registration order (scene values: packaged
    // prefab paths; "" = no template).
    std::string homePageStartCharSel, homePageUI, galleryUI, mainUI, toolSelectPanel, stepSelectPanel,
        selectCharUI, captureUI, quitGameUI, _diyWindowUIUI, loadingUI, unlockUI, singleBtnPopupUI, tipsMgrUI,
        notificationMgrUI, settingUI, guidePanelUI, taskUI, levelFinishUI, roleFinishUI, stepsDescriptionUI,
        updateUI, holidayUI, contactWeUI;

    struct Template {
        std::string path;                        // packaged prefab path ("" when made in code)
        std::shared_ptr<Engine::Prefab> prefab;  // read on first use, then kept
    };
    // Screen type -> its template, filled by OnInit.
    std::map<ScreenType, Template> uiDic;
    // The screens that exist, in creation order.
    std::vector<Engine::Ref<BaseUI>> inMemoryUI;
    // Background atlas loads started by Prewarm, by the screen they are for.
    std::map<ScreenType, std::vector<std::shared_ptr<Engine::ResourceRequest<Engine::SpriteAtlas>>>>
        prewarmed;

    void OnInit();

    template <class T>
    T* OnOpen(const UIArgs& args = {}) {
        static_assert(std::is_base_of_v<BaseUI, T>, "screens derive from BaseUI");
        T* ui = GetUI<T>();
        if (!ui) ui = static_cast<T*>(Create(T::kScreenType, typeid(T)));
        if (!ui) return nullptr;
        Open(ui, args);
        return ui;
    }
    template <class T>
    T* GetUI() {
        return static_cast<T*>(Find(typeid(T)));
    }
    template <class T>
    void OnClose() {
        Close(GetUI<T>());
    }

    // The same by registered type, for callers that cannot name the screen's class.
    BaseUI* GetUI(ScreenType type);
    void OnClose(ScreenType type);

    // Drops a screen from inMemoryUI (BaseUI::OnClose of a screen that is not kept).
    void MemoryListRemoveItem(BaseUI* screen);

    // Starts loading in the background the packaged atlases `type`'s template names, and the
    // atlases `moreAtlases` ("SpriteAtlas/GuideImage") its screen asks for in code, so that
    // making the screen later does not decode them in that frame; a screen not made yet has its
    // template read and built in the background too (as ReadTemplatesAhead). Called a screen
    // ahead; the loads are held until the screen is made. A screen already made and hidden has the pages
    // on request of its template held (and decoded in the background) until it opens.
    void Prewarm(ScreenType type, const std::vector<std::string>& moreAtlases = {});
    // Lets go of what Prewarm started for `type` (its loads and the pages it holds ahead), for a
    // screen that will not show after all: what it would show is loaded again when it is made.
    void DropPrewarm(ScreenType type);
    // A prewarm for `type` is held (its screen has not taken it, nor DropPrewarm let it go).
    bool Prewarming(ScreenType type) const;
    // Everything the prewarm for `type` started has arrived: its loads done, its pages decoded and
    // on the GPU (true when nothing was started).
    bool PrewarmArrived(ScreenType type) const;
    // The same before the game scene (and so any manager) exists, from the screen's default
    // template: the splash starts the home page's art so that the home's first frame finds it
    // decoded and on the GPU. `alsoTemplates` are the templates and scene files made on the way
    // to the screen ("Prefabs/UI/StartPage", "Scenes/Story/Story"); their atlases load too. All
    // are held until the screen is made (or ReleaseAheadLoads).
    static void PrewarmAhead(ScreenType type, const std::vector<std::string>& alsoTemplates = {});
    // Reads and builds the templates at `paths` in the background before any manager exists
    // (the build runs early in a later frame), for the screens the game's first frame makes:
    // that frame then copies them in instead of parsing their files. Each is held until a screen
    // is made from it, the rest (a template a screen reads in code) until `type`'s screen is made.
    static void ReadTemplatesAhead(ScreenType type, const std::vector<std::string>& paths);
    // Every load PrewarmAhead and ReadTemplatesAhead started has finished (decoded and sent to
    // the GPU, built); true when none was started.
    static bool AheadLoadsDone();
    // The load PrewarmAhead started for the atlas at `path`, or nullptr.
    static std::shared_ptr<Engine::ResourceRequest<Engine::SpriteAtlas>> AheadLoad(const std::string& path);
    // Lets go of every hold the prewarms keep, those an opened screen still lets go of included.
    static void ReleaseAheadLoads();
    // Holds of opened screens not let go yet: once a screen opens, a prewarm hold that is the last
    // on its pages goes in a later frame, one atlas a frame, so that the opening frame does not
    // free them all; a hold the screen shares goes in the opening frame.
    static size_t HoldsLettingGo();

    // A template made in code for `type` (tests, development tools); replaces the path.
    void SetTemplate(ScreenType type, std::shared_ptr<Engine::Prefab> prefab);
    // The field holding `type`'s template path.
    std::string& TemplateField(ScreenType type);

    // Where screens are made. The makeover controller installs its UI canvas here; without a
    // provider (or when it answers nullptr) the uiCanvas field is used.
    using CanvasProvider = std::function<Engine::Transform*()>;
    static void SetCanvasProvider(CanvasProvider provider);
    Engine::Transform* CanvasRoot() const;

    static void Describe(Engine::TypeBuilder<UIMgr>& t);

  private:
    BaseUI* Find(const std::type_info& type);
    BaseUI* Create(ScreenType type, const std::type_info& cls);
    void Open(BaseUI* ui, const UIArgs& args);
    void Close(BaseUI* ui);
    void Prune();
    std::shared_ptr<Engine::Prefab> LoadTemplate(ScreenType type);
    // Reads `type`'s template at `path` ahead once the prewarm's atlases have arrived (built before
    // them, its pictures would be looked up and decoded in the frame that builds it); nothing when
    // the screen is made or the prewarm dropped first.
    Engine::Routine ReadTemplateOnceArrived(ScreenType type, std::string path);
    std::set<ScreenType> templatesAhead_;  // prewarms whose template is to be read ahead
};

}  // namespace Core::Mgrs
