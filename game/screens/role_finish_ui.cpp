#include "game/screens/role_finish_ui.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <sstream>
#include <vector>

#include "game/core/app_const.h"
#include "game/core/common_utils.h"
#include "game/core/audio_manager.h"
#include "game/core/config_mgr.h"
#include "game/core/fun.h"
#include "game/core/game_root.h"
#include "game/core/gp_localize_mgr.h"
#include "game/core/object_extension.h"
#include "game/core/res_mgr.h"
#include "game/core/ui_mgr.h"
#include "game/screens/loading_ui.h"
#include "game/core/user_data_model.h"
#include "game/core/util.h"
#include "engine/anim/transform_tweens.h"
#include "engine/anim/tween.h"
#include "engine/anim/ui_tweens.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/io/prefs.h"
#include "engine/render/camera.h"
#include "engine/render/image_codec.h"
#include "engine/render/render_texture.h"
#include "engine/render/texture2d.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/makeover/canvas_controller.h"
#include "game/makeover/capture_still_image.h"
#include "game/core/character_desc_model.h"
#include "game/core/links/makeover_links.h"
#include "game/screens/gallery_model.h"
#include "game/screens/grade_data_model.h"
#include "game/screens/grade_view.h"
#include "game/core/links/model_links.h"
#include "game/screens/notification_mgr_ui.h"
#include "game/screens/photo_store.h"
#include "game/core/links/screen_links.h"
#include "game/screens/setting_ui.h"
#include "game/screens/task_data_model.h"
#include "game/screens/view_match_rate.h"
#include "game/services/plugin_mgr.h"

ENGINE_COMPONENT(VivoZa::Scripts::UI::RoleFinishUI, "RoleFinishUI")

namespace VivoZa::Scripts::UI {
namespace {

using GradeView::GradeDataModel;
using TaskUI::TaskDataModel;
using Params = MakeoverLinks::EventParams;

RoleFinishUI::CaptureProvider& CaptureProviderSlot() {
    static RoleFinishUI::CaptureProvider provider;
    return provider;
}

CanvasController* Controller() {
    return CanvasController::Ins();
}
int CharacterIndex() {
    return Controller() ? Controller()->curCharacterIndex : 0;
}

std::string Localized(const std::string& key) {
    GPLocalizeMgr* lang = GPLocalizeMgr::Ins();
    return lang ? lang->GetLocalizedValue(key) : key;
}

void SetShown(Engine::Button* button, bool shown) {
    if (button) button->sceneObject()->SetActive(shown);
}

void SetSize(Engine::RectTransform* rt, Engine::Vector2 size) {
    if (rt) rt->SetSizeDelta(size);
}

void LogEvent(const std::string& name, const Params& params) {
    MakeoverLinks::LogCustomEvent(name, params);
}

template <class Fn, class... A>
void CallHook(const char* name, const Fn& fn, A&&... args) {
    if (!fn) {
        Fun::Log(Engine::Log::Cat("RoleFinishUI: ", name, " is not available"));
        return;
    }
    try {
        fn(std::forward<A>(args)...);
    } catch (const std::exception& e) {
        Engine::Log::Error("RoleFinishUI", Engine::Log::Cat(name, " threw: ", e.what()));
    }
}

std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, sep)) parts.push_back(part);
    if (!text.empty() && text.back() == sep) parts.emplace_back();
    if (text.empty()) parts.emplace_back();
    return parts;
}

// The tool names of DIY step indices (level 0's plan); an index that is no number or lies
// outside the level is skipped.
std::string DIYToolNames(const std::vector<std::string>& parts) {
    std::vector<std::string> tools;
    if (CanvasController* cc = Controller(); cc && cc->charDescModel)
        tools = cc->charDescModel->GetLevelTools(0);
    std::string joined;
    for (size_t i = 1; i < parts.size(); ++i) {
        int index = -1;
        try {
            size_t used = 0;
            index = std::stoi(parts[i], &used);
            if (used != parts[i].size()) index = -1;
        } catch (const std::exception&) {
            index = -1;
        }
        if (index < 0 || index >= static_cast<int>(tools.size())) continue;
        if (!joined.empty()) joined += ",";
        joined += tools[static_cast<size_t>(index)];
    }
    return joined;
}

