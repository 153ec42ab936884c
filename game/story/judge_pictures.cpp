/*
 * Judges picture puzzles: pairing memory cards, combining dropped pictures, rubbing through
 * stages, swapping sprites and checking slots against a solution. Each ActiveStuff runs the base
 * version first, then looks at the event object, the overlapping colliders or the pointer, and
 * sends its verdict to the JQV_Base from ownStep(); without a step the verdict is dropped. In the
 * memory game the dealing component writes the asset on each ItemCompare that CompareTwo later
 * compares, so dealing has to come before choosing. Several components copy sprites or look up
 * their own parts in Start and depend on that having run before they judge. Two components also
 * judge outside a firing, one from Update and one from the OnUse message.
 */
#include "game/story/judge_pictures.h"

#include <algorithm>

#include "game/core/fun.h"
#include "game/core/jqv_base.h"
#include "game/core/zu_randomize.h"
#include "engine/core/log.h"
#include "engine/core/messages.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/physics/collider2d.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"

ENGINE_COMPONENT(ItemCompare, "ItemCompare")
ENGINE_COMPONENT(JQV__Componnet_RememberSetUp, "JQV__Componnet_RememberSetUp")
ENGINE_COMPONENT(JQV__Componnet_CompareTwo, "JQV__Componnet_CompareTwo")
ENGINE_COMPONENT(JQV__Componnet_CombineSteps, "JQV__Componnet_CombineSteps")
ENGINE_COMPONENT(JQV__Componnet_ChangeImgArr, "JQV__Componnet_ChangeImgArr")
ENGINE_COMPONENT(JQV__Componnet_CombineTwoState, "JQV__Componnet_CombineTwoState")
ENGINE_COMPONENT(JQV__Componnet_JudgeSame, "JQV__Componnet_JudgeSame")
ENGINE_COMPONENT(JQV__Componnet_SwapSprite, "JQV__Componnet_SwapSprite")
ENGINE_COMPONENT(JQV__Componnet_TargetGetRightSprite, "JQV__Componnet_TargetGetRightSprite")
ENGINE_COMPONENT(JQV__Componnet_UseRightPos, "JQV__Componnet_UseRightPos")

ENGINE_ON_LOAD {
    // JudgeWin is reached in two ways: by this message and by the delayed routine that CompareTwo
    // starts after each judged pair.
    Engine::MessageTable::Register("JudgeWin", &JQV__Componnet_CompareTwo::JudgeWin);
    Engine::MessageTable::Register("OnUse", &JQV__Componnet_UseRightPos::OnUse);
}

namespace {

constexpr const char* kModule = "Story";

// A null collider gives an empty list, so callers can loop or search without a check of their own.
// The pointers are raw: a caller that hides objects or answers the step while looping should hold
// them as Ref, as CombineSteps does.
std::vector<Engine::Collider2D*> Overlapping(const Engine::Collider2D* collider) {
    if (!collider) return {};
    return collider->OverlapCollider(Engine::ContactFilter2D::NoFilter());
}

bool Contains(const std::vector<Engine::Collider2D*>& hits, const Engine::Collider2D* c) {
    return std::find(hits.begin(), hits.end(), c) != hits.end();
}

// The pointer on the plane `img` lives in: its canvas's world space for a UI image, else the
// main camera's world (no camera: the screen point itself).
Engine::Vector3 PointerWorldPoint(const Engine::Image* img) {
    const Engine::Vector3 screen = Engine::Input::mousePosition();
    if (Engine::Canvas* canvas = img ? img->canvas() : nullptr) {
        Engine::Vector3 world;
        // When the canvas cannot convert the point, control falls through to the main camera.
        if (canvas->ScreenToWorldPoint(screen.xy(), world)) return world;
    }
    if (Engine::Camera* camera = Engine::Camera::main()) return camera->ScreenToWorldPoint(screen);
    return screen;
}

}  // namespace

