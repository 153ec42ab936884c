#pragma once
// The line-drawing puzzles: the player draws one stroke on a drawing panel; the stroke is
// resampled into evenly spaced points, shown by a line renderer and given a physical outline.
//
// PaintPanel (scene singleton; takes the UI's press and release on its own object):
//   StartPaint()   allows drawing. Until then presses do nothing.
//   press          remembers the pointer's world point (the main camera's conversion at the
//                  camera's distance from z = 0). Nothing is drawn yet.
//   every frame    while held: the path length since the last laid point grows by the pointer's
//                  movement. The stroke begins (old points and line cleared) where the pointer
//                  is once it has travelled more than `paintDis`; from then on a point is laid
//                  each time the path length reaches `paintDis` (several in one frame for a fast
//                  move, the remainder carried over). Every laid point is stored twice in a row
//                  in `drawPoints`, and the line shows all of them. The outline is rebuilt.
//   release        when a stroke began: the message "DrawFinish" goes up the hierarchy (a
//                  JQV_Dop on or above the panel takes it). The line stays until the next
//                  stroke begins.
//   paintDis <= 0 would lay points forever: it is refused with a log line and 0.2 is used.
//   The stroke stays on the panel: a pointer past its edge is read as the nearest point that
//   keeps the line's band inside the panel's rectangle, and the line is clipped to that
//   rectangle (a sharp turn's mitred corner would reach past it).
//
// The outline (`GetColliderPath`): for each pair of neighbouring stored points Pi, Pi+1 with
// the normal N of Pi -> Pi+1 (zero for equal points) and h = half the line's start width,
// Pi - N*h goes to the front of the outline and Pi + N*h to its end (and Pi+1 likewise for the
// last pair). Because every point is stored twice, every second pair has zero length and puts
// the point itself on both sides: the outline is pinched at each laid point, a chain of
// triangles (Pi + N*h, Pi+1, Pi - N*h), one per segment of the stroke, not a closed band. It
// becomes path 0 of the line's PolygonCollider2D; the physics module cuts it into one convex
// piece per triangle and drops degenerate ones (a segment of zero length has no area).
//
// JQV_Dop (a tap step): the ball drop.
//   JQV_Start       base start, then the panel's StartPaint; toFindImg from the nearest
//                   JQV_LevelStartBrain on its own object or above.
//   DrawFinish()    once: OnCall on itself (its own object as the argument), the tutorial graphic
//                   off, the ball released (simulated, velocity (0, -10)), the line's own body
//                   (if any) simulated, and with drawOne the panel deactivated.
//   TriggerEnter2D(c) once (sent by a Collider2DCallBack below it): OnRight on itself, the
//                   skeleton stopped (time scale 0), brokenBall's sprite shown on c's image, c's
//                   material removed and c disabled, the ball no longer simulated, c's tap relay
//                   destroyed. Contacts arrive after the physics step, and the relay goes at the
//                   end of the frame, so nothing leaves the world while Box2D is stepping.
//   A missed drop can be tried again when the scene sets retrySeconds (> 0): once the released
//   ball has lain still for retrySeconds without a hit (or has been falling twice the
//   kMissSeconds), the stage goes back to drawing: the ball where it was before the release,
//   at rest and no longer simulated, the stroke wiped, the panel active and painting again,
//   drawFinish cleared, and retryMsg (a language key) put on the HUD's task line.
// JQV_LevelStart: starts when its object starts (autoStart or not); its end writes "win!" to
//   the development log. JQV_LevelStartBrain: a tapped picture stops taking hits.
// LevelStuff: the coverage judge (JudgeWin is bound in the scene; the message "JudgeWin").
//   JudgeWinThenEnd (the message of the same name, for a Done button): ends passStep when the
//   judge passes; otherwise the stage goes on and retryMsg goes on the HUD's task line.
//   Covered area = unitArea (line width * paintDis) for every stored point inside the target
//   box (both copies count); the level is won when it is greater than the target's area *
//   areaPercent and the line touches no collider of layer 11. The comparison ignores the
//   rounding of float arithmetic: a covered area equal to the area needed (within a millionth
//   of it) does not pass, whatever order the sums were taken in.
// Main thread only.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/quaternion.h"
#include "engine/core/rect.h"
#include "engine/core/routine.h"
#include "engine/core/vector.h"
#include "engine/ui/event_handlers.h"
#include "game/core/zu_single_mono.h"
#include "game/story/jqv_tap.h"

namespace Engine {
class BoxCollider2D;
class Collider2D;
class Image;
class LineRenderer;
class PolygonCollider2D;
class Rigidbody2D;
class SkeletonGraphic;
class SpriteRenderer;
class Text;
template <class C>
class TypeBuilder;
}  // namespace Engine

