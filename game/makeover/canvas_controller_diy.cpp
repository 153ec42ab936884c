// The makeover controller's DIY mode: a DIY character from a roster of its own, the steps of
// level 0 of her plan done in any order from the DIY step strip, and the DIY record kept after
// every finished step so that a game left (or killed) resumes with its finished steps on the face.
#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/io/prefs.h"
#include "engine/io/resources.h"
#include "engine/serial/instantiate.h"
#include "engine/serial/prefab.h"
#include "game/core/char_res_data.h"
#include "game/core/character_desc_model.h"
#include "game/core/config_mgr.h"
#include "game/core/links/makeover_links.h"
#include "game/core/links/screen_links.h"
#include "game/core/res_mgr.h"
#include "game/core/ui_mgr.h"
#include "game/makeover/canvas_controller.h"
#include "game/makeover/progress_record.h"
#include "game/makeover/role_bg_control.h"
#include "game/makeover/step_select_panel.h"
#include "game/makeover/target_layer.h"
#include "engine/render/sprite_renderer.h"
#include "game/makeover/target_layer.h"

using Engine::Log::Cat;
using HudControl = MakeoverLinks::HudControl;

namespace {

// Puts a DIY character on the stage, either picked by roster index or taken from the saved record,
// and keeps that record in the preferences. Both ways in set curDIYCharacterIndex and go through
// LoadDIYCharacter, which clears the stage and asks ResMgr for her; its callback
// OnDIYCharacterLoaded builds her, restores finished steps, picks the current step and starts the
// game. curDIYCharacterIndex and curDIYToolIndex are the state shared with DIYSaveProgress and
// DeleteToolData, which rewrite the record from them. The indexes must therefore be set before a
// save or a load, and the load's callback may run before the load call returns.
constexpr const char* kModule = "CanvasController";

const std::vector<VivoZa::Scripts::Model::RoleAdConfigModel>& DiyRoster() {
    return Core::Mgrs::ConfigMgr::Ins().roleDIYAdConfigList;
}

// Save follows the write directly, so a record does not wait for some later save of the
// preferences.
void StoreRecord(const std::string& record) {
    Engine::Prefs::SetString(CanvasController::diyprogress_key, record);
    Engine::Prefs::Save();
}

}  // namespace

namespace {

// Looks once a frame until the loading screen is absent or inactive. The references are taken by
// value because they must outlive the caller across each wait, and both are tested again after
// every wait: a controller that is gone, a mode that is no longer DIY or another character on the
// stage ends the routine without prewarming.
Engine::Routine PrewarmGuideAfterOverlay(Engine::Ref<CanvasController> self,
                                         Engine::Ref<Engine::SceneObject> level) {
    for (;;) {
        co_await Engine::Wait::Frame();
        if (!self || !self->isDIY || self->curDIYLevel.Get() != level.Get()) co_return;  // she has gone
        Core::Mgrs::UIMgr* mgr = Core::Mgrs::UIMgr::Ins();
        if (!mgr) co_return;
        const Core::Base::UI::BaseUI* loading = mgr->GetUI(Core::ScreenType::LoadingUI);
        if (!loading || !loading->activeSelf()) break;
    }
    // The manager needs no second null test: the loop breaks only after finding it in this same
    // frame, with no wait in between.
    const Core::Base::UI::BaseUI* guide = Core::Mgrs::UIMgr::Ins()->GetUI(Core::ScreenType::GuidePanelUI);
    if (!guide || !guide->activeSelf())
        MakeoverLinks::PrewarmGuidePanel();  // open already: it has its pictures
}

}  // namespace

// The hooks hold no controller. Each call looks up the current one, so a hook called while there
// is none does nothing.
void CanvasController::InstallDIYLinks() {
    auto fromIndex = [](int index) {
        if (CanvasController* c = CanvasController::Ins()) c->LoadDIYCharacterFromIndex(index);
    };
    MakeoverLinks::hooks().loadDIYCharacterFromIndex = fromIndex;
    ScreenLinks::hooks().loadDIYCharacterFromIndex = fromIndex;
    ScreenLinks::hooks().loadDIYProgress = [] {
        if (CanvasController* c = CanvasController::Ins()) c->LoadDIYProgress();
    };
}