void ShowNotice(const std::string& key) {
    if (auto* mgr = Core::Mgrs::UIMgr::Ins())
        mgr->OnOpen<NotificationMgrUI>(Core::Base::UI::UIArgs::Of(Localized(key)));
}

}  // namespace

RoleFinishUI::AnalyticsHooks& RoleFinishUI::analytics() {
    static AnalyticsHooks hooks;
    return hooks;
}

void RoleFinishUI::SetCaptureProvider(CaptureProvider provider) {
    CaptureProviderSlot() = std::move(provider);
}
void RoleFinishUI::ResetCaptureProviderForTests() {
    CaptureProviderSlot() = nullptr;
}

void RoleFinishUI::Describe(Engine::TypeBuilder<RoleFinishUI>& t) {
    t.Base<Core::Base::UI::BaseUI>()
        .Field("rectTransform", &RoleFinishUI::rectTransform)
        .Field("btnHome", &RoleFinishUI::btnHome)
        .Field("btnGallery", &RoleFinishUI::btnGallery)
        .Field("btnNext", &RoleFinishUI::btnNext)
        .Field("btnRestart", &RoleFinishUI::btnRestart)
        .Field("btnSave", &RoleFinishUI::btnSave)
        .Field("btnShare", &RoleFinishUI::btnShare)
        .Field("btnSet", &RoleFinishUI::btnSet)
        .Field("btnNextV2", &RoleFinishUI::btnNextV2)
        .Field("btnRestartRectTrans", &RoleFinishUI::btnRestartRectTrans)
        .Field("finishBGM", &RoleFinishUI::finishBGM)
        .Field("viewMatchRate", &RoleFinishUI::viewMatchRate)
        .Field("gradeView", &RoleFinishUI::gradeView)
        .Field("txtRoleName", &RoleFinishUI::txtRoleName)
        .Field("txtInfo", &RoleFinishUI::txtInfo)
        .Field("startPos", &RoleFinishUI::startPos)
        .Field("gradeSlot", &RoleFinishUI::gradeSlot)
        .Field("imgPhoto", &RoleFinishUI::imgPhoto);
}

int RoleFinishUI::InfoTextNumber(int score, int coin) {
    const int base = score > 84 ? 164 : 166;
    return base + (coin != 0 ? 1 : 0);
}

std::shared_ptr<Engine::Texture2D> RoleFinishUI::TextureScale(const std::shared_ptr<Engine::Texture2D>& tex,
                                                              int scaleRatio) {
    return PhotoStore::TextureScale(tex, scaleRatio);
}

void RoleFinishUI::OnInit() {
    BaseUI::OnInit();
    ObjectExtension::BindEvent(btnHome.Get(), [this] { OnClickBtnHome(); });
    ObjectExtension::BindEvent(btnGallery.Get(), [this] { OnClickBtnGallery(); });
    ObjectExtension::BindEvent(btnNext.Get(), [this] { OnClickBtnNext(); });
    ObjectExtension::BindEvent(btnNextV2.Get(), [this] { OnClickBtnNext(); });
    ObjectExtension::BindEvent(btnRestart.Get(), [this] { OnClickBtnRestart(); });
    ObjectExtension::BindEvent(btnSave.Get(), [this] { OnClickBtnSave(); });
    ObjectExtension::BindEvent(btnShare.Get(), [this] { OnClickBtnShare(); });
    ObjectExtension::BindEvent(btnSet.Get(), [this] { OnClickBtnSet(); });
    if (!gradeView && gradeSlot)
        gradeView = Engine::Ref<GradeView::GradeView>(GradeView::GradeView::Create(gradeSlot.Get()));
    if (gradeView)
        gradeView->OnInit(GradeView::Position::RoleFinishUI);
    else
        Engine::Log::Error("RoleFinishUI", "no grade badge in the template");
}

