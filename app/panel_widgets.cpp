/*
 * Builds panel elements in two steps: MakeRect creates a scene object with a placed rectangle,
 * then AddImage or AddText attaches a graphic to that rectangle's object. The returned pointers
 * let callers adjust the result further or use a rectangle as the parent of the next.
 */
#include "app/panel_widgets.h"

#include "game/core/gp_localize_mgr.h"
#include "engine/core/scene_object.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/core/links/screen_links.h"

namespace App {

using Engine::Color;
using Engine::Vector2;

Engine::RectTransform* MakeRect(const std::string& name, Engine::Transform* parent, Vector2 anchorMin,
                                Vector2 anchorMax, Vector2 size, Vector2 pos, Vector2 pivot) {
    Engine::SceneObject* o = Engine::SceneObject::CreateWith<Engine::RectTransform>(name, parent);
    // The cast holds because CreateWith was asked for a RectTransform as the object's transform.
    auto* rt = static_cast<Engine::RectTransform*>(o->transform());
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetPivot(pivot);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return rt;
}

Engine::Image* AddImage(Engine::RectTransform* rt, const char* sprite, bool sliced, bool hits) {
    auto* img = rt->sceneObject()->Add<Engine::Image>();
    if (sprite) {
        // A sprite that fails to load leaves the image without one; the type and hit setting still
        // apply.
        if (auto s = ScreenLinks::LoadSprite("Common", sprite)) img->SetSprite(s);
        if (sliced) img->SetType(Engine::Image::Type::Sliced);
    }
    img->SetRaycastTarget(hits);
    return img;
}

Engine::Text* AddText(Engine::RectTransform* rt, const std::string& text, int size, Color color,
                      Engine::TextAnchor anchor) {
    auto* t = rt->sceneObject()->Add<Engine::Text>();
    // Without a language table, the text keeps the component's own font.
    if (auto* lang = GPLocalizeMgr::Ins()) t->SetFont(lang->CurFont());
    t->SetFontSize(size);
    t->SetColor(color);
    t->SetAlignment(anchor);
    t->SetResizeTextForBestFit(true);
    t->SetRaycastTarget(false);
    t->SetText(text);
    return t;
}

}  // namespace App