// The Describe functions bind fields to string names. State that Start or a firing builds again,
// such as lastPos, myCol, combineSprits1 or rightSpriteArr, is left out; a new field that has to
// be set from outside needs an entry here.
void ItemCompare::Describe(Engine::TypeBuilder<ItemCompare>& t) {
    t.Base<Engine::Behaviour>().Field("compare", &ItemCompare::compare);
}
void JQV__Componnet_RememberSetUp::Describe(Engine::TypeBuilder<JQV__Componnet_RememberSetUp>& t) {
    t.Base<JQV__Componnet>().Field("sprites", &JQV__Componnet_RememberSetUp::sprites);
}
void JQV__Componnet_CompareTwo::Describe(Engine::TypeBuilder<JQV__Componnet_CompareTwo>& t) {
    t.Base<JQV__Componnet>();
}
void JQV__Componnet_CombineSteps::Describe(Engine::TypeBuilder<JQV__Componnet_CombineSteps>& t) {
    t.Base<JQV__Componnet>()
        .Field("combines1", &JQV__Componnet_CombineSteps::combines1)
        .Field("combines2", &JQV__Componnet_CombineSteps::combines2)
        .Field("results", &JQV__Componnet_CombineSteps::results);
}
void JQV__Componnet_ChangeImgArr::Describe(Engine::TypeBuilder<JQV__Componnet_ChangeImgArr>& t) {
    t.Base<JQV__Componnet>()
        .Field("selfImg", &JQV__Componnet_ChangeImgArr::selfImg)
        .Field("stayDis", &JQV__Componnet_ChangeImgArr::stayDis)
        .Field("changeImgArr", &JQV__Componnet_ChangeImgArr::changeImgArr)
        .Field("addDis", &JQV__Componnet_ChangeImgArr::addDis);
}
void JQV__Componnet_CombineTwoState::Describe(Engine::TypeBuilder<JQV__Componnet_CombineTwoState>& t) {
    t.Base<JQV__Componnet>()
        .Field("selfCol", &JQV__Componnet_CombineTwoState::selfCol)
        .Field("rightCol", &JQV__Componnet_CombineTwoState::rightCol)
        .Field("wrongCol", &JQV__Componnet_CombineTwoState::wrongCol);
}
void JQV__Componnet_JudgeSame::Describe(Engine::TypeBuilder<JQV__Componnet_JudgeSame>& t) {
    t.Base<JQV__Componnet>().Field("judgeObj", &JQV__Componnet_JudgeSame::judgeObj);
}
void JQV__Componnet_SwapSprite::Describe(Engine::TypeBuilder<JQV__Componnet_SwapSprite>& t) {
    t.Base<JQV__Componnet>().Field("swapType", &JQV__Componnet_SwapSprite::swapType);
}
void JQV__Componnet_TargetGetRightSprite::Describe(
    Engine::TypeBuilder<JQV__Componnet_TargetGetRightSprite>& t) {
    t.Base<JQV__Componnet>()
        .Field("withOrder", &JQV__Componnet_TargetGetRightSprite::withOrder)
        .Field("targetImgs", &JQV__Componnet_TargetGetRightSprite::targetImgs)
        .Field("rightSprites", &JQV__Componnet_TargetGetRightSprite::rightSprites);
}
void JQV__Componnet_UseRightPos::Describe(Engine::TypeBuilder<JQV__Componnet_UseRightPos>& t) {
    t.Base<JQV__Componnet>()
        .Field("rightCollider", &JQV__Componnet_UseRightPos::rightCollider)
        .Field("target", &JQV__Componnet_UseRightPos::target);
}

// ---- RememberSetUp ----

