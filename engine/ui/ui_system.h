#pragma once
// UISystem: the per-runtime registry of canvases and the walks over their trees that the
// event system (hits), the layout pass and the canvas renderer share.
//
// Frame work (hooks added when the service is made, i.e. when the first canvas is enabled):
//   Layout phase  "ui.layout": root canvases are sized from the screen and their scalers, then
//                 layout groups / fitters run (horizontal, then vertical), then cross-fades
//                 advance.
//   Render phase  canvases are drawn by a Renderer pass (see canvas_renderer.h), after cameras.
//
// The walk (BuildFrame) visits each root canvas's tree in draw order: pre-order, components of
// one object before its children, children in sibling order. It skips inactive objects,
// disabled graphics and whole subtrees under a scale of 0. Sub-canvases with overrideSorting
// start a group of their own. Groups are ordered back to front: camera and world canvases
// before overlays, then by sortingOrder, then by the order the canvases were enabled.
#include <memory>
#include <vector>

#include "engine/core/matrix4x4.h"
#include "engine/core/rect.h"
#include "engine/core/runtime.h"
#include "engine/core/vector.h"

namespace Engine {

class Canvas;
class Graphic;
class Mask;
class RectTransform;
class SceneObject;

struct UIClip {
    RectTransform* rect = nullptr;  // the clipping rectangle's transform
    Matrix4x4 world;                // its local-to-world matrix at the walk
    bool scissor = false;           // RectMask2D: clipped by rectangle; Mask: by stencil
    int parent = -1;                // enclosing clip
};

struct UIDrawItem {
    enum class Kind { Graphic, MaskPush, MaskPop };
    Kind kind = Kind::Graphic;
    Graphic* graphic = nullptr;  // the graphic (MaskPush/MaskPop: the mask's graphic)
    float alpha = 1;             // CanvasGroup alpha product
    bool blocksRaycasts = true;
    bool showMaskGraphic = true;  // MaskPush/MaskPop
    int stencilDepth = 0;         // masks around this item (MaskPush: the depth it makes)
    int clip = -1;                // index into UIFrame::clips of the innermost clip, or -1
    Matrix4x4 world;              // the graphic's local-to-world matrix at the walk
};

struct UIDrawGroup {
    Canvas* canvas = nullptr;  // the root canvas or the overriding sub-canvas
    Canvas* rootCanvas = nullptr;
    int sortingOrder = 0;
    bool overlay = true;
    int sequence = 0;               // discovery order (ties)
    std::vector<UIDrawItem> items;  // back to front
};

struct UIFrame {
    std::vector<UIDrawGroup> groups;  // back to front
    std::vector<UIClip> clips;
};

class UISystem final : public RuntimeService {
  public:
    UISystem();
    ~UISystem() override;
    static UISystem& Current();
    static UISystem* TryCurrent();

    void Register(Canvas* c);
    void Unregister(Canvas* c);
    std::vector<Canvas*> canvases() const;

    // The size the canvases fill: the override when set, else the graphics device's drawable
    // size, else 1080 x 1920 (no device yet).
    Vector2 screenSize() const;
    // Logic tests pin the screen whatever device another test started; {0, 0} clears it.
    // (Drawing still uses the device's size, so do not set it where pixels are checked.)
    void SetScreenSizeOverride(Vector2 size) { override_ = size; }

    void BuildFrame(UIFrame& out) const;
    // Sizes every root canvas (scalers, camera placement).
    void UpdateCanvases();
    // Layout groups, fitters and cross-fades: the Layout hook.
    void RunLayout();
    // Immediately re-runs layout on one tree (ScrollRect and grid views use it after moving content).
    void ForceLayout(RectTransform* root);

    // Graphics with a cross-fade running.
    void AddFading(Graphic* g);

    // A screen point on the plane of `canvas` and into `rect`'s local space; false when the
    // point cannot be converted.
    static bool ScreenPointToLocal(const RectTransform* rect, const Canvas* canvas, Vector2 screen,
                                   Vector2& local);
    // Whether the world point lies in `r` placed by `world` (a rect's local-to-world matrix);
    // `hit` gets the point on the rect. Flat, unrotated-out-of-plane rects need no inverse.
    static bool WorldPointInRect(const Matrix4x4& world, const Rect& r, Vector3 point,
                                 Vector3* hit = nullptr);
    // The screen rectangle covered by `rect` (bounding box of its corners).
    static Rect ScreenRectOf(const RectTransform* rect, const Canvas* canvas);

    // Counters of the last canvas draw, for tests and benchmarks.
    struct Stats {
        int drawCalls = 0;
        int quads = 0;
        int graphics = 0;
    };
    Stats lastStats;

  private:
    struct Walk;
    std::vector<Canvas*> canvases_;
    std::vector<uint64_t> canvasSeq_;
    uint64_t nextSeq_ = 0;
    Vector2 override_{0, 0};
    std::vector<Ref<Graphic>> fading_;
};

}  // namespace Engine
