#pragma once
// The task chat: between a character's load and her first tool the player reads a short,
// phone-style chat in which the character asks for a look.
//
// TaskUI (the screen): opened by the makeover controller at the end of every main-mode load
// (MakeoverLinks::openTaskChat, installed by this module). It asks TaskDataModel for the task:
//   - a resumed task (isHaveUnFinishTask): no chat; the entrance (UnlockUI) opens at once;
//   - a task whose data is broken (an empty request: no match lists, no task, no request): no
//     chat either — the entrance opens at once with the empty match record and background 0;
//   - otherwise the window slides up from hidePos to (0, 0) in 0.5 s while the bubbles are
//     built and then shown one by one: the opening remark (one of the task file's openings,
//     drawn at random; "<S>" a system line, "<P>" a line with her head, other tags skipped),
//     then the request ("<M>" a line with her head, "<P>" the photo of the place her picture
//     will be taken, other tags skipped).
// Timing (ChatViewFlyIn), from the frame the slide starts: one frame; then per bubble a wait
//   of 0.8 s or 1.2 s (drawn: 0 -> 0.8, 1 -> 1.2), its show animation, the end of the frame,
//   and the column scrolled so the newest bubble is in view (0.2 s); after the last bubble
//   1 s, then the start button grows from 0 to 1 in 0.5 s and pulses (1.1, 1 s, yoyo, for ever).
// While the chat waits before one of her bubbles, the typing dots (typingView) show.
// The start button (btnStartTask) opens the entrance and closes the chat; closing slides the
// window back to hidePos in 0.5 s and then destroys the bubbles.
//
// ViewChat: a text bubble. With a head it is her line (head left, her bar), without one a
// system line (centred bar). Its row height is the bar's height + TopPadding + BottomPadding,
// set one frame after OnInit, when the text has been laid out; it stays hidden until its turn.
// ViewChatPhoto: the photo bubble, her head beside the packaged picture
// "CaptureBG/CaptureBG_<n>" (nothing shown when the picture is missing).
//
// Template: "Prefabs/UI/TaskUI"; the bubble templates are inactive children of it. A missing
// "FinishIcon" atlas gives bubbles without a head picture. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/core/base_ui.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/vector.h"

namespace Engine {
class Button;
class Image;
class RectTransform;
class Sprite;
class Text;
class Tween;
template <class C>
class TypeBuilder;
}  // namespace Engine

namespace VivoZa::Scripts::UI::TaskUI {

class ViewChat : public Engine::Behaviour {
  public:
    static constexpr float TopPadding = 50;
    static constexpr float BottomPadding = 100;

    Engine::Ref<Engine::RectTransform> rectTransBody;
    Engine::Ref<Engine::RectTransform> rectTransMaskHead;
    Engine::Ref<Engine::Image> imgHead;
    Engine::Ref<Engine::RectTransform> rectTransChatBar_User, rectTransChatBar_System;
    Engine::Ref<Engine::Text> txtMsg_User, txtMsg_System;

    // True when the head frame is active (her line).
    bool IsUserView() const;
    // infoIndex: the number of the language text ("ID_" + infoIndex); spHead null = system line.
    void OnInit(const std::string& infoIndex, std::shared_ptr<Engine::Sprite> spHead);
    // The same with the kind given: her line keeps its look without a head picture (a missing
    // atlas), with the head frame's own fill in place of the picture.
    void OnInit(const std::string& infoIndex, std::shared_ptr<Engine::Sprite> spHead, bool hers);
    void PlayShowAnim();

    static void Describe(Engine::TypeBuilder<ViewChat>& t);

  private:
    Engine::Routine SizeRoutine();
    float maxBarWidth_ = 0;  // the bar's template width
};

class ViewChatPhoto : public Engine::Behaviour {
  public:
    static constexpr const char* kPicturePath = "CaptureBG/CaptureBG_";

    Engine::Ref<Engine::Image> head;
    Engine::Ref<Engine::Image> imgContent;
    Engine::Ref<Engine::RectTransform> maskPhotoRectTrans, maskHeadRectTrans;

    void OnInit(int spIndex, std::shared_ptr<Engine::Sprite> spHead);
    void PlayShowAnim();

    static void Describe(Engine::TypeBuilder<ViewChatPhoto>& t);
};

class TaskUI : public Core::Base::UI::BaseUI {
  public:
    static constexpr Core::ScreenType kScreenType = Core::ScreenType::TaskUI;
    static constexpr float kSlideDuration = 0.5f;
    static constexpr float kShortWait = 0.8f, kLongWait = 1.2f;
    static constexpr float kTailWait = 1.0f;

    // ---- template values ----
    Engine::Ref<Engine::Button> btnStartTask;
    Engine::Ref<Engine::Text> txtName;
    Engine::Ref<Engine::Text> txtTime;
    Engine::Ref<Engine::RectTransform> rectTrans;       // the chat window
    Engine::Ref<Engine::RectTransform> chatViewParent;  // the bubble column
    Engine::Ref<Engine::RectTransform> bodyRectTrans;   // the visible chat area
    Engine::Ref<ViewChat> viewChatTemplate;
    Engine::Ref<ViewChatPhoto> viewChatPhotoTemplate;
    Engine::Ref<Engine::SceneObject> objWhiteMask;
    Engine::Vector2 hidePos{0, -3000};
    Engine::Ref<Engine::Image> imgTitleHead;      // her head in the chat header (optional)
    Engine::Ref<Engine::SceneObject> typingView;  // "typing" dots shown while she writes (optional)

    // ---- state ----
    std::vector<Engine::Ref<Engine::SceneObject>> allChatView;
    Engine::Ref<Engine::Tween> tweener_StartTaskBtn;

    void OnInit() override;
    void OnOpen(const Core::Base::UI::UIArgs& args) override;
    void OnClose() override;

    // The task model's answer (public for tests that drive the chat without a bundle).
    void OnTaskInfo(const std::optional<std::vector<std::string>>& detailInfoList, const std::string& timeStr,
                    bool isHaveUnFinishTask);
    void InitUI(const std::vector<std::string>& detailInfoList, const std::string& timeStr,
                std::function<void()> finishCb);
    void OnBtnStartTaskClick();

    // The draw for the bubble waits and the opening remark: a uniform int in [min, max)
    // (default Util::Random). Tests replace it.
    static void SetDraw(std::function<int(int min, int max)> draw);

    // Installs MakeoverLinks::openTaskChat (done when the program loads; tests that reset the
    // links install it again).
    static void InstallLinks();

    static void Describe(Engine::TypeBuilder<TaskUI>& t);

  private:
    void BuildBubbles(const std::vector<std::string>& detailInfoList, std::shared_ptr<Engine::Sprite> head);
    Engine::SceneObject* AddText(const std::string& line, std::shared_ptr<Engine::Sprite> head, bool hers);
    Engine::Routine ChatViewFlyIn();
    int openGeneration_ = 0;
    bool closing_ = false;
};

}  // namespace VivoZa::Scripts::UI::TaskUI
