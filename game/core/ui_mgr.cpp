#include "game/core/ui_mgr.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/io/file_system.h"
#include "engine/io/resources.h"
#include "engine/render/atlas_pages_hold.h"
#include "engine/render/sprite_atlas.h"
#include "engine/render/texture2d.h"
#include "engine/serial/component_registry.h"
#include "engine/serial/instantiate.h"
#include "engine/serial/prefab.h"
#include "game/core/template_atlases.h"

ENGINE_COMPONENT(Core::Mgrs::UIMgr, "UIMgr")

namespace Core::Mgrs {
namespace {

UIMgr::CanvasProvider& Provider() {
    static UIMgr::CanvasProvider provider;
    return provider;
}

using AtlasLoads = std::vector<std::shared_ptr<Engine::ResourceRequest<Engine::SpriteAtlas>>>;

// Loads started before any manager exists (PrewarmAhead), by the screen they are for.
std::map<ScreenType, AtlasLoads>& AheadLoads() {
    static std::map<ScreenType, AtlasLoads> loads;
    return loads;
}

using TemplateLoads = std::vector<std::shared_ptr<Engine::ResourceRequest<Engine::Prefab>>>;

// Templates read ahead (ReadTemplatesAhead), by the screen whose making lets go of the rest.
std::map<ScreenType, TemplateLoads>& AheadTemplates() {
    static std::map<ScreenType, TemplateLoads> loads;
    return loads;
}

// The atlases each template PrewarmAhead read names, by template path: the screen made from one
// later finds them here instead of reading and parsing its file again in the frame that makes it
// (packaged files do not change while the game runs).
std::map<std::string, std::vector<std::string>>& AheadTemplateAtlases() {
    static std::map<std::string, std::vector<std::string>> atlases;
    return atlases;
}

std::vector<std::string> TemplateAtlases(const std::string& templatePath) {
    auto it = AheadTemplateAtlases().find(templatePath);
    return it != AheadTemplateAtlases().end() ? it->second : PackagedTemplateAtlasPaths(templatePath);
}

// Whether the packaged atlas at `path` keeps its pages on request (read from its file alone, so
// an ordinary atlas is not decoded to find out).
bool PagesOnRequest(const std::string& path) {
    Engine::FileSystem::ReadResult file = Engine::Resources::ReadPackaged(path + ".atlas.json");
    if (!file.ok()) return false;
    auto json = nlohmann::json::parse(file.bytes.begin(), file.bytes.end(), nullptr, false);
    if (!json.is_object()) return false;
    auto flag = json.find("pagesOnRequest");
    return flag != json.end() && flag->is_boolean() && flag->get<bool>();
}

using PageHolds = std::vector<std::shared_ptr<Engine::SpriteAtlas>>;

// The pages of on-request atlases a prewarm started decoding, by the screen they are for; let go
// once that screen is open and holds them itself.
std::map<ScreenType, PageHolds>& PrewarmHolds() {
    static std::map<ScreenType, PageHolds> holds;
    return holds;
}

// A prewarm of an atlas whose pages are on request: loading it reads no pixels, so its pages are
// held (and decoded in the background) until the screen is open.
bool HoldAhead(ScreenType type, const std::string& path) {
    if (!PagesOnRequest(path)) return false;
    PageHolds& holds = PrewarmHolds()[type];
    auto atlas = Engine::Resources::Load<Engine::SpriteAtlas>(path);
    if (!atlas || std::find(holds.begin(), holds.end(), atlas) != holds.end()) return true;
    atlas->HoldPagesAhead();
    holds.push_back(std::move(atlas));
    return true;
}

void ReleasePrewarmHolds(ScreenType type) {
    auto it = PrewarmHolds().find(type);
    if (it == PrewarmHolds().end()) return;
    PageHolds holds = std::move(it->second);
    PrewarmHolds().erase(it);
    for (auto& atlas : holds) atlas->ReleasePages();
}

// Holds of opened screens whose pages nothing else holds, let go one atlas a frame: each such
// release frees the pixels and the driver's copy of its pages, and the pages the splash held
// for the story's levels and the start page, all freed in the frame the home opens in, made
// that frame several driver frees longer.
std::deque<std::shared_ptr<Engine::SpriteAtlas>>& LettingGo() {
    static std::deque<std::shared_ptr<Engine::SpriteAtlas>> atlases;
    return atlases;
}

constexpr const char* kLetGoHook = "UIMgr.letGoOfPrewarmHolds";

// Whether letting go of one hold on `atlas` frees a page (no other hold keeps it).
bool FreesPages(const Engine::SpriteAtlas& atlas) {
    return std::any_of(atlas.pages().begin(), atlas.pages().end(),
                       [](const auto& page) { return page && page->holdCount() == 1; });
}

// Up to and including the first queued atlas whose release frees pages.
void LetGoOfTheNext() {
    auto& queue = LettingGo();
    while (!queue.empty()) {
        std::shared_ptr<Engine::SpriteAtlas> atlas = std::move(queue.front());
        queue.pop_front();
        const bool frees = FreesPages(*atlas);
        atlas->ReleasePages();
        if (frees) break;
    }
    if (queue.empty())
        if (Engine::Runtime* runtime = Engine::Runtime::TryCurrent()) runtime->RemoveFrameHook(kLetGoHook);
}

void LetGoOfAll() {
    while (!LettingGo().empty()) LetGoOfTheNext();
}

// ReleasePrewarmHolds for a screen just opened: a hold its screen shares goes now, one that is
// the last on its pages goes in a later frame.
void ReleasePrewarmHoldsOverFrames(ScreenType type) {
    auto it = PrewarmHolds().find(type);
    if (it == PrewarmHolds().end()) return;
    PageHolds holds = std::move(it->second);
    PrewarmHolds().erase(it);
    for (auto& atlas : holds) {
        if (FreesPages(*atlas))
            LettingGo().push_back(std::move(atlas));
        else
            atlas->ReleasePages();
    }
    if (LettingGo().empty()) return;
    Engine::Runtime* runtime = Engine::Runtime::TryCurrent();
    if (!runtime) return LetGoOfAll();
    runtime->AddFrameHook(Engine::FramePhase::HostMessages, kLetGoHook, LetGoOfTheNext);
}

template <class Loads>
bool Asked(const Loads& loads, const std::string& path) {
    return std::any_of(loads.begin(), loads.end(), [&](const auto& r) { return r->path() == path; });
}

template <class F>
void Guarded(const char* what, const Base::UI::BaseUI* ui, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Engine::Log::Error("UIMgr", Engine::Log::Cat(ui->objectName(), ".", what, " threw: ", e.what()));
    } catch (...) {
        Engine::Log::Error("UIMgr", Engine::Log::Cat(ui->objectName(), ".", what, " threw"));
    }
}

}  // namespace

