// The character result driven through real frames: the match sentence, the photo stored in the
// gallery with its score and counter, the experience the match rate earns, the stars, the
// completion counters and notices, save and share, and the photo failures that must leave save
// and share inert.
#include "game/screens/role_finish_ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <set>

#include "game/core/app_const.h"
#include "game/core/config_mgr.h"
#include "game/core/game_root.h"
#include "game/core/user_data_model.h"
#include "game/core/util.h"
#include "engine/io/file_system.h"
#include "engine/io/io_worker.h"
#include "engine/io/paths.h"
#include "engine/io/prefs.h"
#include "engine/render/image_codec.h"
#include "engine/render/texture2d.h"
#include "engine/ui/text.h"
#include "game/makeover/canvas_controller.h"
#include "game/core/character_desc_model.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/core/links/makeover_links.h"
#include "game/screens/gallery_listing.h"
#include "game/screens/gallery_model.h"
#include "game/screens/loading_ui.h"
#include "game/screens/photo_store.h"
#include "game/screens/grade_data_model.h"
#include "game/core/links/model_links.h"
#include "game/core/links/screen_links.h"
#include "game/screens/notification_mgr_ui.h"
#include "game/screens/task_data_model.h"
#include "game/screens/view_match_rate.h"
#include "game/services/plugin_mgr.h"
#include "tests/game/screens/screens_fixture.h"

using VivoZa::Scripts::UI::GalleryModel;
using VivoZa::Scripts::UI::RoleFinishUI;
using VivoZa::Scripts::UI::ViewMatchRate;
using VivoZa::Scripts::UI::GradeView::GradeDataModel;
using VivoZa::Scripts::UI::TaskUI::TaskDataModel;
namespace fs = std::filesystem;

namespace {

constexpr const char* kTable =
    "Key\tEnglish\tChineseSimplified\n"
    "ID_1\tNora\t诺拉\n"
    "ID_57\tDIY unlocked\tDIY已解锁\n"
    "ID_58\tReplay unlocked\t重玩已解锁\n"
    "ID_164\tPerfect A\t完美A\n"
    "ID_165\tPerfect B\t完美B\n"
    "ID_166\tGood A\t不错A\n"
    "ID_167\tGood B\t不错B\n"
    "ID_3550\tThe photo could not be saved.\t照片未能保存。\n"
    "ID_3557\tSave to try again.\t重试。\n";

struct Event {
    std::string name;
    MakeoverLinks::EventParams params;
};

std::shared_ptr<Engine::Texture2D> Frame(int w, int h) {
    Engine::ImageCodec::Image image;
    image.width = w;
    image.height = h;
    image.channels = 3;
    image.pixels.assign(static_cast<size_t>(w) * h * 3, 180);
    return Engine::Texture2D::FromImage(std::move(image), "photo", true);
}

class RoleFinishUITest : public ScreensTesting::ScreensTest {
  protected:
    RoleFinishUITest() {
        GalleryModel::ResetForTests();
        TaskDataModel::ResetForTests();
        GradeDataModel::ResetForTests();
        Core::Mgrs::ConfigMgr::ResetForTests();
        MakeoverLinks::ResetForTests();
        RoleFinishUI::analytics() = {};
        lang->OnInit(kTable);

        auto& roster = Core::Mgrs::ConfigMgr::Ins().roleAdConfigList;
        for (const char* n : {"N", "Bella", "Cleo", "Dora"}) {
            roster.emplace_back();
            roster.back().JueseName = n;
        }
        controller = Engine::SceneObject::Create("CanvasController")->Add<CanvasController>();
        controller->curCharacterName = "N";
        controller->charDescModel->MultiLanguageIndex = 1;

        MakeoverLinks::hooks().logCustomEvent = [this](const std::string& name,
                                                       const MakeoverLinks::EventParams& p) {
            events.push_back({name, p});
        };
        Util::SetTipsPresenter([this](const std::string& text) { toasts.push_back(text); });
        RoleFinishUI::SetCaptureProvider([this](int w, int h, RoleFinishUI::FrameCallback done) {
            captureSizes.push_back({w, h});
            done(captureGivesNothing ? nullptr : Frame(w, h), nullptr);
        });
        gallery = temp.File("gallery");
    }
    ~RoleFinishUITest() override {
        ReleaseStores();  // the worker is joined when the runtime ends
        RoleFinishUI::ResetCaptureProviderForTests();
        RoleFinishUI::analytics() = {};
        Util::SetTipsPresenter(nullptr);
        MakeoverLinks::ResetForTests();
        Core::Mgrs::UIMgr::SetCanvasProvider(nullptr);
        ModelLinks::ResetForTests();
        GalleryModel::ResetForTests();
        TaskDataModel::ResetForTests();
        GradeDataModel::ResetForTests();
        Core::Mgrs::ConfigMgr::ResetForTests();
    }

    // The level-finish screens saved these scores; the result reads their mean.
    void SaveScores(std::vector<int> scores) {
        VivoZa::Scripts::Model::TaskProgressData data;
        data.roleName = controller->curCharacterName;
        for (int s : scores) data.allScore.push_back({"KouHong", s});
        Engine::Prefs::SetString(TaskDataModel::TaskProgressKey, TaskDataModel::ProgressToText(data));
    }