void RoleFinishUI::OnOpen(const Core::Base::UI::UIArgs& args) {
    BaseUI::OnOpen(args);
    ++openCount_;
    open_ = true;
    InitUI();
    SaveCapturePhoto();
    if (auto* mgr = Core::Mgrs::UIMgr::Ins()) mgr->OnClose(Core::ScreenType::MainUI);
    StartRoutine(StageToStill(openCount_));

    const bool diy = ModelLinks::IsDIY();
    const std::string name = ModelLinks::CurCharacterName();
    // The store-review prompt exists on iOS only; on Android the call is a no-op that says so.
    if (!diy && CharacterIndex() == 0) ZorbSDK::CommonUtils::ShowAppleSystemCommentDialog();

    Engine::Prefs::SetInt("SeleteCharUnlocked", 1);

    if (diy) {
        const int first = Engine::Prefs::GetInt("DIYComplete", 1);
        const std::vector<std::string> parts =
            Split(Engine::Prefs::GetString(CanvasController::diyprogress_key, ""), ',');
        const std::string names = parts.size() >= 2 ? DIYToolNames(parts) : std::string();
        const int amount = static_cast<int>(parts.size()) - 1;
        LogEvent("diycomplete", {{"first", first}, {"name", names}, {"amount", amount}});
        if (first == 0) {
            const int times = Engine::Prefs::GetInt("diyAgainTimes", 1);
            LogEvent("diyagain", {{"name", names}, {"amount", amount}, {"times", times}});
            Engine::Prefs::SetInt("diyAgainTimes", times + 1);
        }
        Engine::Prefs::SetInt("DIYComplete", 0);
    } else {
        if (Engine::Prefs::GetInt("unlock_notiSeleteChar", 0) == 0) {
            ShowNotice("ID_58");
            Engine::Prefs::SetInt("unlock_notiSeleteChar", 1);
        }
        if (CharacterIndex() >= 2 && Engine::Prefs::GetInt("unlock_notiDiy", 0) == 0) {
            Engine::Prefs::SetInt("unlock_notiDiy", 1);
            ShowNotice("ID_57");
        }
    }
    Engine::Prefs::Save();

    // Outside DIY she counts as finished, with her experience and the progress moved on, only in
    // the store transaction that scores her photo (FinishCharacter): a game killed before that
    // finds her as the booth found her, and a photo whose files are whole finishes her at the
    // next start.
    if (diy) UnlockNextCharacter();
    MakeoverLinks::StopWink();
}

void RoleFinishUI::InitUI() {
    const bool diy = ModelLinks::IsDIY();
    SetShown(btnNextV2.Get(), !diy);
    if (txtInfo) txtInfo->sceneObject()->SetActive(!diy);
    // A DIY look is matched against no task: no rate to count up, so no "0%" row under it.
    if (viewMatchRate) viewMatchRate->sceneObject()->SetActive(!diy);
    SetShown(btnNext.Get(), diy);
    SetShown(btnRestart.Get(), diy);
    if (diy) SetSize(btnRestartRectTrans.Get(), {588, 276});

    if (!diy) {
        Util::OpenRayMask();
        // Read, not taken: her scores go with the rest of her finish.
        matchScore = TaskDataModel::Ins().SavedAverageScore();
        SetSize(btnRestartRectTrans.Get(), {1000, 276});
        GPLocalizeMgr::SetLocalizedText(
            txtInfo.Get(), Engine::Log::Cat("ID_", InfoTextNumber(matchScore, Util::Random(0, 2))));
    }

    const int nameIndex =
        Controller() && Controller()->charDescModel ? Controller()->charDescModel->MultiLanguageIndex : 0;
    GPLocalizeMgr::SetLocalizedText(txtRoleName.Get(), Engine::Log::Cat("ID_", nameIndex));

    if (rectTransform) {
        rectTransform->SetAnchoredPosition(startPos);
        Engine::Ref<RoleFinishUI> self(this);
        Engine::Tween* slide = Engine::Tweens::AnchorPos(rectTransform.Get(), {0, 0}, AnimDuration);
        if (slide)
            slide->OnComplete([self] {
                if (self) self->OnPanelArrived();
            });
    } else {
        OnPanelArrived();
    }

    if (CanvasController* cc = Controller(); cc && cc->mainCamera)
        Engine::Tweens::MoveY(cc->mainCamera->transform(), -2.5f, AnimDuration);
    if (finishBGM) {
        if (AudioManager* audio = AudioManager::Ins()) audio->PlaySound(finishBGM);
    }
}

