#include "game/screens/capture_ui.h"

#include <algorithm>
#include <string>
#include <utility>

#include "game/core/audio_manager.h"
#include "game/core/config_mgr.h"
#include "game/core/event_mgr.h"
#include "game/core/object_extension.h"
#include "game/core/res_mgr.h"
#include "game/core/ui_mgr.h"
#include "game/core/util.h"
#include "engine/anim/render_tweens.h"
#include "engine/anim/sequence.h"
#include "engine/anim/transform_tweens.h"
#include "engine/anim/tween_manager.h"
#include "engine/anim/ui_tweens.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/io/resources.h"
#include "engine/render/camera.h"
#include "engine/render/graphics_device.h"
#include "engine/render/material.h"
#include "engine/render/render_texture.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_atlas.h"
#include "engine/serial/component_registry.h"
#include "engine/serial/instantiate.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "game/makeover/bg_select_btn.h"
#include "game/makeover/canvas_controller.h"
#include "game/makeover/capture_still_image.h"
#include "game/core/links/makeover_links.h"
#include "game/makeover/role_bg_control.h"
#include "game/makeover/stage_snapshot.h"
#include "game/makeover/step_select_panel.h"
#include "game/makeover/steps_description_ui.h"
#include "game/makeover/tool_base.h"
#include "game/makeover/tool_select_panel.h"
#include "game/makeover/tools/zhuang_shi_tool.h"
#include "game/makeover/wink_mgr.h"
#include "game/screens/guide_panel_ui.h"
#include "game/screens/main_ui.h"
#include "game/screens/photo_store.h"
#include "game/screens/role_finish_ui.h"
#include "game/core/links/screen_links.h"
#include "game/screens/task_data_model.h"
#include "game/screens/title_ui.h"

ENGINE_COMPONENT(CaptureUI, "CaptureUI")

using Core::Base::UI::UIArgs;
using VivoZa::Scripts::UI::BGSelectBtn;
using VivoZa::Scripts::UI::MainUI;
using VivoZa::Scripts::UI::RoleBGControl;

namespace {

constexpr const char* kModule = "CaptureUI";
constexpr const char* kShutterSound = "Sounds/camera_shutter";
constexpr const char* kBlurShader = "Custom/Blur";
constexpr const char* kBlurSize = "_Size";
constexpr float kStageScale = 0.7f;
constexpr float kStageMoveDuration = 0.5f;
// The still under the blur: half the screen's pixels are plenty for something blurred.
constexpr int kStillDivisor = 2;

Core::Mgrs::UIMgr* Screens() {
    return Core::Mgrs::UIMgr::Ins();
}

// The size of the photo the result screen stores.
Engine::Vector2Int PhotoSize() {
    using VivoZa::Scripts::UI::PhotoStore;
    return {PhotoStore::PhotoWidth, PhotoStore::PhotoHeight};
}

// The photo taken at the shutter shows the stage as it was then: gone once it may differ.
void DropPhotoAhead() {
    if (CaptureStillImage* still = CaptureStillImage::Ins()) still->DropAhead();
}

bool IsDIY() {
    CanvasController* c = CanvasController::Ins();
    return c && c->isDIY;
}

void Show(Engine::Component* c) {
    if (c) ObjectExtension::SetShow(c->sceneObject());
}
void Hide(Engine::Component* c) {
    if (c) ObjectExtension::SetHide(c->sceneObject());
}

void PlaceAt(Engine::Component* c, Engine::Vector2 p) {
    if (!c) return;
    if (auto* rect = dynamic_cast<Engine::RectTransform*>(c->transform())) rect->SetAnchoredPosition(p);
}

std::string WithoutClone(std::string name) {
    const std::string clone = "(Clone)";
    for (size_t at = name.find(clone); at != std::string::npos; at = name.find(clone))
        name.erase(at, clone.size());
    return name;
}

MakeoverLinks::EventParams ToolEvent() {
    CanvasController* c = CanvasController::Ins();
    return {{"role", c ? c->curCharacterName : std::string()},
            {"num", c ? c->curCharacterIndex : 0},
            {"name", std::string("Capture")}};
}

Engine::Routine LoadIcons(Engine::Ref<CaptureUI> self,
                          std::function<void(std::shared_ptr<Engine::SpriteAtlas>)> done) {
    auto request = Engine::Resources::LoadAsync<Engine::SpriteAtlas>(CaptureUI::kIconAtlas);
    co_await request;
    if (!self) co_return;
    if (!request->asset()) Engine::Log::Error(kModule, "no background icons: the buttons show no pictures");
    done(request->asset());
}

}  // namespace