    // Opens the result and lets its photo store finish (the worker's jobs, then the frame
    // that delivers their completions).
    RoleFinishUI* Open() {
        RoleFinishUI* ui = mgr->OnOpen<RoleFinishUI>();
        EXPECT_NE(ui, nullptr);
        FinishStores();
        return ui;
    }
    void FinishStores() {
        ReleaseStores();
        if (Engine::IoWorker* worker = Engine::IoWorker::ForCurrentRuntime()) worker->WaitIdle();
        Frames(1);
    }
    // Keeps the worker busy until FinishStores, so frames can run while a store is still going
    // however quickly the machine would write it.
    void HoldStores() {
        Engine::IoWorker* worker = Engine::IoWorker::ForCurrentRuntime();
        ASSERT_NE(worker, nullptr);
        ReleaseStores();
        storeGate = std::make_shared<std::promise<void>>();
        worker->Post([held = storeGate->get_future().share()] { held.wait(); });
    }
    void ReleaseStores() {
        if (storeGate) storeGate->set_value();
        storeGate.reset();
    }

    int CountEvents(const std::string& name) const {
        int n = 0;
        for (const Event& e : events) n += e.name == name;
        return n;
    }

    std::set<std::string> GalleryFiles() const {
        std::set<std::string> names;
        if (fs::is_directory(gallery))
            for (auto& e : fs::directory_iterator(gallery)) names.insert(e.path().filename().string());
        return names;
    }

    CanvasController* controller = nullptr;
    std::vector<Event> events;
    std::vector<std::string> toasts;
    std::vector<std::pair<int, int>> captureSizes;
    bool captureGivesNothing = false;
    std::string gallery;
    std::shared_ptr<std::promise<void>> storeGate;
};

TEST_F(RoleFinishUITest, StoresThePhotoThumbnailScoreAndCounter) {
    Engine::Prefs::SetInt(GalleryModel::LastGalleryNumKey, 41);
    SaveScores({80, 90});
    RoleFinishUI* ui = Open();
    ASSERT_TRUE(ui);

    ASSERT_EQ(captureSizes.size(), 1u);
    EXPECT_EQ(captureSizes[0], std::make_pair(1300, 2100));
    EXPECT_EQ(GalleryFiles(), (std::set<std::string>{"00000041-N.jpg", "00000041-N_min.jpg"}));
    EXPECT_EQ(ui->photoLocalPath, gallery + "/00000041-N.jpg");
    EXPECT_EQ(ui->matchScore, 85);
    EXPECT_EQ(Engine::Prefs::GetInt("PhotoScore_00000041-N.jpg", -1), 85);
    EXPECT_EQ(Engine::Prefs::GetInt(GalleryModel::LastGalleryNumKey, -1), 42);
    auto photo = Engine::ImageCodec::Decode(*Engine::FileSystem::ReadFile(ui->photoLocalPath));
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->width, 1300);
    EXPECT_EQ(photo->height, 2100);
    EXPECT_TRUE(toasts.empty());
    EXPECT_EQ(ui->txtRoleName->text(), "Nora");

    // Sliding out forgets the photo of this result and the score.
    mgr->OnClose<RoleFinishUI>();
    FramesFor(0.7);
    EXPECT_FALSE(ui->activeSelf());
    EXPECT_EQ(ui->photoLocalPath, "");
    EXPECT_EQ(ui->matchScore, 100);
}

TEST_F(RoleFinishUITest, MatchSentenceFollowsTheRate) {
    EXPECT_EQ(RoleFinishUI::InfoTextNumber(85, 0), 164);
    EXPECT_EQ(RoleFinishUI::InfoTextNumber(85, 1), 165);
    EXPECT_EQ(RoleFinishUI::InfoTextNumber(84, 0), 166);
    EXPECT_EQ(RoleFinishUI::InfoTextNumber(84, 1), 167);

    struct Case {
        int rate;
        std::set<std::string> texts;
    };
    for (const Case& c : {Case{85, {"Perfect A", "Perfect B"}}, Case{84, {"Good A", "Good B"}},
                          Case{100, {"Perfect A", "Perfect B"}}, Case{50, {"Good A", "Good B"}}}) {
        SaveScores({c.rate});
        RoleFinishUI* ui = Open();
        ASSERT_TRUE(ui);
        EXPECT_EQ(ui->matchScore, c.rate);
        EXPECT_TRUE(c.texts.count(ui->txtInfo->text())) << c.rate << ": " << ui->txtInfo->text();
        EXPECT_TRUE(ui->txtInfo->sceneObject()->activeSelf());
        EXPECT_TRUE(ui->btnNextV2->sceneObject()->activeSelf());
        EXPECT_FALSE(ui->btnRestart->sceneObject()->activeSelf());
        mgr->OnClose<RoleFinishUI>();
        FramesFor(0.7);
    }
}