void RoleFinishUI::OnPanelArrived() {
    if (!viewMatchRate) return;
    Engine::Vector3 badge;
    if (gradeView && gradeView->bodyRectTransform) badge = gradeView->bodyRectTransform->position();
    const int score = matchScore;
    Engine::Ref<RoleFinishUI> self(this);
    const int opening = openCount_;
    viewMatchRate->Play(score, badge, [self, opening] {
        if (!self || self->openCount_ != opening) return;
        self->countedUp_ = true;
        self->ShowWrittenGain();
        if (self->gradeView) ObjectExtension::SetShow(self->gradeView->sceneObject());
    });
}

Engine::Routine RoleFinishUI::StageToStill(int opening) {
    co_await Engine::Wait::Seconds(AnimDuration);
    co_await Engine::Wait::Frame();  // the camera's move has ended on an earlier frame
    if (!open_ || openCount_ != opening) co_return;
    if (ShowStageStill()) {
        // She goes a frame later: freeing her pages is not added to the frame that draws the still.
        co_await Engine::Wait::Frame();
        if (!open_ || openCount_ != opening || !stageStill_.shown()) co_return;
        MakeoverLinks::CancelBGImage();  // her backdrop is in the still too, and goes with her
        if (CanvasController* cc = Controller()) cc->LetGoOfCharacter();
    }
    // The home page comes after the result: its art is decoded while the card is up, once her
    // pages have gone, from the frame after (the frame that lets her go does enough).
    co_await Engine::Wait::Frame();
    if (!open_ || openCount_ != opening) co_return;
    if (auto* mgr = Core::Mgrs::UIMgr::Ins()) {
        mgr->Prewarm(Core::ScreenType::HomePageUI);
        // "Play Again" opens her load's screen: its art is not decoded in the frame of the tap.
        if (ModelLinks::IsDIY()) mgr->Prewarm(Core::ScreenType::LoadingUI);
    }
}

bool RoleFinishUI::ShowStageStill() {
    CanvasController* cc = Controller();
    if (!cc || (!cc->curLevel && !cc->curDIYLevel)) return false;
    Engine::Transform* dim = transform()->Find("Dim");
    auto* veil = dim ? dim->sceneObject()->Get<Engine::Image>() : nullptr;
    // No picture of her: she stays on the stage.
    return veil && stageStill_.Show(*veil, "StageStill");
}

void RoleFinishUI::DropStageStill() {
    stageStill_.Drop();
}

void RoleFinishUI::SaveCapturePhoto() {
    photoLocalPath.clear();
    CaptureProvider capture = CaptureProviderSlot();
    if (!capture) {
        CaptureStillImage* camera = CaptureStillImage::Ins();
        if (!camera) {
            Engine::Log::Error("RoleFinishUI", "no still-image capture: the photo is not stored");
            Util::ShowTips(Localized(PhotoFailedTextKey));
            return;
        }
        Engine::Ref<CaptureStillImage> cameraRef(camera);
        Engine::Ref<RoleFinishUI> card(this);
        capture = [cameraRef, card](int width, int height, FrameCallback done) {
            if (!cameraRef) return;
            auto target = std::make_shared<std::shared_ptr<Engine::RenderTexture>>();
            // The card shows the picture from the target in the frame it is rendered; the
            // photo is read back from it a frame later, so that frame does not wait for both.
            cameraRef->Capture(
                {width, height},
                [target, done = std::move(done)](std::shared_ptr<Engine::Texture2D> frame) {
                    done(std::move(frame), std::move(*target));
                },
                [target, card](std::shared_ptr<Engine::RenderTexture> rendered) {
                    *target = std::move(rendered);
                    if (card) card->ShowPhoto(*target);
                },
                CaptureStillImage::ReadBack::NextFrame);
        };
    }
    // Received: the capture has rendered (its photo may follow a frame later) or has failed.
    auto received = std::make_shared<bool>(false);
    Engine::Ref<RoleFinishUI> self(this);
    try {
        capture(PhotoStore::PhotoWidth, PhotoStore::PhotoHeight,
                [self, received](std::shared_ptr<Engine::Texture2D> frame,
                                 std::shared_ptr<Engine::Texture> shown) {
                    *received = true;
                    if (self) self->StorePhoto(frame, shown);
                });
    } catch (const std::exception& e) {
        Engine::Log::Error("RoleFinishUI", Engine::Log::Cat("the capture failed: ", e.what()));
    }
    if (CaptureStillImage* camera = CaptureStillImage::Ins(); camera && camera->readBackPending())
        *received = true;
    if (!*received) {
        Engine::Log::Error("RoleFinishUI", "the capture handed back no photo");
        Util::ShowTips(Localized(PhotoFailedTextKey));
    }
}