void CaptureUI::Describe(Engine::TypeBuilder<CaptureUI>& t) {
    t.Base<Core::Base::UI::BaseUI>()
        .Field("imgFlash", &CaptureUI::imgFlash)
        .Field("btnCapture", &CaptureUI::btnCapture)
        .Field("imgVague", &CaptureUI::imgVague)
        .Field("btnBG", &CaptureUI::btnBG)
        .Field("btnReturn", &CaptureUI::btnReturn)
        .Field("btnTransPanel", &CaptureUI::btnTransPanel)
        .Field("scrollViewBGTrans", &CaptureUI::scrollViewBGTrans)
        .Field("scrollbar", &CaptureUI::scrollbar)
        .Field("bgSelectBtnTemplate", &CaptureUI::bgSelectBtnTemplate)
        .Field("itemNum", &CaptureUI::itemNum)
        .Field("horizontalLayoutGroup", &CaptureUI::horizontalLayoutGroup)
        .Field("contentSizeFitter", &CaptureUI::contentSizeFitter)
        .Field("shutterSound", &CaptureUI::shutterSound);
}

void CaptureUI::OnInit() {
    BaseUI::OnInit();
    SetIsCache(false);

    ResMgr* loader = ResMgr::Ins();
    vagueMat = loader && loader->vagueMat ? Engine::Material::Copy(*loader->vagueMat)
                                          : std::make_shared<Engine::Material>(kBlurShader);
    vagueMat->SetFloat(kBlurSize, 0);
    if (imgVague) imgVague->SetMaterial(vagueMat);
    if (!shutterSound) shutterSound = Engine::Resources::Load<Engine::AudioClip>(kShutterSound);

    if (CanvasController* c = CanvasController::Ins(); c && c->curLevelBase) {
        Engine::Tweens::Scale(c->curLevelBase.Get(), kStageScale, kStageMoveDuration);
        Engine::Tweens::Move(c->curLevelBase.Get(), Engine::Vector3{0, 0, 0}, kStageMoveDuration);
    }
    if (IsDIY())
        if (MainUI* hud = MainUI::Ins(); hud && hud->diytitleUi)
            ObjectExtension::SetHide(hud->diytitleUi->sceneObject());

    transform()->SetLocalPosition({0, 0, 0});
    Hide(btnTransPanel.Get());

    if (btnCapture) ObjectExtension::BindEvent(btnCapture.Get(), [this] { OnClickBtnCapture(); });
    if (btnBG) ObjectExtension::BindEvent(btnBG.Get(), [this] { OnClickBtnBG(); });
    if (btnTransPanel) ObjectExtension::BindEvent(btnTransPanel.Get(), [this] { OnClickBtnTransPanel(); });
    if (btnReturn) ObjectExtension::BindEvent(btnReturn.Get(), [this] { OnClickBtnReturn(); });

    Core::EventMgr::Ins().RegHandler(Core::ECapture::OnBGBtnSelected,
                                     Core::EventMgr::Handler::Bind(this, &CaptureUI::OnBGBtnSelected), this);
}