TEST_F(RoleFinishUITest, TheRateCountsUpThenEarnsExperience) {
    struct Case {
        int rate, grade, exp, startExp;
    };
    // Fresh player at 95: +15 -> grade 2 with 5 carried; grade 1 with 8 at 60: +5 -> grade 2 with 3;
    // 70: +10 from 0 -> grade 2 with 0.
    for (const Case& c : {Case{95, 2, 5, 0}, Case{60, 2, 3, 8}, Case{70, 2, 0, 0}}) {
        SCOPED_TRACE(c.rate);
        Engine::Prefs::SetInt(GradeDataModel::GradeKey, 1);
        Engine::Prefs::SetInt(GradeDataModel::ExpKey, c.startExp);
        SaveScores({c.rate});
        std::vector<float> shown;
        GradeDataModel::Ins().OnExpRatioChanged.Add([&shown](bool, float pre) { shown.push_back(pre); });
        RoleFinishUI* ui = Open();
        ASSERT_TRUE(ui);
        Frames(1);
        // Written with her finish as the photo is stored; the badge fills when the count ends.
        EXPECT_EQ(GradeDataModel::Ins().CurGrade(), c.grade);
        EXPECT_EQ(GradeDataModel::Ins().CurExp(), c.exp);
        EXPECT_TRUE(shown.empty());
        FramesFor(3.0);
        EXPECT_EQ(ui->viewMatchRate->txtMatchRate->text(), Engine::Log::Cat(c.rate, "%"));
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_FLOAT_EQ(shown[0], static_cast<float>(c.startExp) / 10.0f);
        EXPECT_EQ(GradeDataModel::Ins().CurGrade(), c.grade);
        EXPECT_EQ(GradeDataModel::Ins().CurExp(), c.exp);
        GradeDataModel::ResetForTests();
        mgr->OnClose<RoleFinishUI>();
        FramesFor(0.7);
        EXPECT_EQ(ui->viewMatchRate->txtMatchRate->text(), "0%");
    }
}

TEST_F(RoleFinishUITest, StarsFlyFiveFromNinetyAndTenBelowAndTheListNeverGrows) {
    for (int rate : {90, 89, 90}) {
        SaveScores({rate});
        RoleFinishUI* ui = Open();
        ASSERT_TRUE(ui);
        FramesFor(1.6);  // the slide and the count; the stars burst
        ViewMatchRate* view = ui->viewMatchRate.Get();
        EXPECT_EQ(view->allStar.size(), 10u);
        EXPECT_EQ(view->lastFlyingCount(), rate >= 90 ? 5 : 10);
        int active = 0;
        for (auto& star : view->allStar) active += star->sceneObject()->activeSelf();
        EXPECT_EQ(active, rate >= 90 ? 5 : 10) << rate;
        FramesFor(2.0);  // every star has landed on the badge and is hidden
        active = 0;
        for (auto& star : view->allStar) active += star->sceneObject()->activeSelf();
        EXPECT_EQ(active, 0);
        mgr->OnClose<RoleFinishUI>();
        FramesFor(0.7);
    }
}

TEST_F(RoleFinishUITest, DIYStoresOneHundredAddsNoExperienceAndCountsNothing) {
    controller->isDIY = true;
    Engine::Prefs::SetString(CanvasController::diyprogress_key, "3,0,1");
    RoleFinishUI* ui = Open();
    ASSERT_TRUE(ui);
    FramesFor(3.0);
    EXPECT_EQ(Engine::Prefs::GetInt("PhotoScore_00000000-N.jpg", -1), 100);
    EXPECT_EQ(ui->viewMatchRate->txtMatchRate->text(), "0%");
    EXPECT_EQ(GradeDataModel::Ins().CurExp(), 0);
    EXPECT_EQ(GradeDataModel::Ins().CurGrade(), 1);
    EXPECT_FALSE(ui->txtInfo->sceneObject()->activeSelf());
    EXPECT_TRUE(ui->btnRestart->sceneObject()->activeSelf());
    EXPECT_EQ(ui->btnRestartRectTrans->sizeDelta(), (Engine::Vector2{588, 276}));
    EXPECT_EQ(CountEvents("diycomplete"), 1);
    EXPECT_EQ(CountEvents("rating"), 0);
    EXPECT_EQ(Engine::Prefs::GetInt("DIYComplete", 1), 0);
    EXPECT_EQ(Engine::Prefs::GetString(CanvasController::diyprogress_key, "x"), "");
    EXPECT_EQ(VivoZa::Scripts::UserDataModel::Ins().TotalCompleteRoleNum(), 0);
    // No task, no match: the rate's row is not shown at all, and comes back for a client.
    EXPECT_FALSE(ui->viewMatchRate->sceneObject()->activeInHierarchy());
    mgr->OnClose<RoleFinishUI>();
    FramesFor(0.7);
    controller->isDIY = false;
    ui = Open();
    EXPECT_TRUE(ui->viewMatchRate->sceneObject()->activeInHierarchy());
}

TEST_F(RoleFinishUITest, SecondCompletionSendsCompleteTwoOnEveryRoute) {
    std::vector<std::string> firebase, appsFlyer;
    RoleFinishUI::analytics().logFirebaseEvent = [&](const std::string& e) { firebase.push_back(e); };
    RoleFinishUI::analytics().logAppsFlyerEvent = [&](const std::string& e) { appsFlyer.push_back(e); };

    SaveScores({90});
    Open();
    EXPECT_EQ(VivoZa::Scripts::UserDataModel::Ins().TotalCompleteRoleNum(), 1);
    EXPECT_TRUE(firebase.empty());
    EXPECT_EQ(CountEvents("complete_2"), 0);
    EXPECT_EQ(CountEvents("complete"), 1);
    mgr->OnClose<RoleFinishUI>();
    FramesFor(0.7);

    SaveScores({90});
    Open();
    EXPECT_EQ(VivoZa::Scripts::UserDataModel::Ins().TotalCompleteRoleNum(), 2);
    EXPECT_EQ(firebase, std::vector<std::string>{"complete_2"});
    EXPECT_EQ(appsFlyer, std::vector<std::string>{"complete_2"});
    EXPECT_EQ(CountEvents("complete_2"), 1);
}

