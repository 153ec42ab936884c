/*
 * Plays a character's makeover on the stage, from loading the character to leaving for the home
 * screen. LoadCharacterFromIndex picks the level to resume, LoadCharacter clears the stage and
 * asks the loader, and OnCharacterLoaded builds the character and replays the finished levels.
 * After that StartGame creates the tool at the current index, OnFinishTool moves the index on, and
 * LevelEnd leads to the next level. The methods share curCharacterIndex, curLevelIndex and a tool
 * index, with isDIY choosing between the main and the DIY tool index. Failures while loading or
 * starting a tool mostly go through FailToHome, which takes everything down again.
 */
#include "game/makeover/canvas_controller.h"

#include <algorithm>
#include <optional>
#include <array>
#include <cmath>
#include <exception>

#include "game/core/audio_manager.h"
#include "game/core/config_mgr.h"
#include "game/core/game_root.h"
#include "game/core/res_mgr.h"
#include "game/core/ui_mgr.h"
#include "game/core/util.h"
#include "engine/anim/transform_tweens.h"
#include "engine/anim/tween_manager.h"
#include "engine/audio/audio_source.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/io/prefs.h"
#include "engine/io/resources.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/serial/component_registry.h"
#include "engine/serial/instantiate.h"
#include "engine/serial/prefab.h"
#include "game/core/char_res_data.h"
#include "game/core/character_desc_model.h"
#include "game/core/links/makeover_links.h"
#include "game/makeover/look_tables.h"
#include "game/makeover/progress_record.h"
#include "game/makeover/role_bg_control.h"
#include "game/makeover/startup_character.h"
#include "game/makeover/target_layer.h"
#include "game/makeover/tool_base.h"
#include "game/makeover/tools/one_area_paint_tool.h"
#include "game/makeover/tools/tool_kit.h"
#include "game/core/tool_names.h"
#include "game/core/links/model_links.h"
#include "game/core/links/screen_links.h"

ENGINE_COMPONENT(CanvasController, "CanvasController")

using Engine::Log::Cat;
using HudControl = MakeoverLinks::HudControl;

namespace {

constexpr const char* kModule = "CanvasController";

// The tools after which the previous-tool button is not offered: steps that cannot be picked again.
constexpr std::array<std::string_view, 14> kNoReturnTools = {
    "DianDongGuaDao", "FenBing",         "FenCiZhen",          "GuaDao",      "LianGaoGuang", "MeiZhuangDan",
    "NieZi",          "PaoMo",           "RuShuangMianMoTool", "ShuangYanPi", "XiuMei",       "ZheXia",
    "ZheXiaBlender",  "XiuZhengLianXing"};

// An empty name means that no tool has been started yet, so there is nothing to return to.
bool OffersReturn(const std::string& lastTool) {
    if (lastTool.empty()) return false;
    return std::find(kNoReturnTools.begin(), kNoReturnTools.end(), lastTool) == kNoReturnTools.end();
}

// The tolerance absorbs the rounding a tween leaves behind, so a stage that is in place in
// practice is not moved again.
bool Near(float a, float b) {
    return std::fabs(a - b) < 1e-5f;
}
bool Near(Engine::Vector3 a, Engine::Vector3 b) {
    return Near(a.x, b.x) && Near(a.y, b.y) && Near(a.z, b.z);
}

// The main-mode characters. DIY characters have a list of their own, roleDIYAdConfigList, so an
// index into one list means nothing in the other.
const std::vector<VivoZa::Scripts::Model::RoleAdConfigModel>& Roster() {
    return Core::Mgrs::ConfigMgr::Ins().roleAdConfigList;
}

// Frees only what nothing uses any more, so callers first destroy objects and drop references,
// then call this.
void CollectGarbage() {
    Engine::Resources::UnloadUnusedAssets();
}

}  // namespace

// Starts with an empty plan and layer set rather than null ones, so queries such as CurToolName
// can be asked before a character has been loaded.
CanvasController::CanvasController()
    : charDescModel(std::make_shared<CharacterDescModel>()), globalLayer(std::make_shared<TargetLayer>()) {}

CanvasController::~CanvasController() = default;

void CanvasController::Describe(Engine::TypeBuilder<CanvasController>& t) {
    t.Base<Engine::Behaviour>()
        .Field("mainCamera", &CanvasController::mainCamera)
        .Field("toolParent", &CanvasController::toolParent)
        .Field("dotLineRect", &CanvasController::dotLineRect)
        .Field("uiCanvas", &CanvasController::uiCanvas)
        .Field("RayMask", &CanvasController::RayMask)
        .Field("curLevelBase", &CanvasController::curLevelBase);
}