void RoleFinishUI::ShowPhoto(const std::shared_ptr<Engine::Texture>& shown) {
    if (!imgPhoto || !shown) return;
    shownPhoto_ = shown;
    imgPhoto->SetTexture(shownPhoto_);
}

void RoleFinishUI::StorePhoto(const std::shared_ptr<Engine::Texture2D>& frame,
                              const std::shared_ptr<Engine::Texture>& shown) {
    photoLocalPath.clear();
    photoOpen_ = openCount_;
    ++photoSeq_;
    // The card shows the picture at once; a store that fails takes it away again.
    if (frame) ShowPhoto(shown ? shown : frame);
    const std::string folder = GameRoot::GetFolderInPersist(GalleryModel::GalleryFolderName).value_or("");
    Engine::ImageCodec::Image image;
    // The card shows the target: the read-back's pixels go on to the encoder as they are.
    const bool frameShown = !shown || shown.get() == static_cast<const Engine::Texture*>(frame.get());
    if (frame && frame->width() > 0 && frame->height() > 0)
        image = frameShown ? frame->ToImage() : frame->TakeImage();
    StoreImage(std::make_shared<const Engine::ImageCodec::Image>(std::move(image)), folder,
               ModelLinks::CurCharacterName(), matchScore, !ModelLinks::IsDIY());
}

void RoleFinishUI::StoreImage(std::shared_ptr<const Engine::ImageCodec::Image> image,
                              const std::string& folder, const std::string& character, int score,
                              bool endsCharacter) {
    ++storesInFlight_;
    retryImage_.reset();
    Engine::Ref<RoleFinishUI> self(this);
    const int opening = openCount_;
    const int photo = photoSeq_;
    // A photo taken before the one before it is stored starts at the same number: the store
    // runs after that one, finds its files and takes the next free number.
    const int firstNumber = GalleryModel::CurrentGalleryNum();
    // What the next start needs to finish this store when the game is killed before it ends.
    PhotoStore::WritePending(firstNumber, score, character, endsCharacter);
    PhotoStore::StoreAsync(
        image, folder, character, firstNumber, score,
        [self, opening, photo, folder, image, character, score,
         endsCharacter](const PhotoStoreResult& result) {
            // Runs in the transaction that scores the photo: her finish is written with it.
            PhotoStore::EndPending();
            const bool retry = endsCharacter && image && !image->pixels.empty();
            std::optional<GradeDataModel::Gain> gain;
            if (result.ok()) {
                // The counter moves past every number used or found taken, and only now that
                // the files exist.
                const int64_t steps =
                    static_cast<int64_t>(result.number) + 1 - GalleryModel::CurrentGalleryNum();
                for (int64_t i = 0; i < steps; ++i) GalleryModel::Ins().UpdateCurrentGalleryNum();
                if (Core::Mgrs::PluginMgr* plugin = Core::Mgrs::PluginMgr::Ensure())
                    plugin->allowedFolder = folder;
                if (endsCharacter) gain = FinishCharacter(character, score);
            } else {
                Engine::Log::Error("RoleFinishUI", Engine::Log::Cat("the photo was not stored (",
                                                                    PhotoStore::StatusName(result.status),
                                                                    "): ", result.error));
                // She is not finished without her photo: the player may store it again (Save).
                Util::ShowTips(Localized(retry ? PhotoRetryTextKey : PhotoFailedTextKey));
            }
            if (!self) return;
            if (!result.ok() && retry && self->photoSeq_ == photo && self->openCount_ == opening) {
                self->retryImage_ = image;
                self->retryFolder_ = folder;
                self->retryCharacter_ = character;
                self->retryScore_ = score;
            }
            if (gain && self->openCount_ == opening) {
                self->writtenGain_ = gain;
                self->ShowWrittenGain();
            }
            self->OnPhotoStored(result, opening, photo);
        });
}

