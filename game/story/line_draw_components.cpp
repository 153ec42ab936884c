/*
 * Turns a held pointer into a stroke of evenly spaced points, builds a collider outline from it,
 * and decides the puzzle by a ball drop or by the area covered. A press arms the panel's state,
 * each held frame lays the points that have come due and rebuilds the outline, and the release
 * sends a message up the hierarchy. JQV_Dop answers that message by releasing the ball, then waits
 * for a contact or, if retries are set, for a miss that brings drawing back. LevelStuff instead
 * reads the stored points through the panel singleton and compares areas. Presses are ignored
 * until StartPaint has run, and LevelStuff's Start must find the panel before a judgement can
 * count any area.
 */
#include "game/story/line_draw_components.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/skeleton_graphic.h"
#include "engine/core/log.h"
#include "engine/core/messages.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/physics/colliders2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/component_cast.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/core/fun.h"
#include "game/core/jqv_relays.h"
#include "game/story/gamming_ui.h"

ENGINE_COMPONENT(PaintPanel, "PaintPanel")
ENGINE_COMPONENT(JQV_Dop, "JQV_Dop")
ENGINE_COMPONENT(JQV_LevelStart, "JQV_LevelStart")
ENGINE_COMPONENT(JQV_LevelStartBrain, "JQV_LevelStartBrain")
ENGINE_COMPONENT(LevelStuff, "LevelStuff")

ENGINE_ON_LOAD {
    // Messages are matched by these names, so each must equal the string its sender uses. The
    // panel's constant serves both here and in OnPointerUp, which keeps those two in step.
    Engine::MessageTable::Register(PaintPanel::kDrawFinish, &JQV_Dop::DrawFinish);
    Engine::MessageTable::Register(Collider2DCallBack::kMessage, &JQV_Dop::TriggerEnter2D);
    Engine::MessageTable::Register("StartPaint", &PaintPanel::StartPaint);
    Engine::MessageTable::Register("JudgeWin", &LevelStuff::JudgeWinCall);
    Engine::MessageTable::Register("JudgeWinThenEnd", &LevelStuff::JudgeWinThenEnd);
    Engine::MessageTable::Register("LevelFinish", &LevelStuff::LevelFinish);
}

namespace {

constexpr const char* kModule = "Story";
// Path lengths are float sums: a move of exactly paintDis must not lay an extra point because
// of the last bit of rounding.
constexpr float kLengthTolerance = 1e-4f;
// Covered and needed areas are float products and sums; within this share they count as equal.
constexpr float kAreaTolerance = 1e-6f;

// The margin is relative to the spacing, which must be positive. With spacing 0.2 it is 0.00002: a
// length of 0.20001 is not yet beyond, 0.2001 is.
bool Beyond(float length, float spacing) {
    return length - spacing > spacing * kLengthTolerance;
}

}  // namespace

// ---- PaintPanel ----

void PaintPanel::Describe(Engine::TypeBuilder<PaintPanel>& t) {
    t.Base<Engine::Behaviour>().Field("line", &PaintPanel::line).Field("paintDis", &PaintPanel::paintDis);
}

// The outline goes to the collider on the line's own object. With no line set, polygonCollider
// stays empty and CreateColliderLine has nowhere to put its path.
void PaintPanel::Awake() {
    ZuSingleMono<PaintPanel>::Awake();
    if (Engine::LineRenderer* l = line.Get())
        polygonCollider = l->sceneObject()->Get<Engine::PolygonCollider2D>();
}

// Every length test and division by the spacing takes its value from here. NaN fails the first
// comparison and infinity the second. The field itself is overwritten, so the warning appears once
// per bad value and not every frame.
float PaintPanel::Spacing() {
    if (paintDis > 0 && std::isfinite(paintDis)) return paintDis;
    Engine::Log::Warning(kModule,
                         Engine::Log::Cat("PaintPanel '", objectName(), "': paintDis ", paintDis,
                                          " would lay points forever; ", kDefaultPaintDis, " is used"));
    paintDis = kDefaultPaintDis;
    return paintDis;
}

std::optional<Engine::Vector3> PaintPanel::PointerWorldPoint() {
    Engine::Camera* camera = Engine::Camera::main();
    if (!camera) return std::nullopt;
    Engine::Vector3 screen = Engine::Input::mousePosition();
    // The conversion needs the depth from the camera to the plane z = 0: a camera at z = -10 gives
    // 10.
    screen.z = -camera->transform()->localPosition().z;
    return camera->ScreenToWorldPoint(screen);
}

