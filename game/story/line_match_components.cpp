/*
 * Slots turn presses and pointer entries into keyed handler calls, and the puzzle answers them by
 * moving one selection, one rubber band and a set of connections. The puzzle hears the slots only
 * after Start, which lists them, gives each its row and column and adds the handlers. From then on
 * a press travels through Raise to the puzzle, which may join two slots and then asks JudgeWin for
 * a verdict. A connection is recorded on both of its ends with the same line object, so it has to
 * be made and cut on both. Update moves the free end of the band and withdraws it on release.
 */
#include "game/story/line_match_components.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "engine/anim/transform_tweens.h"
#include "engine/anim/tween_manager.h"
#include "engine/core/log.h"
#include "engine/core/messages.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/render/line_renderer.h"
#include "engine/serial/component_registry.h"
#include "engine/serial/instantiate.h"
#include "engine/ui/image.h"
#include "game/core/fun.h"
#include "game/core/jqv_base.h"
#include "game/story/line_draw_components.h"

ENGINE_COMPONENT(ZuSelectContainer, "ZuSelectContainer")
ENGINE_COMPONENT(LevelStuffLines, "LevelStuffLines")

ENGINE_ON_LOAD {
    using Call = void (ZuSelectContainer::*)();
    // The cast picks the overload without parameters, since the class also has one that takes
    // PointerEventData. OnBgDown has a single form and needs no cast.
    Engine::MessageTable::Register("OnPointerDown", static_cast<Call>(&ZuSelectContainer::OnPointerDown));
    Engine::MessageTable::Register("OnPointerEnter", static_cast<Call>(&ZuSelectContainer::OnPointerEnter));
    Engine::MessageTable::Register("OnBgDown", &LevelStuffLines::OnBgDown);
}

// ---- ZuSelectContainer ----

void ZuSelectContainer::Describe(Engine::TypeBuilder<ZuSelectContainer>& t) {
    t.Base<Engine::Behaviour>()
        .Field("emojiSprite", &ZuSelectContainer::emojiSprite)
        .Field("leftPoint", &ZuSelectContainer::leftPoint)
        .Field("rightPoint", &ZuSelectContainer::rightPoint);
}

// A slot without an Image still works: ShowFrameNoJudge skips the drawing when this reference is
// empty.
void ZuSelectContainer::Awake() {
    myImg = sceneObject()->Get<Engine::Image>();
}

void ZuSelectContainer::OnDestroy() {
    onPointDown_.clear();
    onPointEnter_.clear();
}

// Keys need not be unique: two handlers added under one key are both called, and one removal takes
// out both.
void ZuSelectContainer::AddPointDown(std::string key, SelectContainer handler) {
    onPointDown_.emplace_back(std::move(key), std::move(handler));
}
void ZuSelectContainer::AddPointEnter(std::string key, SelectContainer handler) {
    onPointEnter_.emplace_back(std::move(key), std::move(handler));
}
// Removing an unknown key changes nothing.
void ZuSelectContainer::RemovePointDown(const std::string& key) {
    std::erase_if(onPointDown_, [&](const auto& h) { return h.first == key; });
}
void ZuSelectContainer::RemovePointEnter(const std::string& key) {
    std::erase_if(onPointEnter_, [&](const auto& h) { return h.first == key; });
}

// Because of the copy, a handler removed during the walk is still called this time, and one added
// during it waits for the next event.
void ZuSelectContainer::Raise(const Handlers& handlers, ZuSelectContainer* self) {
    // A handler may add or remove handlers: the walk keeps the list it began with.
    Handlers snapshot = handlers;
    // Tested before each call, so a handler that destroys the slot ends the walk before the next
    // one is given a dead pointer.
    Engine::Ref<ZuSelectContainer> keep(self);
    for (auto& [key, fn] : snapshot) {
        if (!keep) return;
        // Calling an empty std::function would throw, so such entries are skipped.
        if (fn) fn(self);
    }
}

// The sprite is ignored and the slot's picture stays as it is. `edge` decides how many connections
// JudgeWin asks for: one for an edge slot, both sides otherwise.
void ZuSelectContainer::SetUp(const std::shared_ptr<Engine::Sprite>&, int x, int y, bool edge) {
    indexX = x;
    indexY = y;
    isEdge = edge;
}