int CanvasController::GetDIYCharCount() const {
    return static_cast<int>(DiyRoster().size());
}

void CanvasController::LoadDIYCharacterFromIndex(int index) {
    const auto& roster = DiyRoster();
    if (roster.empty()) {
        NoteFailure("LoadDIYCharacterFromIndex: the DIY roster is empty: back home");
        OnBackToMain();
        return;
    }
    // The index is tested for below zero before the cast, which would turn it into a huge number.
    // With a roster of 3, indexes 0 to 2 pass, while 3 and -1 both become 0; the empty roster has
    // been turned away above, so 0 is then a valid entry.
    if (index < 0 || static_cast<size_t>(index) >= roster.size()) {
        Engine::Log::Error(kModule, Cat("LoadDIYCharacterFromIndex: DIY character ", index,
                                        " is outside the DIY roster: taken as 0"));
        index = 0;
    }
    // Both indexes are set before DIYSaveProgress because it takes no step or character of its own
    // and reads these members.
    curDIYCharacterIndex = index;
    curDIYToolIndex = 0;
    DIYSaveProgress(true);
    LoadDIYCharacter(roster[static_cast<size_t>(index)].JueseName, std::nullopt);
}

// No record gives character 0 with no steps done, and nothing is written yet. A record that does
// not parse, or that names a character beyond the roster, goes through
// LoadDIYCharacterFromIndex(0), which also rewrites the record. A good one passes its steps on to
// the load.
void CanvasController::LoadDIYProgress() {
    const auto& roster = DiyRoster();
    if (roster.empty()) {
        NoteFailure("LoadDIYProgress: the DIY roster is empty: back home");
        OnBackToMain();
        return;
    }
    const std::string text = Engine::Prefs::GetString(diyprogress_key, "");
    if (text.empty()) {
        curDIYCharacterIndex = 0;
        curDIYToolIndex = 0;
        LoadDIYCharacter(roster.front().JueseName, std::nullopt);
        return;
    }
    std::optional<ProgressRecord::Diy> record = ProgressRecord::ParseDiy(text);
    // The parse result is tested first, so character is read only from a record that exists. The
    // cast makes a negative character huge, so this one comparison refuses it too.
    if (!record || static_cast<size_t>(record->character) >= roster.size()) {
        Engine::Log::Error(kModule,
                           Cat("\"", diyprogress_key, "\" = '", Engine::Log::Excerpt(text),
                               record ? "' names a DIY character outside the DIY roster" : "' does not read",
                               ": a fresh DIY game of DIY character 0"));
        LoadDIYCharacterFromIndex(0);
        return;
    }
    if (record->skipped > 0)
        Engine::Log::Warning(kModule, Cat("\"", diyprogress_key, "\": ", record->skipped,
                                          " step(s) that are no step index skipped"));
    curDIYCharacterIndex = record->character;
    LoadDIYCharacter(roster[static_cast<size_t>(record->character)].JueseName, record->steps);
}

