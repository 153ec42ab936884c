#include "game/core/config_mgr.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "game/core/ab_test_group.h"
#include "game/core/app_const.h"
#include "game/core/app_parameters.h"
#include "game/core/common_utils.h"
#include "game/core/game_root.h"
#include "game/core/gp_localize_mgr.h"
#include "game/core/language_table.h"
#include "game/core/startup_steps.h"
#include "game/core/util.h"
#include "engine/core/log.h"
#include "engine/core/static_init.h"
#include "engine/host/host_bridge.h"
#include "engine/io/file_system.h"
#include "engine/io/json.h"
#include "engine/io/paths.h"
#include "engine/io/resources.h"

namespace Core::Mgrs {
namespace {

constexpr const char* kModule = "Config";
using Engine::Log::Cat;
using VivoZa::Scripts::AppConst;

// Empty (or blank) text, or the JSON literal null: a file that holds nothing.
bool HoldsNothing(const std::string& text, Engine::Json::Value& doc, std::string& error, bool& parsed) {
    parsed = false;
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) return true;
    Engine::Json::ParseResult r = Engine::Json::ParseText(text, doc);
    if (!r) {
        error = r.error;
        return false;
    }
    parsed = true;
    return doc.is_null();
}

// A file that must hold one JSON value of type T: true with `out` filled, or false with the
// reason in `error` (`emptyError` when the file holds nothing) and `out` untouched.
template <class T>
bool ReadWhole(const std::string& text, const char* emptyError, T& out, std::string& error) {
    Engine::Json::Value doc;
    bool parsed = false;
    if (HoldsNothing(text, doc, error, parsed)) {
        error = emptyError;
        return false;
    }
    if (!parsed) return false;
    T value;
    if (Engine::Json::ParseResult r = Engine::Json::Read(doc, value); !r) {
        error = r.error;
        return false;
    }
    out = std::move(value);
    return true;
}

// A file that holds a JSON list of records, each checked by `check(index, record, keptSoFar)`,
// which gives "" for a sound record (and may finish it) or what is wrong with it. Our own
// packaged copy is the last resort: its unsound records are dropped with a log line. Any other
// copy (a download, the cache made of one) is taken whole or not at all: one unsound record,
// or a missing record that the packaged copy has (by `nameOf`), refuses it, so a bad reply is
// never cached and the next source is tried. False with the reason; `out` is then untouched.
template <class Record, class Check, class NameOf>
bool ParseRecordList(const std::string& text, const std::string& fileName, ConfigSource source,
                     std::vector<Record>& out, std::string& error, Check check, NameOf nameOf) {
    std::vector<Record> list;
    if (!ReadWhole(text, "the file holds no list", list, error)) return false;
    std::vector<Record> kept;
    kept.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string problem = check(i, list[i], std::as_const(kept));
        if (problem.empty()) {
            kept.push_back(std::move(list[i]));
        } else if (source == ConfigSource::Package) {
            Engine::Log::Error(kModule, Cat(fileName, ": record ", i, " ", problem, "; record dropped"));
        } else {
            error = Cat("record ", i, " ", problem);
            return false;
        }
    }
    if (source != ConfigSource::Package) {
        Engine::FileSystem::ReadResult packaged =
            Engine::Resources::ReadPackaged(ConfigFileLoader::PackagedPath(fileName));
        std::vector<Record> packagedList;
        std::string ignored;
        if (packaged && ReadWhole(packaged.text(), "", packagedList, ignored)) {
            for (const Record& p : packagedList) {
                const std::string name = nameOf(p);
                if (!ConfigMgr::IsPlainToken(name)) continue;
                if (std::none_of(kept.begin(), kept.end(),
                                 [&](const Record& k) { return nameOf(k) == name; })) {
                    error = Cat("no record for '", name, "', which the packaged copy has");
                    return false;
                }
            }
        }
    }
    out = std::move(kept);
    return true;
}

bool IsAllowedStoreUrl(const std::string& url) {
    for (const char* scheme : {"https://", "http://", "market://"})
        if (url.rfind(scheme, 0) == 0) return true;
    return false;
}

}  // namespace

// Counts a parallel load as running until it is released or its routine frame goes away
// (an exception, a stopped routine, a refused start), so the whole load never waits for a
// load that has ended.
class ConfigMgr::PendingToken {
  public:
    explicit PendingToken(std::shared_ptr<int> counter) : counter_(std::move(counter)) { ++*counter_; }
    PendingToken(PendingToken&& o) noexcept : counter_(std::move(o.counter_)) {}
    PendingToken(const PendingToken&) = delete;
    PendingToken& operator=(const PendingToken&) = delete;
    PendingToken& operator=(PendingToken&&) = delete;
    ~PendingToken() { Release(); }
    void Release() {
        if (counter_) --*counter_;
        counter_.reset();
    }

