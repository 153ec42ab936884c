// The share and save bridge: one host answer per save request, and none for a screen that
// went away; the share request's fixed fields and a path quoted so that any file name reaches
// the host as the same string.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/host/scripted_host.h"
#include "engine/io/json.h"
#include "engine/io/prefs.h"
#include "game/services/plugin_mgr.h"
#include "game/services/consent_gate.h"
#include "tests/support/engine_test.h"

using Core::Mgrs::PluginMgr;

namespace {

class PluginMgrTest : public TestSupport::EngineTest {
  protected:
    PluginMgrTest() {
        auto scripted = std::make_unique<Engine::ScriptedHost>();
        host = scripted.get();
        Engine::InstallHost(std::move(scripted));
        Engine::Prefs::Open(temp.File("prefs.db"));
        Engine::Prefs::SetInt(ConsentGate::kAgreeKey, 1);  // a player who agreed to the privacy terms
        auto* o = Engine::SceneObject::Create(PluginMgr::ObjectName);
        plugin = o->Add<PluginMgr>();
        plugin->allowedFolder = temp.path();
        photo = temp.File("photo_1.jpg");
        std::ofstream(photo) << "jpeg";
        screen = Engine::SceneObject::Create("Screen")->Add<Engine::Behaviour>();
    }
    ~PluginMgrTest() override { Engine::Prefs::Close(); }
    void Answer(const std::string& code) {
        host->SendAfterFrames(0, {PluginMgr::ObjectName, "SaveMediaFinishCb", code});
        Frames(2);
    }
    Engine::ScriptedHost* host = nullptr;
    PluginMgr* plugin = nullptr;
    Engine::Behaviour* screen = nullptr;
    std::string photo;
    int saved = 0;
};

TEST_F(PluginMgrTest, EachSaveIsReportedSavedOnceAndOnlyOnSuccess) {
    ASSERT_TRUE(plugin->SaveMedia(
        photo, ZorbSDK::MediaType::Picture, [this] { ++saved; }, screen));
    Answer("0");
    Answer("0");  // a repeated answer finds no request
    EXPECT_EQ(saved, 1);

    ASSERT_TRUE(plugin->SaveMedia(
        photo, ZorbSDK::MediaType::Picture, [this] { ++saved; }, screen));
    Answer("1");
    Answer("0");  // the failure ended that request
    EXPECT_EQ(saved, 1);

    // A newer request replaces an older pending one.
    int older = 0;
    plugin->SaveMedia(photo, ZorbSDK::MediaType::Picture, [&older] { ++older; });
    plugin->SaveMedia(photo, ZorbSDK::MediaType::Picture, [this] { ++saved; });
    Answer("0");
    EXPECT_EQ(older, 0);
    EXPECT_EQ(saved, 2);
}

TEST_F(PluginMgrTest, AnAnswerForAClosedOrDestroyedScreenRunsNothing) {
    plugin->SaveMedia(
        photo, ZorbSDK::MediaType::Picture, [this] { ++saved; }, screen);
    screen->sceneObject()->SetActive(false);  // the screen closed (kept for later)
    Answer("0");
    EXPECT_EQ(saved, 0);

    screen->sceneObject()->SetActive(true);
    plugin->SaveMedia(
        photo, ZorbSDK::MediaType::Picture, [this] { ++saved; }, screen);
    Engine::SceneObject::DestroyImmediate(screen->sceneObject());
    Answer("0");
    EXPECT_EQ(saved, 0);
    EXPECT_TRUE(log.Contains("the photo was saved after its screen closed"));
}

TEST_F(PluginMgrTest, ShareJsonQuotesThePathAndReadsBackAsTheSameString) {
    const std::string prefix = "{\"app\":\"wechat\",\"type\":\"image\",\"path\":";
    const std::string suffix = ",\"title\":\"title\",\"desc\":\"desc\",\"content\":\"content\"}";
    struct Case {
        std::string path, quoted;
    };
    const Case cases[] = {
        {"/data/gallery/p1.jpg", "\"/data/gallery/p1.jpg\""},
        {"/a \"b\"\\c.jpg", "\"/a \\\"b\\\"\\\\c.jpg\""},
        {"/x\n\t\r\b\f\x01.jpg", "\"/x\\n\\t\\r\\b\\f\\u0001.jpg\""},
        {"/Bilder/Über 写真.jpg", "\"/Bilder/Über 写真.jpg\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string json = PluginMgr::ShareJson(c.path);
        EXPECT_EQ(json, prefix + c.quoted + suffix);
        Engine::Json::Value doc;
        ASSERT_TRUE(Engine::Json::ParseText(json, doc));
        EXPECT_EQ(doc["path"].get<std::string>(), c.path);
    }
}

}  // namespace