void UIMgr::Describe(Engine::TypeBuilder<UIMgr>& t) {
    t.Base<Engine::Behaviour>().Field("startPage", &UIMgr::startPage).Field("uiCanvas", &UIMgr::uiCanvas);
    t.Field("homePageStartCharSel", &UIMgr::homePageStartCharSel)
        .Field("homePageUI", &UIMgr::homePageUI)
        .Field("galleryUI", &UIMgr::galleryUI)
        .Field("mainUI", &UIMgr::mainUI)
        .Field("toolSelectPanel", &UIMgr::toolSelectPanel)
        .Field("stepSelectPanel", &UIMgr::stepSelectPanel)
        .Field("selectCharUI", &UIMgr::selectCharUI)
        .Field("captureUI", &UIMgr::captureUI)
        .Field("quitGameUI", &UIMgr::quitGameUI)
        .Field("_diyWindowUIUI", &UIMgr::_diyWindowUIUI)
        .Field("loadingUI", &UIMgr::loadingUI)
        .Field("unlockUI", &UIMgr::unlockUI)
        .Field("singleBtnPopupUI", &UIMgr::singleBtnPopupUI)
        .Field("tipsMgrUI", &UIMgr::tipsMgrUI)
        .Field("notificationMgrUI", &UIMgr::notificationMgrUI)
        .Field("settingUI", &UIMgr::settingUI)
        .Field("guidePanelUI", &UIMgr::guidePanelUI)
        .Field("taskUI", &UIMgr::taskUI)
        .Field("levelFinishUI", &UIMgr::levelFinishUI)
        .Field("roleFinishUI", &UIMgr::roleFinishUI)
        .Field("stepsDescriptionUI", &UIMgr::stepsDescriptionUI)
        .Field("updateUI", &UIMgr::updateUI)
        .Field("holidayUI", &UIMgr::holidayUI)
        .Field("contactWeUI", &UIMgr::contactWeUI);
}

