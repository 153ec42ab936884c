/*
 * Runs tutorial guides and panel exits as timed tween sequences whose callbacks set further steps
 * going. A step's work begins in ActiveStuff, except for the click guide, which waits for a press
 * in Update. Where a list of steps is started, the objects are activated first and the steps
 * started second, because a step on an inactive object does not start. A started step may change
 * or destroy the component that started it, so the callbacks work on copied lists or on references
 * that are checked again before use.
 */
#include "game/story/tutorial_components.h"

#include <string>

#include "engine/anim/sequence.h"
#include "engine/anim/ui_tweens.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/io/prefs.h"
#include "engine/render/line_renderer.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/jqv_base.h"

ENGINE_COMPONENT(JQV__Component_MoveHand, "JQV__Component_MoveHand")
ENGINE_COMPONENT(JQV__Component_TutorMovement, "JQV__Component_TutorMovement")
ENGINE_COMPONENT(JQV__Component_TutorClick, "JQV__Component_TutorClick")
ENGINE_COMPONENT(JQV__Component_StartTutor, "JQV__Component_StartTutor")
ENGINE_COMPONENT(JQV__Component_OrgGame, "JQV__Component_OrgGame")
ENGINE_COMPONENT(JQV__Component_PackGame, "JQV__Component_PackGame")

namespace {

using Steps = std::vector<Engine::Ref<JQV_Base>>;

// A pass of its own, so that the whole list is active before StartAll runs its first step. Empty
// references are skipped.
void ActivateAll(const Steps& steps) {
    for (auto& s : steps)
        if (JQV_Base* step = s.Get()) step->sceneObject()->SetActive(true);
}

void StartAll(const Steps& steps) {
    Steps copy = steps;  // a started step may change the list's owner
    for (auto& s : copy)
        if (JQV_Base* step = s.Get()) step->JQV_Start();
}

// wait `delay`, move the hand in `duration` s at a linear ease, then `then`; for ever, each
// loop from the hand's first position.
Engine::Sequence* EndlessMove(const Engine::Object* owner, Engine::RectTransform* hand, Engine::Vector2 to,
                              float delay, float duration, Engine::TweenCallback then) {
    Engine::Sequence* s = Engine::Sequence::Create();
    s->SetTarget(owner);
    s->AppendInterval(delay);
    // Without a hand the move is left out and a pass lasts only `delay`.
    if (hand) s->Append(Engine::Tweens::AnchorPos(hand, to, duration)->SetEase(Engine::Ease::Linear));
    // Part of the loop, so `then` runs at the end of every pass and not just once: with a delay of
    // 0.5 and a duration of 1 it runs at about 1.5 s, 3 s, 4.5 s and so on. It has to bear being
    // repeated.
    if (then) s->AppendCallback(std::move(then));
    s->SetLoops(-1, Engine::LoopType::Restart);
    return s;
}

}  // namespace

// ---- JQV__Component_MoveHand ----

void JQV__Component_MoveHand::Describe(Engine::TypeBuilder<JQV__Component_MoveHand>& t) {
    // `finished` is not described here: it is run-time state that starts false and is set by the
    // sequence.
    t.Base<JQV__Componnet>()
        .Field("targetRt", &JQV__Component_MoveHand::targetRt)
        .Field("targetPos", &JQV__Component_MoveHand::targetPos)
        .Field("duration", &JQV__Component_MoveHand::duration)
        .Field("delay", &JQV__Component_MoveHand::delay)
        .Field("handName", &JQV__Component_MoveHand::handName);
}

void JQV__Component_MoveHand::ActiveStuff(Engine::SceneObject*) {
    auto* group = sceneObject()->Get<Engine::CanvasGroup>();
    // A stored key ends the step before any sequence is made. The object stays active and is only
    // made transparent, and `finished` is left as it was.
    if (Engine::Prefs::GetInt(handName, 0) != 0) {
        if (group) group->SetAlpha(0);
        return;
    }
    if (group) group->SetAlpha(1);
    // The callback holds a reference instead of `this`, so it can tell that the component is gone
    // before touching its fields.
    Engine::Ref<JQV__Component_MoveHand> self(this);
    EndlessMove(this, targetRt.Get(), targetPos, delay, duration, [self] {
        JQV__Component_MoveHand* hand = self.Get();
        if (!hand) return;
        // Reached after every pass; later passes merely store the same values again.
        hand->finished = true;
        Engine::Prefs::SetInt(hand->handName, 1);
        Engine::Prefs::Save();
    });
}

