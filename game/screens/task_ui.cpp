/*
 * Plays the chat in which the current character asks for her look, then hands over to UnlockUI.
 * OnOpen parks the window at hidePos and asks TaskDataModel for a task; a fresh request passes
 * through OnTaskInfo and InitUI to BuildBubbles, which creates the bubbles, and ChatViewFlyIn then
 * reveals them one by one. A resumed or unusable task goes straight to OnBtnStartTaskClick. The
 * bubbles travel in allChatView, whose order is the order of appearance, and OnClose takes them
 * out again. Replies can arrive after the window has closed or reopened, so callbacks hold a Ref
 * and check closing_, openGeneration_ or both.
 */
#include "game/screens/task_ui.h"

#include <algorithm>
#include <utility>
#include <exception>

#include "game/core/config_mgr.h"
#include "game/core/game_root.h"
#include "game/core/gp_localize_mgr.h"
#include "game/core/object_extension.h"
#include "game/core/res_mgr.h"
#include "game/core/ui_mgr.h"
#include "game/core/util.h"
#include "game/screens/guide_panel_ui.h"
#include "engine/anim/transform_tweens.h"
#include "engine/anim/ui_tweens.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/static_init.h"
#include "engine/io/resources.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_atlas.h"
#include "engine/serial/component_registry.h"
#include "engine/serial/instantiate.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/makeover/canvas_controller.h"
#include "game/core/character_desc_model.h"
#include "game/core/links/makeover_links.h"
#include "game/screens/task_data_model.h"
#include "game/screens/unlock_ui.h"

using Engine::Log::Cat;

