// The demo characters the build packages, loaded the way the game loads them: the packaged
// configuration's versions and rosters, the bundle loader, the controller's load and binding.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/io/file_system.h"
#include "engine/io/md5.h"
#include "engine/render/sprite_renderer.h"
#include "tests/game/makeover/controller_fixture.h"

namespace {

using namespace ControllerTesting;
namespace fs = std::filesystem;

const std::string kContent = std::string(GD_BINARY_DIR) + "/content";

// Swaps the fixture's small package for the build's real content and fills the ConfigMgr singleton
// from its configuration files. The base constructor has already run by then, so the controller
// and hooks are in place. A skip or fatal failure in SetUp keeps the test body from running.
class DemoCharactersTest : public ControllerTest {
  protected:
    void SetUp() override {
        if (!fs::exists(kContent + "/AB/Android")) GTEST_SKIP() << "the content is not built";
        Engine::Paths::SetPackaged(kContent);
        auto& config = Core::Mgrs::ConfigMgr::Ins();
        std::string error;
        // An unreadable file gives empty text instead of failing here, so the parse assertions
        // below are what decides.
        auto read = [](const std::string& file) {
            std::optional<Engine::Bytes> bytes = Engine::FileSystem::ReadFile(kContent + "/Local/" + file);
            return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
        };
        ASSERT_TRUE(config.ParseAssetVersionConfig(read("AssetVersionConfig.json"),
                                                   Core::Mgrs::ConfigSource::Package, error))
            << error;
        ASSERT_TRUE(config.ParseLevels(read("AdPosConfig.json"), Core::Mgrs::ConfigSource::Package, error))
            << error;
        ASSERT_TRUE(
            config.DIYParseLevels(read("DIYAdPosConfig.json"), Core::Mgrs::ConfigSource::Package, error))
            << error;
    }
};

// The build names its bundles after their content: each row's hash is that of the file shipped
// and served, so a download can be checked against it.
TEST_F(DemoCharactersTest, EveryBundleHasTheHashItsVersionRowGives) {
    const std::string serverDir = std::string(GD_BINARY_DIR) + "/server";
    for (const auto& row : Core::Mgrs::ConfigMgr::Ins().assetVersionData) {
        SCOPED_TRACE(row.ABName);
        const std::string file = row.ABName + "_" + row.ABHash + ".ab";
        // Both copies are checked under the same name. A missing file ends the test, since there
        // are no bytes to hash, while a wrong hash is noted and the loop goes on.
        for (const std::string& dir : {kContent + "/AB/Android", serverDir}) {
            std::optional<Engine::Bytes> bytes = Engine::FileSystem::ReadFile(dir + "/" + file);
            ASSERT_TRUE(bytes) << dir << "/" << file;
            // The row may hold a shortened hash, so only that many leading digits are compared: an
            // ABHash of 8 characters is checked against the first 8 of the 32 in the MD5 text.
            EXPECT_EQ(Engine::Md5::Hex(*bytes).substr(0, row.ABHash.size()), row.ABHash);
        }
    }
}

// Loads the characters of both rosters one after another through the same controller, so each load
// also has to replace what the previous character left behind.
TEST_F(DemoCharactersTest, EveryDemoCharacterLoadsAndBindsItsNamedLayers) {
    std::vector<std::string> names;
    for (const auto& r : Core::Mgrs::ConfigMgr::Ins().roleAdConfigList) names.push_back(r.JueseName);
    for (const auto& r : Core::Mgrs::ConfigMgr::Ins().roleDIYAdConfigList) names.push_back(r.JueseName);
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Without this the previous character's "TaskUI" would satisfy the wait below before the
        // new load had finished.
        calls.clear();
        errors = 0;
        controller->curLevelIndex = 0;
        controller->LoadCharacter(name);
        // Waiting for either outcome lets a failed load stop the wait early; the next assertion
        // then tells the two apart.
        ASSERT_TRUE(RunUntil([&] { return Called("TaskUI") || Called("HomePageUI"); }, 1200));
        ASSERT_TRUE(Called("TaskUI")) << "the load failed";
        ASSERT_TRUE(controller->curLevel);
        EXPECT_GE(controller->charDescModel->GetLevelCount(), 1);
        const TargetLayer& layer = *controller->globalLayer;
        // The slots are listed by address, so the controller's own are examined and not copies.
        // EXPECT lets one run report more than one unbound slot.
        for (const TargetLayer::Slot* slot :
             {&layer.zuiba, &layer.yanQiuRight, &layer.yanQiuLeft, &layer.toufaoriginal, &layer.yifuoriginal,
              &layer.kouhong, &layer.saihong})
            EXPECT_TRUE(*slot);
        const CharacterDescModel& desc = *controller->charDescModel;
        // The sizes must be compared as well: the loop after it would pass on an empty list even
        // if the description named several entries.
        EXPECT_EQ(layer.doudou.size(), desc.mianbu.doudou->size());
        for (const auto& pimple : layer.doudou) EXPECT_TRUE(pimple);
        ASSERT_TRUE(desc.toufa);
        ASSERT_EQ(layer.toufa.size(), desc.toufa->size());
        for (const auto& hair : layer.toufa) EXPECT_TRUE(hair);
    }
    // The list is not cleared between characters, so a single toast from any of the loads fails
    // this.
    EXPECT_EQ(tips.size(), 0u);
}