void ZuSelectContainer::OnPointerDown() {
    Raise(onPointDown_, this);
}

void ZuSelectContainer::OnPointerEnter() {
    Raise(onPointEnter_, this);
}

// Clearing the selection does not always hide the frame: a connected slot keeps it through
// Refresh.
void ZuSelectContainer::SetSelect(bool b) {
    selected = b;
    Refresh();
}

// Has to run after each change to the selection or to either connection, because the frame is not
// recomputed anywhere else.
void ZuSelectContainer::Refresh() {
    ShowFrameNoJudge(selected || leftLineStuff.has_value() || rightLineStuff.has_value());
}

// Hides the frame through its alpha and leaves the object active. The colour is written whole, so
// a tint on the image is replaced by white. The slot's state is not consulted, and the next
// Refresh overrides the result.
void ZuSelectContainer::ShowFrameNoJudge(bool b) {
    if (Engine::Image* img = myImg.Get()) img->SetColor(Engine::Color(1, 1, 1, b ? 1.0f : 0.0f));
}

// Writes this end only; the caller records the mirror on the other slot. An earlier connection is
// overwritten without destroying its line, so RemoveLine has to come first. A null slot or line
// clears the side.
void ZuSelectContainer::SetLeftLine(ZuSelectContainer* other, Engine::LineRenderer* l) {
    if (other && l)
        leftLineStuff =
            LineStuff{Engine::Ref<ZuSelectContainer>(other), Engine::Ref<Engine::LineRenderer>(l)};
    else
        leftLineStuff.reset();
    Refresh();
}

void ZuSelectContainer::SetRightLine(ZuSelectContainer* other, Engine::LineRenderer* l) {
    if (other && l)
        rightLineStuff =
            LineStuff{Engine::Ref<ZuSelectContainer>(other), Engine::Ref<Engine::LineRenderer>(l)};
    else
        rightLineStuff.reset();
    Refresh();
}

namespace {

// Both ends refer to the same line, so it may be gone already; then nothing happens.
void DestroyLine(const LineStuff& stuff) {
    if (Engine::LineRenderer* l = stuff.line.Get()) {
        Engine::SceneObject* o = l->sceneObject();
        o->SetActive(false);  // gone from the screen now; the object goes at the end of the frame
        Engine::SceneObject::Destroy(o);
    }
}

}  // namespace

// The left side of one slot always pairs with the right side of the other, as
// SetLineWithTwoContainer gives the lower column the right side. Cutting therefore clears the
// opposite side of the partner. A side without a connection is passed over.
void ZuSelectContainer::RemoveLine(RemoveLineType type) {
    if (type == RemoveLineType::Left || type == RemoveLineType::All) {
        if (leftLineStuff) {
            LineStuff stuff = *leftLineStuff;
            if (ZuSelectContainer* other = stuff.otherContainer.Get()) {
                // The partner's field is cleared directly, since calling its RemoveLine would lead
                // back to this slot.
                other->rightLineStuff.reset();
                other->Refresh();
            }
            DestroyLine(stuff);
            leftLineStuff.reset();
        }
        // The block below does not test the type, so without this return a Left removal would cut
        // the right connection too.
        if (type == RemoveLineType::Left) {
            Refresh();
            return;
        }
    }
    if (rightLineStuff) {
        LineStuff stuff = *rightLineStuff;
        if (ZuSelectContainer* other = stuff.otherContainer.Get()) {
            other->leftLineStuff.reset();
            other->Refresh();
        }
        DestroyLine(stuff);
        rightLineStuff.reset();
    }
    Refresh();
}

// ---- LevelStuffLines ----

void LevelStuffLines::Describe(Engine::TypeBuilder<LevelStuffLines>& t) {
    t.Base<Engine::Behaviour>()
        .Field("selectContainerTemplate", &LevelStuffLines::selectContainerTemplate)
        .Field("containerArr1", &LevelStuffLines::containerArr1)
        .Field("containerArr2", &LevelStuffLines::containerArr2)
        .Field("line", &LevelStuffLines::line);
}