void JQV__Componnet_RememberSetUp::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    std::vector<ItemCompare*> cards = sceneObject()->GetAllInChildren<ItemCompare>(false);
    if (cards.size() % 2 != 0) Engine::Log::Warning(kModule, "数量不对称");
    // This return also protects the modulo by sprites.size() below, which would divide by zero on
    // an empty list.
    if (sprites.empty()) {
        Engine::Log::Warning(kModule, "memory cards under '" + sceneObject()->name() +
                                          "' have no sprites to deal: left as they are");
        return;
    }
    // Shuffling the cards before they are paired is what scatters the pairs; the sprites
    // themselves are dealt in list order.
    ZuRandomize::Shuffle(cards);
    size_t k = 0;
    // Testing i + 1 keeps the second card of a pair in range and works for an empty list, where
    // size() - 1 would wrap around. With 5 cards, i takes 0 and 2, and card 4 is not dealt.
    for (size_t i = 0; i + 1 < cards.size(); i += 2) {
        SetCompare(cards[i], sprites[k]);
        SetCompare(cards[i + 1], sprites[k]);
        // With 3 sprites and 8 cards the four pairs get sprites 0, 1, 2, 0. Four cards then carry
        // sprite 0, and any two of them match.
        k = (k + 1) % sprites.size();
    }
}

void JQV__Componnet_RememberSetUp::SetCompare(ItemCompare* itemCompare,
                                              std::shared_ptr<Engine::Sprite> compare) {
    if (!itemCompare) return;
    // The asset is stored before the picture is looked up, so a card without an image can still be
    // compared.
    itemCompare->compare = compare;
    Engine::Transform* t = itemCompare->transform();
    Engine::Transform* face = t->childCount() > 0 ? t->GetChild(0) : nullptr;
    face = face && face->childCount() > 0 ? face->GetChild(0) : nullptr;
    Engine::Image* img = face ? face->sceneObject()->Get<Engine::Image>() : nullptr;
    if (!img) {
        Engine::Log::Warning(kModule,
                             "memory card '" + itemCompare->objectName() + "' has no picture to show");
        return;
    }
    img->SetSprite(std::move(compare));
}

// ---- CompareTwo ----

void JQV__Componnet_CompareTwo::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    JQV_Base* step = ownStep();
    if (!obj || !step) return;
    // This is a reference to the step's own list, so the first choice survives in the step between
    // two firings.
    auto& store = step->storeObjs;
    store.emplace_back(obj);
    if (store.size() < 2) return;
    // An object that is gone or has no ItemCompare gives a null card. The cleanup at the end then
    // drops that entry and keeps a valid card as the first choice.
    Engine::SceneObject* first = store[0].Get();
    Engine::SceneObject* second = store[1].Get();
    ItemCompare* a = first ? first->Get<ItemCompare>() : nullptr;
    ItemCompare* b = second ? second->Get<ItemCompare>() : nullptr;
    if (a && b && a != b) {
        // Compares the shared asset pointers, not the pictures on show: two different assets that
        // look alike do not match.
        if (a->compare == b->compare) {
            Fun::Log("right");
            step->OnRight();
        } else {
            Fun::Log("wrong");
            step->OnWrong();
        }
        // Cleared only after the answer, so the pair is still in storeObjs while OnRight or
        // OnWrong runs.
        store.clear();
        // The answer may have deactivated this object, so its state is tested again before the
        // routine starts. If it is inactive, no win check follows this pair.
        if (sceneObject()->activeInHierarchy()) StartRoutine(JudgeWinLater());
        return;
    }
    if (a && a == b) {
        // The same card chosen twice: it stays chosen once.
        store.erase(store.begin());
        return;
    }
    // Objects that are not cards leave the choice.
    std::erase_if(store,
                  [](const Engine::Ref<Engine::SceneObject>& r) { return !r || !r->Get<ItemCompare>(); });
}

Engine::Routine JQV__Componnet_CompareTwo::JudgeWinLater() {
    // Cards that are deactivated during this delay no longer count in JudgeWin, whose search skips
    // inactive objects.
    co_await Engine::Wait::Seconds(kJudgeWinDelay);
    JudgeWin();
}

void JQV__Componnet_CompareTwo::JudgeWin() {
    Engine::Transform* board = transform()->parent();
    if (!board) {
        Engine::Log::Warning(kModule, "memory step '" + sceneObject()->name() +
                                          "' has no parent holding the cards: the game cannot be won");
        return;
    }
    // This component hides no card itself. The game ends only if something else, such as the
    // reaction to OnRight, deactivates or removes the matched cards.
    if (!board->sceneObject()->GetAllInChildren<ItemCompare>(false).empty()) return;
    if (JQV_Base* step = ownStep()) step->JQV_End();
}

