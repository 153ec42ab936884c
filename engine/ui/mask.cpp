/*
 * Looks up the graphic and rectangle on a mask's own object; a mask counts as enabled only while
 * it is active and has both, with the graphic itself enabled.
 */
#include "engine/ui/mask.h"

#include "engine/core/scene_object.h"
#include "engine/ui/component_cast.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace Engine {

Graphic* Mask::graphic() const {
    return sceneObject() ? sceneObject()->Get<Graphic>() : nullptr;
}
RectTransform* Mask::rectTransform() const {
    return ComponentCast<RectTransform>(transform());
}

bool Mask::MaskEnabled() const {
    Graphic* g = graphic();
    return isActiveAndEnabled() && g && g->enabled() && rectTransform();
}

RectTransform* RectMask2D::rectTransform() const {
    return ComponentCast<RectTransform>(transform());
}

}  // namespace Engine