std::optional<Engine::Rect> PaintPanel::WorldRect() const {
    Engine::SceneObject* self = sceneObject();
    Engine::Camera* camera = Engine::Camera::main();
    auto* rect = self ? Engine::ComponentCast<Engine::RectTransform>(transform()) : nullptr;
    if (!rect || !camera) return std::nullopt;
    // Through the screen, as the pointer is read: right for a panel on an overlay canvas as well
    // as on one the camera sees.
    const Engine::Rect screen = Engine::UISystem::ScreenRectOf(rect, Engine::Canvas::NearestTo(self));
    // This must be the same depth PointerWorldPoint uses, or the rectangle and the pointer would
    // lie on different planes and could not be compared.
    const float depth = -camera->transform()->localPosition().z;
    const Engine::Vector3 a = camera->ScreenToWorldPoint({screen.xMin(), screen.yMin(), depth});
    const Engine::Vector3 b = camera->ScreenToWorldPoint({screen.xMax(), screen.yMax(), depth});
    // The corners are sorted per axis, so the rectangle is valid whichever way the camera's
    // conversion orients them.
    return Engine::Rect::MinMax(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                                std::max(a.y, b.y));
}

Engine::Vector3 PaintPanel::KeptOnPanel(Engine::Vector3 p) const {
    // With no rectangle to hold the point to, it passes through unchanged and the stroke is
    // unbounded.
    std::optional<Engine::Rect> area = WorldRect();
    if (!area) return p;
    // The stroke's centre stays half its width inside, so its band ends at the panel's edge.
    const Engine::LineRenderer* l = line.Get();
    // The wider end counts, so a tapering line stays inside along its whole length. On a panel
    // from x = 0 to 4 with a width of 0.5 and multiplier 1, half is 0.25 and a pointer at x = 5 is
    // held at 3.75.
    const float half = l ? std::max(l->startWidth(), l->endWidth()) * l->widthMultiplier() / 2 : 0;
    auto keep = [half](float v, float lo, float hi) {
        lo += half;
        hi -= half;
        // std::clamp requires lo <= hi, so the crossed case has to leave first. A panel from 0 to
        // 1 with half = 0.75 gives lo = 0.75 and hi = 0.25, hence 0.5.
        if (lo > hi) return (lo + hi) / 2;  // a panel narrower than the stroke: its middle
        return std::clamp(v, lo, hi);       // a point inside comes back exactly as it was
    };
    p.x = keep(p.x, area->xMin(), area->xMax());
    p.y = keep(p.y, area->yMin(), area->yMax());
    return p;
}

void PaintPanel::OnPointerDown(Engine::PointerEventData&) {
    if (!painting) return;
    std::optional<Engine::Vector3> p = PointerWorldPoint();
    if (!p) {
        Engine::Log::Warning(kModule, "PaintPanel: no main camera, the press draws nothing");
        return;
    }
    *p = KeptOnPanel(*p);
    // The mitred corners of a sharp turn reach past the centre's half width: the clip holds them.
    if (Engine::LineRenderer* l = line.Get()) l->SetClipRect(WorldRect());
    // Update needs this flag and both positions. The old points are left alone here, so a tap
    // without movement keeps the previous stroke on show.
    PointerDowning = true;
    deltaDisSum = 0;
    lastPos = p;
    lastPaintPos = p;
}