TEST_F(RoleFinishUITest, TheCompletionEventFiresOnceAtItsCountOnTheEcpmChannel) {
    std::vector<std::string> reYun;
    RoleFinishUI::analytics().logReYunEvent = [&](const std::string& e) { reYun.push_back(e); };
    RoleFinishUI::analytics().spreadName = [] { return std::string("store_a"); };
    Core::Mgrs::ConfigMgr::Ins().configModel.roleCompleteEventConfigDic["store_a"] = {
        .completeCount = 2, .eventToken = "tok_role"};
    auto complete = [&] {
        SaveScores({90});
        Open();
        mgr->OnClose<RoleFinishUI>();
        FramesFor(0.7);
    };
    // Another channel counts its completions but sends nothing.
    complete();
    complete();
    EXPECT_EQ(CountEvents("tok_role"), 0);
    EXPECT_FALSE(Engine::Prefs::HasKey("RoleCompleteEvent"));

    VivoZa::Scripts::AppConst::SetChannelMacro("AndroidEcpm");
    Engine::Prefs::SetInt("player_role_num", 1);
    complete();  // one character: below the count
    EXPECT_EQ(CountEvents("tok_role"), 0);
    complete();  // the second: at the count
    EXPECT_EQ(CountEvents("tok_role"), 1);
    EXPECT_EQ(reYun, std::vector<std::string>{"tok_role"});
    complete();  // the third: sent once only
    EXPECT_EQ(CountEvents("tok_role"), 1);
    EXPECT_EQ(reYun.size(), 1u);
}

TEST_F(RoleFinishUITest, NoticesAndTheNextCharacter) {
    SaveScores({90});
    Open();
    auto* notice = mgr->GetUI<NotificationMgrUI>();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->msgText->text(), "Replay unlocked");
    EXPECT_EQ(Engine::Prefs::GetInt("unlock_notiSeleteChar", 0), 1);
    EXPECT_EQ(Engine::Prefs::GetInt("unlock_notiDiy", 0), 0);  // index 0: not yet
    // The finished character is marked and the controller moves on to the first unfinished one.
    EXPECT_EQ(Engine::Prefs::GetInt("N_end", 0), 1);
    EXPECT_EQ(Engine::Prefs::GetInt("player_role_num", 0), 2);
    EXPECT_EQ(controller->curCharacterIndex, 1);
    EXPECT_EQ(Engine::Prefs::GetString(CanvasController::progress_key, ""), "1,0");
    EXPECT_EQ(Engine::Prefs::GetInt("SeleteCharUnlocked", 0), 1);
    mgr->OnClose<RoleFinishUI>();
    FramesFor(0.7);

    controller->curCharacterIndex = 2;
    controller->curCharacterName = "Cleo";
    SaveScores({90});
    Open();
    EXPECT_EQ(mgr->GetUI<NotificationMgrUI>()->msgText->text(), "DIY unlocked");
    EXPECT_EQ(Engine::Prefs::GetInt("unlock_notiDiy", 0), 1);
}

TEST_F(RoleFinishUITest, SaveAndShareHandTheStoredPhotoToTheHost) {
    SaveScores({90});
    RoleFinishUI* ui = Open();
    ASSERT_TRUE(ui);
    ASSERT_FALSE(ui->photoLocalPath.empty());

    host->ReplyTo(Engine::HostTarget::Activity, "saveToAlbum", {"PluginMgr", "SaveMediaFinishCb", "0"});
    ui->OnClickBtnSave();
    auto saves = host->CallsTo("saveToAlbum");
    ASSERT_EQ(saves.size(), 1u);
    ASSERT_EQ(saves[0].args.size(), 5u);
    EXPECT_EQ(std::get<std::string>(saves[0].args[0]), "PluginMgr");
    EXPECT_EQ(std::get<std::string>(saves[0].args[1]), "SaveMediaFinishCb");
    EXPECT_EQ(std::get<std::string>(saves[0].args[3]), ui->photoLocalPath);
    EXPECT_EQ(std::get<int32_t>(saves[0].args[4]), 0);
    EXPECT_TRUE(Engine::Paths::IsInside(ui->photoLocalPath, gallery));
    Frames(2);  // the host's answer arrives between frames
    EXPECT_EQ(host->CountCalls("showAndroidSaveSuc"), 1);
    EXPECT_EQ(CountEvents("save"), 1);

    ui->OnClickBtnShare();
    auto shares = host->CallsTo("startShare");
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(std::get<std::string>(shares[0].args[0]),
              "{\"app\":\"wechat\",\"type\":\"image\",\"path\":\"" + ui->photoLocalPath +
                  "\",\"title\":\"title\",\"desc\":\"desc\",\"content\":\"content\"}");
    EXPECT_EQ(CountEvents("share"), 1);
}

