/*
 * Holds a drawable's colour, material, cached mesh and tint fade. The mesh is rebuilt inside
 * mesh(), through OnPopulateMesh, when it was marked dirty or the rect changed. Fades run apart
 * from that: CrossFadeColor records both ends and registers with UISystem, and TickFade then moves
 * the tint without touching the mesh.
 */
#include "engine/ui/graphic.h"

#include "engine/core/scene_object.h"
#include "engine/render/material.h"
#include "engine/ui/canvas.h"
#include "engine/ui/component_cast.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace Engine {

Graphic::Graphic() = default;
Graphic::~Graphic() = default;

void Graphic::SetColor(Color c) {
    color_ = c;
}

void Graphic::SetMaterial(std::shared_ptr<Material> m) {
    material_ = std::move(m);
    SetVerticesDirty();
}

std::shared_ptr<Material> Graphic::baseMaterial() const {
    return material_ ? material_ : Material::DefaultUI();
}

std::shared_ptr<Material> Graphic::materialForRendering() {
    return material_;
}

RectTransform* Graphic::rectTransform() const {
    return ComponentCast<RectTransform>(transform());
}

Canvas* Graphic::canvas() const {
    return Canvas::NearestTo(sceneObject());
}

Color Graphic::tint() const {
    return tint_;
}

void Graphic::SetTint(Color c) {
    tint_ = c;
    // Ends a running fade, which would otherwise overwrite this tint on the next tick.
    fadeRemaining_ = 0;
}

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha) {
    if (!useAlpha) target.a = tint_.a;
    // Jumping straight to the target also keeps fadeDuration_ above zero for the division in
    // TickFade.
    if (duration <= 0 || !isActiveAndEnabled()) {
        SetTint(target);
        return;
    }
    // Starts from the tint as it is now, so interrupting a fade causes no jump.
    fadeFrom_ = tint_;
    fadeTo_ = target;
    fadeDuration_ = fadeRemaining_ = duration;
    fadeUnscaled_ = ignoreTimeScale;
    UISystem::Current().AddFading(this);
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    Color c = tint_;
    c.a = alpha;
    CrossFadeColor(c, duration, ignoreTimeScale, true);
}

void Graphic::TickFade(float scaledDelta, float unscaledDelta) {
    if (fadeRemaining_ <= 0) return;
    fadeRemaining_ -= fadeUnscaled_ ? unscaledDelta : scaledDelta;
    if (fadeRemaining_ <= 0) {
        fadeRemaining_ = 0;
        tint_ = fadeTo_;
        return;
    }
    // With duration 0.5 and 0.1 remaining, the tint is 0.8 of the way.
    tint_ = Color::Lerp(fadeFrom_, fadeTo_, 1 - fadeRemaining_ / fadeDuration_);
}

bool Graphic::Raycast(Vector2, Camera*) {
    return true;
}

void Graphic::SetVerticesDirty() {
    meshDirty_ = true;
}
void Graphic::SetLayoutDirty() {}
void Graphic::SetAllDirty() {
    SetVerticesDirty();
    SetLayoutDirty();
}

const UIMesh& Graphic::mesh() {
    RectTransform* rt = rectTransform();
    Rect r = rt ? rt->rect() : Rect{};
    // Position counts as well as size, because the vertices hold the rect's coordinates.
    if (!(r == meshRect_)) {
        bool sizeChanged = r.width != meshRect_.width || r.height != meshRect_.height;
        meshRect_ = r;
        meshDirty_ = true;
        if (sizeChanged) OnRectSizeChanged();
    }
    if (meshDirty_) {
        // Cleared before populating, so a dirty mark set during OnPopulateMesh lasts until the
        // next call.
        meshDirty_ = false;
        mesh_.Clear();
        OnPopulateMesh(mesh_);
        ++meshVersion_;
    }
    return mesh_;
}

void Graphic::OnPopulateMesh(UIMesh& m) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    m.AddQuad(rt->rect(), Rect{0, 0, 1, 1});
}

void Graphic::OnEnable() {
    SetAllDirty();
}
void Graphic::OnDisable() {}

}  // namespace Engine