void CanvasController::Awake() {
    // Comes first because it sets Ins(). The hooks below look Ins() up on each call instead of
    // capturing this: once the controller is destroyed they give an empty answer or do nothing,
    // and a later instance is picked up without installing them again.
    ZuSingleMono<CanvasController>::Awake();
    Core::Mgrs::UIMgr::SetCanvasProvider([]() -> Engine::Transform* {
        CanvasController* c = CanvasController::Ins();
        return c ? c->uiCanvas.Get() : nullptr;
    });
    Util::SetRayMaskProvider([]() -> Engine::SceneObject* {
        CanvasController* c = CanvasController::Ins();
        return c ? c->RayMask.Get() : nullptr;
    });
    ScreenLinks::Hooks& links = ScreenLinks::hooks();
    links.curToolName = [] {
        CanvasController* c = CanvasController::Ins();
        return c ? c->CurToolName() : std::string();
    };
    // Gives the screen rectangle around the place where the current tool works. It takes the
    // points of the active dotted outline, or else the bounds of the paint layer, projects them
    // through the main camera and keeps the extremes. Without a camera or a target there is no
    // rectangle.
    links.toolTargetOnScreen = []() -> std::optional<Engine::Rect> {
        CanvasController* c = CanvasController::Ins();
        Engine::Camera* camera = c ? c->mainCamera.Get() : nullptr;
        if (!camera) return std::nullopt;
        std::vector<Engine::Vector3> corners;
        Engine::SceneObject* outline = ToolBase::dotLineRect.Get();
        if (auto* line =
                outline && outline->activeInHierarchy() ? outline->Get<Engine::LineRenderer>() : nullptr)
            for (int i = 0; i < line->positionCount(); ++i)
                corners.push_back(line->useWorldSpace()
                                      ? line->GetPosition(i)
                                      : line->transform()->TransformPoint(line->GetPosition(i)));
        // A step without an outline (powder over the whole face) works on its paint layer.
        auto* painter = dynamic_cast<OneAreaPaintTool*>(ToolBase::Ins());
        Engine::SpriteRenderer* layer = corners.empty() && painter ? painter->PaintLayer() : nullptr;
        if (layer && layer->sceneObject()->activeInHierarchy()) {
            const Engine::Rect b = layer->bounds();
            // Two opposite corners are enough here, since the loop below looks only for the
            // smallest and largest coordinates.
            corners = {{b.xMin(), b.yMin(), 0}, {b.xMax(), b.yMax(), 0}};
        }
        if (corners.empty()) return std::nullopt;
        // The limits start inverted, so the first point replaces both. Screen points (100, 200)
        // and (300, 500) give a rectangle at (100, 200), 200 wide and 300 high.
        Engine::Vector2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
        for (const Engine::Vector3& p : corners) {
            const Engine::Vector3 s = camera->WorldToScreenPoint(p);
            lo = {std::min(lo.x, s.x), std::min(lo.y, s.y)};
            hi = {std::max(hi.x, s.x), std::max(hi.y, s.y)};
        }
        return Engine::Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    };
    // Changes the flag alone: nothing is loaded or cleared, yet from then on CurToolName reads the
    // DIY index and StartGame runs DIY steps.
    links.setIsDIY = [](bool on) {
        if (CanvasController* c = CanvasController::Ins()) c->isDIY = on;
    };
    links.onBackToMain = [] {
        if (CanvasController* c = CanvasController::Ins()) c->OnBackToMain();
    };
    links.setCurDIYToolIndex = [](int index) {
        if (CanvasController* c = CanvasController::Ins()) c->curDIYToolIndex = index;
    };
    links.resetToolFinish = [] { ToolBase::ResetAll(); };
    InstallDIYLinks();

    // The same kind of lookup for the data models; without a controller they read false, level 0
    // or an empty name.
    ModelLinks::Hooks& models = ModelLinks::hooks();
    models.isDIY = [] {
        CanvasController* c = CanvasController::Ins();
        return c && c->isDIY;
    };
    models.curCharacterName = [] {
        CanvasController* c = CanvasController::Ins();
        return c ? c->curCharacterName : std::string();
    };
    models.curLevelIndex = [] {
        CanvasController* c = CanvasController::Ins();
        return c ? c->curLevelIndex : 0;
    };
    models.curToolName = [] {
        CanvasController* c = CanvasController::Ins();
        return c ? c->CurToolName() : std::string();
    };
    models.lastToolName = [] {
        CanvasController* c = CanvasController::Ins();
        return c ? c->lastToolName() : std::string();
    };
}

// ---- queries ------------------------------------------------------------------------------------

std::string CanvasController::CurToolName() const {
    // A DIY plan keeps its steps in level 0, whatever curLevelIndex says.
    std::vector<std::string> tools = charDescModel->GetLevelTools(isDIY ? 0 : curLevelIndex);
    if (tools.empty()) return {};
    // The clamp matters at the end of a level: after the last of three tools curToolIndex is 3,
    // and the name still read is that of the tool at index 2.
    int index = std::clamp(isDIY ? curDIYToolIndex : curToolIndex, 0, static_cast<int>(tools.size()) - 1);
    return tools[static_cast<size_t>(index)];
}

int CanvasController::GetCharCount() const {
    return static_cast<int>(Roster().size());
}

// Gives the first character in roster order without a set "_end" mark. When all are marked it
// takes the one after the current character and wraps round: in a roster of five, index 1 leads to
// 2 and index 4 to 0. An empty roster also gives 0, so the result must be checked against the size
// before it is used, as GetNextCharName does.
int CanvasController::GetNextCharIndex() const {
    const auto& roster = Roster();
    for (size_t i = 0; i < roster.size(); ++i)
        if (Engine::Prefs::GetInt(roster[i].JueseName + "_end", 0) == 0) return static_cast<int>(i);
    return curCharacterIndex + 1 < static_cast<int>(roster.size()) ? curCharacterIndex + 1 : 0;
}

std::string CanvasController::GetNextCharName() const {
    const auto& roster = Roster();
    int index = GetNextCharIndex();
    return index >= 0 && static_cast<size_t>(index) < roster.size()
               ? roster[static_cast<size_t>(index)].JueseName
               : std::string();
}

// ---- start-up -----------------------------------------------------------------------------------

void CanvasController::InitController() {
    // The home page is opened before the start-up character is looked at, because
    // LoadStartupCharacter closes that page again when it loads someone.
    InitSound();
    MakeoverLinks::OpenMainUI();
    MakeoverLinks::OpenHomePage();
    MakeoverLinks::OpenTipsLayer();
    MakeoverLinks::InitAds();

    std::optional<std::string> startChar = Makeover::TakeStartupCharacter();
    if (startChar) LoadStartupCharacter(*startChar);
}