// An empty optional means a fresh game with nothing to restore; a list holds the step indexes to
// put back on her.
void CanvasController::LoadDIYCharacter(const std::string& charName,
                                        std::optional<std::vector<int>> toolDoneIndexs) {
    // 1., 2.
    ClearStage();
    Engine::Resources::UnloadUnusedAssets();
    curCharacterName = charName;  // no "_finished" key in DIY mode
    KeepToolsAtlas();
    KeepStudio();
    // A DIY game has no chat: what the home read ahead for one goes.
    if (auto* mgr = Core::Mgrs::UIMgr::Ins()) mgr->DropPrewarm(Core::ScreenType::TaskUI);

    // 3.
    ResMgr* loader = ResMgr::Ins();
    if (!loader) {
        FailToHome(Cat("no asset loader to load the DIY character '", charName, "'"));
        return;
    }
    // The callbacks may run after this function has returned, so they hold a reference that can be
    // tested and their own copy of the step list, not a bare pointer or a reference to the
    // argument.
    Engine::Ref<CanvasController> self(this);
    loader->LoadChar(
        charName,
        [self, toolDoneIndexs](const CharResData& data) {
            if (CanvasController* c = self.Get()) c->OnDIYCharacterLoaded(data, toolDoneIndexs);
        },
        [self] {
            if (CanvasController* c = self.Get()) c->OnCharacterLoadFailed();
        });
    // 4., 5. (a packaged character is there at once: the callback above may have run already)
    MakeoverLinks::SetHudControlShown(HudControl::NextToolBtn, false);
    MakeoverLinks::SetHudControlShown(HudControl::LastToolBtn, false);
    MakeoverLinks::SetHudControlShown(HudControl::NextLevelBtn, false);
    MakeoverLinks::RunDIYWindowCallback();
}

void CanvasController::OnDIYCharacterLoaded(const CharResData& data,
                                            const std::optional<std::vector<int>>& toolDoneIndexs) {
    Engine::Transform* stage = curLevelBase.Get();
    if (!stage) {
        FailToHome("the scene has no stage (curLevelBase)");
        return;
    }
    // The three failures up to the template's build leave through FailToHome before curDIYLevel
    // and curCharacterT are changed; where data has arrived on a stage that exists, the loader's
    // copy is cleared first.
    if (!data.charTemplate || !data.charTemplate->isValid() || !data.characterDescModel) {
        if (ResMgr* loader = ResMgr::Ins()) loader->ClearCharData();
        FailToHome(
            Cat("the DIY character '", curCharacterName, "' came without a template or a description"));
        return;
    }
    // 1.
    isDIY = true;
    Engine::SceneObject* character = Engine::Instantiate(*data.charTemplate, stage);
    if (!character) {
        if (ResMgr* loader = ResMgr::Ins()) loader->ClearCharData();
        FailToHome(Cat("the template of the DIY character '", curCharacterName, "' does not build"));
        return;
    }
    character->SetName(curCharacterName);
    curDIYLevel = character;
    curCharacterT = character->transform();
    stage->sceneObject()->SetActive(true);

    // 2.
    charDescModel = data.characterDescModel;
    charDescModel->Init();
    globalLayer->InitTargetLayers();
    globalLayer->UpdateTargetLayers();
    const int count = charDescModel->GetLevelToolCount(0);
    // A plan without steps has to stop here: the clamp below needs an upper bound of at least 0,
    // and there would be no step to start.
    if (count <= 0) {
        NoteFailure(Cat("the DIY plan of '", curCharacterName, "' has no steps: back home"));
        ResMgr::CloseOverlay();
        OnBackToMain();
        return;
    }

    // 3., 4.
    std::vector<int> done;
    if (toolDoneIndexs) {
        // Indexes the plan does not have are logged and dropped, so later code can use done
        // without range checks. With 6 steps, a record of 0, 1 and 7 leaves 0 and 1.
        for (int step : *toolDoneIndexs) {
            if (step >= 0 && step < count)
                done.push_back(step);
            else
                Engine::Log::Warning(kModule, Cat("DIY step ", step, " is outside the plan of '",
                                                  curCharacterName, "': not restored"));
        }
        if (!done.empty()) {
            // The current step becomes the first gap, not the one after the last finished step,
            // since steps may be done in any order: with 0 and 2 done out of 4, it is 1. When all
            // are done there is no gap and the index keeps its value.
            for (int step = 0; step < count; ++step)
                if (std::find(done.begin(), done.end(), step) == done.end()) {
                    curDIYToolIndex = step;
                    break;
                }
            DIYRestoreLayers(done);
        }
    }
    // Keeps the index inside this plan whichever way it was set: with 5 steps, 7 becomes 4.
    curDIYToolIndex = std::clamp(curDIYToolIndex, 0, count - 1);

    // 5., 6.
    MakeoverLinks::EyeFollowInit();
    MakeoverLinks::SetHudControlShown(HudControl::TitleUi, false);
    MakeoverLinks::DiyTitleInitTile(0);
    MakeoverLinks::SetHudControlShown(HudControl::DiyTitleUi, true);
    for (int step : done) MakeoverLinks::DiySetItemFinished(step);
    MakeoverLinks::DiyHilightItem(curDIYToolIndex);

    // 7., 8.
    stage->SetLocalScale({kStageScale, kStageScale, kStageScale});
    Engine::Log::Info(kModule, Cat("DIY character '", curCharacterName, "' (", curDIYCharacterIndex,
                                   ") with ", done.size(), " of ", count, " steps done"));
    StartGame();
    if (!isDIY || !curDIYLevel) return;  // the step could not start: back home already
    using VivoZa::Scripts::UI::RoleBGControl;
    if (RoleBGControl* bg = RoleBGControl::Ins()) bg->RandomRoleBGColor();
    MakeoverLinks::OpenMainUIFlyIn();
    if (auto* mgr = Core::Mgrs::UIMgr::Ins()) mgr->OnOpen<StepSelectPanel>();
    // Her steps' guide is read before the first step, not in its frame; once the load's overlay has
    // gone (it takes every touch until then), so that its pages are not held with the overlay's.
    StartRoutine(PrewarmGuideAfterOverlay(Engine::Ref<CanvasController>(this), curDIYLevel));
}