void PaintPanel::Update() {
    if (!painting || !PointerDowning || !lastPaintPos || !lastPos) return;
    std::optional<Engine::Vector3> now = PointerWorldPoint();
    if (!now) return;
    const float spacing = Spacing();
    // A finger that leaves the panel drags the stroke along its edge: nothing is drawn past it.
    const Engine::Vector3 c = KeptOnPanel(*now);
    const Engine::Vector3 from = *lastPos;
    const float d = Engine::Vector3::Distance(from, c);
    // The length is summed along the pointer's path, frame by frame, so a curve is measured by its
    // travel and not by the straight distance from the last point.
    deltaDisSum += d;
    if (Beyond(deltaDisSum, spacing)) {
        if (!drawing) {
            // The stroke begins only once the pointer has really moved, where it is then.
            drawing = true;
            drawPoints.clear();
            if (Engine::LineRenderer* l = line.Get()) l->SetPositionCount(0);
            PaintOnePoint(c);
            deltaDisSum = 0;
        } else {
            // Removes one spacing and keeps the overshoot. With spacing 0.2, 0.15 carried over and
            // a move of 0.1, the sum is 0.25 and 0.05 is left.
            deltaDisSum -= spacing;
            // Finds where on this frame's move the length reached the spacing: in that example
            // (0.1 - 0.05) / 0.1 = 0.5, halfway. The guard avoids dividing by zero when the
            // pointer stood still, and the clamp holds rounding inside the move.
            const float t = d > 0 ? std::clamp((d - deltaDisSum) / d, 0.0f, 1.0f) : 1.0f;
            PaintOnePoint(from + (c - from) * t);
            // The carried length is at most about one spacing, so a move no longer than that can
            // owe just the point laid above. A longer one may owe more: a move of 0.5 after 0.15
            // lays a point 0.05 along, then PaintPoints adds two and returns about 0.05.
            if (Beyond(d, spacing))
                if (std::optional<float> left = PaintPoints(c)) deltaDisSum = *left;
        }
    }
    // PaintOnePoint moved lastPos back to the laid point. It must end at the pointer, or the next
    // frame would measure again the stretch already held in deltaDisSum.
    lastPos = c;
    CreateColliderLine();
}

void PaintPanel::OnPointerUp(Engine::PointerEventData&) {
    if (!painting) return;
    // A press that never travelled past the spacing began no stroke, so it ends silently and
    // releases no ball. painting stays true, and the next press can draw again.
    if (drawing)
        if (Engine::SceneObject* o = sceneObject()) o->SendMessageUpwards(kDrawFinish);
    lastPaintPos.reset();
    lastPos.reset();
    drawing = false;
    PointerDowning = false;
    deltaDisSum = 0;
}

void PaintPanel::OnDisable() {
    // Update returns when this is empty, so a press still held when the panel is disabled lays no
    // more points after it is enabled again; a new press has to set it.
    lastPaintPos.reset();
}

void PaintPanel::PaintOnePoint(Engine::Vector3 p) {
    // Two consumers depend on the doubling: GetColliderPath for the shape of the outline, and
    // LevelStuff::JudgeWin, which counts both copies. Storing a point once would change the
    // collider and halve the covered area.
    drawPoints.push_back(p);
    drawPoints.push_back(p);
    if (Engine::LineRenderer* l = line.Get()) l->SetPositions(drawPoints);
    lastPaintPos = p;
    lastPos = p;
}

std::optional<float> PaintPanel::PaintPoints(Engine::Vector3 c) {
    if (!lastPaintPos) {
        Engine::Log::Warning(kModule, "no lastPaintPos");
        return std::nullopt;
    }
    const float spacing = Spacing();
    float dist = Engine::Vector3::Distance(*lastPaintPos, c);
    while (Beyond(dist, spacing)) {
        const Engine::Vector3 from = *lastPaintPos;
        const float s = std::clamp(spacing / dist, 0.0f, 1.0f);
        PaintOnePoint(from + (c - from) * s);
        // Measured afresh from the point just laid, so the distance shrinks by one spacing a turn
        // and the loop ends.
        dist = Engine::Vector3::Distance(*lastPaintPos, c);
    }
    return dist;
}

// For the stored points (0,0), (0,0), (2,0), (2,0) and a width of 0.5, the middle pair has normal
// (0,1). It gives (0,-0.25) on the right and (0,0.25) on the left, while the equal pairs give the
// points themselves: a triangle with its tip at (2,0). Fewer than two points give an empty
// outline.
std::vector<Engine::Vector2> PaintPanel::GetColliderPath(const std::vector<Engine::Vector3>& points) {
    pointList2.clear();
    for (const Engine::Vector3& p : points) pointList2.push_back({p.x, p.y});
    const float h = colliderWidth / 2;
    // Built as the right-hand side (reversed) followed by the left-hand side.
    std::vector<Engine::Vector2> right, left;
    const size_t n = pointList2.size();
    // Written as i + 1 < n because n - 1 would wrap around for an empty list, size_t being
    // unsigned.
    for (size_t i = 0; i + 1 < n; ++i) {
        const Engine::Vector2 a = pointList2[i], b = pointList2[i + 1];
        const Engine::Vector2 delta = a - b;
        // (dx, dy, 0) x (0, 0, 1) = (dy, -dx, 0); a zero-length pair gives no normal.
        const Engine::Vector2 normal = Engine::Vector2{delta.y, -delta.x}.Normalized();
        right.push_back(a - normal * h);
        left.push_back(a + normal * h);
        // Each pair adds just its first point, so the last pair must add its end too; n points
        // then give 2n corners.
        if (i + 2 == n) {
            right.push_back(b - normal * h);
            left.push_back(b + normal * h);
        }
    }
    // Running back along one side and forward along the other makes a single loop around the
    // stroke.
    std::vector<Engine::Vector2> outline(right.rbegin(), right.rend());
    outline.insert(outline.end(), left.begin(), left.end());
    return outline;
}