// Looks the name up in the main roster first and in the DIY roster only when it is not there, so a
// name found in both starts the main makeover.
void CanvasController::LoadStartupCharacter(const std::string& name) {
    auto find = [&name](const std::vector<VivoZa::Scripts::Model::RoleAdConfigModel>& roster) {
        for (size_t i = 0; i < roster.size(); ++i)
            if (roster[i].JueseName == name) return static_cast<int>(i);
        return -1;
    };
    const int mainIndex = find(Roster());
    const int diyIndex = mainIndex < 0 ? find(Core::Mgrs::ConfigMgr::Ins().roleDIYAdConfigList) : -1;
    if (mainIndex < 0 && diyIndex < 0) {
        // Only the command line names a start-up character: a name that is none ends the run
        // with a word, rather than playing someone else as if asked for.
        std::string names;
        using RosterList = std::vector<VivoZa::Scripts::Model::RoleAdConfigModel>;
        const RosterList* rosters[] = {&Roster(), &Core::Mgrs::ConfigMgr::Ins().roleDIYAdConfigList};
        // Each name is searched for together with its quotes, so a name that is merely part of a
        // longer one already listed is still added, while a character in both rosters appears
        // once.
        for (const RosterList* roster : rosters)
            for (const auto& role : *roster)
                if (names.find("'" + role.JueseName + "'") == std::string::npos)
                    names += (names.empty() ? "'" : ", '") + role.JueseName + "'";
        Engine::Log::Error(kModule, Cat("--character: there is no character '", name,
                                        "' (names are case-sensitive; the characters are ", names, ")"));
        // The return is needed as well: both indexes are -1 here, and the code below would go on
        // to load DIY character -1.
        Engine::Application::Quit(2);
        return;
    }
    Engine::Log::Info(kModule, Cat("loading '", name, "' at start-up"));
    // The character takes the place of the home screen, as if picked there.
    if (auto* mgr = Core::Mgrs::UIMgr::Ins()) {
        mgr->OnClose(Core::ScreenType::HomePageUI);
        if (Engine::SceneObject* startPage = mgr->startPage.Get()) startPage->SetActive(false);
    }
    if (mainIndex >= 0) {
        // As if picked on the home screen: her makeover under way resumes where it stands.
        LoadCharacterFromIndex(mainIndex);
        return;
    }
    // Her DIY game under way resumes; otherwise a fresh one starts.
    std::optional<ProgressRecord::Diy> record =
        ProgressRecord::ParseDiy(Engine::Prefs::GetString(diyprogress_key, ""));
    // The record must name this very character; a game under way with another one does not count,
    // and a fresh game starts.
    if (record && record->character == diyIndex)
        LoadDIYProgress();
    else
        LoadDIYCharacterFromIndex(diyIndex);
}

void CanvasController::InitSound() {
    // A missing key counts as on, and any stored value other than 1 as off.
    const bool soundOn = Engine::Prefs::GetInt("SoundOn", 1) == 1;
    const bool musicOn = Engine::Prefs::GetInt("MusicOn", 1) == 1;
    AudioManager* audio = AudioManager::Ins();
    if (!audio) {
        Engine::Log::Info(kModule, "no AudioManager: no music");
        return;
    }
    // The music source is started whatever the settings are; SetSoundsOnOff then receives both
    // switches.
    if (Engine::AudioSource* music = audio->bgmSource.Get()) music->Play();
    audio->SetSoundsOnOff(soundOn, musicOn);
}

namespace {

// "makeup_progress" as (character index, level index); false (and 0, 0) when it is absent or
// not "<int>,<int>" (logged).
bool ReadSavedProgress(int& character, int& level) {
    character = level = 0;
    const std::string record = Engine::Prefs::GetString(CanvasController::progress_key, "");
    if (record.empty()) return false;
    auto parse = [](const std::string& text, int& out) {
        std::optional<int> value = ProgressRecord::ParseIndex(text);
        if (value) out = *value;
        return value.has_value();
    };
    // Both halves are parsed into locals, and the outputs are written only when both succeed.
    // "3,2" gives character 3 and level 2, while "3,x" leaves 0 and 0 instead of a half-read
    // record.
    size_t comma = record.find(',');
    int c = 0, l = 0;
    if (comma != std::string::npos && parse(record.substr(0, comma), c) &&
        parse(record.substr(comma + 1), l)) {
        character = c;
        level = l;
        return true;
    }
    Engine::Log::Error(kModule,
                       Cat("\"", CanvasController::progress_key, "\" = '", Engine::Log::Excerpt(record),
                           "' is not \"<character>,<level>\": starting fresh"));
    return false;
}

}  // namespace

// ---- main-mode loading --------------------------------------------------------------------------

void CanvasController::LoadCharacterFromIndex(int index) {
    // An index outside the roster goes to the nearest end: with five characters, 9 is taken as 4
    // and -1 as 0.
    const auto& roster = Roster();
    if (roster.empty()) {
        Engine::Log::Error(kModule, "LoadCharacterFromIndex: the roster is empty");
        return;
    }
    int clamped = std::clamp(index, 0, static_cast<int>(roster.size()) - 1);
    if (clamped != index)
        Engine::Log::Error(kModule, Cat("LoadCharacterFromIndex: index ", index, " taken as ", clamped));
    // Picking the character whose makeover is under way resumes it at the level it had reached,
    // so a game closed or killed in the middle of a makeover loses nothing; another character
    // starts at the first level. A client played again resumes the same way: her finish moved
    // the record on to the next character, so a record naming her is her replay under way.
    const std::string& name = roster[static_cast<size_t>(clamped)].JueseName;
    int savedCharacter = 0, savedLevel = 0;
    int level = 0;
    if (ReadSavedProgress(savedCharacter, savedLevel) && savedCharacter == clamped)
        level = savedLevel;  // clamped to her plan, and logged, once it is read
    curCharacterIndex = clamped;
    curLevelIndex = level;
    // Saved before the load begins, so the record already names this character if the load fails
    // or the game closes meanwhile.
    SaveProgress();
    LoadCharacter(name);
}