std::string& UIMgr::TemplateField(ScreenType type) {
    switch (type) {
        case ScreenType::HomePageCharSel:
            return homePageStartCharSel;
        case ScreenType::HomePageUI:
            return homePageUI;
        case ScreenType::GalleryUI:
            return galleryUI;
        case ScreenType::MainUI:
            return mainUI;
        case ScreenType::ToolSelectPanel:
            return toolSelectPanel;
        case ScreenType::StepSelectPanel:
            return stepSelectPanel;
        case ScreenType::SelectCharUI:
            return selectCharUI;
        case ScreenType::CaptureUI:
            return captureUI;
        case ScreenType::QuitGameUI:
            return quitGameUI;
        case ScreenType::DIYWindowUI:
            return _diyWindowUIUI;
        case ScreenType::LoadingUI:
            return loadingUI;
        case ScreenType::UnlockUI:
            return unlockUI;
        case ScreenType::SingleBtnPopupUI:
            return singleBtnPopupUI;
        case ScreenType::TipsMgrUI:
            return tipsMgrUI;
        case ScreenType::NotificationMgrUI:
            return notificationMgrUI;
        case ScreenType::SettingUI:
            return settingUI;
        case ScreenType::GuidePanelUI:
            return guidePanelUI;
        case ScreenType::TaskUI:
            return taskUI;
        case ScreenType::LevelFinishUI:
            return levelFinishUI;
        case ScreenType::RoleFinishUI:
            return roleFinishUI;
        case ScreenType::StepsDescriptionUI:
            return stepsDescriptionUI;
        case ScreenType::UpdateUI:
            return updateUI;
        case ScreenType::HolidayUI:
            return holidayUI;
        case ScreenType::ContactWeUI:
            return contactWeUI;
        case ScreenType::Count:
            break;
    }
    static std::string none;
    none.clear();
    return none;
}

void UIMgr::OnInit() {
    for (int i = 0; i < kScreenTypeCount; ++i) {
        auto type = static_cast<ScreenType>(i);
        Template& entry = uiDic[type];
        const std::string& field = TemplateField(type);
        // The scene's field registers the template; a template made in code fills in only
        // where the scene names none.
        if (field.empty() && entry.prefab && entry.path.empty()) continue;
        entry.path = field;
        entry.prefab.reset();
    }
}

void UIMgr::SetTemplate(ScreenType type, std::shared_ptr<Engine::Prefab> prefab) {
    if (type == ScreenType::Count) return;
    uiDic[type] = Template{"", std::move(prefab)};
}

void UIMgr::SetCanvasProvider(CanvasProvider provider) {
    Provider() = std::move(provider);
}

Engine::Transform* UIMgr::CanvasRoot() const {
    if (Provider())
        if (Engine::Transform* t = Provider()()) return t;
    return uiCanvas.Get();
}

void UIMgr::Prune() {
    std::erase_if(inMemoryUI, [](const Engine::Ref<BaseUI>& r) { return !r; });
}

UIMgr::BaseUI* UIMgr::Find(const std::type_info& type) {
    Prune();
    for (auto& r : inMemoryUI)
        if (typeid(*r.Get()) == type) return r.Get();
    return nullptr;
}

UIMgr::BaseUI* UIMgr::GetUI(ScreenType type) {
    Prune();
    for (auto& r : inMemoryUI)
        if (r->screenType() == type) return r.Get();
    return nullptr;
}

void UIMgr::OnClose(ScreenType type) {
    Close(GetUI(type));
}

void UIMgr::MemoryListRemoveItem(BaseUI* screen) {
    std::erase_if(inMemoryUI, [screen](const Engine::Ref<BaseUI>& r) { return !r || r.Get() == screen; });
}

