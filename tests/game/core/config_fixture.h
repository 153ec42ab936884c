#pragma once
// Fixture for the configuration and language tests: the core fixture (runtime, GameRoot,
// preference store and persistent folder in the TempDir) plus
// - packaged files from memory ("Local/<name>"), a small valid set by default;
// - a scripted host answering "GetAppParameter";
// - a loopback asset server holding the same files under the server path;
// - RunLoad(), which runs ConfigMgr::OnInit on the GameRoot and pumps frames until it ends
//   or fails.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/core/app_const.h"
#include "game/core/config_mgr.h"
#include "game/core/gp_localize_mgr.h"
#include "game/core/system_language.h"
#include "engine/host/scripted_host.h"
#include "engine/io/content_source.h"
#include "engine/io/file_system.h"
#include "engine/io/paths.h"
#include "engine/io/resources.h"
#include "engine/io/web.h"
#include "tests/game/core/core_fixture.h"
#include "tests/support/loopback_server.h"

namespace ConfigTesting {

using Core::Mgrs::ConfigMgr;
using Core::Mgrs::ConfigSource;

inline const char* kMainConfig = R"({"showBanner": 2, "TestNum": 0,
    "channelConfigs": [{"channelName": "default", "latestVersion": "1.2.0"}]})";
inline const char* kAdPos =
    R"([{"JueseIndex": 0, "JueseName": "Ava"}, {"JueseIndex": 1, "JueseName": "Mila"}])";
inline const char* kDiyAdPos = R"([{"JueseIndex": 0, "JueseName": "Luna", "InterstitialPos": [2]}])";
inline const char* kAssetVersion =
    R"([{"index": 0, "ABName": "commonasset", "ABHash": "0a1b2c3d", "ABVersion": 1}])";
inline const char* kLanguage = "Key\tEnglish\tChineseSimplified\nID_56\tNo network\t没有网络\n";
inline const char* kTaskConfig = R"({"taskInfoData": [{"taskIndex": 1, "time": "09:30",
    "detailInfoList": [["<M>210", "<P>0"]]}]})";

// The five server-side files and the package-only one, in load order.
inline const char* kServerFiles[] = {"MainConfig.json", "AdPosConfig.json", "DIYAdPosConfig.json",
                                     "AssetVersionConfig.json", "MultiLanguage.txt"};

class ConfigTest : public CoreTesting::CoreTest {
  protected:
    ConfigTest() {
        ConfigMgr::ResetForTests();
        Core::SystemLanguage::SetOverride("English");
        Engine::Log::SetConsoleEnabled(false);
        files = std::make_shared<Engine::MemoryContentSource>();
        Engine::Resources::SetSource(files);
        SetPackaged("MainConfig.json", kMainConfig);
        SetPackaged("AdPosConfig.json", kAdPos);
        SetPackaged("DIYAdPosConfig.json", kDiyAdPos);
        SetPackaged("AssetVersionConfig.json", kAssetVersion);
        SetPackaged("MultiLanguage.txt", kLanguage);
        SetPackaged("TaskConfig.json", kTaskConfig);
        auto scripted = std::make_unique<Engine::ScriptedHost>();
        host = scripted.get();
        Engine::InstallHost(std::move(scripted));
        host->Answer(Engine::HostTarget::Activity, "GetAppParameter", std::string("Android,Dev,id1,id2"));
    }
    ~ConfigTest() override {
        // Routines and transfers end with the runtime, before the server and the manager go.
        Engine::Resources::SetSource(nullptr);
        runtime_.reset();
        ConfigMgr::ResetForTests();
        Core::SystemLanguage::SetOverride(std::nullopt);
        Engine::Log::SetConsoleEnabled(true);
    }

    ConfigMgr& mgr() { return ConfigMgr::Ins(); }

    void SetPackaged(const std::string& name, const std::string& text) { files->Add("Local/" + name, text); }
    void RemovePackaged(const std::string& name) { files->Remove("Local/" + name); }

    // The server, holding every packaged file under the asset-server path.
    void StartServer() {
        server = std::make_unique<TestSupport::LoopbackServer>();
        for (const char* name : kServerFiles) {
            auto read = files->Read("Local/" + std::string(name));
            if (read) ServeFile(name, read.text());
        }
        ASSERT_TRUE(
            VivoZa::Scripts::AppConst::SetAssetServerHost("127.0.0.1:" + std::to_string(server->port())));
    }
    static std::string ServerPath(const std::string& name) {
        return std::string(VivoZa::Scripts::AppConst::AssetServerPath) + "/" + name;
    }
    void ServeFile(const std::string& name, const std::string& text) {
        server->SetFile(ServerPath(name), text);
    }
    int Requests(const std::string& name) const {
        return server ? server->RequestCount(ServerPath(name)) : 0;
    }

    std::string CacheFile(const std::string& name) const { return temp.File("download/" + name); }
    void WriteCache(const std::string& name, const std::string& text) {
        ASSERT_TRUE(Engine::Paths::EnsureDirectory(temp.File("download")));
        ASSERT_TRUE(Engine::FileSystem::WriteFileAtomic(CacheFile(name), std::string_view(text)));
    }
    std::optional<std::string> ReadCache(const std::string& name) const {
        return Engine::FileSystem::ReadText(CacheFile(name));
    }

    // A GPLocalizeMgr in the scene (awake at once).
    GPLocalizeMgr* AddLocalizeMgr() {
        auto* object = Engine::SceneObject::Create("GPLocalizeMgr");
        return object->Add<GPLocalizeMgr>();
    }

    // Starts OnInit on the GameRoot and pumps frames until it ends or fails.
    // True when it ended (everything parsed).
    bool RunLoad(bool loadLocal = false) {
        done = std::make_shared<bool>(false);
        root->StartRoutine(AwaitInit(loadLocal, done));
        return Pump();
    }
    bool Pump(int maxFrames = 200) {
        for (int i = 0; i < maxFrames && !*done; ++i) {
            if (mgr().loadState() == ConfigMgr::LoadState::Failed) return false;
            Engine::Web::WaitForRequests(10);
            Frames(1);
        }
        return *done;
    }

    static Engine::Routine AwaitInit(bool loadLocal, std::shared_ptr<bool> flag) {
        co_await ConfigMgr::Ins().OnInit(loadLocal);
        *flag = true;
    }

    std::shared_ptr<Engine::MemoryContentSource> files;
    Engine::ScriptedHost* host = nullptr;
    std::unique_ptr<TestSupport::LoopbackServer> server;
    std::shared_ptr<bool> done = std::make_shared<bool>(false);
};

}  // namespace ConfigTesting