// Empties the stage for the next character: both level objects, the tools, the children of the
// stage and also its siblings under the same parent. Anything placed beside the stage is therefore
// gone after a load.
void CanvasController::ClearStage() {
    if (Engine::SceneObject* level = curDIYLevel.Get()) Engine::SceneObject::Destroy(level);
    if (Engine::SceneObject* level = curLevel.Get()) Engine::SceneObject::Destroy(level);
    Util::ClearChild(toolParent.Get());
    if (Engine::Transform* stage = curLevelBase.Get()) {
        Util::ClearChild(stage);
        if (Engine::Transform* stageParent = stage->parent()) {
            for (int i = stageParent->childCount() - 1; i >= 0; --i) {
                Engine::Transform* child = stageParent->GetChild(i);
                // The stage itself is spared, because curLevelBase must still be there for the
                // next character to be built under.
                if (child && child != stage) Engine::SceneObject::Destroy(child->sceneObject());
            }
        }
    }
}

// Does nothing when there is no RoleBGControl. OnBackToMain does the opposite through
// LetGoOfStudio, so each load has to ask for the studio again.
void CanvasController::KeepStudio() {
    if (VivoZa::Scripts::UI::RoleBGControl* stage = VivoZa::Scripts::UI::RoleBGControl::Ins())
        stage->KeepStudio();
}

// Asks for the atlas once and does not wait for it. The handle stays in toolsAtlas_, so the calls
// made for later characters find it and return.
void CanvasController::KeepToolsAtlas() {
    if (!toolsAtlas_)
        toolsAtlas_ = Engine::Resources::LoadAsync<Engine::SpriteAtlas>(ResMgr::SpriteAtlasPath("Tools"));
}

// Callers set curCharacterIndex and curLevelIndex first, since OnCharacterLoaded reads the level
// when the reply arrives. The old character is destroyed and unused assets are released before the
// request, so that two characters' assets need not be held together.
void CanvasController::LoadCharacter(const std::string& charName) {
    isDIY = false;
    ClearStage();
    CollectGarbage();
    curCharacterName = charName;
    SetCharUnlocked(charName);
    KeepToolsAtlas();
    KeepStudio();

    ResMgr* loader = ResMgr::Ins();
    if (!loader) {
        FailToHome(Cat("no asset loader to load '", charName, "'"));
        return;
    }
    // The loader may answer after this controller is gone; the Ref then reads null and the answer
    // is dropped.
    Engine::Ref<CanvasController> self(this);
    loader->LoadChar(
        charName,
        [self](const CharResData& data) {
            if (CanvasController* c = self.Get()) c->OnCharacterLoaded(data);
        },
        [self] {
            if (CanvasController* c = self.Get()) c->OnCharacterLoadFailed();
        });
}

// Builds the loaded character in a fixed order: object, plan, level, layers, HUD, then the booth
// or the chat. Each part relies on the ones before it: the level can be checked only against the
// plan, and the layers are restored only up to the checked level.
void CanvasController::OnCharacterLoaded(const CharResData& data) {
    Engine::Transform* stage = curLevelBase.Get();
    if (!stage) {
        FailToHome("the scene has no stage (curLevelBase)");
        return;
    }
    if (!data.charTemplate || !data.charTemplate->isValid() || !data.characterDescModel) {
        if (ResMgr* loader = ResMgr::Ins()) loader->ClearCharData();
        FailToHome(Cat("the character '", curCharacterName, "' came without a template or a description"));
        return;
    }
    // 1.
    Engine::SceneObject* character = Engine::Instantiate(*data.charTemplate, stage);
    if (!character) {
        if (ResMgr* loader = ResMgr::Ins()) loader->ClearCharData();
        FailToHome(Cat("the template of '", curCharacterName, "' does not build"));
        return;
    }
    character->SetName(curCharacterName);
    // Stored before the plan is checked, so that if the plan has no levels, FailToHome finds the
    // object through curLevel and destroys it.
    curLevel = character;
    curCharacterT = character->transform();
    // The record holds a character and a level but no tool, so a resumed level begins again at its
    // first tool.
    curToolIndex = 0;

    // 2., 3.
    charDescModel = data.characterDescModel;
    charDescModel->Init();
    const int count = charDescModel->GetLevelCount();
    if (count <= 0) {
        FailToHome(Cat("the plan of '", curCharacterName, "' has no levels"));
        return;
    }
    // Saved past her last level, with that level's scores kept: the game was closed at the booth
    // or before her photo was stored. She goes back to the booth in her finished look, so the
    // photo scores what she earned; without those scores she plays her last level again.
    const bool atBooth = curLevelIndex >= count && MakeoverLinks::LastLevelScored(count);
    // In a plan of five levels, a saved level of 7 becomes 5 when the scores are there, which
    // means the booth. Without them it becomes 4, the last level, and a negative level becomes 0.
    if (atBooth) {
        curLevelIndex = count;
    } else if (curLevelIndex >= count || curLevelIndex < 0) {
        int clamped = std::clamp(curLevelIndex, 0, count - 1);
        Engine::Log::Warning(kModule, Cat("level ", curLevelIndex, " is outside the plan of '",
                                          curCharacterName, "': starting level ", clamped));
        curLevelIndex = clamped;
    }
    // 4. - 7.
    globalLayer->InitTargetLayers();
    globalLayer->UpdateTargetLayers();
    RestoreLayers();
    MakeoverLinks::EyeFollowInit();
    ClearFinishFlagsForLevel();
    // Every level, the last one too, shows its own steps on the HUD's bar.
    if (!atBooth) MakeoverLinks::TitleInitTile(curLevelIndex);
    globalLayer->ResetZhuangShiLayer();
    // 10.
    CloseScreen(Core::ScreenType::StepSelectPanel);
    // These controls may still show the state of the previous character or of a DIY game, so each
    // is hidden explicitly.
    MakeoverLinks::SetHudControlShown(HudControl::DiyTitleUi, false);
    MakeoverLinks::SetHudControlShown(HudControl::PhotoBtn, false);
    MakeoverLinks::SetReturnTool(false);
    MakeoverLinks::SetHudControlShown(HudControl::NextToolBtn, false);
    MakeoverLinks::SetHudControlShown(HudControl::LastToolBtn, false);
    MakeoverLinks::SetHudControlShown(HudControl::NextLevelBtn, false);
    stage->SetLocalScale({kStageScale, kStageScale, kStageScale});
    // Said only now that her plan is known: a record past its end resumes at the booth or at her
    // last level, never at a level she does not have.
    if (atBooth) {
        Engine::Log::Info(kModule, Cat("'", curCharacterName, "' resumes at the photo booth"));
        stage->sceneObject()->SetActive(true);
        MakeoverLinks::OpenBooth(count);
        return;
    }
    if (curLevelIndex > 0)
        Engine::Log::Info(kModule, Cat("'", curCharacterName, "' resumes at level ", curLevelIndex + 1));
    // 11., 12. The chat's entrance shows the stage again and starts the first tool.
    stage->sceneObject()->SetActive(false);
    // The stage was hidden just above and the chat is what brings it back. Without a chat it has
    // to be shown here, or it would stay hidden.
    if (MakeoverLinks::hooks().openTaskChat) {
        MakeoverLinks::OpenTaskChat();
    } else {
        Engine::Log::Info(kModule, Cat("no task chat: '", curCharacterName, "' is shown on the stage"));
        stage->sceneObject()->SetActive(true);
    }
}

