#pragma once
// PageCurl: a sheet (a sprite) hinged at its left edge that bends under a drag and turns over
// when let go past a threshold, like the page of a book.
//
// Geometry, in the object's local units: the sheet spans `size` centred on the origin, so the
// hinge is the left edge x = -w/2. A drag takes the right corner nearest to where it began
// (top or bottom) and moves it to the drag point. The fold line is the perpendicular bisector
// of corner and drag point; paper beyond it wraps round a cylinder of radius curlRadius * w and
// lies flat, back side up, past that. The corner cannot be pulled further than w from the hinge.
//
// progress: 0 flat .. 1 turned; the corner's travel to the left over 2 w (0.5 = at the hinge).
// Letting go with progress >= flipThreshold raises onFlip once (the page is turning) and
// settles to 1 (turned: onSettled(true)); below it, settles back to 0 (onSettled(false)).
// Settling moves progress at 1 / settleDuration per second of scaled time, in the Animation
// phase. ResetPage() lays the sheet flat again (a turned page is usually swapped for the next).
//
// Input: with `usePointer`, the primary pointer drives the drag through Camera::main()
// (a press on the right half of the sheet begins; moving drags; release lets go). Tests and
// callers without input use BeginDrag / SetDragPoint / EndDrag with local points.
#include <memory>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/delegate.h"
#include "engine/core/runtime.h"
#include "engine/core/vector.h"
#include "engine/render/quad_batch.h"
#include "engine/render/renderer_component.h"
#include "engine/serial/persistent_call.h"

namespace Engine {

class Sprite;
template <class C>
class TypeBuilder;

// The turning sheet without a component: state, drag rules and its mesh.
class PageCurlSheet {
  public:
    Vector2 size{2, 3};
    float curlRadius = 0.08f;      // fraction of the width; 0 folds flat
    float flipThreshold = 0.5f;    // progress at which a release turns the page
    float settleDuration = 0.35f;  // seconds for a full 0 -> 1 settle
    int columns = 16, rows = 8;    // mesh cells
    Color backTint{0.82f, 0.82f, 0.82f, 1};

    // Starts a drag at `point`; false (nothing happens) when it is not on the sheet's right half
    // or the sheet is settling or turned.
    bool BeginDrag(Vector2 point);
    // Moves the dragged corner; begins a drag from the nearest right corner when none is going.
    void SetDragPoint(Vector2 point);
    // Lets go: returns true when the page turns (the caller raises onFlip).
    bool EndDrag();
    // Settling after a release; returns +1 when it reached turned, -1 back flat, 0 otherwise.
    int Step(float dt);
    void Reset();

    bool dragging() const { return dragging_; }
    bool settling() const { return settling_; }
    bool turned() const { return turned_; }
    float progress() const;
    Vector2 corner() const { return corner_; }
    Vector2 dragPoint() const { return drag_; }

    // Quads in local units: the flat part first, then the curled part (back side). uvRect: the
    // front sprite's texture rect; back cells use backUv mirrored left to right.
    struct Cell {
        Vertex v[4];
        bool back;
    };
    void BuildMesh(const Rect& frontUv, const Rect& backUv, Color color, std::vector<Cell>& out) const;
    // Where a point of the flat sheet lands in the current pose.
    Vector2 Deform(Vector2 p, float* shade = nullptr, bool* back = nullptr) const;

  private:
    Vector2 Clamp(Vector2 point) const;
    void Grab(Vector2 point, Vector2 offset);
    Vector2 corner_{};
    Vector2 drag_{};
    Vector2 grabOffset_{};
    bool dragging_ = false;
    bool settling_ = false;
    bool turned_ = false;
    bool active_ = false;  // corner and drag point mean something
    // settling: the drag point moves from `from` to `to` over `duration` seconds
    Vector2 settleFrom_{}, settleTo_{};
    float settleDuration_ = 0, settleTime_ = 0;
    bool settleTurns_ = false;
};

class PageCurl : public RendererComponent {
  public:
    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> sprite);  // also takes the sprite's size
    const std::shared_ptr<Sprite>& backSprite() const { return backSprite_; }
    void SetBackSprite(std::shared_ptr<Sprite> sprite) { backSprite_ = std::move(sprite); }
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    bool usePointer() const { return usePointer_; }
    void SetUsePointer(bool on) { usePointer_ = on; }

    PageCurlSheet& sheet() { return sheet_; }
    const PageCurlSheet& sheet() const { return sheet_; }
    float progress() const { return sheet_.progress(); }
    bool turned() const { return sheet_.turned(); }

    bool BeginDrag(Vector2 localPoint) { return sheet_.BeginDrag(localPoint); }
    void SetDragPoint(Vector2 localPoint) { sheet_.SetDragPoint(localPoint); }
    void EndDrag();
    void ResetPage() { sheet_.Reset(); }

    MulticastDelegate<void()> onFlip;
    // The same moment for calls written in prefab files ("onFlip"), after the delegates.
    PersistentEvent onFlipCalls;
    MulticastDelegate<void(bool turned)> onSettled;

    void Update() override;
    void Submit(QuadBatch& batch, const Camera& camera) override;
    void OnEnable() override;
    void OnDisable() override;
    // The settle step (the Animation hook calls it).
    void Tick(float dt);

    static void Describe(TypeBuilder<PageCurl>& t);

  private:
    bool PointerLocal(Vector2& out) const;
    std::shared_ptr<Sprite> sprite_;
    std::shared_ptr<Sprite> backSprite_;
    Color color_ = Color::white();
    bool usePointer_ = true;
    PageCurlSheet sheet_;
};

class PageCurls : public RuntimeService {
  public:
    static PageCurls& Of(Runtime& runtime);
    static PageCurls& Current() { return Of(Runtime::Current()); }
    void Add(PageCurl* p);
    void Remove(PageCurl* p);
    void Update(float dt);
    ~PageCurls() override;

  private:
    Runtime* runtime_ = nullptr;
    std::vector<Ref<PageCurl>> curls_;
};

}  // namespace Engine