void CaptureUI::OnOpen(const UIArgs& args) {
    BaseUI::OnOpen(args);
    MakeoverLinks::HideBanner();
    // The result screen comes after the shutter, in the same frame as the photo.
    if (Core::Mgrs::UIMgr* mgr = Screens()) mgr->Prewarm(Core::ScreenType::RoleFinishUI);
    if (CanvasController* controller = CanvasController::Ins()) controller->LetGoOfToolsAtlas();
    GuidePanelUI::LetGoOfPictures();

    const bool diy = IsDIY();
    MainUI* hud = MainUI::Ins();
    if (hud && hud->bottomBar) ObjectExtension::SetHide(hud->bottomBar.Get());
    Hide(btnReturn.Get());
    if (horizontalLayoutGroup) horizontalLayoutGroup->SetEnabled(true);
    if (contentSizeFitter) contentSizeFitter->SetEnabled(true);
    if (diy)
        Show(btnBG.Get());
    else
        Hide(btnBG.Get());

    // The booth and its photo show the background it picks, never the studio behind it; after a
    // finished makeover's booth nothing shows the studio until the next character loads.
    if (RoleBGControl* stage = RoleBGControl::Ins()) stage->SetPhotoBoothOpen(true);
    if (diy) {
        InitBGSelectBtn();
    } else if (RoleBGControl* stage = RoleBGControl::Ins()) {
        stage->ChangeBGByIndex(VivoZa::Scripts::UI::TaskUI::TaskDataModel::Ins().BGIndex());
    } else {
        Engine::Log::Error(kModule, "no stage background: the photo has the plain stage colour");
    }

    // The title goes with its plate: the bar of the last step has nothing to say here, and the
    // booth's hint takes its place.
    if (Engine::SceneObject* plate = hud ? hud->TitlePlate() : nullptr) ObjectExtension::SetHide(plate);
    if (Screens()) Screens()->OnClose<ToolSelectPanel>();
    ToolBase::ClearDotLineRect();
    if (!diy) LetGoOfTheStepsArt();

    // The stage keeps only the character: tools and whatever the steps left beside her go.
    if (CanvasController* c = CanvasController::Ins()) {
        if (Engine::Transform* base = c->curLevelBase.Get())
            for (int i = base->childCount() - 1; i >= 1; --i)
                Engine::SceneObject::Destroy(base->GetChild(i)->sceneObject());
        if (Engine::Transform* tools = c->toolParent.Get())
            for (int i = tools->childCount() - 1; i >= 0; --i)
                Engine::SceneObject::Destroy(tools->GetChild(i)->sceneObject());
    }

    const std::function<void()>* finish = args.Get<std::function<void()>>(0);
    _OnCaptureFinish = finish ? *finish : nullptr;

    if (diy) {
        Show(btnReturn.Get());
        PlaceAt(btnReturn.Get(), {kReturnX, kReturnFoldedY});
        ToolBase::ClearDotLineRect();
        // No sticker frame, delete button or rest area in the photo (DIY has no next-tool
        // button to set the stickers).
        ZhuangShiTool::FinishStickers(nullptr);
    }

    // The booth's hint takes the place of the last step's: the step hint, with its own text.
    StepsDescriptionUI::Open(kHintKey);

    MakeoverLinks::LogCustomEvent("opentool", ToolEvent());
    VivoZa::Scripts::WinkMgr::Ins().StartWink();
    ScreenLinks::InvokeAndroidMethod("showCaptureUI", {std::vector<std::string>{}});
}

void CaptureUI::InitBGSelectBtn() {
    Engine::Ref<CaptureUI> self(this);
    StartRoutine(LoadIcons(self, [self](std::shared_ptr<Engine::SpriteAtlas> atlas) {
        if (CaptureUI* me = self.Get()) me->BuildButtons(atlas);
    }));
}