class PaintPanel : public ZuSingleMono<PaintPanel>,
                   public Engine::IPointerDownHandler,
                   public Engine::IPointerUpHandler,
                   public Engine::IDragHandler {
  public:
    static constexpr float kDefaultPaintDis = 0.2f;
    static constexpr const char* kDrawFinish = "DrawFinish";

    // ---- scene values ----
    Engine::Ref<Engine::LineRenderer> line;
    float paintDis = kDefaultPaintDis;

    std::optional<Engine::Vector3> lastPaintPos;
    std::vector<Engine::Vector3> drawPoints;
    bool painting = false;
    Engine::Ref<Engine::PolygonCollider2D> polygonCollider;
    float colliderWidth = 0;
    std::vector<Engine::Vector2> pointList2;
    bool drawing = false;
    bool PointerDowning = false;
    float deltaDisSum = 0;
    std::optional<Engine::Vector3> lastPos;

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnPointerDown(Engine::PointerEventData& e) override;
    void OnPointerUp(Engine::PointerEventData& e) override;
    void OnDrag(Engine::PointerEventData&) override {}

    void StartPaint() { painting = true; }
    // Stores `p` twice, shows the points on the line, and makes p the last point.
    void PaintOnePoint(Engine::Vector3 p);
    // Lays points every paintDis from the last point towards `c`; returns the distance left
    // (nothing, with a warning, when there is no last point).
    std::optional<float> PaintPoints(Engine::Vector3 c);
    // The outline of a stroke through `points` (see above), with the panel's colliderWidth.
    std::vector<Engine::Vector2> GetColliderPath(const std::vector<Engine::Vector3>& points);
    void CreateColliderLine();

    // The primary pointer on the plane z = 0 of the main camera (nothing without a camera).
    static std::optional<Engine::Vector3> PointerWorldPoint();
    // The panel's rectangle on that plane (nothing without a rect transform or a camera).
    std::optional<Engine::Rect> WorldRect() const;
    // `p` moved the least that keeps the stroke's band on the panel; unchanged when it is.
    Engine::Vector3 KeptOnPanel(Engine::Vector3 p) const;

    static void Describe(Engine::TypeBuilder<PaintPanel>& t);

  private:
    float Spacing();
};

class JQV_LevelStartBrain;

class JQV_Dop : public JQV_Tap {
  public:
    static constexpr float kDropSpeed = 10.0f;

    // ---- scene values ----
    bool drawOne = false;
    Engine::Ref<PaintPanel> paintPanel;
    Engine::Ref<Engine::Rigidbody2D> ballRigidbody;
    Engine::Ref<Engine::Image> brokenBall;
    Engine::Ref<Engine::SkeletonGraphic> skeleton;
    Engine::Ref<Engine::SkeletonGraphic> toturial;
    Engine::Ref<Engine::Text> countingDown;
    Engine::Ref<Engine::SceneObject> coutedShow;
    Engine::Ref<Engine::SceneObject> coutedHide;

    float retrySeconds = 0;  // 0: a missed drop stays where it fell
    std::string retryMsg;

    Engine::Ref<Engine::Image> toFindImg;
    bool drawFinish = false;
    bool hit = false;

    static constexpr float kStillSpeed = 0.05f;  // world units a second
    static constexpr float kMissSeconds = 6.0f;

    void JQV_Start() override;
    void OnTapCallBack(Engine::SceneObject* obj) override;
    void DrawFinish();
    void TriggerEnter2D(Engine::Ref<Engine::Collider2D> collision);
    void StartSimRig();
    // Back to drawing after a miss (see above).
    void Retry();

    static void Describe(Engine::TypeBuilder<JQV_Dop>& t);

  private:
    Engine::Routine WatchForMiss();
    Engine::Vector3 ballStart_;
    Engine::Quaternion ballStartRotation_;
};

class JQV_LevelStart : public JQV_Base {
  public:
    void Start() override;
    void JQV_End() override;
    static void Describe(Engine::TypeBuilder<JQV_LevelStart>& t);
};

class JQV_LevelStartBrain : public JQV_LevelStart {
  public:
    Engine::Ref<Engine::Image> toFindImg;
    Engine::Ref<Engine::CanvasGroup> toHide;

    void OnTapCallBack(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV_LevelStartBrain>& t);
};

class LevelStuff : public Engine::Behaviour {
  public:
    static constexpr int kForbiddenLayerMask = 1 << 11;

    // ---- scene values ----
    float areaPercent = 0.07f;
    Engine::Ref<Engine::BoxCollider2D> drawCollider;
    Engine::Ref<Engine::SpriteRenderer> sp1;
    Engine::Ref<Engine::SpriteRenderer> sp2;

    float paintDis = 0;
    float unitArea = 0;
    Engine::Ref<Engine::LineRenderer> line;
    float drawColliderArea = 0;
    bool win = false;
    Engine::Ref<JQV_Base> passStep;
    std::string retryMsg;

    void Start() override;
    bool JudgeWin();
    void JudgeWinThenEnd();
    void LevelFinish();
    void SetUp() {}
    // JudgeWin for scene bindings (a message carries no answer).
    void JudgeWinCall() { JudgeWin(); }

    static void Describe(Engine::TypeBuilder<LevelStuff>& t);
};