// Each way the photo can fail: a toast and a log line, no path, save and share inert, and the
// counter and score key untouched.
TEST_F(RoleFinishUITest, PhotoFailuresLeaveSaveAndShareInert) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
    };
    const std::string persistent = temp.path();
    const std::vector<Case> cases = {
        {"the capture gives nothing", [&] { captureGivesNothing = true; }},
        {"no gallery folder",
         [&] {
             const std::string blocked = temp.File("blocked");
             std::ofstream(blocked) << "a file where the data folder should be";
             Engine::Paths::SetPersistent(blocked);
         }},
        {"the gallery cannot be written",
         [&] {
             fs::create_directories(gallery +
                                    "/00000000-N.jpg.part");  // the temporary's name is taken by a folder
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        captureGivesNothing = false;
        Engine::Paths::SetPersistent(persistent);
        c.prepare();
        toasts.clear();
        log.Clear();
        host->ClearCalls();
        SaveScores({90});
        RoleFinishUI* ui = Open();
        ASSERT_TRUE(ui);
        EXPECT_EQ(ui->photoLocalPath, "");
        EXPECT_FALSE(ui->imgPhoto && ui->imgPhoto->texture()) << "the card drops a photo that was not stored";
        // A photo that was taken but not stored can be stored again (Save).
        EXPECT_EQ(toasts, std::vector<std::string>{captureGivesNothing ? "The photo could not be saved."
                                                                       : "Save to try again."});
        EXPECT_TRUE(log.Contains("the photo was not stored") || log.Contains("no photo")) << c.what;
        EXPECT_EQ(Engine::Prefs::GetInt("N_end", 0), 0) << "not finished without her photo";
        EXPECT_EQ(Engine::Prefs::GetInt(GalleryModel::LastGalleryNumKey, 0), 0);
        EXPECT_FALSE(Engine::Prefs::HasKey("PhotoScore_00000000-N.jpg"));
        ui->OnClickBtnSave();
        ui->OnClickBtnShare();
        FinishStores();
        EXPECT_EQ(host->CountCalls("saveToAlbum"), 0);
        EXPECT_EQ(host->CountCalls("startShare"), 0);
        mgr->OnClose<RoleFinishUI>();
        FramesFor(0.7);
    }
    Engine::Paths::SetPersistent(persistent);
}

TEST_F(RoleFinishUITest, ATakenNameIsKeptAndTheNextNumberIsUsed) {
    fs::create_directories(gallery);
    { std::ofstream(gallery + "/00000000-N.jpg") << "an older photo"; }
    SaveScores({90});
    RoleFinishUI* ui = Open();
    ASSERT_TRUE(ui);
    EXPECT_EQ(ui->photoLocalPath, gallery + "/00000001-N.jpg");
    EXPECT_EQ(Engine::FileSystem::ReadText(gallery + "/00000000-N.jpg").value_or(""), "an older photo");
    EXPECT_EQ(Engine::Prefs::GetInt(GalleryModel::LastGalleryNumKey, 0), 2);
    EXPECT_FALSE(Engine::Prefs::HasKey("PhotoScore_00000000-N.jpg"));
    EXPECT_EQ(Engine::Prefs::GetInt("PhotoScore_00000001-N.jpg", -1), 90);
}

TEST_F(RoleFinishUITest, PathsOutsideTheGalleryAreNeverHandedToTheHost) {
    SaveScores({90});
    RoleFinishUI* ui = Open();
    ASSERT_TRUE(ui);
    const std::string outside = temp.File("elsewhere.jpg");
    { std::ofstream(outside) << "x"; }
    ui->photoLocalPath = outside;
    ui->OnClickBtnSave();
    ui->OnClickBtnShare();
    ui->photoLocalPath = gallery + "/../elsewhere.jpg";
    ui->OnClickBtnSave();
    EXPECT_EQ(host->CountCalls("saveToAlbum"), 0);
    EXPECT_EQ(host->CountCalls("startShare"), 0);
    EXPECT_TRUE(log.Contains("lies outside"));
}

// The photo is written on the I/O worker: the result opens at once, the completion comes on a
// later frame. Two photos taken before the first is stored both land, in order, under their own
// numbers; the counter moves past both; the card keeps the newer one.
TEST_F(RoleFinishUITest, TwoPhotosBeforeTheFirstIsStoredBothLandInOrder) {
    Engine::Prefs::SetInt(GalleryModel::LastGalleryNumKey, 7);
    SaveScores({90});
    RoleFinishUI* ui = mgr->OnOpen<RoleFinishUI>();
    ASSERT_TRUE(ui);
    ui->StorePhoto(Frame(1300, 2100));
    EXPECT_EQ(ui->storesInFlight(), 2);
    EXPECT_EQ(ui->photoLocalPath, "") << "the path is set once the photo is stored";
    EXPECT_EQ(Engine::Prefs::GetInt(GalleryModel::LastGalleryNumKey, -1), 7);
    ASSERT_TRUE(ui->imgPhoto);
    EXPECT_TRUE(ui->imgPhoto->texture()) << "the card shows the picture at once";

    FinishStores();
    EXPECT_EQ(ui->storesInFlight(), 0);
    EXPECT_EQ(GalleryFiles(), (std::set<std::string>{"00000007-N.jpg", "00000007-N_min.jpg", "00000008-N.jpg",
                                                     "00000008-N_min.jpg"}));
    EXPECT_EQ(Engine::Prefs::GetInt(GalleryModel::LastGalleryNumKey, -1), 9);
    EXPECT_EQ(Engine::Prefs::GetInt("PhotoScore_00000007-N.jpg", -1), 90);
    EXPECT_EQ(Engine::Prefs::GetInt("PhotoScore_00000008-N.jpg", -1), 90);
    EXPECT_EQ(ui->photoLocalPath, gallery + "/00000008-N.jpg");
    EXPECT_TRUE(ui->imgPhoto->texture());
    EXPECT_TRUE(toasts.empty());
}

// The gallery button pressed while the photo is written opens the gallery when it is stored;
// a result that closed before its photo was stored keeps no path, but the photo is in the
// gallery with its score and counter.
TEST_F(RoleFinishUITest, TheGalleryWaitsForThePhotoAndAClosedResultStillStoresIt) {
    int galleryOpens = 0;
    ScreenLinks::hooks().openGalleryUI = [&galleryOpens] { ++galleryOpens; };
    SaveScores({90});
    RoleFinishUI* ui = mgr->OnOpen<RoleFinishUI>();
    ASSERT_TRUE(ui);
    ui->OnClickBtnGallery();
    EXPECT_EQ(galleryOpens, 0);
    FinishStores();
    EXPECT_EQ(galleryOpens, 1);
    EXPECT_TRUE(fs::exists(gallery + "/00000000-N.jpg"));
    ui->OnClickBtnGallery();
    EXPECT_EQ(galleryOpens, 2) << "nothing being written: at once";
    mgr->OnClose<RoleFinishUI>();
    FramesFor(0.7);

    SaveScores({60});
    ui = mgr->OnOpen<RoleFinishUI>();
    ASSERT_TRUE(ui);
    ui->OnClickBtnGallery();
    mgr->OnClose<RoleFinishUI>();
    FinishStores();
    FramesFor(0.7);
    EXPECT_EQ(galleryOpens, 2) << "the result closed: the gallery does not open by itself";
    EXPECT_EQ(ui->photoLocalPath, "");
    EXPECT_FALSE(ui->imgPhoto->texture());
    EXPECT_TRUE(fs::exists(gallery + "/00000001-N.jpg"));
    EXPECT_EQ(Engine::Prefs::GetInt("PhotoScore_00000001-N.jpg", -1), 60);
    EXPECT_EQ(Engine::Prefs::GetInt(GalleryModel::LastGalleryNumKey, -1), 2);
}

// A game killed while the result's photo is stored: each kill leaves the gallery and the
// preferences as they were at that moment, then a new start tidies the gallery. The character is
// ended only by the store's completion, so the start either lists her photo or plays her last
// level again (her progress is where the result found it), and never holds a finished character
// without a photo.
// A photo that cannot be written (a full disk: here its temporary's name is taken) leaves her
// unfinished with everything she had; once there is room, Save stores the same photo and she is
// finished, counted once.
TEST_F(RoleFinishUITest, APhotoThatCannotBeWrittenLeavesHerUnfinishedUntilSaveStoresIt) {
    using VivoZa::Scripts::UI::PhotoStore;
    const std::string blocker = gallery + "/00000000-N.jpg.part";
    fs::create_directories(blocker);
    controller->curCharacterIndex = 0;
    controller->curLevelIndex = 3;
    controller->SaveProgress();
    SaveScores({90, 100});
    RoleFinishUI* ui = Open();
    ASSERT_TRUE(ui);
    EXPECT_EQ(toasts, std::vector<std::string>{"Save to try again."});
    EXPECT_EQ(ui->photoLocalPath, "");
    for (const char* key : {"N_end", "TotalCompleteRoleNum", GradeDataModel::ExpKey, GradeDataModel::GradeKey,
                            "PhotoScore_00000000-N.jpg", PhotoStore::PendingKey})
        EXPECT_FALSE(Engine::Prefs::HasKey(key)) << key;
    EXPECT_EQ(TaskDataModel::Ins().SavedAverageScore(), 95) << "her scores are kept";
    EXPECT_EQ(Engine::Prefs::GetString(CanvasController::progress_key, ""), "0,3");
    EXPECT_EQ(CountEvents("complete"), 0);

    // Still no room: told again, nothing written.
    toasts.clear();
    ui->OnClickBtnSave();
    FinishStores();
    EXPECT_EQ(toasts, std::vector<std::string>{"Save to try again."});
    EXPECT_FALSE(Engine::Prefs::HasKey("N_end"));

    fs::remove_all(blocker);
    ui->OnClickBtnSave();
    FinishStores();
    EXPECT_EQ(ui->photoLocalPath, gallery + "/00000000-N.jpg");
    EXPECT_EQ(Engine::Prefs::GetInt("PhotoScore_00000000-N.jpg", -1), 95);
    EXPECT_EQ(Engine::Prefs::GetInt("N_end", 0), 1);
    EXPECT_EQ(Engine::Prefs::GetInt("TotalCompleteRoleNum", 0), 1);
    EXPECT_EQ(Engine::Prefs::GetInt(GradeDataModel::GradeKey, 0), 2);
    EXPECT_EQ(Engine::Prefs::GetInt(GradeDataModel::ExpKey, -1), 5);
    EXPECT_FALSE(Engine::Prefs::HasKey(TaskDataModel::TaskProgressKey));
    EXPECT_EQ(Engine::Prefs::GetString(CanvasController::progress_key, ""), "1,0");
    EXPECT_EQ(CountEvents("complete"), 1);
    // Save now hands the stored photo on; it stores nothing again.
    ui->OnClickBtnSave();
    FinishStores();
    EXPECT_EQ(Engine::Prefs::GetInt("TotalCompleteRoleNum", 0), 1);
    EXPECT_EQ(GalleryFiles().size(), 2u);
}

TEST_F(RoleFinishUITest, AKillWhileThePhotoIsStoredLosesNeitherThePhotoNorTheLevel) {
    using VivoZa::Scripts::UI::PhotoStore;
    namespace Listing = VivoZa::Scripts::UI::GalleryListing;
    struct Case {
        const char* when;
        // Turns the gallery as the finished store left it into what the kill left.
        std::function<void(const std::string& photo, const std::string& thumbnail)> kill;
        bool completes;  // the store's completion ran before the kill
        bool listed;     // the next start lists the photo
    };
    const Case cases[] = {
        {"during the encode",
         [&](const std::string& photo, const std::string& thumbnail) {
             fs::remove(photo);
             fs::remove(thumbnail);
             std::ofstream(gallery + "/.00000000-N.jpg.part.tmp-Qx81za") << "half a JPEG";
         },
         false, false},
        {"between the two moves",
         [&](const std::string& photo, const std::string&) { fs::rename(photo, photo + ".part"); }, false,
         true},
        {"with both temporaries whole, before the moves",
         [&](const std::string& photo, const std::string& thumbnail) {
             fs::rename(photo, photo + ".part");
             fs::rename(thumbnail, thumbnail + ".part");
         },
         false, true},
        {"before the score", [](const std::string&, const std::string&) {}, false, true},
        {"after the store completed", [](const std::string&, const std::string&) {}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        fs::remove_all(gallery);
        for (const char* key : {"N_end", "player_role_num", "PhotoScore_00000000-N.jpg",
                                PhotoStore::PendingKey, GalleryModel::LastGalleryNumKey,
                                "TotalCompleteRoleNum", GradeDataModel::ExpKey, GradeDataModel::GradeKey})
            Engine::Prefs::DeleteKey(key);
        controller->curCharacterIndex = 0;
        controller->curLevelIndex = 3;
        controller->SaveProgress();  // she plays her last level, "0,3"
        SaveScores({70, 80});

        RoleFinishUI* ui = mgr->OnOpen<RoleFinishUI>();
        ASSERT_TRUE(ui);
        // The worker writes the files; the completion waits for the next frame.
        Engine::IoWorker::ForCurrentRuntime()->WaitIdle();
        if (c.completes) Frames(1);
        EXPECT_EQ(Engine::Prefs::GetInt("N_end", 0), c.completes ? 1 : 0);
        c.kill(gallery + "/00000000-N.jpg", gallery + "/00000000-N_min.jpg");

        // The next start: a photo whose files are whole finishes her.
        PhotoStore::RecoverGallery(gallery, [](const std::string& character, int score) {
            RoleFinishUI::FinishCharacter(character, score);
        });
        const auto items = Listing::Items(Listing::ListFiles(gallery));
        ASSERT_EQ(items.size(), c.listed ? 1u : 0u);
        std::set<std::string> files = GalleryFiles();
        EXPECT_TRUE(std::none_of(files.begin(), files.end(), [](const std::string& f) {
            return f.find(".part") != std::string::npos;
        })) << "no temporary file stays";
        if (c.listed) {
            EXPECT_EQ(items[0].maxImagePath, gallery + "/00000000-N.jpg");
            EXPECT_TRUE(fs::exists(items[0].minImagePath));
            EXPECT_TRUE(Engine::ImageCodec::Decode(*Engine::FileSystem::ReadFile(items[0].maxImagePath)));
            EXPECT_EQ(Engine::Prefs::GetInt("PhotoScore_00000000-N.jpg", -1), 75)
                << "the score it was taken with";
            EXPECT_EQ(Engine::Prefs::GetInt(GalleryModel::LastGalleryNumKey, 0), 1);
        } else {
            EXPECT_FALSE(Engine::Prefs::HasKey("PhotoScore_00000000-N.jpg"));
            EXPECT_EQ(Engine::Prefs::GetInt(GalleryModel::LastGalleryNumKey, 0), 0);
        }
        EXPECT_FALSE(Engine::Prefs::HasKey(PhotoStore::PendingKey));
        if (c.listed) {
            // Finished once, whether by the result or by the next start.
            EXPECT_EQ(Engine::Prefs::GetInt("N_end", 0), 1);
            EXPECT_EQ(Engine::Prefs::GetInt("TotalCompleteRoleNum", 0), 1);
            EXPECT_EQ(Engine::Prefs::GetInt("player_role_num", 1), 2);
            EXPECT_EQ(Engine::Prefs::GetInt(GradeDataModel::GradeKey, -1), 2);  // 75 earns 10: grade 2
            EXPECT_EQ(Engine::Prefs::GetInt(GradeDataModel::ExpKey, -1), 0);
            EXPECT_FALSE(Engine::Prefs::HasKey(TaskDataModel::TaskProgressKey));
            EXPECT_EQ(Engine::Prefs::GetString(CanvasController::progress_key, ""), "1,0");
        } else {
            // She plays her last level again, her request and scores as they were.
            EXPECT_EQ(Engine::Prefs::GetInt("N_end", 0), 0);
            EXPECT_EQ(Engine::Prefs::GetInt("TotalCompleteRoleNum", 0), 0);
            EXPECT_EQ(Engine::Prefs::GetInt("player_role_num", 1), 1);
            EXPECT_FALSE(Engine::Prefs::HasKey(GradeDataModel::ExpKey));
            EXPECT_EQ(TaskDataModel::Ins().SavedAverageScore(), 75);
            EXPECT_EQ(Engine::Prefs::GetString(CanvasController::progress_key, ""), "0,3");
        }
        EXPECT_TRUE(Engine::Prefs::GetInt("N_end", 0) == 0 || !items.empty()) << "finished without a photo";

        // Let this run's completion land before the next case (in the killed game it never does).
        FinishStores();
        mgr->OnClose<RoleFinishUI>();
        FramesFor(0.7);
    }
}

// The card reads the home's art ahead once she has gone (and in DIY mode her load screen's, for
// "Play Again"); a way on to a new character (DIY's "Play Again", a makeover's next character)
// lets go of the home's: her load and her steps come first, and the way home reads it again.
TEST_F(RoleFinishUITest, AWayOnToANewCharacterLetsGoOfTheHomesArtReadAhead) {
    using Core::ScreenType;
    struct Case {
        const char* way;
        bool diy;
        void (RoleFinishUI::*press)();
    };
    for (const Case& c : {Case{"Play Again", true, &RoleFinishUI::OnClickBtnRestart},
                          Case{"the next character", false, &RoleFinishUI::OnClickBtnNext}}) {
        SCOPED_TRACE(c.way);
        controller->isDIY = c.diy;
        SaveScores({90});
        RoleFinishUI* ui = Open();
        ASSERT_TRUE(ui);
        FramesFor(1.0);
        ASSERT_EQ(mgr->prewarmed.count(ScreenType::HomePageUI), 1u) << "the home's art is read ahead";
        if (c.diy) {
            EXPECT_EQ(mgr->prewarmed.count(ScreenType::LoadingUI), 1u) << "and the load's, for Play Again";
        }
        (ui->*c.press)();
        FinishStores();
        EXPECT_EQ(mgr->prewarmed.count(ScreenType::HomePageUI), 0u);
        FramesFor(0.7);
        EXPECT_FALSE(ui->activeSelf());
    }
}

// "Play Again" covers the card with her load's screen at once: the card does not slide out
// under it, and its photo goes in that frame, before her pages are decoded. Without a load's
// screen over it, the card slides out as before.
TEST_F(RoleFinishUITest, PlayAgainUnderHerLoadScreenClosesTheCardAtOnce) {
    controller->isDIY = true;
    for (bool covered : {true, false}) {
        SCOPED_TRACE(covered ? "under the load's screen" : "uncovered");
        MakeoverLinks::hooks().loadDIYCharacterFromIndex = [this, covered](int) {
            if (covered) mgr->OnOpen<LoadingUI>();
        };
        RoleFinishUI* ui = Open();
        ASSERT_TRUE(ui);
        FramesFor(1.0);
        ASSERT_TRUE(ui->imgPhoto && ui->imgPhoto->texture()) << "the card shows her photo";
        ui->OnClickBtnRestart();
        EXPECT_EQ(ui->activeSelf(), !covered);
        EXPECT_EQ(ui->imgPhoto->texture() != nullptr, !covered);
        FramesFor(0.7);
        EXPECT_FALSE(ui->activeSelf());
        EXPECT_FALSE(ui->imgPhoto->texture());
        mgr->OnClose<LoadingUI>();
        FramesFor(0.7);
    }
}

// "Next character" pressed while the photo is written goes on once she has ended; "home" goes at
// once and the ending still follows the store.
TEST_F(RoleFinishUITest, NextWaitsForTheEndingAndHomeDoesNot) {
    SaveScores({90});
    RoleFinishUI* ui = mgr->OnOpen<RoleFinishUI>();
    ASSERT_TRUE(ui);
    ui->OnClickBtnNext();
    EXPECT_EQ(Engine::Prefs::GetInt("N_end", 0), 0);
    EXPECT_EQ(controller->curCharacterIndex, 0);
    EXPECT_TRUE(ui->activeSelf()) << "the result stays until she has ended";
    FinishStores();
    EXPECT_EQ(Engine::Prefs::GetInt("N_end", 0), 1);
    EXPECT_EQ(controller->curCharacterIndex, 1);
    FramesFor(0.7);
    EXPECT_FALSE(ui->activeSelf()) << "then the next character comes";

    controller->curCharacterIndex = 1;
    controller->curCharacterName = "Bella";
    SaveScores({90});
    HoldStores();
    ui = mgr->OnOpen<RoleFinishUI>();
    ASSERT_TRUE(ui);
    ui->OnClickBtnHome();
    FramesFor(0.7);
    EXPECT_FALSE(ui->activeSelf());
    EXPECT_EQ(Engine::Prefs::GetInt("Bella_end", 0), 0);
    FinishStores();
    EXPECT_EQ(Engine::Prefs::GetInt("Bella_end", 0), 1);
    EXPECT_EQ(Engine::Prefs::GetInt("player_role_num", 0), 3);
}

}  // namespace