  private:
    std::shared_ptr<int> counter_;
};

ENGINE_ON_LOAD {
    ConfigMgr::RegisterStartupStep();
}

void ConfigMgr::RegisterStartupStep() {
    StartupSteps::RegisterConfigInit([](bool loadLocal) { return ConfigMgr::Ins().OnInit(loadLocal); });
}

ConfigMgr::ConfigMgr() {
    channelNameSource_ = [] { return ZorbSDK::CommonUtils::GetChannelName("CHANNEL_NAME"); };
    draw_ = [](int min, int max) { return Util::Random(min, max); };
}

bool ConfigMgr::IsPlainToken(const std::string& text) {
    if (text.empty() || text.size() > 64) return false;
    for (char c : text) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

ConfigSource ConfigMgr::SourceOf(const std::string& fileName) const {
    auto it = sources_.find(fileName);
    return it == sources_.end() ? ConfigSource::None : it->second;
}

// ---- the load ---------------------------------------------------------------------------------

Engine::Routine ConfigMgr::OnInit(bool loadLocal) {
    if (state_ == LoadState::Ready) {
        Engine::Log::Info(kModule, "the configuration is loaded already; keeping it");
        co_return;
    }
    if (state_ != LoadState::Idle && loadHost_) {
        // Another start-up is loading (or waiting for Retry) on a live root: wait for it.
        Engine::Log::Warning(kModule, "the configuration is being loaded already; waiting for that load");
        co_await Engine::Wait::Until([this] { return state_ == LoadState::Ready; });
        co_return;
    }
    for (;;) {
        co_await LoadAll(loadLocal);
        if (state_ == LoadState::Ready) co_return;
        co_await Engine::Wait::Until([this] { return retryRequested_; });
        retryRequested_ = false;
        Engine::Log::Info(kModule, "loading the configuration again");
    }
}

void ConfigMgr::Retry() {
    if (state_ != LoadState::Failed) {
        Engine::Log::Warning(kModule, "Retry ignored: no configuration load has failed");
        return;
    }
    retryRequested_ = true;
    state_ = LoadState::Loading;  // the new load begins on the next frame
}

ConfigFileRequest ConfigMgr::MakeRequest(const std::string& fileName, bool packageOnly, bool loadLocal,
                                         bool (ConfigMgr::*parse)(const std::string&, ConfigSource,
                                                                  std::string&)) {
    using Route = ConfigFileRequest::Route;
    ConfigFileRequest request;
    request.fileName = fileName;
    request.timeoutSeconds = requestTimeoutSeconds_;
    request.route = packageOnly ? Route::PackageOnly : loadLocal ? Route::LocalFirst : Route::Remote;
    request.parse = [this, parse](const std::string& text, ConfigSource source, std::string& error) {
        return (this->*parse)(text, source, error);
    };
    return request;
}

Engine::Routine ConfigMgr::LoadAll(bool loadLocal) {
    ++generation_;
    state_ = LoadState::Loading;
    finishedNum = 0;
    failedFiles_.clear();
    sources_.clear();
    configModel = ConfigModel{};
    roleAdConfigList.clear();
    roleDIYAdConfigList.clear();
    channelConfig = ChannelConfig{};
    assetVersionData.clear();
    allTaskData = TaskData{};
    abTestType = 0;
    languageText_.reset();
    AppConst::SetAdPosConfigName(DefaultAdPosConfigName);

    GameRoot* root = GameRoot::Ins();
    loadHost_ = Engine::Ref<GameRoot>(root);
    if (!root) {
        Engine::Log::Error(kModule, "no GameRoot to run the configuration loads on");
        failedFiles_ = {MainConfigName};
        Fail();
        co_return;
    }

    AppParameters::Read();

    auto main = std::make_shared<ConfigFileOutcome>();
    co_await ConfigFileLoader::Load(MakeRequest(MainConfigName, false, loadLocal, &ConfigMgr::ParseConfig),
                                    main);
    sources_[MainConfigName] = main->source;
    if (main->source == ConfigSource::None) {
        // The other files depend on it (the A/B group names the ad-position file).
        failedFiles_.push_back(MainConfigName);
        Fail();
        co_return;
    }
    ++finishedNum;

    // The A/B group's file name is known now. The five loads run side by side.
    const uint64_t generation = generation_;
    auto pending = std::make_shared<int>(0);
    const std::string adPosName = AppConst::AdPosConfigName();
    root->StartRoutine(LoadOne(MakeRequest(adPosName, false, loadLocal, &ConfigMgr::ParseLevels), generation,
                               PendingToken(pending)));
    root->StartRoutine(LoadOne(MakeRequest(DIYAdPosConfigName, false, loadLocal, &ConfigMgr::DIYParseLevels),
                               generation, PendingToken(pending)));
    root->StartRoutine(
        LoadOne(MakeRequest(AssetVersionConfigName, false, loadLocal, &ConfigMgr::ParseAssetVersionConfig),
                generation, PendingToken(pending)));
    root->StartRoutine(LoadOne(MakeRequest(MultiLanguageName, false, loadLocal, &ConfigMgr::ParseMultiFile),
                               generation, PendingToken(pending)));
    root->StartRoutine(LoadOne(MakeRequest(TaskConfigName, true, loadLocal, &ConfigMgr::ParseTaskConfig),
                               generation, PendingToken(pending)));

    auto settled = [this, pending] { return finishedNum >= ConfigFileNum || *pending == 0; };
    if (!settled()) co_await Engine::Wait::Until(settled);

    if (finishedNum >= ConfigFileNum) {
        state_ = LoadState::Ready;
        Engine::Log::Info(kModule, Cat("all ", ConfigFileNum, " configuration files loaded"));
    } else {
        Fail();
    }
}

Engine::Routine ConfigMgr::LoadOne(ConfigFileRequest request, uint64_t generation, PendingToken token) {
    auto outcome = std::make_shared<ConfigFileOutcome>();
    const std::string name = request.fileName;
    co_await ConfigFileLoader::Load(std::move(request), outcome);
    if (generation == generation_) {
        sources_[name] = outcome->source;
        if (outcome->source != ConfigSource::None)
            ++finishedNum;
        else
            failedFiles_.push_back(name);
    }
    token.Release();
}

void ConfigMgr::Fail() {
    state_ = LoadState::Failed;
    std::string files;
    for (const std::string& f : failedFiles_) files += (files.empty() ? "" : ", ") + f;
    Engine::Log::Error(
        kModule, Cat("the configuration could not be loaded (", files, "); the start-up waits until Retry"));
    if (!failureHandler_) return;
    try {
        FailureHandler handler = failureHandler_;
        handler(failedFiles_);
    } catch (const std::exception& e) {
        Engine::Log::Error(kModule, Cat("the failure handler threw: ", e.what()));
    } catch (...) {
        Engine::Log::Error(kModule, "the failure handler threw");
    }
}

// ---- parsers ------------------------------------------------------------------------------------

bool ConfigMgr::ParseConfig(const std::string& text, ConfigSource source, std::string& error) {
    ConfigModel model;
    Engine::Json::Value doc;
    bool parsed = false;
    if (HoldsNothing(text, doc, error, parsed)) {
        // Only our own packaged copy may say "all defaults": an empty download or cache is a
        // broken transfer, not a configuration.
        if (source != ConfigSource::Package) {
            error = "the file holds nothing";
            return false;
        }
        Engine::Log::Warning(kModule, "MainConfig.json holds nothing; using the defaults");
    } else if (!parsed) {
        return false;
    } else if (Engine::Json::ParseResult r = Engine::Json::Read(doc, model); !r) {
        error = r.error;
        return false;
    }
    for (ChannelConfig& channel : model.channelConfigs) {
        if (!channel.storeUrl.empty() && !IsAllowedStoreUrl(channel.storeUrl)) {
            Engine::Log::Warning(kModule, Cat("channel '", Engine::Log::Excerpt(channel.channelName),
                                              "': storeUrl '", Engine::Log::Excerpt(channel.storeUrl),
                                              "' is not an http(s) or market address; cleared"));
            channel.storeUrl.clear();
        }
    }
    configModel = std::move(model);
    SettleABTest();
    ChooseChannel();
    return true;
}

void ConfigMgr::SettleABTest() {
    abTestType = 0;
    if (configModel.ABTest.empty()) return;
    ABTestGroup::Outcome group = ABTestGroup::Settle(configModel, draw_);
    abTestType = group.index;
    std::string name = configModel.ABTest[static_cast<size_t>(group.index)].configName;
    if (!Engine::Paths::IsPlainFileName(name)) {
        Engine::Log::Error(kModule,
                           Cat("A/B group ", group.index, " names the file '", Engine::Log::Excerpt(name),
                               "', not a plain file name; loading ", DefaultAdPosConfigName));
        name = DefaultAdPosConfigName;
    }
    AppConst::SetAdPosConfigName(name);
    Engine::Log::Info(kModule,
                      Engine::Log::Format("ABTest分类完成，Type={0}，ConfigName={1}", group.index, name));
}

void ConfigMgr::ChooseChannel() {
    channelConfig = ChannelConfig{};
    if (!AppConst::IsAndroid() && !AppConst::IsAndroidEcpm() && !AppConst::IsAndroidYingYong() &&
        !AppConst::IsIOS())
        return;
    std::string name;
    try {
        if (channelNameSource_) name = channelNameSource_();
    } catch (const std::exception& e) {
        Engine::Log::Error(kModule, Cat("asking the SDK for its channel name threw: ", e.what()));
    }
    if (name.empty()) name = "default";
    for (const ChannelConfig& record : configModel.channelConfigs) {
        if (record.channelName == name) {
            channelConfig = record;
            Engine::Log::Info(kModule, Cat("channel record '", name, "'"));
            return;
        }
    }
    Engine::Log::Info(
        kModule, Cat("no channel record named '", Engine::Log::Excerpt(name), "'; using the default record"));
}

bool ConfigMgr::ParseRoleList(const std::string& text, const std::string& fileName, ConfigSource source,
                              std::vector<RoleAdConfigModel>& out, std::string& error) {
    return ParseRecordList(
        text, fileName, source, out, error,
        [](size_t, RoleAdConfigModel& role, const std::vector<RoleAdConfigModel>& kept) -> std::string {
            if (!IsPlainToken(role.JueseName))
                return Cat("has the character name '", Engine::Log::Excerpt(role.JueseName),
                           "', not a plain name");
            // A name names one character: the home carousel and every per-character key go by it.
            if (std::any_of(kept.begin(), kept.end(),
                            [&](const RoleAdConfigModel& k) { return k.JueseName == role.JueseName; }))
                return Cat("repeats the character '", role.JueseName, "'");
            role.OnInit();
            return "";
        },
        [](const RoleAdConfigModel& role) { return role.JueseName; });
}

bool ConfigMgr::ParseLevels(const std::string& text, ConfigSource source, std::string& error) {
    return ParseRoleList(text, AppConst::AdPosConfigName(), source, roleAdConfigList, error);
}

bool ConfigMgr::DIYParseLevels(const std::string& text, ConfigSource source, std::string& error) {
    return ParseRoleList(text, DIYAdPosConfigName, source, roleDIYAdConfigList, error);
}

bool ConfigMgr::ParseAssetVersionConfig(const std::string& text, ConfigSource source, std::string& error) {
    return ParseRecordList(
        text, AssetVersionConfigName, source, assetVersionData, error,
        [](size_t, const AssetVersionConfigModel& row,
           const std::vector<AssetVersionConfigModel>&) -> std::string {
            // Both parts make the bundle's file name.
            if (IsPlainToken(row.ABName) && IsPlainToken(row.ABHash)) return "";
            return Cat("('", Engine::Log::Excerpt(row.ABName), "', '", Engine::Log::Excerpt(row.ABHash),
                       "') is not a plain bundle name and hash");
        },
        [](const AssetVersionConfigModel& row) { return row.ABName; });
}

bool ConfigMgr::ParseMultiFile(const std::string& text, ConfigSource source, std::string& error) {
    if (!LanguageTable::LooksLikeTable(text, &error)) return false;
    // A downloaded copy (and the cached copy made of one) counts only when it is whole: a cut
    // reply would otherwise replace the good table and show half the texts from then on. The
    // packaged table is the fallback of last resort and is taken as it is.
    if (source != ConfigSource::Package) {
        Engine::FileSystem::ReadResult packaged =
            Engine::Resources::ReadPackaged(ConfigFileLoader::PackagedPath(MultiLanguageName));
        const size_t packagedKeys = packaged ? LanguageTable::CountKeys(packaged.text()) : 0;
        if (!LanguageTable::IsWhole(text, packagedKeys, &error)) return false;
    }
    languageText_ = text;
    if (GPLocalizeMgr* localize = GPLocalizeMgr::Ins())
        localize->OnInit(text);
    else
        Engine::Log::Info(kModule, "no GPLocalizeMgr awake yet; it takes the language table when it wakes");
    return true;
}

bool ConfigMgr::ParseTaskConfig(const std::string& text, ConfigSource, std::string& error) {
    return ReadWhole(text, "the file holds nothing", allTaskData, error);
}

}  // namespace Core::Mgrs
