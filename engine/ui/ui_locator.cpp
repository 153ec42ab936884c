// Where input scripts tap: the centre of a UI rect, or of a world object as the main camera
// sees it. Hidden things (inactive, scaled to 0) are not found, so a script waiting for a
// panel waits until it is really shown.
#include <optional>
#include <string_view>

#include "engine/ui/component_cast.h"
#include "engine/core/scene_object.h"
#include "engine/core/static_init.h"
#include "engine/input/input_script.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace Engine {
namespace {

std::optional<Vector2> LocateUI(std::string_view name) {
    if (!Runtime::TryCurrent()) return std::nullopt;
    SceneObject* o = SceneObject::Find(name);
    if (!o) return std::nullopt;
    auto* rt = ComponentCast<RectTransform>(o->transform());
    if (!rt) return std::nullopt;
    Canvas* canvas = Canvas::NearestTo(o);
    if (!canvas || rt->IsFlattened()) return std::nullopt;
    if (UISystem* ui = UISystem::TryCurrent()) ui->UpdateCanvases();
    Vector3 centre = rt->TransformPoint(Vector3(rt->rect().center()));
    return canvas->WorldToScreenPoint(centre);
}

std::optional<Vector2> LocateWorld(std::string_view name) {
    if (!Runtime::TryCurrent()) return std::nullopt;
    SceneObject* o = SceneObject::Find(name);
    if (!o || ComponentCast<RectTransform>(o->transform())) return std::nullopt;
    Camera* cam = Camera::main();
    if (!cam) return std::nullopt;
    return cam->WorldToScreenPoint(o->transform()->position()).xy();
}

}  // namespace

ENGINE_ON_LOAD {
    ScreenLocators::Add("ui.rect", &LocateUI, 0);
    ScreenLocators::Add("world.camera", &LocateWorld, 100);
}

}  // namespace Engine