// Walks the plan and not the list, so finished steps are applied in plan order whatever order they
// were recorded in: a list of 3, 1 applies 1, then 3.
void CanvasController::DIYRestoreLayers(const std::vector<int>& toolDoneIndexs) {
    const std::vector<std::string> steps = charDescModel->GetLevelTools(0);
    for (size_t a = 0; a < steps.size(); ++a)
        if (std::find(toolDoneIndexs.begin(), toolDoneIndexs.end(), static_cast<int>(a)) !=
            toolDoneIndexs.end())
            SetLevelState(steps[a]);
    // The foam stays on her face until the razor wipes it: with the foam done and the razor
    // still to come, she is shown foamed as she was when she left (the razor works on it).
    auto done = [&](const char* tool) {
        // Translates a tool name to its place in the plan and looks that place up in the finished
        // list; a tool the plan lacks counts as not done.
        for (size_t a = 0; a < steps.size(); ++a)
            if (steps[a] == tool && std::find(toolDoneIndexs.begin(), toolDoneIndexs.end(),
                                              static_cast<int>(a)) != toolDoneIndexs.end())
                return true;
        return false;
    };
    TargetLayer* l = globalLayer.get();
    // Runs after the loop so that it has the last word on these two layers. With PaoMo at 0 and
    // GuaDao at 1, a finished list of 0 shows the foam and hides the stubble; a list of 0 and 1
    // leaves both as the loop set them.
    if (l && done("PaoMo") && !done("GuaDao")) {
        if (Engine::SpriteRenderer* foam = l->paomo.Get()) foam->sceneObject()->SetActive(true);
        if (Engine::SpriteRenderer* stubble = l->shenghucha.Get()) stubble->sceneObject()->SetActive(false);
    }
}

// Reads the stored record, lets SaveStep work the current character and step into it, and stores
// the result. LoadDIYCharacterFromIndex passes true for isfirst when a game begins.
void CanvasController::DIYSaveProgress(bool isfirst) {
    const std::string record = Engine::Prefs::GetString(diyprogress_key, "");
    StoreRecord(ProgressRecord::SaveStep(record, curDIYCharacterIndex, curDIYToolIndex, isfirst));
}

// The tool name passed in is ignored: the step reopened is the one at curDIYToolIndex, so that
// index must still point at it when this is called.
void CanvasController::DeleteToolData(const std::string&) {
    if (!isDIY) return;
    const std::string record = Engine::Prefs::GetString(diyprogress_key, "");
    const std::string reopened = ProgressRecord::ReopenStep(record, curDIYToolIndex);
    // The preferences are written only if reopening changed the text.
    if (reopened != record) StoreRecord(reopened);
}