void CaptureUI::BuildButtons(const std::shared_ptr<Engine::SpriteAtlas>& atlas) {
    BGSelectBtn* tmpl = bgSelectBtnTemplate.Get();
    if (!tmpl) {
        Engine::Log::Error(kModule, "no background button template: the list stays empty");
        return;
    }
    Engine::Transform* parent = tmpl->transform()->parent();
    for (int i = 0; i < itemNum; ++i) {
        Engine::SceneObject* copy = Engine::Instantiate(tmpl->sceneObject(), parent);
        BGSelectBtn* button = copy ? copy->Get<BGSelectBtn>() : nullptr;
        if (!button) continue;
        copy->SetName("BGSelectBtn_" + std::to_string(i));
        button->spriteIcon = atlas ? atlas->GetSprite("CaptureIcon_" + std::to_string(i)) : nullptr;
        button->BGIndex = i;
        button->SetIsActivity(std::find(activityIndexList.begin(), activityIndexList.end(), i) !=
                              activityIndexList.end());
        button->OnInit();
        allBGSelectBtn.emplace_back(button);
    }
    ActivityStateAdapt();
    if (horizontalLayoutGroup) horizontalLayoutGroup->SetEnabled(true);
    if (contentSizeFitter) contentSizeFitter->SetEnabled(true);
    InitFinish = true;
    // The booth opens on the backdrop picked on an earlier visit (it stayed behind her while she
    // was styled), or on none when she lowered it; the first time on a real backdrop, the first
    // of the row, rather than the stage's plain colour: the player changes it, or lowers it.
    RoleBGControl* stage = RoleBGControl::Ins();
    const int pick = stage ? stage->BoothPick() : RoleBGControl::kFirstBackdrop;
    if (pick == RoleBGControl::kNoBackdrop) return;
    BGSelectBtn* first = nullptr;
    for (const Engine::Ref<BGSelectBtn>& button : allBGSelectBtn) {
        BGSelectBtn* b = button.Get();
        if (!b || !b->sceneObject()->activeSelf()) continue;
        if (!first) first = b;
        if (b->BGIndex == pick) {
            first = b;
            break;
        }
    }
    if (first) first->UnFold();
}

void CaptureUI::ActivityStateAdapt() {
    const int showHoliday = Core::Mgrs::ConfigMgr::Ins().configModel.showHoliday;
    auto holiday = [this](int index) -> BGSelectBtn* {
        return index >= 0 && index < static_cast<int>(allBGSelectBtn.size()) ? allBGSelectBtn[index].Get()
                                                                             : nullptr;
    };
    if (showHoliday == 0) {
        for (int index : activityIndexList)
            if (BGSelectBtn* b = holiday(index)) b->sceneObject()->SetActive(false);
    } else if (showHoliday == 1) {
        for (auto it = activityIndexList.rbegin(); it != activityIndexList.rend(); ++it)
            if (BGSelectBtn* b = holiday(*it)) b->transform()->SetAsFirstSibling();
        std::stable_sort(allBGSelectBtn.begin(), allBGSelectBtn.end(),
                         [](const Engine::Ref<BGSelectBtn>& a, const Engine::Ref<BGSelectBtn>& b) {
                             const int ia = a ? a->transform()->GetSiblingIndex() : 1 << 30;
                             const int ib = b ? b->transform()->GetSiblingIndex() : 1 << 30;
                             return ia < ib;
                         });
    }
}

void CaptureUI::OnBGBtnSelected(const Core::EventMsg& msg) {
    if (BGSelectBtn* const* button = msg.Get<BGSelectBtn*>(0); button && *button) curSelectedBGBtn = *button;
    DropPhotoAhead();
}

void CaptureUI::OnClickBtnBG() {
    // The buttons keep their places while they rise and fall.
    if (horizontalLayoutGroup) horizontalLayoutGroup->SetEnabled(false);
    if (contentSizeFitter) contentSizeFitter->SetEnabled(false);
    if (!InitFinish) return;
    if (!isFoldScrollView) {
        Fold();
    } else {
        UnFold();
        PlaceAt(btnReturn.Get(), {kReturnX, kReturnOpenY});
    }
}

void CaptureUI::OnClickBtnTransPanel() {
    Fold();
}

void CaptureUI::Fold() {
    if (isFoldScrollView) return;
    isFoldScrollView = true;
    Hide(btnTransPanel.Get());
    if (scrollViewBGTrans) Engine::Tweens::AnchorPosY(scrollViewBGTrans.Get(), -100, AnimDuration);
    PlaceAt(btnReturn.Get(), {kReturnX, kReturnFoldedY});
}