// LoadCharacter emptied the stage before asking the loader, so there is no character to take down.
// The home page is opened before the overlay goes away.
void CanvasController::OnCharacterLoadFailed() {
    MakeoverLinks::OpenHomePage();
    ResMgr::CloseOverlay();
}

// Besides the log line it keeps a running count and the latest reason, so a failure can be noticed
// without reading the log.
void CanvasController::NoteFailure(const std::string& why) {
    Engine::Log::Error(kModule, why);
    ++failureCount_;
    lastFailure_ = why;
}

// The common way out when a load or a tool cannot go on. The overlay is closed last, once
// OnBackToMain has cleared the stage and opened the home page. Callers must return right after it,
// because the character is gone by then.
void CanvasController::FailToHome(const std::string& why) {
    NoteFailure(why);
    ResMgr::ShowNetworkFailureTip();
    OnBackToMain();
    ResMgr::CloseOverlay();
}

void CanvasController::ClearFinishFlagsForLevel() {
    // The flags are set through ToolBase itself, not through a tool object, so they can still
    // stand from an earlier character and are cleared for steps this one has not reached. The
    // bounds differ: for a tool index of 3, ShuangYanPi and MianBuZhuangShi are cleared at levels
    // up to 2, YanYing and JiaJieMao at levels up to 1. YanXian follows the bound of YanYing.
    const int L = curLevelIndex;
    auto T = [this](const char* name) { return charDescModel->GetToolIndex(name); };
    if (L <= T("ShuangYanPi") - 1) ToolBase::SetShuangYanPiFinished(false);
    if (L < T("YanYing") - 1) {
        ToolBase::SetYanYingFinished(false);
        ToolBase::SetYanXianFinished(false);
    }
    if (L < T("JiaJieMao") - 1) ToolBase::SetJiaJieMaoFinished(false);
    if (L < T("MianBuZhuangShi")) ToolBase::SetMianBuZhuangShiFinished(false);
}

void CanvasController::RestoreLayers() {
    // Replays the levels before the current one in plan order, so later steps go on top of earlier
    // ones. Level 2 replays levels 0 and 1; at the booth the index equals the level count and the
    // whole plan is replayed.
    const int upTo = std::min(curLevelIndex, charDescModel->GetLevelCount());
    for (int level = 0; level < upTo; ++level)
        for (const std::string& tool : charDescModel->GetLevelTools(level)) SetLevelState(tool);
}

void CanvasController::SetLevelState(const std::string& toolName) {
    // Puts the finished result of a tool on the layers directly, without creating the tool or
    // playing its step.
    LookTables::FinishedLook(*globalLayer, toolName);
}

void CanvasController::SaveProgress() {
    // Writes the form that ReadSavedProgress takes apart: character 3 at level 2 is "3,2". Both
    // indexes count from 0, and the two methods must change together.
    Engine::Prefs::SetString(progress_key, Cat(curCharacterIndex, ",", curLevelIndex));
    Engine::Prefs::Save();
}

void CanvasController::SetCharUnlocked(const std::string& charName) {
    Engine::Prefs::SetInt(charName + "_finished", 1);
    // Every way in loads her here: the home screen, the result's next character, the replay
    // picker, the start-up character.
    Engine::Prefs::SetInt(startUnlocked_key_prefix + charName, 1);
    // The home carousel preselects the client last started, and the result's "Next" starts one
    // too: back home she is the one chosen and in view, not the client finished before her.
    const auto& roster = Roster();
    for (size_t i = 0; i < roster.size(); ++i) {
        if (roster[i].JueseName != charName) continue;
        const int index = static_cast<int>(i);
        // When the selection is unchanged, the scroll position is not touched either, so the
        // carousel stays where the player left it.
        if (Engine::Prefs::GetInt(lastSelected_key, 0) != index) {
            Engine::Prefs::SetInt(lastSelected_key, index);
            // The scroll runs from 0 to 1 over the roster: index 2 of five characters gives 2 / 4
            // = 0.5. A roster of one has no distance to divide by and gets 0.
            const float last = static_cast<float>(roster.size() - 1);
            Engine::Prefs::SetFloat(carouselScroll_key, last > 0 ? static_cast<float>(index) / last : 0.0f);
        }
        break;
    }
    Engine::Prefs::Save();
}

