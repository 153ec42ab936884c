/*
 * Computes how far to shift a notice vertically so that it covers no usable control. ControlSpans
 * walks the active objects of the loaded scenes and reduces each control that overlaps the
 * notice's width to a vertical span; Find then tries shifts against those spans. Nothing is kept
 * between calls, so an answer fits only the layout at the time of the call.
 */
#include "game/core/clear_band.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"

namespace ClearBand {

namespace {

// The walk starts at `o` itself, so `top` counts as under `top`; a null `o` gives false.
bool Under(const Engine::SceneObject* o, const Engine::SceneObject* top) {
    for (const Engine::Transform* t = o ? o->transform() : nullptr; t; t = t->parent())
        if (t->sceneObject() == top) return true;
    return false;
}

// The vertical spans (screen pixels) of the controls a player can see and tap now.
std::vector<std::pair<float, float>> ControlSpans(const Engine::Rect& across,
                                                  const Engine::SceneObject* skip) {
    std::vector<std::pair<float, float>> spans;
    Engine::Runtime* runtime = Engine::Runtime::TryCurrent();
    if (!runtime) return spans;
    for (const auto& scene : runtime->scenes().scenes()) {
        if (!scene->isLoaded()) continue;
        for (Engine::SceneObject* root : scene->GetRootObjects()) {
            if (!root->activeInHierarchy()) continue;
            for (Engine::Selectable* s : root->GetAllInChildren<Engine::Selectable>()) {
                if (!s->isActiveAndEnabled() || !s->IsInteractable() ||
                    (skip && Under(s->sceneObject(), skip)))
                    continue;
                auto* rt = dynamic_cast<Engine::RectTransform*>(s->transform());
                const Engine::Canvas* canvas = Engine::Canvas::NearestTo(s->sceneObject());
                if (!rt || !canvas) continue;
                if (canvas->rootCanvas()) canvas = canvas->rootCanvas();
                const Engine::Rect r = rt->rect();
                // The extremes start inverted so that the first corner replaces them. All four
                // corners are measured because two opposite ones would not bound a rotated
                // control.
                float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
                for (Engine::Vector2 c : {r.min(), r.max(), Engine::Vector2{r.xMin(), r.yMax()},
                                          Engine::Vector2{r.xMax(), r.yMin()}}) {
                    const Engine::Vector2 p =
                        canvas->WorldToScreenPoint(rt->TransformPoint(Engine::Vector3(c)));
                    x0 = std::min(x0, p.x);
                    x1 = std::max(x1, p.x);
                    y0 = std::min(y0, p.y);
                    y1 = std::max(y1, p.y);
                }
                if (x1 <= across.xMin() || x0 >= across.xMax()) continue;  // beside the notice
                spans.emplace_back(y0, y1);
            }
        }
    }
    return spans;
}

}  // namespace

float Find(const Engine::Rect& box, float rises, const Engine::SceneObject* skip) {
    Engine::UISystem* ui = Engine::UISystem::TryCurrent();
    if (!ui) return 0;
    const float screenHeight = ui->screenSize().y;
    const std::vector<std::pair<float, float>> spans = ControlSpans(box, skip);
    // The notice sweeps from its box to its box moved up by `rises`.
    auto clear = [&](float by) {
        // The rise only extends the top edge: a box from 100 to 150 with rises 40 and by 10 needs
        // 110 to 200 free. A negative rise counts as 0.
        const float y0 = box.yMin() + by, y1 = box.yMax() + by + std::max(0.0f, rises);
        if (y0 < 0 || y1 > screenHeight) return false;
        // Strict comparisons let the notice touch a control's edge without counting as covering
        // it.
        return std::none_of(spans.begin(), spans.end(),
                            [&](const auto& s) { return s.second > y0 && s.first < y1; });
    };
    // Tried nearest first, a few pixels at a time, up and down the screen.
    const float step = std::max(4.0f, screenHeight / 240);
    for (float d = 0; d <= screenHeight; d += step) {
        if (clear(d)) return d;
        // Up is tried before down, so a tie in distance moves the notice up.
        if (d > 0 && clear(-d)) return -d;
    }
    return 0;
}

}  // namespace ClearBand