// The width is read anew on each call, before GetColliderPath uses it. With drawPoints empty the
// path becomes empty as well, which is how Retry removes the old shape.
void PaintPanel::CreateColliderLine() {
    Engine::LineRenderer* l = line.Get();
    colliderWidth = l ? l->startWidth() : 0;
    std::vector<Engine::Vector2> outline = GetColliderPath(drawPoints);
    if (Engine::PolygonCollider2D* c = polygonCollider.Get()) c->SetPath(0, std::move(outline));
}

// ---- JQV_Dop ----

void JQV_Dop::Describe(Engine::TypeBuilder<JQV_Dop>& t) {
    t.Base<JQV_Tap>()
        .Field("drawOne", &JQV_Dop::drawOne)
        .Field("paintPanel", &JQV_Dop::paintPanel)
        .Field("ballRigidbody", &JQV_Dop::ballRigidbody)
        .Field("brokenBall", &JQV_Dop::brokenBall)
        .Field("skeleton", &JQV_Dop::skeleton)
        .Field("toturial", &JQV_Dop::toturial)
        .Field("countingDown", &JQV_Dop::countingDown)
        .Field("coutedShow", &JQV_Dop::coutedShow)
        .Field("coutedHide", &JQV_Dop::coutedHide)
        .Field("retrySeconds", &JQV_Dop::retrySeconds)
        .Field("retryMsg", &JQV_Dop::retryMsg);
}

void JQV_Dop::JQV_Start() {
    JQV_Base::JQV_Start();
    if (PaintPanel* panel = paintPanel.Get()) panel->StartPaint();
    if (Engine::SceneObject* self = sceneObject())
        if (JQV_LevelStartBrain* brain = self->GetInParent<JQV_LevelStartBrain>())
            toFindImg = brain->toFindImg;
}

void JQV_Dop::OnTapCallBack(Engine::SceneObject* obj) {
    // A tap on the ball, broken or not, changes nothing beyond the step's own Tap components.
    JQV_Base::OnTapCallBack(obj);
}

void JQV_Dop::StartSimRig() {
    Engine::Rigidbody2D* ball = ballRigidbody.Get();
    if (!ball) return;
    ball->SetSimulated(true);
    ball->SetVelocity({0, -kDropSpeed});
}

void JQV_Dop::DrawFinish() {
    // Further strokes may be drawn while the ball is out; they must not release it again or
    // overwrite the recorded start pose. Retry clears the flag.
    if (drawFinish) return;
    Fun::Log("draw finish", this);
    OnCall(sceneObject());
    if (Engine::SkeletonGraphic* tutorial = toturial.Get()) tutorial->sceneObject()->SetActive(false);
    if (Engine::Rigidbody2D* ball = ballRigidbody.Get()) {
        // Recorded before StartSimRig sets the ball moving, since Retry puts it back to exactly
        // this pose.
        ballStart_ = ball->transform()->position();
        ballStartRotation_ = ball->transform()->rotation();
        if (retrySeconds > 0 && !hit) StartRoutine(WatchForMiss());
    }
    StartSimRig();
    drawFinish = true;
    PaintPanel* panel = paintPanel.Get();
    if (!panel) return;
    if (Engine::LineRenderer* l = panel->line.Get())
        if (auto* body = l->sceneObject()->Get<Engine::Rigidbody2D>()) body->SetSimulated(true);
    if (drawOne) panel->sceneObject()->SetActive(false);
}