std::shared_ptr<Engine::Prefab> UIMgr::LoadTemplate(ScreenType type) {
    auto it = uiDic.find(type);
    if (it == uiDic.end()) {
        Engine::Log::Error("UIMgr", Engine::Log::Cat(ScreenTypeName(type),
                                                     " has no registered template (UIMgr.OnInit not run?)"));
        return nullptr;
    }
    Template& entry = it->second;
    if (entry.prefab) return entry.prefab;
    if (entry.path.empty()) {
        Engine::Log::Error("UIMgr", Engine::Log::Cat(ScreenTypeName(type), " has no template"));
        return nullptr;
    }
    entry.prefab = Engine::Resources::Load<Engine::Prefab>(entry.path);
    if (entry.prefab && !entry.prefab->isValid()) entry.prefab.reset();  // the file did not build (logged)
    if (!entry.prefab)
        Engine::Log::Error("UIMgr", Engine::Log::Cat("the template of ", ScreenTypeName(type), " ('",
                                                     entry.path, "') could not be read"));
    return entry.prefab;
}

void UIMgr::Prewarm(ScreenType type, const std::vector<std::string>& moreAtlases) {
    std::vector<std::string> atlases;
    auto it = uiDic.find(type);
    if (BaseUI* made = GetUI(type)) {
        // A screen made before and hidden since holds none of its pages on request: they are
        // decoded ahead again, so that showing it does not decode them in that frame.
        if (!made->activeSelf() && it != uiDic.end())
            for (const std::string& path : TemplateAtlases(it->second.path)) HoldAhead(type, path);
        // What it will show besides its template (a picture set when it opens) may have been let
        // go since it was made: that is loaded ahead as for a screen not made yet.
        if (moreAtlases.empty()) return;
    } else if (it != uiDic.end() && !it->second.prefab && !it->second.path.empty()) {
        atlases = TemplateAtlases(it->second.path);
        // The template itself is read and built in the background too, and its atlases kept, so the
        // frame that makes the screen neither parses its file nor reads it again to find them.
        AheadTemplateAtlases()[it->second.path] = atlases;
        if (templatesAhead_.insert(type).second) StartRoutine(ReadTemplateOnceArrived(type, it->second.path));
    }
    atlases.insert(atlases.end(), moreAtlases.begin(), moreAtlases.end());
    auto& held = prewarmed[type];
    const AtlasLoads& ahead = AheadLoads()[type];
    for (const std::string& path : atlases)
        if (!Asked(held, path) && !Asked(ahead, path) && !HoldAhead(type, path))
            held.push_back(Engine::Resources::LoadAsync<Engine::SpriteAtlas>(path));
}

Engine::Routine UIMgr::ReadTemplateOnceArrived(ScreenType type, std::string path) {
    while (templatesAhead_.count(type)) {
        if (PrewarmArrived(type)) {
            templatesAhead_.erase(type);
            ReadTemplatesAhead(type, {path});
            co_return;
        }
        co_await Engine::Wait::Frame();
    }
}

void UIMgr::DropPrewarm(ScreenType type) {
    prewarmed.erase(type);
    templatesAhead_.erase(type);
    AheadTemplates().erase(type);
    ReleasePrewarmHolds(type);
}

bool UIMgr::Prewarming(ScreenType type) const {
    auto loads = prewarmed.find(type);
    auto holds = PrewarmHolds().find(type);
    return (loads != prewarmed.end() && !loads->second.empty()) ||
           (holds != PrewarmHolds().end() && !holds->second.empty());
}

bool UIMgr::PrewarmArrived(ScreenType type) const {
    if (auto loads = prewarmed.find(type); loads != prewarmed.end())
        for (const auto& load : loads->second)
            if (!load->isDone()) return false;
    if (auto holds = PrewarmHolds().find(type); holds != PrewarmHolds().end())
        for (const auto& atlas : holds->second)
            if (atlas->pagesLoading()) return false;
    return true;
}