// ---- CombineSteps ----

void JQV__Componnet_CombineSteps::Start() {
    combineSprits1.clear();
    combineSprits2.clear();
    // An unset image is stored as null instead of being skipped, so that index i keeps meaning
    // pair i in both columns.
    for (auto& img : combines1) combineSprits1.push_back(img ? img->sprite() : nullptr);
    for (auto& img : combines2) combineSprits2.push_back(img ? img->sprite() : nullptr);
}

void JQV__Componnet_CombineSteps::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    Engine::Image* dropped = obj ? obj->Get<Engine::Image>() : nullptr;
    Engine::Collider2D* col = obj ? obj->Get<Engine::Collider2D>() : nullptr;
    // The sprite test matters because combineSprits1 and combineSprits2 can hold null entries,
    // which a picture without a sprite would otherwise match.
    if (!dropped || !col || !dropped->sprite()) return;
    const auto& mine = dropped->sprite();
    // Pair i is combines1[i] with combines2[i]; either side may be the one dropped.
    const std::vector<Engine::Ref<Engine::Image>>* partners = nullptr;
    size_t i = 0;
    // The first column is searched first and the first equal entry wins. A sprite listed in both
    // columns is therefore treated as the combines1 side, and a repeated sprite uses its lowest
    // index.
    if (auto at = std::find(combineSprits1.begin(), combineSprits1.end(), mine); at != combineSprits1.end()) {
        i = static_cast<size_t>(at - combineSprits1.begin());
        partners = &combines2;
    } else if (auto at2 = std::find(combineSprits2.begin(), combineSprits2.end(), mine);
               at2 != combineSprits2.end()) {
        i = static_cast<size_t>(at2 - combineSprits2.begin());
        partners = &combines1;
    } else {
        return;
    }
    // The columns may differ in length: with three entries in combines1 and two in combines2,
    // dropping the sprite of pair 2 stops here.
    if (i >= partners->size() || !(*partners)[i]) {
        Engine::Log::Warning(kModule, "combine pair " + std::to_string(i) + " on '" + sceneObject()->name() +
                                          "' has no partner picture: the drop is not judged");
        return;
    }
    // Read from the partner image at the time of the drop, while the dropped sprite was matched
    // against the copies taken in Start.
    const std::shared_ptr<Engine::Sprite> partnerSprite = (*partners)[i]->sprite();
    // Hiding objects and answering the step can run other code in the middle of the loop. Holding
    // the hits and the dropped object as Ref lets each pass check that they still exist.
    std::vector<Engine::Ref<Engine::Collider2D>> hits;
    for (Engine::Collider2D* c : Overlapping(col)) hits.emplace_back(c);
    Engine::Ref<Engine::SceneObject> self(obj);
    // The loop does not stop at the first match: each overlapping image that shows the partner
    // sprite is hidden and answered with its own OnRight.
    for (auto& ref : hits) {
        Engine::Collider2D* hit = ref.Get();
        if (!hit) continue;
        Engine::SceneObject* other = hit->sceneObject();
        Engine::Image* img = other->Get<Engine::Image>();
        if (!img || img->sprite() != partnerSprite) continue;
        other->SetActive(false);
        const Engine::Vector3 at = self ? self->transform()->position() : Engine::Vector3{};
        if (self) self->SetActive(false);
        // Both pieces are already hidden at this point, so a missing result leaves nothing on
        // show, yet OnRight is still sent. The image is switched on through its enabled flag; its
        // object is not activated here.
        if (i < results.size() && results[i]) {
            Engine::Image* result = results[i].Get();
            result->SetEnabled(true);
            result->transform()->SetPosition(at);
        } else {
            Engine::Log::Warning(kModule, "combine pair " + std::to_string(i) + " on '" +
                                              sceneObject()->name() + "' has no result picture to show");
        }
        if (JQV_Base* step = ownStep()) step->OnRight();
    }
}

