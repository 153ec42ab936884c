#pragma once
// Core::Mgrs::ConfigMgr: loads the game's six configuration files once, during the start-up,
// and keeps the parsed models for the rest of the run (readers treat them as read-only).
//
// OnInit(loadLocal), the start-up's configuration step (GameRoot awaits it):
//   1. the host's app parameters (core/app_parameters.h);
//   2. "MainConfig.json" (server -> cache -> package; package -> cache with loadLocal), parsed,
//      then the A/B group settled (core/ab_test_group.h) and the channel record chosen;
//   3. at once and in parallel: the A/B group's ad-position file (AppConst::AdPosConfigName,
//      "AdPosConfig.json" without a test), "DIYAdPosConfig.json", "AssetVersionConfig.json",
//      "MultiLanguage.txt" (same routes) and "TaskConfig.json" (package only);
//   4. done when all six are parsed (finishedNum == ConfigFileNum).
// Sources and routes: core/config_file_loader.h. The routines run on GameRoot::Ins().
//
// When a file cannot be had from any source the load does not end: loadState() turns Failed,
// the failure handler runs (once per failed load) and the routine waits for Retry(), which
// loads every file again from step 1 (finishedNum starts from 0 again). The start-up never goes
// on with half a configuration, and never waits silently: the game offers Retry and Quit.
//
// Channel record: only for the flavours "Android", "AndroidEcpm", "AndroidYingYong" and "iOS",
// the first record whose channelName equals the SDK's "CHANNEL_NAME" ("default" when the SDK
// reports none); otherwise, or without a match, the default ChannelConfig.
//
// A file that holds nothing (empty text or the JSON null) is refused like a broken download,
// except a packaged "MainConfig.json", which then gives the ConfigModel defaults.
// Downloaded data is checked when it loads: an A/B configName that is not a plain file name
// is logged and "AdPosConfig.json" used; a channel storeUrl that is not http(s) or market:// is
// cleared with a log line. A record list (the ad-position files, the asset versions) from the
// server or the cache is taken whole or refused like a broken download (so it is never cached
// and the cache or the package serves instead): it is refused when a record is unsound — an
// ad-position record whose JueseName, or an asset-version row whose ABName or ABHash, is not a
// plain token (letters, digits, '_', at most 64), or an ad-position record that repeats an
// earlier record's JueseName — or when it lacks a record (by that name) that the packaged copy
// has; every bundle the package names so keeps a row. In the packaged copy itself an unsound
// record is dropped with a log line.
// Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/core/config_file_loader.h"
#include "game/core/config_models.h"
#include "game/core/role_ad_config_model.h"
#include "game/core/singleton.h"
#include "game/core/task_config_models.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

class GameRoot;

namespace Core::Mgrs {

class ConfigMgr : public QN::Singleton<ConfigMgr> {
    friend class QN::Singleton<ConfigMgr>;

  public:
    using ConfigModel = VivoZa::Scripts::Model::ConfigModel;
    using ChannelConfig = VivoZa::Scripts::Model::ChannelConfig;
    using RoleAdConfigModel = VivoZa::Scripts::Model::RoleAdConfigModel;
    using AssetVersionConfigModel = VivoZa::Scripts::Model::AssetVersionConfigModel;
    using TaskData = VivoZa::Scripts::Model::TaskData;

    static constexpr int ConfigFileNum = 6;  // files the start-up waits for
    static constexpr const char* MainConfigName = "MainConfig.json";
    static constexpr const char* DIYAdPosConfigName = "DIYAdPosConfig.json";
    static constexpr const char* AssetVersionConfigName = "AssetVersionConfig.json";
    static constexpr const char* MultiLanguageName = "MultiLanguage.txt";
    static constexpr const char* TaskConfigName = "TaskConfig.json";
    static constexpr const char* DefaultAdPosConfigName = "AdPosConfig.json";

    int finishedNum = 0;  // files parsed in the current load
    ConfigModel configModel;
    std::vector<RoleAdConfigModel> roleAdConfigList;     // the file named by AppConst::AdPosConfigName
    std::vector<RoleAdConfigModel> roleDIYAdConfigList;  // "DIYAdPosConfig.json"
    ChannelConfig channelConfig;                         // this channel's record, or the default one
    std::vector<AssetVersionConfigModel> assetVersionData;
    TaskData allTaskData;
    int abTestType = 0;  // the player's A/B group (0 without a test)