// The address tells live puzzles apart and stays the same from Start to OnDestroy, so a puzzle
// removes only its own handlers.
std::string LevelStuffLines::HandlerKey() const {
    return "LevelStuffLines#" + std::to_string(reinterpret_cast<std::uintptr_t>(this));
}

void LevelStuffLines::Start() {
    containerArr.clear();
    // Columns of 3 and 2 pictures give 2 rows and 4 slots; the third picture gets no handlers and
    // is not judged.
    const size_t rows = std::min(containerArr1.size(), containerArr2.size());
    if (containerArr1.size() != containerArr2.size())
        Engine::Log::Warning(
            "Story",
            Engine::Log::Cat("LevelStuffLines '", objectName(), "': the columns hold ", containerArr1.size(),
                             " and ", containerArr2.size(), " pictures; only ", rows, " rows are played"));
    for (size_t i = 0; i < rows; ++i) {
        containerArr.push_back(containerArr1[i]);
        containerArr.push_back(containerArr2[i]);
    }
    // The handlers live in the slots, which may outlast the puzzle, so they hold a reference they
    // can test and not a bare `this`.
    Engine::Ref<LevelStuffLines> self(this);
    const std::string key = HandlerKey();
    for (size_t k = 0; k < containerArr.size(); ++k) {
        ZuSelectContainer* slot = containerArr[k].Get();
        if (!slot) continue;
        // For k = 3 this gives row 3 / 2 = 1 and column 3 % 2 = 1, the second picture of the right
        // column. A skipped empty entry keeps its place in the list, so the sums stay right for
        // later slots.
        slot->SetUp(nullptr, static_cast<int>(k / 2), static_cast<int>(k % 2), true);
        slot->AddPointDown(key, [self](ZuSelectContainer* c) {
            if (LevelStuffLines* p = self.Get()) p->OnPointerDown(c);
        });
        slot->AddPointEnter(key, [self](ZuSelectContainer* c) {
            if (LevelStuffLines* p = self.Get()) p->OnPointerEnter(c);
        });
    }
}

void LevelStuffLines::OnDestroy() {
    const std::string key = HandlerKey();
    for (auto& r : containerArr)
        if (ZuSelectContainer* slot = r.Get()) {
            slot->RemovePointDown(key);
            slot->RemovePointEnter(key);
        }
}

int LevelStuffLines::BandPoints() const {
    const Engine::LineRenderer* l = line.Get();
    return l ? l->positionCount() : 0;
}

// Both points begin at the slot, so the band has no length until Update moves the second one.
// Having two points is also what marks the band as out for the other methods.
void LevelStuffLines::StartBand(ZuSelectContainer* slot) {
    Engine::LineRenderer* l = line.Get();
    if (!l || !slot) return;
    const Engine::Vector3 at = slot->transform()->position();
    l->SetPositions({at, at});
}

void LevelStuffLines::Pulse(ZuSelectContainer* slot) {
    Engine::Transform* t = slot->transform();
    Engine::Tweens::KillTarget(t);
    t->SetLocalScale({1, 1, 1});
    Engine::Tweens::Scale(t, kPulseScale, kPulseSeconds)->SetLoops(2, Engine::LoopType::Yoyo);
}

void LevelStuffLines::Update() {
    if (gameFinish) return;
    Engine::LineRenderer* band = line.Get();
    // A release alone keeps the selection, which is what allows tapping: press one slot, let go,
    // then press its partner.
    if (Engine::Input::GetMouseButtonUp(0)) {
        if (band) band->SetPositionCount(0);
        if (bgDown) {
            if (ZuSelectContainer* s = selecting.Get()) s->SetSelect(false);
            selecting = nullptr;
            bgDown = false;
        }
    }
    // Point 1 exists only while the band is out, hence the count test. Without a pointer position
    // the end stays where it was.
    if (selecting && band && band->positionCount() == 2)
        if (std::optional<Engine::Vector3> p = PaintPanel::PointerWorldPoint()) band->SetPosition(1, *p);
}