// ---- tools --------------------------------------------------------------------------------------

void CanvasController::StartGame() {
    // Creates the tool at the current index and starts it. A tool still under toolParent is not
    // removed here; that has to happen beforehand, as DestoryTool does.
    CloseScreen(Core::ScreenType::ToolSelectPanel);

    std::string name;
    if (isDIY) {
        std::vector<std::string> steps = charDescModel->GetLevelTools(0);
        if (steps.empty()) {
            NoteFailure(Cat("the DIY plan of '", curCharacterName, "' has no steps: back home"));
            OnBackToMain();
            return;
        }
        int clamped = std::clamp(curDIYToolIndex, 0, static_cast<int>(steps.size()) - 1);
        if (clamped != curDIYToolIndex)
            Engine::Log::Warning(kModule, Cat("DIY step ", curDIYToolIndex, " taken as ", clamped));
        curDIYToolIndex = clamped;
        name = steps[static_cast<size_t>(clamped)];
    } else {
        std::vector<std::string> tools = charDescModel->GetLevelTools(curLevelIndex);
        if (tools.empty()) {
            Engine::Log::Warning(kModule, Cat("level ", curLevelIndex + 1, " of '", curCharacterName,
                                              "' has no tools: it ends at once"));
            // A level without tools takes the same path as a finished one, so the makeover moves
            // on instead of waiting for a tool that cannot come.
            ResetCamera(kLevelEndScale, [this] { LevelEnd(); }, 1, {0, 0, 0});
            return;
        }
        int clamped = std::clamp(curToolIndex, 0, static_cast<int>(tools.size()) - 1);
        if (clamped != curToolIndex)
            Engine::Log::Warning(kModule, Cat("tool ", curToolIndex, " taken as ", clamped));
        curToolIndex = clamped;
        name = tools[static_cast<size_t>(clamped)];
        // The first tool marks the start of a level: it is logged as "open", with the character
        // counted from 0 and the level from 1, and there is no earlier tool in this level to go
        // back to.
        if (curToolIndex == 0) {
            MakeoverLinks::LogCustomEvent(
                "open",
                {{"role", curCharacterName}, {"num", curCharacterIndex}, {"step", curLevelIndex + 1}});
            if (MakeoverLinks::IsHudControlShown(HudControl::LastToolBtn))
                MakeoverLinks::SetHudControlShown(HudControl::LastToolBtn, false);
        } else {
            // At this point lastToolName_ still holds the previous tool, because it is overwritten
            // only after the new object has been built. Moving that assignment up would make the
            // test look at the new tool.
            MakeoverLinks::SetHudControlShown(HudControl::LastToolBtn, OffersReturn(lastToolName_));
        }
        MakeoverLinks::LogCustomEvent(
            "opentool", {{"role", curCharacterName}, {"num", curCharacterIndex}, {"name", CurToolName()}});
    }

    // The template comes from the table of known tools, never from the downloaded text.
    std::optional<std::string> path = ToolNames::TemplatePath(name);
    // A name missing from the table gives no path and so a null template, which the check below
    // treats like a template that fails to load.
    std::shared_ptr<Engine::Prefab> prefab = path ? Engine::Resources::Load<Engine::Prefab>(*path) : nullptr;
    if (!prefab || !prefab->isValid()) {
        FailToHome(Cat("the tool '", name, "' has no template"));
        return;
    }
    Engine::SceneObject* object = Engine::Instantiate(*prefab, toolParent.Get());
    if (!object) {
        FailToHome(Cat("the template of the tool '", name, "' does not build"));
        return;
    }
    // These are world values, so the tool starts at the origin, unturned, wherever its template or
    // parent was placed.
    object->transform()->SetPosition({0, 0, 0});
    object->transform()->SetRotation(Engine::Quaternion::identity());
    object->SetName(name);
    lastToolName_ = name;
    // Remembers which index this tool was started for, since curToolIndex moves on as soon as the
    // tool is finished.
    startedToolIndex_ = isDIY ? curDIYToolIndex : curToolIndex;
    if (isDIY)
        Engine::Log::Info(kModule,
                          Cat("'", curCharacterName, "' DIY step ", curDIYToolIndex + 1, ": ", name));
    else
        Engine::Log::Info(kModule, Cat("'", curCharacterName, "' level ", curLevelIndex + 1, ", tool ",
                                       curToolIndex + 1, ": ", name));

    ToolBase* tool = object->Get<ToolBase>();
    if (!tool) {
        Engine::SceneObject::Destroy(object);
        FailToHome(Cat("the template of the tool '", name, "' carries no tool"));
        return;
    }
    // A tool that throws while starting stays on the stage and the game goes on. One step is
    // assumed, so the step text in OnFinishTool reads "1/1".
    try {
        tool->InitTool(nullptr);
        curToolStepCount = tool->GetStepCount();
    } catch (const std::exception& e) {
        Engine::Log::Error(kModule, Cat("the tool '", name, "' threw while starting: ", e.what()));
        curToolStepCount = 1;
    }
    if (!isDIY) {
        MakeoverLinks::OpenMainUI();
        MakeoverLinks::UpdateTitle();
    }
}

