#pragma once
// The line-matching puzzle: two columns of pictures; the player joins a picture of the left
// column with one of the right column by pressing one and dragging (or tapping) to the other.
//
// ZuSelectContainer: one picture slot. A press or a pointer entering the slot raises
// OnPointDownEvent / OnPointEnterEvent with the slot (the slot takes these UI events on its own
// object; OnPointerDown() / OnPointerEnter() are also messages a scene may bind). Its frame image
// (the Image on its own object) is shown while it is selected or connected. A slot holds at most
// one connection per side (left: to the column with the smaller index).
//
// LevelStuffLines (on the puzzle's object, which carries the level's step): when it starts it
// lists the slots row by row (left then right: slot k has row k / 2, column k % 2) and listens
// to them. `line` is the rubber band (two points, its end following the pointer while a slot is
// selected) and the template of every connection line (copies parented under the puzzle).
//   press on a slot, first matching case:
//     the selected slot again       its connections removed, the band restarts at it
//     a slot of the other column    connected (old connections of both ends on these sides
//                                   dropped), the selection cleared, then judged
//     while the band is out         ignored (a press in the same column)
//     otherwise                     it becomes the selection (pulse), the band starts at it
//   pointer entering a slot while the band is out (or after a background press): as a press.
//   release: the band goes; after a press on the background the selection is dropped too.
//   judge: nothing until every slot is connected; then all rows straight -> "Game Win" to the
//   development log, the step ends, and the puzzle takes no more input; otherwise OnWrong on
//   the step (the connections stay; the next connection is judged again).
// A press on the puzzle's own object (its background) is OnBgDown().
// Main thread only.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/event_handlers.h"

namespace Engine {
class Image;
class LineRenderer;
class Sprite;
class Transform;
template <class C>
class TypeBuilder;
}  // namespace Engine

enum class RemoveLineType { Left = 0, Right = 1, All = 2 };

class ZuSelectContainer;

struct LineStuff {
    Engine::Ref<ZuSelectContainer> otherContainer;
    Engine::Ref<Engine::LineRenderer> line;
};

using SelectContainer = std::function<void(ZuSelectContainer*)>;

class ZuSelectContainer : public Engine::Behaviour,
                          public Engine::IPointerDownHandler,
                          public Engine::IPointerEnterHandler {
  public:
    // ---- scene values (not used by the puzzle) ----
    Engine::Ref<Engine::Image> emojiSprite;
    Engine::Ref<Engine::Transform> leftPoint;
    Engine::Ref<Engine::Transform> rightPoint;

    Engine::Ref<Engine::Image> myImg;
    int indexX = 0;
    int indexY = 0;
    bool isEdge = false;
    bool selected = false;
    std::optional<LineStuff> leftLineStuff;
    std::optional<LineStuff> rightLineStuff;

    // Multicast: every added handler is called, in the order added. A handler added with a key
    // can be removed by that key.
    void AddPointDown(std::string key, SelectContainer handler);
    void AddPointEnter(std::string key, SelectContainer handler);
    void RemovePointDown(const std::string& key);
    void RemovePointEnter(const std::string& key);

    void Awake() override;
    void OnDestroy() override;

    void SetUp(const std::shared_ptr<Engine::Sprite>& sprite, int indexX, int indexY, bool isEdge);
    void OnPointerDown();
    void OnPointerEnter();
    void OnPointerDown(Engine::PointerEventData&) override { OnPointerDown(); }
    void OnPointerEnter(Engine::PointerEventData&) override { OnPointerEnter(); }
    void SetSelect(bool b);
    void Refresh();
    void ShowFrameNoJudge(bool b);
    void SetLeftLine(ZuSelectContainer* other, Engine::LineRenderer* line);
    void SetRightLine(ZuSelectContainer* other, Engine::LineRenderer* line);
    void RemoveLine(RemoveLineType type);

    static void Describe(Engine::TypeBuilder<ZuSelectContainer>& t);

  private:
    using Handlers = std::vector<std::pair<std::string, SelectContainer>>;
    static void Raise(const Handlers& handlers, ZuSelectContainer* self);
    Handlers onPointDown_;
    Handlers onPointEnter_;
};

class LevelStuffLines : public Engine::Behaviour, public Engine::IPointerDownHandler {
  public:
    static constexpr float kPulseScale = 1.1f;
    static constexpr float kPulseSeconds = 0.15f;

    // ---- scene values ----
    Engine::Ref<ZuSelectContainer> selectContainerTemplate;  // not used
    std::vector<Engine::Ref<ZuSelectContainer>> containerArr1;
    std::vector<Engine::Ref<ZuSelectContainer>> containerArr2;
    Engine::Ref<Engine::LineRenderer> line;

    std::vector<Engine::Ref<ZuSelectContainer>> containerArr;
    Engine::Ref<ZuSelectContainer> selecting;
    bool gameFinish = false;
    bool bgDown = false;

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    // A press on the puzzle's own object (the background).
    void OnPointerDown(Engine::PointerEventData&) override { OnBgDown(); }
    void OnBgDown() { bgDown = true; }
    void OnPointerDown(ZuSelectContainer* selectContainer);
    void OnPointerEnter(ZuSelectContainer* selectContainer);
    void SetLineWithTwoContainer(ZuSelectContainer* container1, ZuSelectContainer* container2, bool isDotted);
    // Empty while a slot lacks its connection; else whether every connection stays in its row.
    std::optional<bool> JudgeWin();

    static void Describe(Engine::TypeBuilder<LevelStuffLines>& t);

  private:
    void Pulse(ZuSelectContainer* slot);
    void StartBand(ZuSelectContainer* slot);
    int BandPoints() const;
    std::string HandlerKey() const;
};