namespace VivoZa::Scripts::UI::TaskUI {

ENGINE_COMPONENT(ViewChat, "ViewChat")
ENGINE_COMPONENT(ViewChatPhoto, "ViewChatPhoto")
ENGINE_COMPONENT(TaskUI, "TaskUI")

namespace {

constexpr const char* kModule = "TaskUI";

// The replaceable draw, shared by every TaskUI. As a function-local static it is constructed on
// first use, so it does not depend on the order in which globals are initialised. While it is
// empty, Draw falls back to Util::Random.
std::function<int(int, int)>& DrawFn() {
    static std::function<int(int, int)> draw;
    return draw;
}

// Uniform int in [min, max): Draw(0, 3) gives 0, 1 or 2. An empty range gives min without drawing,
// so Draw(0, 0) is 0 and a caller that indexes a list must rule out an empty one first.
int Draw(int min, int max) {
    if (max <= min) return min;
    return DrawFn() ? DrawFn()(min, max) : Util::Random(min, max);
}

void SetShown(Engine::SceneObject* o, bool shown) {
    if (o) o->SetActive(shown);
}

// Switches the component's whole scene object, children included, not just the component.
void SetShown(Engine::Component* c, bool shown) {
    if (c) c->sceneObject()->SetActive(shown);
}

// The tag of a chat line and its rest ("" tag for a line too short to carry one).
std::string TagOf(const std::string& line) {
    // A tag is exactly three characters: "<M>12" splits into "<M>" here and "12" in RestOf. For a
    // shorter line both give "", which matches no tag, so BuildBubbles drops it.
    return line.size() >= 3 ? line.substr(0, 3) : std::string();
}
std::string RestOf(const std::string& line) {
    return line.size() >= 3 ? line.substr(3) : std::string();
}

}  // namespace

void TaskUI::InstallLinks() {
    // The manager is looked up when the hook is called, not when it is installed, because the
    // installation at load may come before a manager exists.
    MakeoverLinks::hooks().openTaskChat = [] {
        if (auto* mgr = Core::Mgrs::UIMgr::Ins()) mgr->OnOpen<TaskUI>();
    };
}

ENGINE_ON_LOAD {
    TaskUI::InstallLinks();
}

// ---- ViewChat -----------------------------------------------------------------------------------

void ViewChat::Describe(Engine::TypeBuilder<ViewChat>& t) {
    t.Base<Engine::Behaviour>()
        .Field("rectTransBody", &ViewChat::rectTransBody)
        .Field("rectTransMaskHead", &ViewChat::rectTransMaskHead)
        .Field("imgHead", &ViewChat::imgHead)
        .Field("rectTransChatBar_User", &ViewChat::rectTransChatBar_User)
        .Field("rectTransChatBar_System", &ViewChat::rectTransChatBar_System)
        .Field("txtMsg_User", &ViewChat::txtMsg_User)
        .Field("txtMsg_System", &ViewChat::txtMsg_System);
}

// The head mask's own active flag doubles as the record of whose line this is; OnInit sets it.
// activeSelf is needed because the bubble around it is inactive while it waits its turn, yet
// ChatViewFlyIn asks then. Without a mask the line counts as a system line.
bool ViewChat::IsUserView() const {
    return rectTransMaskHead && rectTransMaskHead->sceneObject()->activeSelf();
}

void ViewChat::OnInit(const std::string& infoIndex, std::shared_ptr<Engine::Sprite> spHead) {
    // Taken before spHead is moved from. This overload infers the side from the picture;
    // BuildBubbles passes the side explicitly, so her line stays hers when her head picture is
    // missing.
    const bool hers = spHead != nullptr;
    OnInit(infoIndex, std::move(spHead), hers);
}

void ViewChat::OnInit(const std::string& infoIndex, std::shared_ptr<Engine::Sprite> spHead, bool hers) {
    const bool user = hers;
    SetShown(rectTransMaskHead.Get(), user);
    if (user && imgHead) {
        imgHead->SetSprite(spHead);
        imgHead->SetEnabled(spHead != nullptr);
    }
    Engine::Text* text = user ? txtMsg_User.Get() : txtMsg_System.Get();
    // The rest of the line is a localisation number, not text to show: "12" looks up "ID_12".
    GPLocalizeMgr::SetLocalizedText(text, "ID_" + infoIndex);
    SetShown(rectTransChatBar_User.Get(), user);
    SetShown(rectTransChatBar_System.Get(), !user);
    // A short line gets a short bubble: the bar's template width is its widest, and the text
    // wraps inside it beyond that.
    Engine::RectTransform* bar = user ? rectTransChatBar_User.Get() : rectTransChatBar_System.Get();
    auto* layout = bar ? bar->sceneObject()->Get<Engine::HorizontalOrVerticalLayoutGroup>() : nullptr;
    if (bar && text && layout) {
        // Captured once, before the first SetSizeDelta below. Read again after a short line has
        // narrowed the bar, it would make that narrow width the new limit.
        if (maxBarWidth_ <= 0) maxBarWidth_ = bar->sizeDelta().x;
        const float padding = static_cast<float>(layout->padding.horizontal());
        // With a limit of 500 and padding of 30, a text 100 wide gives 134, one 900 wide is cut to
        // 500 and wraps, and one 10 wide gives 44, which the next line raises to the minimum of
        // 70.
        const float width = std::min(maxBarWidth_, text->preferredWidth() + padding + 4);
        bar->SetSizeDelta({std::max(width, padding + 40), bar->sizeDelta().y});
    }
    StartRoutine(SizeRoutine());
}

Engine::Routine ViewChat::SizeRoutine() {
    co_await Engine::Wait::Frame();  // the bar has been laid out around its text
    Engine::RectTransform* bar = IsUserView() ? rectTransChatBar_User.Get() : rectTransChatBar_System.Get();
    // The body takes its height from the laid-out bar, so the column can stack the bubbles without
    // overlap; the width stays as it was. This has to come before the bubble is hidden.
    if (Engine::RectTransform* body = rectTransBody.Get(); body && bar)
        body->SetSizeDelta({body->sizeDelta().x, bar->rect().height + TopPadding + BottomPadding});
    sceneObject()->SetActive(false);  // hidden until its turn
}

void ViewChat::PlayShowAnim() {
    sceneObject()->SetActive(true);
    const Engine::Vector3 zero{0, 0, 1}, one{1, 1, 1};
    // Both bars are shrunk, though only the one in use grows back. z stays 1 so that just the
    // visible plane collapses.
    for (Engine::RectTransform* rt :
         {rectTransChatBar_User.Get(), rectTransChatBar_System.Get(), rectTransMaskHead.Get()})
        if (rt) rt->SetLocalScale(zero);
    if (IsUserView()) {
        if (rectTransMaskHead) Engine::Tweens::Scale(rectTransMaskHead.Get(), one, 0.3f);
        // Her head pops first and the bar follows 0.1 s later, so the pair is done after 0.4 s; a
        // system line has no head and starts at once.
        if (rectTransChatBar_User)
            Engine::Tweens::Scale(rectTransChatBar_User.Get(), one, 0.3f)->SetDelay(0.1f);
    } else if (rectTransChatBar_System) {
        Engine::Tweens::Scale(rectTransChatBar_System.Get(), one, 0.3f);
    }
}

// ---- ViewChatPhoto ------------------------------------------------------------------------------

void ViewChatPhoto::Describe(Engine::TypeBuilder<ViewChatPhoto>& t) {
    t.Base<Engine::Behaviour>()
        .Field("head", &ViewChatPhoto::head)
        .Field("imgContent", &ViewChatPhoto::imgContent)
        .Field("maskPhotoRectTrans", &ViewChatPhoto::maskPhotoRectTrans)
        .Field("maskHeadRectTrans", &ViewChatPhoto::maskHeadRectTrans);
}

namespace {
// Runs on the application root: the bubble itself is inactive while the picture loads.
Engine::Routine LoadPictureInto(Engine::Ref<Engine::Image> target, std::string path) {
    auto request = Engine::Resources::LoadAsync<Engine::Sprite>(path);
    co_await request;
    std::shared_ptr<Engine::Sprite> sprite = request->asset();
    if (!sprite) {
        Engine::Log::Warning("TaskUI", Cat("no picture '", path, "': the photo stays empty"));
        co_return;
    }
    // Looked up again after the wait: the window may have closed and destroyed the bubble while
    // the picture was loading.
    if (Engine::Image* image = target.Get()) image->SetSprite(sprite);
}
}  // namespace

void ViewChatPhoto::OnInit(int spIndex, std::shared_ptr<Engine::Sprite> spHead) {
    // Hidden at once, unlike a text bubble, because nothing here has to be measured first.
    // PlayShowAnim turns it on.
    sceneObject()->SetActive(false);
    if (head) {
        head->SetSprite(spHead);
        head->SetEnabled(spHead != nullptr);
    }
    const std::string path = kPicturePath + std::to_string(spIndex);
    // The routine needs an active host. Without an active GameRoot the picture is loaded on the
    // spot, which blocks but ends in the same state.
    if (GameRoot* root = GameRoot::Ins(); root && root->sceneObject()->activeInHierarchy()) {
        root->StartRoutine(LoadPictureInto(imgContent, path));
    } else if (imgContent) {
        if (auto sprite = Engine::Resources::Load<Engine::Sprite>(path))
            imgContent->SetSprite(sprite);
        else
            Engine::Log::Warning(kModule, Cat("no picture '", path, "': the photo stays empty"));
    }
}

void ViewChatPhoto::PlayShowAnim() {
    sceneObject()->SetActive(true);
    const Engine::Vector3 zero{0, 0, 1}, one{1, 1, 1};
    // Both parts are shrunk before either tween starts, so the photo does not show at full size
    // during its 0.1 s delay.
    if (maskPhotoRectTrans) maskPhotoRectTrans->SetLocalScale(zero);
    if (maskHeadRectTrans) {
        maskHeadRectTrans->SetLocalScale(zero);
        Engine::Tweens::Scale(maskHeadRectTrans.Get(), one, 0.3f);
    }
    if (maskPhotoRectTrans) Engine::Tweens::Scale(maskPhotoRectTrans.Get(), one, 0.3f)->SetDelay(0.1f);
}

// ---- TaskUI -------------------------------------------------------------------------------------

void TaskUI::SetDraw(std::function<int(int, int)> draw) {
    // Passing an empty function restores Util::Random.
    DrawFn() = std::move(draw);
}

void TaskUI::Describe(Engine::TypeBuilder<TaskUI>& t) {
    t.Base<Core::Base::UI::BaseUI>()
        .Field("btnStartTask", &TaskUI::btnStartTask)
        .Field("txtName", &TaskUI::txtName)
        .Field("txtTime", &TaskUI::txtTime)
        .Field("rectTrans", &TaskUI::rectTrans)
        .Field("chatViewParent", &TaskUI::chatViewParent)
        .Field("bodyRectTrans", &TaskUI::bodyRectTrans)
        .Field("viewChatTemplate", &TaskUI::viewChatTemplate)
        .Field("viewChatPhotoTemplate", &TaskUI::viewChatPhotoTemplate)
        .Field("objWhiteMask", &TaskUI::objWhiteMask)
        .Field("hidePos", &TaskUI::hidePos)
        .Field("imgTitleHead", &TaskUI::imgTitleHead)
        .Field("typingView", &TaskUI::typingView);
}

void TaskUI::OnInit() {
    BaseUI::OnInit();
    if (btnStartTask) ObjectExtension::BindEvent(btnStartTask.Get(), [this] { OnBtnStartTaskClick(); });
    // The typing dots bob one after another for as long as the screen lives.
    if (Engine::SceneObject* typing = typingView.Get()) {
        Engine::Transform* dots = typing->transform();
        // Each dot starts 0.15 s after the one before it (0, 0.15, 0.3 and so on) and takes 0.35 s
        // each way. The loops are endless; ChatViewFlyIn only shows and hides their parent.
        for (int i = 0; i < dots->childCount(); ++i)
            Engine::Tweens::Scale(dots->GetChild(i), 1.4f, 0.35f)
                ->SetDelay(0.15f * static_cast<float>(i))
                ->SetLoops(-1, Engine::LoopType::Yoyo);
    }
}

void TaskUI::OnOpen(const Core::Base::UI::UIArgs& args) {
    BaseUI::OnOpen(args);
    // The first tool opens the guide panel with its picture while the chat is being read.
    GuidePanelUI::PrewarmPictures();
    // Reset before GetTaskInfo is called: the reply may come within that call, and it is dropped
    // while closing_ is set.
    closing_ = false;
    StopAllRoutines();
    if (btnStartTask) ObjectExtension::SetHide(btnStartTask->transform());
    if (rectTrans) rectTrans->SetAnchoredPosition(hidePos);
    if (chatViewParent) chatViewParent->SetAnchoredPosition({0, 0});
    SetShown(objWhiteMask.Get(), true);
    SetShown(typingView.Get(), false);
    if (auto* mgr = Core::Mgrs::UIMgr::Ins()) mgr->OnClose(Core::ScreenType::MainUI);

    // Numbers this opening. If the window opens as 1, closes and opens again as 2, a late reply
    // still carrying 1 is ignored instead of filling the new chat.
    const int generation = ++openGeneration_;
    Engine::Ref<TaskUI> self(this);
    TaskDataModel::Ins().GetTaskInfo([self, generation](const std::optional<std::vector<std::string>>& list,
                                                        const std::string& timeStr, bool isHaveUnFinishTask) {
        TaskUI* ui = self.Get();
        if (!ui || ui->openGeneration_ != generation || ui->closing_) return;
        ui->OnTaskInfo(list, timeStr, isHaveUnFinishTask);
    });
}

void TaskUI::OnTaskInfo(const std::optional<std::vector<std::string>>& detailInfoList,
                        const std::string& timeStr, bool isHaveUnFinishTask) {
    // A resumed task has no chat to play. The window has not left hidePos yet, so the player goes
    // on to UnlockUI without seeing it.
    if (isHaveUnFinishTask) {
        OnBtnStartTaskClick();
        return;
    }
    // The order matters: the optional is tested before it is dereferenced. A request without a
    // readable photo number is refused as a whole, before any bubble is built.
    if (!detailInfoList || detailInfoList->empty() || !TaskDataModel::PhotoLineIndex(*detailInfoList)) {
        // The model already logged why; the makeover goes on with what the model kept (an
        // empty match record without match lists) and background 0.
        Engine::Log::Error(kModule, "the task has no usable request: the chat is skipped");
        OnBtnStartTaskClick();
        return;
    }
    Engine::Ref<TaskUI> self(this);
    // Runs once the bubbles exist; the slide-in and the chat routine then start together. The
    // opening number was already checked by the caller of this callback, just before.
    InitUI(*detailInfoList, timeStr, [self] {
        TaskUI* ui = self.Get();
        if (!ui || ui->closing_) return;
        if (ui->rectTrans)
            Engine::Tweens::AnchorPos(ui->rectTrans.Get(), Engine::Vector2{0, 0}, kSlideDuration);
        ui->StartRoutine(ui->ChatViewFlyIn());
    });
}

void TaskUI::InitUI(const std::vector<std::string>& detailInfoList, const std::string& timeStr,
                    std::function<void()> finishCb) {
    CanvasController* controller = CanvasController::Ins();
    if (controller && controller->charDescModel)
        GPLocalizeMgr::SetLocalizedText(txtName.Get(),
                                        Cat("ID_", controller->charDescModel->MultiLanguageIndex));
    if (txtTime) txtTime->SetText(timeStr);
    const std::string charName = controller ? controller->curCharacterName : std::string();

    const int generation = openGeneration_;
    Engine::Ref<TaskUI> self(this);
    // The atlas may arrive after InitUI has returned, so the lines, the name and the callback are
    // captured by value; references would dangle.
    auto build = [self, generation, charName, detailInfoList,
                  finishCb](std::shared_ptr<Engine::SpriteAtlas> atlas) {
        TaskUI* ui = self.Get();
        if (!ui || ui->openGeneration_ != generation || ui->closing_) return;
        std::shared_ptr<Engine::Sprite> head = atlas ? atlas->GetSprite(charName) : nullptr;
        if (!head) Engine::Log::Warning(kModule, Cat("no head picture for '", charName, "'"));
        if (Engine::Image* title = ui->imgTitleHead.Get()) {
            title->SetSprite(head);
            title->SetEnabled(head != nullptr);
        }
        ui->BuildBubbles(detailInfoList, head);
        if (finishCb) finishCb();
    };
    if (ResMgr* loader = ResMgr::Ins()) {
        // Failure takes the same path with a null atlas: the chat still plays, only without her
        // head picture.
        loader->LoadCommonAsset<Engine::SpriteAtlas>("FinishIcon", build, [build] { build(nullptr); });
    } else {
        build(nullptr);
    }
}

// The same tag means different things in the two lists. In an opening remark "<P>" is a text line
// of hers and "<S>" a system line; in the request "<M>" is her text and "<P>" the photo. Lines
// with other tags are skipped.
void TaskUI::BuildBubbles(const std::vector<std::string>& detailInfoList,
                          std::shared_ptr<Engine::Sprite> head) {
    const auto& openings = Core::Mgrs::ConfigMgr::Ins().allTaskData.openremarkData;
    if (openings.empty()) {
        Engine::Log::Warning(kModule, "the task file has no opening remarks");
    } else {
        const auto& opening = openings[static_cast<size_t>(Draw(0, static_cast<int>(openings.size())))];
        for (const std::string& line : opening) {
            const std::string tag = TagOf(line);
            if (tag == "<S>")
                AddText(line, nullptr, false);
            else if (tag == "<P>")
                AddText(line, head, true);
        }
    }
    // The number the model kept for the current task, so the bubble shows the background that the
    // model saves with the scores.
    const int bgIndex = TaskDataModel::Ins().BGIndex();
    for (const std::string& line : detailInfoList) {
        const std::string tag = TagOf(line);
        if (tag == "<M>") {
            AddText(line, head, true);
        } else if (tag == "<P>") {
            if (!viewChatPhotoTemplate || !chatViewParent) continue;
            ViewChatPhoto* photo = Engine::Instantiate(viewChatPhotoTemplate.Get(), chatViewParent.Get());
            if (!photo) continue;
            photo->sceneObject()->SetName("ViewChatPhoto");
            photo->OnInit(bgIndex, head);
            allChatView.emplace_back(photo->sceneObject());
        }
    }
}

Engine::SceneObject* TaskUI::AddText(const std::string& line, std::shared_ptr<Engine::Sprite> head,
                                     bool hers) {
    if (!viewChatTemplate || !chatViewParent) return nullptr;
    ViewChat* view = Engine::Instantiate(viewChatTemplate.Get(), chatViewParent.Get());
    if (!view) return nullptr;
    view->sceneObject()->SetName("ViewChat");
    view->sceneObject()->SetActive(true);  // laid out once before its sizing step hides it
    view->OnInit(RestOf(line), std::move(head), hers);
    // Appended in creation order, which must match the child order in the column: ChatViewFlyIn
    // reveals along this list, and RowAlignedScroll takes the last active child as the newest row.
    allChatView.emplace_back(view->sceneObject());
    return view->sceneObject();
}

namespace {

// How far to scroll the column (its rows top to bottom, anchored at its top) to bring its end
// into view: `least`, or further, to the end of the row the view's top edge would cut, so no
// bubble shows half under the header, as long as the newest row still shows whole.
float RowAlignedScroll(const Engine::RectTransform& column, float least) {
    std::vector<std::pair<float, float>> rows;  // each row's top and bottom, down from the column's top
    for (int i = 0; i < column.transform()->childCount(); ++i) {
        auto* row = dynamic_cast<Engine::RectTransform*>(column.transform()->GetChild(i));
        if (!row || !row->sceneObject()->activeSelf()) continue;
        // Positions count upwards, so they are negated to measure down from the column's top. A
        // row at y -100, 60 high with pivot 0.5, spans 70 to 130.
        const float top = -row->anchoredPosition().y - row->rect().height * (1 - row->pivot().y);
        rows.emplace_back(top, top + row->rect().height);
    }
    if (rows.empty()) return least;
    // With least 100, a row from 70 to 130 is cut, so the scroll goes on to 130 if the newest row
    // starts at 130 or lower down; otherwise it stays at 100. The strict comparisons leave a
    // scroll that already falls on a row's edge alone.
    for (const auto& [top, bottom] : rows)
        if (top < least && least < bottom) return bottom <= rows.back().first ? bottom : least;
    return least;
}

}  // namespace

Engine::Routine TaskUI::ChatViewFlyIn() {
    // Gives the text bubbles the frame they need to be sized and hidden; the white mask stays up
    // until then.
    co_await Engine::Wait::Frame();
    SetShown(objWhiteMask.Get(), false);
    // A copy, because allChatView can be emptied or refilled while this routine is waiting.
    const std::vector<Engine::Ref<Engine::SceneObject>> bubbles = allChatView;
    for (const auto& bubble : bubbles) {
        Engine::SceneObject* next = bubble.Get();
        // The typing dots show only ahead of her own lines and the photo. A system line has the
        // same pause without them.
        const bool hers = next && (next->Get<ViewChatPhoto>() ||
                                   (next->Get<ViewChat>() && next->Get<ViewChat>()->IsUserView()));
        SetShown(typingView.Get(), hers);
        co_await Engine::Wait::Seconds(Draw(0, 2) == 0 ? kShortWait : kLongWait);
        SetShown(typingView.Get(), false);
        // Fetched again, since the object may have been destroyed during the wait; the pointer
        // from before it must not be used.
        Engine::SceneObject* o = bubble.Get();
        if (!o) continue;
        if (auto* text = o->Get<ViewChat>())
            text->PlayShowAnim();
        else if (auto* photo = o->Get<ViewChatPhoto>())
            photo->PlayShowAnim();
        // The column's height takes in the bubble just shown only after this frame's layout, and
        // the scroll below is worked out from that height.
        co_await Engine::Wait::EndOfFrame();
        Engine::RectTransform* column = chatViewParent.Get();
        Engine::RectTransform* body = bodyRectTrans.Get();
        if (!column || !body) continue;
        // A view 800 high with a column of 1000 must scroll at least 200; a column of 700 fits and
        // goes back to the top.
        const float H = body->rect().height, C = column->rect().height;
        if (H - C < 0)
            Engine::Tweens::AnchorPosY(column, RowAlignedScroll(*column, C - H), 0.2f);
        else
            column->SetAnchoredPosition({0, 0});
    }
    co_await Engine::Wait::Seconds(kTailWait);
    if (Engine::Button* button = btnStartTask.Get()) {
        Engine::Transform* t = button->transform();
        t->SetLocalScale({0, 0, 1});
        Engine::Ref<TaskUI> self(this);
        // The pulse starts only when the pop-in has finished, as both drive the same scale. It is
        // kept in tweener_StartTaskBtn because it loops endlessly and has to be killed on the way
        // out.
        Engine::Tweens::Scale(t, Engine::Vector3{1, 1, 1}, 0.5f)->OnComplete([self] {
            TaskUI* ui = self.Get();
            if (!ui || !ui->btnStartTask) return;
            ui->tweener_StartTaskBtn = Engine::Tweens::Scale(ui->btnStartTask->transform(), 1.1f, 1.0f)
                                           ->SetLoops(-1, Engine::LoopType::Yoyo);
        });
    }
}

// Also the exit for tasks whose chat is skipped, in which case there is no pulse to kill. The next
// screen is opened before this one starts to close.
void TaskUI::OnBtnStartTaskClick() {
    if (closing_) return;  // the window is already on its way out
    if (auto* mgr = Core::Mgrs::UIMgr::Ins()) mgr->OnOpen<VivoZa::Scripts::UI::UnlockUI>();
    if (Engine::Tween* pulse = tweener_StartTaskBtn.Get()) pulse->Kill();
    tweener_StartTaskBtn.Reset();
    if (auto* mgr = Core::Mgrs::UIMgr::Ins())
        mgr->OnClose<TaskUI>();
    else
        OnClose();
}

void TaskUI::OnClose() {
    if (closing_) return;
    closing_ = true;
    StopAllRoutines();
    // The closing run takes this opening's bubbles with it. They stay visible while the window
    // slides out, and a reopening meanwhile fills a fresh list that the callback below does not
    // touch.
    std::vector<Engine::Ref<Engine::SceneObject>> bubbles = std::move(allChatView);
    allChatView.clear();
    Engine::Ref<TaskUI> self(this);
    const int generation = openGeneration_;
    auto finish = [self, generation, bubbles] {
        for (const auto& b : bubbles)
            if (Engine::SceneObject* o = b.Get()) Engine::SceneObject::Destroy(o);
        TaskUI* ui = self.Get();
        // The old bubbles are destroyed either way, but after a reopening the mask and the base
        // close must be left alone, or they would shut the new chat.
        if (!ui || ui->openGeneration_ != generation) return;  // opened again meanwhile
        SetShown(ui->objWhiteMask.Get(), false);
        // The qualified name calls the base version directly; this class's own OnClose would
        // return at its closing_ check.
        ui->BaseUI::OnClose();
    };
    if (rectTrans)
        Engine::Tweens::AnchorPos(rectTrans.Get(), hidePos, kSlideDuration)->OnComplete(finish);
    else
        finish();
}

}  // namespace VivoZa::Scripts::UI::TaskUI
