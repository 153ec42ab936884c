#include "app/autoplay_layout.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "app/layout_check.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/platform/app.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture2d.h"
#include "game/core/links/screen_links.h"
#include "game/core/screen_type.h"
#include "game/core/ui_mgr.h"
#include "game/makeover/canvas_controller.h"
#include "game/makeover/target_layer.h"
#include "game/screens/capture_ui.h"

namespace AutoplayLayout {
namespace {

constexpr const char* kModule = "Autoplay";

std::set<std::string>& Seen() {
    static std::set<std::string> seen;
    return seen;
}

void Report(const std::vector<App::LayoutCheck::Problem>& problems, const std::string& where) {
    for (const App::LayoutCheck::Problem& p : problems) {
        const std::string line = p.Line();
        if (!Seen().insert(line).second) continue;
        Engine::Log::Error(kModule, line + " (at " + where + ")");
    }
}

// A stage sprite's box in screen pixels, when it shows.
std::optional<Engine::Rect> OnScreen(const Engine::SpriteRenderer* sprite, const Engine::Camera* camera) {
    if (!sprite || !camera || !sprite->enabled() || !sprite->sceneObject()->activeInHierarchy() ||
        !sprite->sprite())
        return std::nullopt;
    const Engine::Rect b = sprite->bounds();
    const Engine::Vector3 lo = camera->WorldToScreenPoint({b.xMin(), b.yMin(), 0});
    const Engine::Vector3 hi = camera->WorldToScreenPoint({b.xMax(), b.yMax(), 0});
    return Engine::Rect{std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::abs(hi.x - lo.x),
                        std::abs(hi.y - lo.y)};
}

// Whether the sprite, drawn over `box` (screen pixels), has solid pixels within `part` of it:
// read from its texture, so the see-through margin of its picture does not count.
bool SolidWithin(const Engine::SpriteRenderer* sprite, const Engine::Rect& box, const Engine::Rect& part) {
    const std::shared_ptr<Engine::Sprite>& picture = sprite ? sprite->sprite() : nullptr;
    const std::shared_ptr<Engine::Texture2D> texture = picture ? picture->texture() : nullptr;
    if (!texture || box.width <= 0 || box.height <= 0) return true;
    const Engine::Rect r = picture->rect();
    auto u = [&](float x) { return std::clamp((x - box.xMin()) / box.width, 0.0f, 1.0f); };
    auto v = [&](float y) { return std::clamp((y - box.yMin()) / box.height, 0.0f, 1.0f); };
    const int x = static_cast<int>(r.x + r.width * u(part.xMin()));
    const int y = static_cast<int>(r.y + r.height * v(part.yMin()));
    const int w = std::max(1, static_cast<int>(r.width * (u(part.xMax()) - u(part.xMin()))));
    const int h = std::max(1, static_cast<int>(r.height * (v(part.yMax()) - v(part.yMin()))));
    const std::vector<Engine::Color> pixels = texture->GetPixels(x, y, w, h);
    if (pixels.empty()) return true;
    int solid = 0;
    for (const Engine::Color& c : pixels) solid += c.a >= 0.5f;
    return solid > static_cast<int>(pixels.size() / 50);  // more than a stray edge
}

bool ScreenOpen(Core::ScreenType type) {
    auto* mgr = Core::Mgrs::UIMgr::Ins();
    auto* screen = mgr ? mgr->GetUI(type) : nullptr;
    return screen && screen->activeSelf();
}

// What the player must see of her at this moment: the area the running step works on, and in
// the photo booth the outfit the photo shows.
void CheckStageInView(const std::string& where) {
    // The loading overlay covers the whole stage on purpose: nothing is being worked on then.
    CanvasController* c = CanvasController::Ins();
    if (!ScreenOpen(Core::ScreenType::LoadingUI))
        if (std::optional<Engine::Rect> area = ScreenLinks::ToolTargetOnScreen()) {
            Report(App::LayoutCheck::CheckClearOf(*area, "step's area"), where);
            // While she is worked on, the player watches her eyes too (a brow, a lash line).
            if (c && c->globalLayer)
                for (const auto& [name, eye] : {std::pair{"right eye", c->globalLayer->yanBaiRight.Get()},
                                                std::pair{"left eye", c->globalLayer->yanBaiLeft.Get()}})
                    if (std::optional<Engine::Rect> r = OnScreen(eye, c->mainCamera.Get()))
                        Report(App::LayoutCheck::CheckClearOf(*r, name), where);
        }
    if (!c || !c->globalLayer || !ScreenOpen(Core::ScreenType::CaptureUI)) return;
    // While the backdrop list is up the player is choosing, not taking the photo: it folds away
    // at the shutter.
    auto* mgr = Core::Mgrs::UIMgr::Ins();
    if (CaptureUI* booth = mgr ? mgr->GetUI<CaptureUI>() : nullptr; booth && !booth->isFoldScrollView) return;
    const Engine::Camera* camera = c->mainCamera.Get();
    std::optional<Engine::Rect> outfit;
    const Engine::SpriteRenderer* worn = nullptr;
    for (const TargetLayer::Slot& slot : c->globalLayer->yifu)
        if (!outfit && (outfit = OnScreen(slot.Get(), camera))) worn = slot.Get();
    if (!outfit && (outfit = OnScreen(c->globalLayer->yifuoriginal.Get(), camera)))
        worn = c->globalLayer->yifuoriginal.Get();
    // The booth's own flash and blur are full-screen and pass; its controls must not.
    if (outfit)
        Report(App::LayoutCheck::CheckClearOf(
                   *outfit, "outfit", {},
                   [worn, box = *outfit](const Engine::Rect& part) { return SolidWithin(worn, box, part); }),
               where);
}

}  // namespace

void Install(Engine::App& app) {
    app.SetOnScreenshot([](const std::string& name) {
        if (name == "final") return;  // the quit frame: screens half torn down
        Report(App::LayoutCheck::CheckCanvases(), name);
        CheckStageInView(name);
    });
}

void ToolAtRest(const std::string& toolName) {
    CanvasController* c = CanvasController::Ins();
    // The tool itself (its box, if it brought one, is on its way out).
    Engine::Transform* tool = c && c->toolParent ? c->toolParent->Find(toolName) : nullptr;
    if (!tool) return;
    const std::string where = toolName + " at rest";
    Report(App::LayoutCheck::CheckInView(tool->sceneObject(), c->mainCamera.Get()), where);
    // The HUD, the strips and their buttons must leave it in sight.
    Report(App::LayoutCheck::CheckRestsInSight(tool->sceneObject(), c->mainCamera.Get()), where);
    if (!c->globalLayer) return;
    const TargetLayer& l = *c->globalLayer;
    const std::pair<const char*, const Engine::SpriteRenderer*> features[] = {
        {"right eye", l.yanBaiRight.Get()}, {"left eye", l.yanBaiLeft.Get()}, {"mouth", l.zuiba.Get()}};
    std::vector<std::pair<std::string, Engine::Rect>> keep;
    for (const auto& [name, sprite] : features)
        if (std::optional<Engine::Rect> r = OnScreen(sprite, c->mainCamera.Get()))
            keep.emplace_back(name, *r);
    Report(App::LayoutCheck::CheckRestsClear(tool->sceneObject(), c->mainCamera.Get(), keep), where);
}

void ToolInSight(const std::string& toolName) {
    CanvasController* c = CanvasController::Ins();
    if (!c || !c->toolParent) return;
    Report(App::LayoutCheck::CheckRestsInSight(c->toolParent->sceneObject(), c->mainCamera.Get()),
           toolName + " at rest");
}

int ProblemCount() {
    return static_cast<int>(Seen().size());
}

}  // namespace AutoplayLayout