void CaptureUI::UnFold() {
    if (!isFoldScrollView) return;
    isFoldScrollView = false;
    Show(btnTransPanel.Get());
    if (scrollViewBGTrans)
        Engine::Tweens::AnchorPosY(scrollViewBGTrans.Get(), scrollViewBGTrans->rect().height, AnimDuration);
}

void CaptureUI::OnClickBtnCapture() {
    if (btnCapture) btnCapture->SetInteractable(false);
    Fold();
    StartPhotograph();
    ScreenLinks::InvokeAndroidMethod("onClickBtnCapture", {std::vector<std::string>{}});
}

void CaptureUI::TakeStageStill() {
    // The blur works on a still of the stage: the stage camera into a texture the blur image shows.
    ReleaseStageStill();
    Engine::Camera* camera = StageSnapshot::StageCamera();
    if (!imgVague || !camera || !Engine::GraphicsDevice::Instance().isInitialised()) return;
    const int w = std::max(1, Engine::Screen::width() / kStillDivisor);
    const int h = std::max(1, Engine::Screen::height() / kStillDivisor);
    stageStill_ = Engine::RenderTexture::GetTemporary(w, h, 24);
    StageSnapshot::Render(*camera, stageStill_);
    imgVague->SetTexture(stageStill_);
    imgVague->SetColor(Engine::Color(1, 1, 1, 1));
    // A camera that clears all of its target to an opaque colour leaves an opaque still, and its
    // blur hides the stage: the frames of the blur draw it alone where they drew the stage too.
    const Engine::Rect view = camera->rect();
    imgVague->SetOpaqueTexels(camera->clearFlags() == Engine::CameraClearFlags::SolidColor &&
                              camera->backgroundColor().a >= 1.0f && view.xMin() <= 0 && view.yMin() <= 0 &&
                              view.xMax() >= 1 && view.yMax() >= 1);
}

void CaptureUI::ReleaseStageStill() {
    if (imgVague) {
        imgVague->SetTexture(nullptr);
        imgVague->SetColor(Engine::Color(1, 1, 1, 0));
        imgVague->SetOpaqueTexels(false);
    }
    if (stageStill_) Engine::RenderTexture::ReleaseTemporary(stageStill_);
    stageStill_ = nullptr;
}

void CaptureUI::LetGoOfTheStepsArt() {
    // After a makeover's last booth (and from any booth's shutter) no way leads back to the steps:
    // the studio behind them, the style strip's icons and the character's bundle record (her icon
    // atlas) are next needed by a new load, which reads them again. She keeps the pages she shows.
    if (RoleBGControl* stage = RoleBGControl::Ins()) stage->LetGoOfStudio();
    if (Core::Mgrs::UIMgr* mgr = Screens())
        if (ToolSelectPanel* strip = mgr->GetUI<ToolSelectPanel>()) strip->ClearIcons();
    if (ResMgr* loader = ResMgr::Ins()) loader->ClearCharData();
    Engine::Resources::UnloadUnusedAssets();
}