void JQV__Component_MoveHand::Update() {
    // A press anywhere counts, even one on a button, unlike in the click guide below.
    if (finished && Engine::Input::GetMouseButtonDown(0)) sceneObject()->SetActive(false);
}

// ---- JQV__Component_TutorMovement ----

void JQV__Component_TutorMovement::Describe(Engine::TypeBuilder<JQV__Component_TutorMovement>& t) {
    t.Base<JQV__Componnet>()
        .Field("targetRt", &JQV__Component_TutorMovement::targetRt)
        .Field("targetPos", &JQV__Component_TutorMovement::targetPos)
        .Field("duration", &JQV__Component_TutorMovement::duration)
        .Field("delay", &JQV__Component_TutorMovement::delay);
}

void JQV__Component_TutorMovement::ActiveStuff(Engine::SceneObject*) {
    // The empty callback makes EndlessMove leave out its callback step, so nothing is recorded
    // between passes.
    EndlessMove(this, targetRt.Get(), targetPos, delay, duration, {});
}

// ---- JQV__Component_TutorClick ----

void JQV__Component_TutorClick::Describe(Engine::TypeBuilder<JQV__Component_TutorClick>& t) {
    t.Base<JQV__Componnet>()
        .Field("startJQV_Arr", &JQV__Component_TutorClick::startJQV_Arr)
        .Field("delay", &JQV__Component_TutorClick::delay);
}

// Rearms the guide: each enabling restarts the waiting time and allows one more press to be taken.
void JQV__Component_TutorClick::OnEnable() {
    startTime = static_cast<float>(Engine::Time::time());
    isDone = false;
}

namespace {
// A press that lands on a button (the HUD's back and hint buttons over a start card) belongs
// to that button, not to the card under it.
bool PressOnAButton() {
    const Engine::Vector3 pointer = Engine::Input::mousePosition();
    for (const Engine::RaycastResult& hit :
         Engine::EventSystem::current().RaycastAll({pointer.x, pointer.y})) {
        // Hits outside the interface are passed over, so they neither claim the press nor end the
        // search.
        if (!hit.isUI) continue;
        // The hit may be a child of the button, such as its label, so the parents are searched
        // too. A button that is not interactable does not stop the climb; one further up can still
        // claim the press.
        for (Engine::SceneObject* o = hit.gameObject.Get(); o; o = o->parent())
            if (Engine::Button* b = o->Get<Engine::Button>(); b && b->interactable()) return true;
        return false;  // only the topmost interface element takes the press
    }
    return false;
}
}  // namespace

void JQV__Component_TutorClick::Update() {
    // Enabled at 12.0 s, the guide drops presses before 13.0 s and takes one from 13.0 s on.
    // Dropped presses are not remembered.
    if (isDone || Engine::Time::time() - startTime < kIgnoreSeconds) return;
    if (!Engine::Input::GetMouseButtonDown(0) || PressOnAButton()) return;
    isDone = true;
    sceneObject()->SetActive(false);
    // The callback gets its own copy of the list, so it needs nothing from the component when it
    // fires. The object is already inactive while `delay` runs, which is why a sequence does the
    // waiting and not Update.
    Steps steps = startJQV_Arr;
    Engine::Sequence* s = Engine::Sequence::Create();
    s->SetTarget(this);
    s->AppendInterval(delay);
    s->AppendCallback([steps] {
        ActivateAll(steps);
        StartAll(steps);
    });
}

// ---- JQV__Component_StartTutor ----