void UIMgr::PrewarmAhead(ScreenType type, const std::vector<std::string>& alsoTemplates) {
    AtlasLoads& held = AheadLoads()[type];
    std::vector<std::string> templates = alsoTemplates;
    templates.push_back(DefaultScreenTemplatePath(type));
    for (const std::string& templatePath : templates) {
        std::vector<std::string> atlases = TemplateAtlases(templatePath);
        // One that names none (or is not there yet) is read again when asked.
        if (!atlases.empty()) AheadTemplateAtlases()[templatePath] = atlases;
        for (const std::string& path : atlases)
            if (!Asked(held, path) && !HoldAhead(type, path))
                held.push_back(Engine::Resources::LoadAsync<Engine::SpriteAtlas>(path));
    }
}

void UIMgr::ReadTemplatesAhead(ScreenType type, const std::vector<std::string>& paths) {
    TemplateLoads& held = AheadTemplates()[type];
    for (const std::string& path : paths)
        if (!Asked(held, path)) held.push_back(Engine::Resources::LoadAsync<Engine::Prefab>(path));
}

bool UIMgr::AheadLoadsDone() {
    for (const auto& [type, loads] : AheadLoads())
        for (const auto& load : loads)
            if (!load->isDone()) return false;
    for (const auto& [type, loads] : AheadTemplates())
        for (const auto& load : loads)
            if (!load->isDone()) return false;
    return true;
}

std::shared_ptr<Engine::ResourceRequest<Engine::SpriteAtlas>> UIMgr::AheadLoad(const std::string& path) {
    for (const auto& [type, loads] : AheadLoads())
        for (const auto& load : loads)
            if (load->path() == path) return load;
    return nullptr;
}

void UIMgr::ReleaseAheadLoads() {
    AheadLoads().clear();
    AheadTemplates().clear();
    AheadTemplateAtlases().clear();
    while (!PrewarmHolds().empty()) ReleasePrewarmHolds(PrewarmHolds().begin()->first);
    LetGoOfAll();
}

size_t UIMgr::HoldsLettingGo() {
    return LettingGo().size();
}

UIMgr::BaseUI* UIMgr::Create(ScreenType type, const std::type_info& cls) {
    std::shared_ptr<Engine::Prefab> prefab = LoadTemplate(type);
    if (!prefab) return nullptr;
    Engine::Transform* parent = CanvasRoot();
    if (!parent) {
        Engine::Log::Error("UIMgr",
                           Engine::Log::Cat("no UI canvas to make ", ScreenTypeName(type), " under"));
        return nullptr;
    }
    Engine::SceneObject* copy = Engine::Instantiate(*prefab, parent);
    // The screen holds what it shows from here on (the pages on request while it is shown).
    prewarmed.erase(type);
    templatesAhead_.erase(type);
    AheadLoads().erase(type);
    if (!copy) return nullptr;
    Engine::AtlasPagesHold::Attach(*copy, TemplateAtlases(uiDic[type].path));
    BaseUI* ui = nullptr;
    for (BaseUI* candidate : copy->GetAll<BaseUI>())
        if (typeid(*candidate) == cls) {
            ui = candidate;
            break;
        }
    if (!ui) {
        Engine::Log::Error("UIMgr", Engine::Log::Cat("the template of ", ScreenTypeName(type), " carries no ",
                                                     ScreenTypeName(type), " screen on its root"));
        Engine::SceneObject::Destroy(copy);
        return nullptr;
    }
    ui->screenType_ = type;
    inMemoryUI.emplace_back(ui);
    Engine::Ref<BaseUI> alive(ui);
    Guarded("OnInit", ui, [&] { ui->OnInit(); });
    // Made (the templates its OnInit reads in code included): the holds of templates read ahead
    // for it go, the cache keeps what is still used.
    for (auto& [screen, loads] : AheadTemplates())
        std::erase_if(loads, [&](const auto& r) { return r->path() == uiDic[type].path; });
    AheadTemplates().erase(type);
    return alive.Get();
}

void UIMgr::Open(BaseUI* ui, const UIArgs& args) {
    const ScreenType type = ui->screenType_;
    Guarded("OnOpen", ui, [&] { ui->OnOpen(args); });
    ReleasePrewarmHoldsOverFrames(type);
}

void UIMgr::Close(BaseUI* ui) {
    if (!ui || !ui->activeSelf()) return;
    Guarded("OnClose", ui, [&] { ui->OnClose(); });
}

}  // namespace Core::Mgrs