void JQV_Dop::TriggerEnter2D(Engine::Ref<Engine::Collider2D> collision) {
    if (hit) return;
    Fun::Log("hit", this);
    // Set ahead of the reactions: it turns away later contacts, ends WatchForMiss and makes Retry
    // do nothing, so a solved drop cannot be undone.
    hit = true;
    OnRight();
    if (Engine::SkeletonGraphic* s = skeleton.Get()) s->SetTimeScale(0);
    if (Engine::Collider2D* c = collision.Get()) {
        Engine::SceneObject* other = c->sceneObject();
        if (auto* image = other->Get<Engine::Image>())
            if (Engine::Image* broken = brokenBall.Get()) image->SetSprite(broken->sprite());
        c->SetSharedMaterial(std::nullopt);
        c->SetEnabled(false);
        // Destroying waits for the end of the frame: the physics step that raised this contact
        // is long over by then.
        if (auto* relay = other->Get<TapCallBack>()) Engine::SceneObject::Destroy(relay);
        if (auto* relay = other->Get<Tap2CallBack>()) Engine::SceneObject::Destroy(relay);
    }
    if (Engine::Rigidbody2D* ball = ballRigidbody.Get()) ball->SetSimulated(false);
}

namespace {
// What the player is to do after a failed try stays on the task line until the stage moves on.
void SayOnTaskLine(const std::string& msg) {
    // An empty message leaves the current task text as it is.
    if (msg.empty()) return;
    if (GammingUI* hud = GammingUI::Ins()) {
        hud->SetTaskMsg(msg);
        hud->ShowTask();
    }
}
}  // namespace

// Two clocks run side by side: one for lying still, one for the whole time since release. With
// retrySeconds = 2, a ball at rest is retried after 2 seconds, and one that keeps rolling after
// 12. The routine ends after one Retry; the next DrawFinish starts a new one.
Engine::Routine JQV_Dop::WatchForMiss() {
    float still = 0, falling = 0;
    while (!hit) {
        co_await Engine::Wait::Frame();
        Engine::Rigidbody2D* ball = ballRigidbody.Get();
        // Checked again after the wait, because a contact may have arrived or the ball may have
        // gone during that frame.
        if (!ball || hit) co_return;
        const float dt = static_cast<float>(Engine::Time::deltaTime());
        falling += dt;
        // Any frame at or above kStillSpeed restarts this clock, so a short pause at the top of a
        // bounce does not add up to a miss.
        still = ball->velocity().Magnitude() < kStillSpeed ? still + dt : 0;
        if (still >= retrySeconds || falling >= 2 * kMissSeconds) {
            Retry();
            co_return;
        }
    }
}

// Relies on the pose DrawFinish recorded, so it belongs after a release.
void JQV_Dop::Retry() {
    if (hit) return;
    if (Engine::Rigidbody2D* ball = ballRigidbody.Get()) {
        ball->SetSimulated(false);
        ball->SetVelocity({0, 0});
        // StartSimRig sets the linear velocity alone, so spin left over from this fall would carry
        // into the next drop.
        ball->SetAngularVelocity(0);
        ball->transform()->SetPosition(ballStart_);
        ball->transform()->SetRotation(ballStartRotation_);
    }
    if (PaintPanel* panel = paintPanel.Get()) {
        // Must come before CreateColliderLine below, which builds the outline from these points.
        panel->drawPoints.clear();
        if (Engine::LineRenderer* l = panel->line.Get()) {
            l->SetPositions({});
            if (auto* body = l->sceneObject()->Get<Engine::Rigidbody2D>()) body->SetSimulated(false);
        }
        panel->CreateColliderLine();
        // Undoes the deactivation that drawOne causes in DrawFinish; without it the player would
        // have no panel to draw on.
        panel->sceneObject()->SetActive(true);
        panel->StartPaint();
    }
    // While this is set DrawFinish returns at once, and the next stroke would drop nothing.
    drawFinish = false;
    Fun::Log("drop missed: draw again", this);
    SayOnTaskLine(retryMsg);
}

// ---- JQV_LevelStart, JQV_LevelStartBrain ----

void JQV_LevelStart::Describe(Engine::TypeBuilder<JQV_LevelStart>& t) {
    t.Base<JQV_Base>();
}

void JQV_LevelStart::Start() {
    JQV_Base::Start();
    JQV_Start();  // a step already running (autoStart) is not restarted
}

void JQV_LevelStart::JQV_End() {
    JQV_Base::JQV_End();
    Fun::Log("win!", this);
}

void JQV_LevelStartBrain::Describe(Engine::TypeBuilder<JQV_LevelStartBrain>& t) {
    t.Base<JQV_LevelStart>()
        .Field("toFindImg", &JQV_LevelStartBrain::toFindImg)
        .Field("toHide", &JQV_LevelStartBrain::toHide);
}