void JQV__Component_StartTutor::Describe(Engine::TypeBuilder<JQV__Component_StartTutor>& t) {
    t.Base<JQV__Componnet>()
        .Field("startJQV_Arr", &JQV__Component_StartTutor::startJQV_Arr)
        .Field("delay", &JQV__Component_StartTutor::delay);
}

void JQV__Component_StartTutor::ActiveStuff(Engine::SceneObject*) {
    Steps steps = startJQV_Arr;
    Engine::Sequence* s = Engine::Sequence::Create();
    s->SetTarget(this);
    s->AppendInterval(delay);
    s->AppendCallback([steps] {
        for (auto& r : steps) {
            JQV_Base* step = r.Get();
            // Read again for each entry, because the loop itself can change it: activating an
            // object named "TutorStep8" stores that very key, and the entries after it are then
            // skipped.
            if (!step || Engine::Prefs::GetInt(kLastTutorKey, 0) != 0) continue;
            step->sceneObject()->SetActive(true);
            Engine::Prefs::SetInt(step->sceneObject()->name(), 1);
        }
        // One save covers all the names stored in the loop.
        Engine::Prefs::Save();
    });
    s->AppendInterval(0.01f);
    // The list still holds the entries skipped above; it is their inactive objects that keep them
    // from starting.
    s->AppendCallback([steps] { StartAll(steps); });
}

// ---- JQV__Component_OrgGame ----

void JQV__Component_OrgGame::Describe(Engine::TypeBuilder<JQV__Component_OrgGame>& t) {
    t.Base<JQV__Componnet>()
        .Field("anim", &JQV__Component_OrgGame::anim)
        .Enum<GameAnim>(
            {{"None", GameAnim::None}, {"BeginGame", GameAnim::BeginGame}, {"QuitGame", GameAnim::QuitGame}})
        .Field("togglePanel", &JQV__Component_OrgGame::togglePanel)
        .Field("box", &JQV__Component_OrgGame::box)
        .Field("duration", &JQV__Component_OrgGame::duration)
        .Field("startJQV_Arr", &JQV__Component_OrgGame::startJQV_Arr);
}

void JQV__Component_OrgGame::ActiveStuff(Engine::SceneObject*) {
    if (anim != GameAnim::QuitGame) return;
    // Each missing part is replaced by a wait of the same length, so the timing does not depend on
    // which references are set: with a duration of 0.5 the next steps start after 1.5 s in every
    // case.
    Engine::Sequence* s = Engine::Sequence::Create();
    s->SetTarget(this);
    if (Engine::CanvasGroup* panel = togglePanel.Get()) {
        // A canvas group fades no line renderer: the lines drawn on the panel (the pairs
        // joined) go with its first frame instead of outliving it.
        for (Engine::LineRenderer* line : panel->sceneObject()->GetAllInChildren<Engine::LineRenderer>())
            line->SetEnabled(false);
        s->Append(Engine::Tweens::Fade(panel, 0, duration));
    } else
        s->AppendInterval(duration);
    Engine::CanvasGroup* group = box.Get();
    // Only a RectTransform has an anchored position to move. A box with another transform stays in
    // place but still fades.
    auto* boxRt = group ? dynamic_cast<Engine::RectTransform*>(group->transform()) : nullptr;
    if (boxRt)
        s->Append(Engine::Tweens::AnchorPos(boxRt, kBoxEnd, duration));
    else
        s->AppendInterval(duration);
    if (group)
        s->Append(Engine::Tweens::Fade(group, 0, duration));
    else
        s->AppendInterval(duration);
    Engine::Ref<JQV__Component_OrgGame> self(this);
    s->AppendCallback([self] {
        JQV__Component_OrgGame* org = self.Get();
        if (!org) return;
        // Copied before anything is started, since a step may alter this component's list or
        // destroy the component.
        Steps steps = org->startJQV_Arr;
        ActivateAll(steps);
        StartAll(steps);
        // Looked up again because the steps just started may have destroyed the component.
        if (JQV__Component_OrgGame* still = self.Get()) still->sceneObject()->SetActive(false);
    });
}

// ---- JQV__Component_PackGame ----