void RoleFinishUI::OnPhotoStored(const PhotoStoreResult& result, int opening, int photo) {
    --storesInFlight_;
    // "Next character" pressed while her photo was written goes on once she has ended; after a
    // failure the card stays, so that the photo can be stored again.
    if (nextWhenStored_ && storesInFlight_ == 0) {
        nextWhenStored_ = false;
        if (result.ok()) OnClickBtnNext();
    }
    // A result closed or opened again since, or a newer photo, keeps what it shows now.
    const bool current = photoOpen_ == opening && openCount_ == opening && photoSeq_ == photo;
    if (current && result.ok()) {
        photoLocalPath = result.photoPath;
    } else if (current) {
        photoLocalPath.clear();
        if (imgPhoto) imgPhoto->SetTexture(nullptr);
        shownPhoto_.reset();
    }
    if (storesInFlight_ == 0 && galleryWhenStored_) {
        galleryWhenStored_ = false;
        if (current) ScreenLinks::OpenGalleryUI();
    }
}

void RoleFinishUI::ShowWrittenGain() {
    if (!countedUp_ || !writtenGain_) return;
    GradeDataModel::Ins().ShowGain(*writtenGain_);
    writtenGain_.reset();
}

GradeDataModel::Gain RoleFinishUI::FinishCharacter(const std::string& name, int score) {
    Engine::Prefs::Batch together;
    auto& stats = VivoZa::Scripts::UserDataModel::Ins();
    const int total = stats.TotalCompleteRoleNum() + 1;
    stats.SetTotalCompleteRoleNum(total);
    const GradeDataModel::Gain gain = GradeDataModel::Ins().WriteExpByScore(score);
    TaskDataModel::Ins().ClearSaveScoreProgress();
    // Her index in the roster (the controller may not have loaded her: a finish at the start).
    int index = CharacterIndex();
    const auto& roster = Core::Mgrs::ConfigMgr::Ins().roleAdConfigList;
    for (size_t i = 0; i < roster.size(); ++i)
        if (roster[i].JueseName == name) index = static_cast<int>(i);
    if (CanvasController* cc = Controller()) cc->curCharacterIndex = index;
    EndCharacterNamed(name);
    // Sent once her finish is committed: a game killed before that sends nothing and finishes her
    // at the next start; one killed between the commit and these lines loses them, never doubles.
    Engine::Prefs::AfterBatch([name, index, score, total, grade = gain.grade] {
        Engine::Log::Info("RoleFinishUI", Engine::Log::Cat(name, " finished with ", score, " (", total,
                                                           " finished, grade ", grade, ")"));
        LogEvent("complete", {{"role", name}, {"num", index}});
        if (total == 2 || total == 4 || total == 6) {
            const std::string event = Engine::Log::Cat("complete_", total);
            CallHook("logFirebaseEvent", analytics().logFirebaseEvent, event);
            CallHook("logAppsFlyerEvent", analytics().logAppsFlyerEvent, event);
            LogEvent(event, {});
        }
    });
    return gain;
}

void RoleFinishUI::UnlockNextCharacter() {
    if (ModelLinks::IsDIY()) {
        Engine::Prefs::SetString(CanvasController::diyprogress_key, "");
        ScreenLinks::ResetToolFinish();
        return;
    }
    EndCharacterNamed(ModelLinks::CurCharacterName());
}