// ---- ChangeImgArr ----

size_t JQV__Componnet_ChangeImgArr::StageFor(float rubbed, float stayDis, size_t n) {
    // Avoids a division by zero below and the wrap-around of n - 1 at the end.
    if (n == 0) return 0;
    // The edges are summed stage by stage in 32-bit floats: the rounding of that sum decides
    // the stage exactly at an edge.
    const float share = stayDis / static_cast<float>(n);
    float sum = 0;
    for (size_t i = 0; i < n; ++i) {
        sum += share;
        // An edge belongs to the stage it closes. With stayDis 100 and n 4 the edges are 25, 50,
        // 75 and 100: 25 gives stage 0, 30 gives stage 1 and 130 runs out of the loop to stage 3.
        if (sum >= rubbed) return i;
    }
    // Rubbed past the whole distance (a fast stroke can jump over the last edge): the last stage.
    return n - 1;
}

void JQV__Componnet_ChangeImgArr::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    Engine::Image* self = selfImg.Get();
    if (!self) {
        Engine::Log::Warning(kModule, "rub step on '" + sceneObject()->name() + "' has no picture to change");
        return;
    }
    // selfImg is always stage 0, so three entries in changeImgArr make four stages. Unset entries
    // stay as null to keep the later stages at their index.
    std::vector<Engine::Image*> stages{self};
    for (auto& img : changeImgArr) stages.push_back(img.Get());
    const Engine::Vector3 point = PointerWorldPoint(self);
    // The first firing only records the pointer: its distance is 0, so addDis does not jump by the
    // pointer's distance from the origin.
    if (!lastPos) lastPos = point;
    // Only x and y count; a change of depth adds nothing.
    addDis += Engine::Vector2::Distance(lastPos->xy(), point.xy());
    lastPos = point;
    const size_t stage = StageFor(addDis, stayDis, stages.size());
    if (Engine::Image* shown = stages[stage]) {
        // Stage 0 is selfImg itself, so there is nothing to copy. Later stages overwrite its
        // sprite and colour, and the original look is not kept.
        if (shown != self) {
            self->SetSprite(shown->sprite());
            self->SetColor(shown->color());
        }
    } else {
        Engine::Log::Warning(
            kModule, "rub stage " + std::to_string(stage) + " on '" + sceneObject()->name() + "' is not set");
    }
    Engine::Image* last = stages.back();
    // The end is decided by look, not by the stage index: once sprite and colour equal those of
    // the last stage, the step ends. An empty changeImgArr makes selfImg its own last stage, so
    // the first firing ends the step.
    if (last && self->sprite() == last->sprite() && self->color() == last->color()) {
        Fun::Log("end");
        if (JQV_Base* step = ownStep()) step->JQV_End();
    }
}

// ---- CombineTwoState ----

void JQV__Componnet_CombineTwoState::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    if (!selfCol) selfCol = Get<Engine::Collider2D>();
    if (!selfCol || !rightCol) return;
    const std::vector<Engine::Collider2D*> hits = Overlapping(selfCol.Get());
    JQV_Base* step = ownStep();
    if (!step) return;
    // The right collider is tested first, so touching both colliders at once counts as right.
    // Touching neither gives no answer.
    if (Contains(hits, rightCol.Get()))
        step->OnRight();
    else if (wrongCol && Contains(hits, wrongCol.Get()))
        step->OnWrong();
}

// ---- JudgeSame ----

void JQV__Componnet_JudgeSame::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    if (!judgeObj) judgeObj = sceneObject();
    // A firing without an event object is never judged right, and a different object gets no
    // answer at all, not OnWrong.
    if (obj && obj == judgeObj.Get())
        if (JQV_Base* step = ownStep()) step->OnRight();
}

// ---- SwapSprite ----

void JQV__Componnet_SwapSprite::Start() {
    // Both parts must be on this object; if either is missing, every firing returns without a
    // swap.
    myCol = Get<Engine::Collider2D>();
    myImg = Get<Engine::Image>();
}