void CanvasController::OnFinishTool() {
    ToolBase::ClearDotLineRect();
    if (AudioManager* audio = AudioManager::Ins()) audio->PlaySound(finishBGM);

    // Read before curToolIndex moves on below; afterwards the mark in the preferences would go to
    // the next tool.
    const std::string toolName = CurToolName();
    if (!toolName.empty()) {
        Engine::Prefs::SetInt(toolName, 1);
        Engine::Prefs::Save();
    }
    CloseScreen(Core::ScreenType::GuidePanelUI);
    // A tool that worked on the eyes may end with the lids half shut or closed; the finished
    // step shows them open, with what the step put on them.
    ToolBase::ApplyEyeState(*globalLayer, ToolBase::EyeState::Open);

    if (isDIY) {
        DIYSaveProgress(false);
        CloseScreen(Core::ScreenType::StepsDescriptionUI);
        // The tool icons may change only once the stage is back at scale 1 and at the origin: at
        // once if it is already there, otherwise when the zoom has ended.
        Engine::Transform* stage = curLevelBase.Get();
        if (stage && (!Near(stage->localScale(), {1, 1, 1}) || !Near(stage->localPosition(), {0, 0, 0})))
            ToolBase::FocusReset(1, [] { MakeoverLinks::SetToolSelectCanChangeIcon(true); });
        else
            MakeoverLinks::SetToolSelectCanChangeIcon(true);
        MakeoverLinks::DiySetItemFinished(curDIYToolIndex);
    } else {
        // Stores the level being played, which does not change here, so a game closed between two
        // tools resumes at the start of this level.
        SaveProgress();
        const int count = charDescModel->GetLevelToolCount(curLevelIndex);
        MakeoverLinks::TitleSetItemFinished(curToolIndex);
        // The index may reach the count but not pass it. With three tools, finishing the last one
        // makes it 3, which the test below reads as the end of the level.
        if (curToolIndex < count) ++curToolIndex;
        MakeoverLinks::SetTitleStepText(Engine::Log::Format("{0}/{1}", curToolStepCount, curToolStepCount));
        if (curToolIndex == count) {
            // The last tool is not destroyed here, because LevelEnd decides whether it has to stay
            // for another pick of style.
            ResetCamera(kLevelEndScale, [this] { LevelEnd(); }, 1, {0, 0, 0});
        } else {
            MakeoverLinks::SetHudControlShown(HudControl::NextToolBtn, true);
            CloseScreen(Core::ScreenType::ToolSelectPanel);
            CloseScreen(Core::ScreenType::StepsDescriptionUI);
            DestoryTool();
        }
    }
    CollectGarbage();
}

// With the tool strip closed, the level is over: the tool goes and the next level is asked for at
// once. With the strip open, the tool stays and the player moves on with the button.
void CanvasController::LevelEnd() {
    auto* mgr = Core::Mgrs::UIMgr::Ins();
    Core::Base::UI::BaseUI* strip = mgr ? mgr->GetUI(Core::ScreenType::ToolSelectPanel) : nullptr;
    if (!strip || !strip->activeSelf()) {
        DestoryTool();
        MakeoverLinks::OnClickNextLevelBtn();
    } else {
        // A style step ended the level: the player may still pick another style.
        MakeoverLinks::SetHudControlShown(HudControl::NextToolBtn, false);
        MakeoverLinks::SetHudControlShown(HudControl::NextLevelBtn, true);
    }
}

void CanvasController::DestoryTool() {
    Util::ClearChild(toolParent.Get());
}

namespace {
// A tween may be bound to the object, its transform or one of its components, so each of them is
// cleared separately, and then the same is done for every child. A tool also has tweens filed
// under an id of its own.
void KillTweensOf(Engine::SceneObject* object) {
    if (!object) return;
    Engine::Tweens::KillTarget(object);
    Engine::Tweens::KillTarget(object->transform());
    for (const auto& component : object->components()) Engine::Tweens::KillTarget(component.get());
    if (ToolBase* tool = object->Get<ToolBase>()) Engine::Tweens::Kill(ToolKit::OwnTweenId(*tool));
    for (const auto& child : object->children()) KillTweensOf(child.get());
}
}  // namespace

// Must run while the tools are still under toolParent, since it finds their tweens by walking that
// tree.
void CanvasController::KillStepTweens() {
    if (Engine::Transform* parent = toolParent.Get())
        for (int i = 0; i < parent->childCount(); ++i) KillTweensOf(parent->GetChild(i)->sceneObject());
    if (Engine::Transform* stage = curLevelBase.Get()) {
        Engine::Tweens::KillTarget(stage);
        Engine::Tweens::KillTarget(stage->sceneObject());
    }
    // The outline is reached through ToolBase and need not lie under toolParent, so it is handled
    // separately.
    KillTweensOf(ToolBase::dotLineRect.Get());
    // ResetCamera lifts the mask when its tween completes. A killed tween cannot be counted on for
    // that, and input would stay blocked, so the mask is closed here.
    Util::CloseRayMask();
}

// Zooms by scaling and moving the stage, not the camera, and blocks input until the stage has
// arrived. If the stage is missing or already in place, the callback runs before this method
// returns, so callers must be ready for that.
void CanvasController::ResetCamera(float scale, std::function<void()> callback, float duration,
                                   Engine::Vector3 pos) {
    Util::OpenRayMask();
    // The mask is closed before the callback runs, so a callback that throws cannot leave input
    // blocked, and one that opens the mask again keeps it open.
    auto finish = [callback] {
        Util::CloseRayMask();
        if (!callback) return;
        try {
            callback();
        } catch (const std::exception& e) {
            Engine::Log::Error(kModule, Cat("the stage zoom's callback threw: ", e.what()));
        }
    };
    Engine::Transform* stage = curLevelBase.Get();
    if (!stage || (Near(stage->localScale(), {scale, scale, scale}) && Near(stage->position(), pos))) {
        finish();
        return;
    }
    Engine::Tweens::Scale(stage, scale, duration);
    // Both tweens last equally long, so the completion is attached to the move alone and the
    // callback runs once.
    Engine::Tweens::Move(stage, pos, duration)->OnComplete(finish);
}