// The base handles the tap first, then the picture is switched off. An object without an Image
// keeps taking taps.
void JQV_LevelStartBrain::OnTapCallBack(Engine::SceneObject* obj) {
    JQV_Base::OnTapCallBack(obj);
    // A picture answers once: the Tap components showed the reaction.
    if (obj)
        if (auto* image = obj->Get<Engine::Image>()) image->SetRaycastTarget(false);
}

// ---- LevelStuff ----

void LevelStuff::Describe(Engine::TypeBuilder<LevelStuff>& t) {
    t.Base<Engine::Behaviour>()
        .Field("areaPercent", &LevelStuff::areaPercent)
        .Field("drawCollider", &LevelStuff::drawCollider)
        .Field("sp1", &LevelStuff::sp1)
        .Field("sp2", &LevelStuff::sp2)
        .Field("passStep", &LevelStuff::passStep)
        .Field("retryMsg", &LevelStuff::retryMsg);
}

void LevelStuff::JudgeWinThenEnd() {
    if (JudgeWin()) {
        if (JQV_Base* step = passStep.Get()) step->JQV_End();
        return;
    }
    // JudgeWin answers false both for a stroke that falls short and for a level already won. This
    // test tells them apart, so a second press of the button neither ends passStep twice nor asks
    // for another try.
    if (win) return;  // judged and passed before: nothing is left to wipe
    Fun::Log("not enough wiped yet", this);
    SayOnTaskLine(retryMsg);
}

// The panel's spacing and line are copied once, so later changes to them do not reach unitArea.
// Without a panel or a line unitArea is 0, and no number of points adds any covered area.
void LevelStuff::Start() {
    if (PaintPanel* panel = PaintPanel::Ins()) {
        paintDis = panel->paintDis;
        line = panel->line;
    } else {
        Engine::Log::Warning(kModule, Engine::Log::Cat("LevelStuff '", objectName(), "': no drawing panel"));
    }
    const float width = line ? line->startWidth() : 0;
    unitArea = width * paintDis;
    if (Engine::BoxCollider2D* box = drawCollider.Get()) drawColliderArea = box->size().x * box->size().y;
    if (Engine::SpriteRenderer* s = sp1.Get()) s->SetColor(Engine::Color::white());
    // Zero alpha hides sp2 while its object stays active; LevelFinish swaps the two sprites the
    // same way.
    if (Engine::SpriteRenderer* s = sp2.Get()) s->SetColor(Engine::Color(1, 1, 1, 0));
}

bool LevelStuff::JudgeWin() {
    if (win) return false;
    PaintPanel* panel = PaintPanel::Ins();
    Engine::BoxCollider2D* target = drawCollider.Get();
    if (!panel || !target) return false;
    // A stroke touching the forbidden layer fails whatever it covers. If the line or its collider
    // is absent, this test is skipped and the area alone decides.
    if (Engine::LineRenderer* l = line.Get())
        if (auto* stroke = l->sceneObject()->Get<Engine::Collider2D>()) {
            Engine::ContactFilter2D forbidden;
            forbidden.SetLayerMask(kForbiddenLayerMask);
            if (!stroke->OverlapCollider(forbidden).empty()) return false;
        }
    int inside = 0;
    // Points are counted, not distinct ground, so passing over the same spot again adds area
    // again.
    for (const Engine::Vector3& p : panel->drawPoints)
        if (target->OverlapPoint({p.x, p.y})) ++inside;
    const float covered = static_cast<float>(inside) * unitArea;
    const float needed = drawColliderArea * areaPercent;
    // With a width of 0.5 and spacing 0.2, unitArea is 0.1. A 10 by 10 box at 0.07 needs 7: 35
    // laid points, stored as 70, cover exactly 7 and fail, while 36 cover 7.2 and pass.
    if (covered > needed && covered - needed > needed * kAreaTolerance) {
        LevelFinish();
        return true;
    }
    return false;
}

// Also reachable as a message, in which case the level counts as won without any judgement.
// Calling it again changes nothing.
void LevelStuff::LevelFinish() {
    if (Engine::SpriteRenderer* s = sp2.Get()) s->SetColor(Engine::Color::white());
    if (Engine::SpriteRenderer* s = sp1.Get()) s->SetColor(Engine::Color(1, 1, 1, 0));
    win = true;
}