void JQV__Component_PackGame::Describe(Engine::TypeBuilder<JQV__Component_PackGame>& t) {
    // `canvas` is not described: ActiveStuff looks it up on the component's own object at each
    // call.
    t.Base<JQV__Componnet>()
        .Field("anim", &JQV__Component_PackGame::anim)
        .Enum<GameAnim>(
            {{"None", GameAnim::None}, {"BeginGame", GameAnim::BeginGame}, {"QuitGame", GameAnim::QuitGame}})
        .Field("background", &JQV__Component_PackGame::background)
        .Field("startJQV_Arr", &JQV__Component_PackGame::startJQV_Arr)
        .Field("engJqv", &JQV__Component_PackGame::engJqv)
        .Field("delay", &JQV__Component_PackGame::delay)
        .Field("duration", &JQV__Component_PackGame::duration)
        .Field("index", &JQV__Component_PackGame::index)
        .Field("rope1", &JQV__Component_PackGame::rope1)
        .Field("rope2", &JQV__Component_PackGame::rope2)
        .Field("rope1Box", &JQV__Component_PackGame::rope1Box)
        .Field("rope2Box", &JQV__Component_PackGame::rope2Box)
        .Field("progress", &JQV__Component_PackGame::progress);
}

void JQV__Component_PackGame::ActiveStuff(Engine::SceneObject*) {
    canvas = sceneObject()->Get<Engine::CanvasGroup>();
    if (anim == GameAnim::BeginGame) {
        // The start state is set at once, before the fade, so the panel does not appear with the
        // ropes where an earlier stage left them.
        if (Engine::Image* i = rope1Box.Get()) i->SetEnabled(false);
        if (Engine::Image* i = rope2Box.Get()) i->SetEnabled(false);
        if (Engine::RectTransform* r = rope1.Get()) {
            r->sceneObject()->SetActive(true);
            r->SetAnchoredPosition(kRope1Start);
        }
        if (Engine::RectTransform* r = rope2.Get()) {
            r->sceneObject()->SetActive(true);
            r->SetAnchoredPosition(kRope2Start);
        }
        if (Engine::CanvasGroup* c = canvas.Get()) Engine::Tweens::Fade(c, 1, duration);
        return;
    }
    if (anim != GameAnim::QuitGame) return;
    // `index` still belongs to the stage just won, as it goes up only at the end of the sequence:
    // index 0 reads "1/3", index 2 reads "3/3".
    if (Engine::Text* t = progress.Get())
        t->SetText(std::to_string(index + 1) + "/" + std::to_string(kStageCount));
    Engine::Sequence* s = Engine::Sequence::Create();
    s->SetTarget(this);
    s->AppendInterval(delay);
    // With no canvas group an equal wait takes the fade's place, so the next stage starts at the
    // same moment.
    if (Engine::CanvasGroup* c = canvas.Get())
        s->Append(Engine::Tweens::Fade(c, 0, duration));
    else
        s->AppendInterval(duration);
    Engine::Ref<JQV__Component_PackGame> self(this);
    s->AppendCallback([self] {
        if (JQV__Component_PackGame* pack = self.Get()) {
            // StageEnd must see the old index: at index 0 it starts entry 0, and only then does
            // the index become 1 for the next win. The second lookup is needed because the step
            // started there may destroy this component.
            pack->StageEnd();
            if (JQV__Component_PackGame* still = self.Get()) ++still->index;
        }
    });
}

void JQV__Component_PackGame::StageEnd() {
    // With two entries, indexes 0 and 1 start a further stage and index 2 falls through to the
    // ending below.
    if (index >= 0 && index < static_cast<int>(startJQV_Arr.size())) {
        if (JQV_Base* next = startJQV_Arr[static_cast<size_t>(index)].Get()) {
            next->sceneObject()->SetActive(true);
            next->JQV_Start();
        }
        // Also taken when the entry's reference is empty: nothing is started then, and the ending
        // does not run either.
        return;
    }
    if (Engine::SceneObject* bg = background.Get()) bg->SetActive(false);
    if (JQV_Base* end = engJqv.Get()) end->JQV_End();
}