void JQV__Componnet_SwapSprite::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    if (!myCol || !myImg) return;
    for (Engine::Collider2D* hit : Overlapping(myCol.Get())) {
        // An object can carry several SwapSprite components, so all of them are tried. Requiring
        // myImg on the partner also rules out one that has not taken its image yet.
        JQV__Componnet_SwapSprite* partner = nullptr;
        for (auto* s : hit->sceneObject()->GetAll<JQV__Componnet_SwapSprite>())
            if (s != this && s->swapType == swapType && s->myImg) {
                partner = s;
                break;
            }
        if (!partner) continue;
        // Holds this sprite while myImg is overwritten; without the copy both images would end up
        // with the partner's sprite.
        std::shared_ptr<Engine::Sprite> mine = myImg->sprite();
        myImg->SetSprite(partner->myImg->sprite());
        partner->myImg->SetSprite(std::move(mine));
        // Only this component's step is told, not the partner's. The return that follows limits a
        // firing to one swap.
        if (JQV_Base* step = ownStep()) step->OnCall(sceneObject());
        return;
    }
}

// ---- TargetGetRightSprite ----

void JQV__Componnet_TargetGetRightSprite::Start() {
    rightSpriteArr.clear();
    // The solution is fixed here, so later changes to the rightSprites images do not alter it.
    // Unset images become null entries and keep the order intact.
    for (auto& img : rightSprites) rightSpriteArr.push_back(img ? img->sprite() : nullptr);
}

void JQV__Componnet_TargetGetRightSprite::ActiveStuff(Engine::SceneObject* obj) {
    // Nothing is judged on firing; Update does the work and is gated by `active`.
    JQV__Componnet::ActiveStuff(obj);
}

void JQV__Componnet_TargetGetRightSprite::Update() {
    // A slot takes its new picture in the release's own frame; the check waits one more.
    if (active && Engine::Input::GetMouseButtonUp(0)) StartRoutine(CheckNextFrame());
}

Engine::Routine JQV__Componnet_TargetGetRightSprite::CheckNextFrame() {
    // A check in the release frame itself could still read the slot's old picture.
    co_await Engine::Wait::Frame();
    if (Solved())
        if (JQV_Base* step = ownStep()) step->OnRight();
}

bool JQV__Componnet_TargetGetRightSprite::Solved() const {
    auto shown = [this](size_t i) -> const Engine::Sprite* {
        // An index past the end, an unset slot and an image without a sprite all read as null.
        return i < targetImgs.size() && targetImgs[i] ? targetImgs[i]->sprite().get() : nullptr;
    };
    if (withOrder) {
        // Surplus slots are allowed and ignored, but too few slots can never solve the puzzle. An
        // empty solution counts as solved in either mode.
        if (targetImgs.size() < rightSpriteArr.size()) return false;
        for (size_t i = 0; i < rightSpriteArr.size(); ++i)
            if (shown(i) != rightSpriteArr[i].get()) return false;
        return true;
    }
    // Each wanted sprite is searched for on its own, and slots are not used up. For a solution of
    // A, A, B, slots showing A, B, C pass. A null entry needs a set image that shows no sprite; an
    // unset slot does not count.
    for (const auto& want : rightSpriteArr) {
        bool found = false;
        for (size_t i = 0; i < targetImgs.size() && !found; ++i)
            found = targetImgs[i] && shown(i) == want.get();
        if (!found) return false;
    }
    return true;
}

// ---- UseRightPos ----

void JQV__Componnet_UseRightPos::Start() {
    // Filled in before OnUse can need it; OnUse gives up when target is empty.
    if (!target) target = transform();
}

void JQV__Componnet_UseRightPos::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
}

void JQV__Componnet_UseRightPos::OnUse() {
    if (!active || !rightCollider || !target) return;
    // Tests a single point, the target's position, so a target whose picture merely touches the
    // collider does not count. A miss gives no answer and OnUse can be sent again.
    if (rightCollider->OverlapPoint(target->position().xy()))
        if (JQV_Base* step = ownStep()) step->JQV_End();
}