TEST_F(DemoCharactersTest, WithoutThePackagedCopyACharacterComesFromTheServerFolderOnceThenFromTheCache) {
    const std::string serverDir = std::string(GD_BINARY_DIR) + "/server";
    if (!fs::exists(serverDir)) GTEST_SKIP() << "the server folder is not built";
    // A package without bundles; the server holds the build's server folder.
    Engine::Paths::SetPackaged(packaged);
    TestSupport::LoopbackServer server;
    // Each file is served under its own name below AssetServerPath. The version rows parsed in
    // SetUp stay in ConfigMgr after the package path changes, so the loader still knows which
    // names to ask for.
    for (const auto& entry : fs::directory_iterator(serverDir)) {
        std::optional<Engine::Bytes> bytes = Engine::FileSystem::ReadFile(entry.path().string());
        ASSERT_TRUE(bytes);
        server.SetFile(
            std::string(VivoZa::Scripts::AppConst::AssetServerPath) + "/" + entry.path().filename().string(),
            *bytes);
    }
    // The port is taken from the running server, so the host can be set only once the server
    // exists, and it must be set before the first load.
    ASSERT_TRUE(VivoZa::Scripts::AppConst::SetAssetServerHost("127.0.0.1:" + std::to_string(server.port())));
    const std::string name = Core::Mgrs::ConfigMgr::Ins().roleAdConfigList.at(0).JueseName;

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // Emptying `calls` keeps the second wait from ending on the first run's entry, and
        // emptying `progress` leaves only the second run's values for the final check.
        calls.clear();
        progress.clear();
        res->ClearCharData();
        controller->LoadCharacter(name);
        ASSERT_TRUE(RunUntil([&] { return Called("TaskUI") || Called("HomePageUI"); }, 1200));
        ASSERT_TRUE(Called("TaskUI"));
        // The server's count runs on across both passes: it is 1 after the first and must still be
        // 1 after the second, where another download would make it 2.
        EXPECT_EQ(server.RequestCount(ServerPath(name)), 1);  // downloaded by the first run only
        EXPECT_EQ(server.RequestCount(ServerPath(ResMgr::kCommonBundleName)), 1);
    }
    // These are the values of the second run, so a load from the cache must report the same five
    // steps, in order. The vectors are compared for exact float equality, without a tolerance.
    EXPECT_EQ(ProgressValues(), (std::vector<float>{0.2f, 0.4f, 0.6f, 0.8f, 1.0f}));
}

}  // namespace