// Changes neither index: curLevelIndex and curToolIndex must already stand at the level and tool
// to play. A level index equal to the count means that the plan is finished, and nothing starts.
void CanvasController::OnNextLevel() {
    const int count = charDescModel->GetLevelCount();
    if (curLevelIndex >= count) return;
    MakeoverLinks::TitleInitTile(curLevelIndex);
    StartGame();
}

void CanvasController::OnNextCharacter() {
    const auto& roster = Roster();
    if (roster.empty()) {
        Engine::Log::Error(kModule, "OnNextCharacter: the roster is empty");
        return;
    }
    // The index itself is not advanced here, so the caller chooses the character beforehand.
    // Unlike LoadCharacterFromIndex, which goes to the nearest end, an index outside the roster
    // starts again from the first character.
    if (curCharacterIndex < 0 || static_cast<size_t>(curCharacterIndex) >= roster.size()) {
        Engine::Log::Warning(kModule, Cat("OnNextCharacter: character ", curCharacterIndex, " taken as 0"));
        curCharacterIndex = 0;
    }
    LoadCharacter(roster[static_cast<size_t>(curCharacterIndex)].JueseName);
}

void CanvasController::OnBackToMain() {
    if (Engine::SceneObject* level = curLevel.Get()) Engine::SceneObject::Destroy(level);
    if (Engine::SceneObject* level = curDIYLevel.Get()) Engine::SceneObject::Destroy(level);
    // The tweens end before the stage is put back, or a running zoom would move it away again, and
    // before the tools are cleared, because they are found through toolParent.
    KillStepTweens();
    if (Engine::Transform* stage = curLevelBase.Get()) {
        stage->SetLocalScale({kStageScale, kStageScale, kStageScale});
        stage->SetPosition({0, 0, 0});
    }
    CloseScreen(Core::ScreenType::ToolSelectPanel);
    CloseScreen(Core::ScreenType::StepSelectPanel);
    CloseScreen(Core::ScreenType::StepsDescriptionUI);
    Util::ClearChild(toolParent.Get());
    MakeoverLinks::StopWink();
    ToolBase::ClearDotLineRect();
    MakeoverLinks::HideBanner();
    MakeoverLinks::OpenHomePage();
    MakeoverLinks::CancelBGImage();
    // The home screen covers the stage: the studio's picture goes until the next character's
    // load brings it back behind its overlay.
    if (VivoZa::Scripts::UI::RoleBGControl* stage = VivoZa::Scripts::UI::RoleBGControl::Ins())
        stage->LetGoOfStudio();
    // Nothing on the home screen shows the character: her pages go with her record, and every
    // way back into a makeover loads the character anew.
    if (ResMgr* loader = ResMgr::Ins()) loader->ClearCharData();
    // Comes last, when the objects, the studio picture and the loader's character data have been
    // let go and their assets can be freed.
    CollectGarbage();
}

// Lets go of the character alone. Unlike OnBackToMain it leaves the stage's place, the tools and
// the open screens as they are.
void CanvasController::LetGoOfCharacter() {
    // Inactive now, destroyed at the frame's end: the frame that lets her go does not draw her
    // again under the picture that stands in for her.
    for (Engine::SceneObject* level : {curLevel.Get(), curDIYLevel.Get()})
        if (level) {
            level->SetActive(false);
            Engine::SceneObject::Destroy(level);
        }
    MakeoverLinks::StopWink();
    // The loader's data is dropped before the collection, which would otherwise find those assets
    // still in use.
    if (ResMgr* loader = ResMgr::Ins()) loader->ClearCharData();
    CollectGarbage();
}

void CanvasController::LoadProgress() {
    const auto& roster = Roster();
    if (roster.empty()) {
        Engine::Log::Error(kModule, "LoadProgress: the roster is empty");
        return;
    }
    int character = 0, level = 0;
    // The result is not checked because a missing or unreadable record leaves 0 and 0, which
    // starts the first character at the first level.
    ReadSavedProgress(character, level);
    character = std::min(character, static_cast<int>(roster.size()) - 1);
    // In debug mode the test indexes replace the saved ones. The character is kept inside the
    // roster, but the level is only kept from being negative; one past the plan is settled in
    // OnCharacterLoaded, once the plan is known.
    if (GameRoot* root = GameRoot::Ins(); root && root->DebugModel) {
        character = std::clamp(root->testCharIndex, 0, static_cast<int>(roster.size()) - 1);
        level = std::max(0, root->testLevelIndex);
    }
    curCharacterIndex = character;
    curLevelIndex = level;
    LoadCharacter(roster[static_cast<size_t>(character)].JueseName);
}

// True when at least one permission from position nidx on is not granted; earlier ones are not
// looked at. A negative nidx checks the whole list, and one past the end gives false.
bool CanvasController::IsHaveNoPermission(int nidx) const {
    for (size_t i = static_cast<size_t>(std::max(nidx, 0)); i < allPermissionArray.size(); ++i)
        if (!MakeoverLinks::CheckAndroidPermission(allPermissionArray[i])) return true;
    return false;
}

// Without a UIMgr this does nothing, so the methods above can close screens without checking for
// it first.
void CanvasController::CloseScreen(Core::ScreenType type) {
    if (auto* mgr = Core::Mgrs::UIMgr::Ins()) mgr->OnClose(type);
}