void RoleFinishUI::EndCharacterNamed(const std::string& name) {
    Engine::Prefs::SetInt(name + "_end", 1);
    const int finishedNum = Engine::Prefs::GetInt("player_role_num", 1);
    EventDaDian(finishedNum);
    Engine::Prefs::SetInt("player_role_num", finishedNum + 1);
    Engine::Prefs::Save();
    if (CanvasController* cc = Controller()) {
        cc->curCharacterIndex = cc->GetNextCharIndex();
        cc->curLevelIndex = 0;
        cc->SaveProgress();
    }
}

void RoleFinishUI::EventDaDian(int finishedNum) {
    auto& config = Core::Mgrs::ConfigMgr::Ins();
    if (static_cast<int>(config.roleAdConfigList.size()) >= finishedNum)
        Engine::Prefs::AfterBatch([finishedNum] {
            CallHook("trackUserUpdateProperty", analytics().trackUserUpdateProperty, std::string("role_num"),
                     finishedNum);
        });

    std::string spread;
    if (analytics().spreadName) {
        try {
            spread = analytics().spreadName();
        } catch (const std::exception& e) {
            Engine::Log::Error("RoleFinishUI", Engine::Log::Cat("spreadName threw: ", e.what()));
        }
    }
    const auto& table = config.configModel.roleCompleteEventConfigDic;
    auto entry = table.find(spread);
    if (entry == table.end()) return;
    if (finishedNum < entry->second.completeCount) return;
    if (Engine::Prefs::HasKey("RoleCompleteEvent")) return;
    if (!AppConst::IsAndroidEcpm()) return;
    Engine::Prefs::SetInt("RoleCompleteEvent", 1);
    Engine::Prefs::Save();
    Engine::Prefs::AfterBatch([token = entry->second.eventToken] {
        LogEvent(token, {});
        CallHook("logReYunEvent", analytics().logReYunEvent, token);
    });
}

void RoleFinishUI::OnClickBtnSave() {
    // Her photo could not be stored (a full disk): Save stores it again.
    if (photoLocalPath.empty() && retryImage_ && storesInFlight_ == 0) {
        photoOpen_ = openCount_;
        ++photoSeq_;
        StoreImage(retryImage_, retryFolder_, retryCharacter_, retryScore_, true);
        return;
    }
    if (photoLocalPath.empty()) return;
    Core::Mgrs::PluginMgr* plugin = Core::Mgrs::PluginMgr::Ensure();
    if (!plugin) return;
    const std::string name = ModelLinks::CurCharacterName();
    const int num = CharacterIndex();
    plugin->SaveMedia(
        photoLocalPath, ZorbSDK::MediaType::Picture,
        [name, num] {
            LogEvent("save", {{"num", num}, {"name", name}});
            ScreenLinks::InvokeAndroidMethod("showAndroidSaveSuc", {std::vector<std::string>{}});
        },
        this);
}

void RoleFinishUI::ShowAndroidSaveSuc() {
    ScreenLinks::InvokeAndroidMethod("showAndroidSaveSuc", {std::vector<std::string>{}});
}

void RoleFinishUI::OnClickBtnShare() {
    if (photoLocalPath.empty()) return;
    Core::Mgrs::PluginMgr* plugin = Core::Mgrs::PluginMgr::Ensure();
    if (!plugin || !plugin->ShareImage(photoLocalPath)) return;
    LogEvent("share", {{"num", CharacterIndex()}, {"name", ModelLinks::CurCharacterName()}});
}

void RoleFinishUI::OnClickBtnSet() {
    if (auto* mgr = Core::Mgrs::UIMgr::Ins()) mgr->OnOpen<SettingUI>();
}

void RoleFinishUI::OnClickBtnGallery() {
    // The gallery lists what is on disk: it opens once this result's photo is there.
    if (CaptureStillImage* camera = CaptureStillImage::Ins()) camera->FinishReadBack();
    if (storesInFlight_ > 0) {
        galleryWhenStored_ = true;
        return;
    }
    ScreenLinks::OpenGalleryUI();
}