    // The start-up's configuration step; ends only when all six files are parsed.
    Engine::Routine OnInit(bool loadLocal);

    enum class LoadState { Idle, Loading, Ready, Failed };
    LoadState loadState() const { return state_; }
    // The files the last failed load could not have, in load order.
    const std::vector<std::string>& failedFiles() const { return failedFiles_; }
    // Where each file of the last load came from (ConfigSource::None: not had).
    ConfigSource SourceOf(const std::string& fileName) const;

    // Runs when a load fails (see above). A newer handler replaces an older one. Called on the
    // main thread; an exception from it is caught and logged.
    using FailureHandler = std::function<void(const std::vector<std::string>& failedFiles)>;
    void SetFailureHandler(FailureHandler handler) { failureHandler_ = std::move(handler); }
    // Loads again after a failure (from the next frame; loadState() is Loading at once);
    // ignored (with a log line) unless loadState() is Failed.
    void Retry();

    // The text of "MultiLanguage.txt" once it was parsed (GPLocalizeMgr takes it when it wakes
    // after the load); nullptr before.
    const std::string* languageText() const { return languageText_ ? &*languageText_ : nullptr; }

    // Seams. The SDK's channel name (default: the host utility class's "getChannelName" with
    // the host activity and "CHANNEL_NAME"; "" when it has none) and the A/B draw (default
    // Util::Random).
    using ChannelNameSource = std::function<std::string()>;
    void SetChannelNameSource(ChannelNameSource source) { channelNameSource_ = std::move(source); }
    void SetDraw(std::function<int(int min, int max)> draw) { draw_ = std::move(draw); }
    // The time-out of each server request (default 2 s; tests shorten it).
    void SetRequestTimeout(double seconds) { requestTimeoutSeconds_ = seconds; }

    // Registers OnInit as the start-up's configuration step (done when the program loads;
    // tests that clear the steps register it again).
    static void RegisterStartupStep();

    // Checks used on downloaded data (see above).
    static bool IsPlainToken(const std::string& text);

    // The parsers, each accepting or refusing a file's text as a whole (exposed for tests).
    bool ParseConfig(const std::string& text, ConfigSource source, std::string& error);
    bool ParseLevels(const std::string& text, ConfigSource source, std::string& error);
    bool DIYParseLevels(const std::string& text, ConfigSource source, std::string& error);
    bool ParseAssetVersionConfig(const std::string& text, ConfigSource source, std::string& error);
    bool ParseMultiFile(const std::string& text, ConfigSource source, std::string& error);
    bool ParseTaskConfig(const std::string& text, ConfigSource source, std::string& error);

  private:
    class PendingToken;
    ConfigMgr();

    Engine::Routine LoadAll(bool loadLocal);
    Engine::Routine LoadOne(ConfigFileRequest request, uint64_t generation, PendingToken token);
    ConfigFileRequest MakeRequest(const std::string& fileName, bool packageOnly, bool loadLocal,
                                  bool (ConfigMgr::*parse)(const std::string&, ConfigSource, std::string&));
    bool ParseRoleList(const std::string& text, const std::string& fileName, ConfigSource source,
                       std::vector<RoleAdConfigModel>& out, std::string& error);
    void SettleABTest();
    void ChooseChannel();
    void Fail();

    LoadState state_ = LoadState::Idle;
    Engine::Ref<GameRoot> loadHost_;  // the root the current load runs on
    uint64_t generation_ = 0;
    int pending_ = 0;  // parallel loads of the current generation still running
    bool retryRequested_ = false;
    std::vector<std::string> failedFiles_;
    std::map<std::string, ConfigSource> sources_;
    std::optional<std::string> languageText_;
    FailureHandler failureHandler_;
    ChannelNameSource channelNameSource_;
    std::function<int(int, int)> draw_;
    double requestTimeoutSeconds_ = ConfigFileRequest{}.timeoutSeconds;
};

}  // namespace Core::Mgrs