void LevelStuffLines::OnPointerDown(ZuSelectContainer* slot) {
    if (gameFinish || !slot) return;
    ZuSelectContainer* current = selecting.Get();
    // A drag that leaves the selected slot and enters it again also arrives here, through
    // OnPointerEnter.
    if (current == slot && slot->isEdge) {
        slot->RemoveLine(RemoveLineType::All);
        StartBand(slot);
        return;
    }
    // Only the columns are compared, so a pair from different rows is joined as well and left to
    // JudgeWin.
    if (current && std::abs(current->indexY - slot->indexY) == 1) {
        SetLineWithTwoContainer(current, slot, false);
        Pulse(slot);
        current->SetSelect(false);
        selecting = nullptr;
        if (Engine::LineRenderer* band = line.Get()) band->SetPositionCount(0);
        if (!slot->isEdge && (!slot->leftLineStuff || !slot->rightLineStuff)) {
            selecting = slot;
            slot->SetSelect(true);
            StartBand(slot);
        }
        // No verdict means some slot still lacks a connection, and the step is told nothing.
        std::optional<bool> judged = JudgeWin();
        if (!judged) return;
        JQV_Base* step = sceneObject()->Get<JQV_Base>();
        if (*judged) {
            // Set before the step ends, so input arriving during JQV_End is already refused.
            gameFinish = true;
            if (step) step->JQV_End();
            Fun::Log("Game Win", this);
        } else if (step) {
            step->OnWrong();
        }
        return;
    }
    // Keeps a drag across its own column from moving the selection. After a release the band has
    // no points, so a tap there does move it.
    if (current && BandPoints() == 2) return;
    if (current) current->SetSelect(false);
    selecting = slot;
    slot->SetSelect(true);
    Pulse(slot);
    StartBand(slot);
}

void LevelStuffLines::OnPointerEnter(ZuSelectContainer* slot) {
    if (gameFinish || !selecting) return;
    if (BandPoints() != 2 && !bgDown) return;
    OnPointerDown(slot);
}

void LevelStuffLines::SetLineWithTwoContainer(ZuSelectContainer* container1, ZuSelectContainer* container2,
                                              bool isDotted) {
    if (!container1 || !container2) return;
    // `a` becomes the slot of the lower column whichever was pressed first, so the sides come out
    // the same for both drag directions.
    ZuSelectContainer* a = container1->indexY <= container2->indexY ? container1 : container2;
    ZuSelectContainer* b = a == container1 ? container2 : container1;
    const Engine::Vector3 from = a->transform()->position();
    const Engine::Vector3 to = b->transform()->position();
    if (isDotted) return;
    Engine::LineRenderer* band = line.Get();
    if (!band) {
        Engine::Log::Warning("Story", Engine::Log::Cat("LevelStuffLines '", objectName(), "' has no line"));
        return;
    }
    Engine::SceneObject* copy = Engine::Instantiate(band->sceneObject(), transform());
    auto* drawn = copy ? copy->Get<Engine::LineRenderer>() : nullptr;
    // Leaves before any old connection is cut, so a failed copy costs the player nothing.
    if (!drawn) return;
    copy->SetActive(true);
    drawn->SetPositions({from, to});
    // Old connections go before the new one is stored; in the other order RemoveLine would destroy
    // the line just drawn.
    a->RemoveLine(RemoveLineType::Right);
    b->RemoveLine(RemoveLineType::Left);
    a->SetRightLine(b, drawn);
    b->SetLeftLine(a, drawn);
}

// The first pass looks for gaps, the second compares rows, so a wrong pair is not reported until
// the board is full.
std::optional<bool> LevelStuffLines::JudgeWin() {
    for (auto& r : containerArr) {
        ZuSelectContainer* slot = r.Get();
        if (!slot) return std::nullopt;
        const bool complete = slot->isEdge ? (slot->leftLineStuff || slot->rightLineStuff)
                                           : (slot->leftLineStuff && slot->rightLineStuff);
        if (!complete) return std::nullopt;
    }
    for (auto& r : containerArr) {
        ZuSelectContainer* slot = r.Get();
        for (const std::optional<LineStuff>* side : {&slot->leftLineStuff, &slot->rightLineStuff}) {
            if (!*side) continue;
            ZuSelectContainer* other = (*side)->otherContainer.Get();
            // A left slot of row 0 joined to a right slot of row 1 fails here, as does a partner
            // that no longer exists.
            if (!other || other->indexX != slot->indexX) return false;
        }
    }
    return true;
}