void CaptureUI::StartPhotograph() {
    if (photographing_) return;
    photographing_ = true;
    // She holds her eyes open for the photo: no blink from the shutter to the stored picture,
    // which the result screen takes while this booth is still up.
    VivoZa::Scripts::WinkMgr::Ins().StopWink();
    if (Screens()) Screens()->OnClose(Core::ScreenType::StepsDescriptionUI);
    Util::OpenRayMask();
    TakeStageStill();
    LetGoOfTheStepsArt();

    Engine::Ref<CaptureUI> self(this);
    Engine::Sequence* seq = Engine::Sequence::Create();
    seq->SetTarget(this);
    Engine::Material* blur = vagueMat.get();
    // The photo is taken at the shutter; the result screen that follows the flash shows it
    // without rendering the stage again, and its target is made a frame well ahead of that.
    seq->AppendCallback([] {
        if (CaptureStillImage* still = CaptureStillImage::Ins()) still->PrepareAhead(PhotoSize());
    });
    seq->Append(Engine::Tweens::MaterialFloat(blur, kBlurSize, 5, 0.5f));
    seq->Append(Engine::Tweens::MaterialFloat(blur, kBlurSize, 8, 0.3f));
    seq->Append(Engine::Tweens::MaterialFloat(blur, kBlurSize, 0, 0.5f));
    seq->AppendCallback([self] {
        CaptureUI* me = self.Get();
        if (CaptureStillImage* still = CaptureStillImage::Ins()) still->TakeAhead(PhotoSize());
        if (me && me->shutterSound)
            if (AudioManager* audio = AudioManager::Ins()) audio->PlaySoundOnce(me->shutterSound);
    });
    if (imgFlash) {
        seq->Append(Engine::Tweens::ColorTo(imgFlash.Get(), Engine::Color(1, 1, 1, 1), 0.1f));
        seq->Append(Engine::Tweens::ColorTo(imgFlash.Get(), Engine::Color(1, 1, 1, 0), 0.6f));
    } else {
        seq->AppendInterval(0.7f);
    }
    seq->PrependInterval(0.3f);
    seq->PrependInterval(0.1f);
    seq->OnComplete([self] {
        if (CaptureUI* me = self.Get()) me->ShowRoleFinishUI();
    });
}

void CaptureUI::ShowRoleFinishUI() {
    photographing_ = false;
    Util::CloseRayMask();
    Core::Mgrs::UIMgr* mgr = Screens();
    if (mgr)
        if (ToolSelectPanel* strip = mgr->GetUI<ToolSelectPanel>()) strip->ClearIcons();
    if (mgr) mgr->OnOpen<VivoZa::Scripts::UI::RoleFinishUI>();
    if (btnCapture) btnCapture->SetInteractable(true);
    CloseSelf();
}

void CaptureUI::OnClickBtnReturn() {
    GuidePanelUI::PrewarmPictures();  // let go as the booth opened; the next step shows it
    if (CanvasController* c = CanvasController::Ins()) c->StartGame();
    // Back at the steps, the strip lets the player pick any other one.
    if (Core::Mgrs::UIMgr* mgr = Screens()) {
        mgr->OnOpen<StepSelectPanel>();
        mgr->OnOpen<MainUI>();
    }
    if (MainUI* hud = MainUI::Ins(); hud && hud->diytitleUi)
        ObjectExtension::SetShow(hud->diytitleUi->sceneObject());
    CloseSelf();
}

void CaptureUI::OnClose() {
    MainUI* hud = MainUI::Ins();
    if (Engine::SceneObject* plate = hud ? hud->TitlePlate() : nullptr) ObjectExtension::SetShow(plate);

    RoleBGControl* stage = RoleBGControl::Ins();
    if (stage) stage->SetPhotoBoothOpen(false);
    std::shared_ptr<Engine::Sprite> shown = stage ? stage->currentSprite() : nullptr;
    MakeoverLinks::EventParams params = ToolEvent();
    params.emplace_back("pos", shown ? WithoutClone(shown->name()) : std::string());
    MakeoverLinks::LogCustomEvent("overtool", params);

    if (scrollbar) scrollbar->SetHorizontalNormalizedPosition(0);
    if (curSelectedBGBtn) curSelectedBGBtn->Fold();

    std::function<void()> finish = std::move(_OnCaptureFinish);
    _OnCaptureFinish = nullptr;
    if (finish) {
        try {
            finish();
        } catch (const std::exception& e) {
            Engine::Log::Error(kModule, Engine::Log::Cat("the booth's closing step threw: ", e.what()));
        }
    }
    InitFinish = false;

    VivoZa::Scripts::WinkMgr::Ins().StopWink();
    if (hud && hud->bottomBar) ObjectExtension::SetShow(hud->bottomBar.Get());
    ReleaseStageStill();
    DropPhotoAhead();
    Engine::Tweens::KillTarget(this);
    photographing_ = false;
    BaseUI::OnClose();
}