void RoleFinishUI::OnClickBtnNext() {
    if (ModelLinks::IsDIY()) {
        OnClickBtnHome();
        return;
    }
    // The next character is chosen when this one ends, once her photo is stored.
    if (storesInFlight_ > 0) {
        nextWhenStored_ = true;
        return;
    }
    CloseScreen();
    DropHomePrewarm();
    if (ResMgr* res = ResMgr::Ins()) res->ClearCharData();
    if (CanvasController* cc = Controller()) cc->OnNextCharacter();
    MakeoverLinks::ShowBanner();
}

void RoleFinishUI::OnClickBtnHome() {
    LogEvent("back3", {{"role", ModelLinks::CurCharacterName()}, {"num", CharacterIndex()}});
    if (CanvasController* cc = Controller()) cc->OnBackToMain();
    CloseScreen();
}

void RoleFinishUI::OnClickBtnRestart() {
    LogEvent("diyagain", {{"come", std::string("playagain")}});
    if (CanvasController* cc = Controller()) cc->curDIYToolIndex = 0;
    Engine::Prefs::SetString(CanvasController::diyprogress_key, "");
    Engine::Prefs::Save();
    ScreenLinks::ResetToolFinish();
    DropHomePrewarm();
    MakeoverLinks::LoadDIYCharacterFromIndex(0);
    // Her load's screen covers this card from this frame on: its slide would not show, so the card
    // and its photo go at once, before her pages are decoded.
    auto* mgr = Core::Mgrs::UIMgr::Ins();
    const LoadingUI* loading = mgr ? mgr->GetUI<LoadingUI>() : nullptr;
    closeAtOnce_ = loading && loading->activeSelf();
    CloseScreen();
    closeAtOnce_ = false;
    MakeoverLinks::ShowBanner();
}

void RoleFinishUI::DropHomePrewarm() {
    // The home page the card read ahead does not come next: a new character's load and her steps
    // follow, and the home's art is read again on the way home.
    if (auto* mgr = Core::Mgrs::UIMgr::Ins()) mgr->DropPrewarm(Core::ScreenType::HomePageUI);
}

void RoleFinishUI::CloseScreen() {
    if (auto* mgr = Core::Mgrs::UIMgr::Ins())
        mgr->OnClose<RoleFinishUI>();
    else
        CloseSelf();
}

void RoleFinishUI::OnClose() {
    open_ = false;
    DropStageStill();
    // A photo rendered but not yet read back is stored as this result's before the card closes.
    if (CaptureStillImage* camera = CaptureStillImage::Ins()) camera->FinishReadBack();
    if (CanvasController* cc = Controller(); cc && cc->mainCamera)
        Engine::Tweens::LocalMove(cc->mainCamera->transform(), {0, 0, -10}, AnimDuration);
    MakeoverLinks::CancelBGImage();
    // A photo still being written lands in the gallery, but no longer on this closing card.
    photoOpen_ = 0;
    galleryWhenStored_ = false;
    nextWhenStored_ = false;
    retryImage_.reset();
    writtenGain_.reset();
    countedUp_ = false;
    const int opening = openCount_;
    Engine::Ref<RoleFinishUI> self(this);
    auto finish = [self, opening] {
        // Reopened while sliding out: the new result stays.
        if (!self || self->openCount_ != opening) return;
        self->photoLocalPath.clear();
        if (self->imgPhoto) self->imgPhoto->SetTexture(nullptr);
        self->shownPhoto_.reset();
        if (self->viewMatchRate) self->viewMatchRate->OnReset();
        self->matchScore = 100;
        self->BaseUI::OnClose();
    };
    Engine::Tween* slide = rectTransform && !closeAtOnce_
                               ? Engine::Tweens::AnchorPos(rectTransform.Get(), {2200, 0}, AnimDuration)
                               : nullptr;
    if (slide)
        slide->OnComplete(finish);
    else
        finish();
}

}  // namespace VivoZa::Scripts::UI
