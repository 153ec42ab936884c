/*
 * Takes the picture first and touches the scene only when that worked, so a failed Show changes
 * nothing. The image object is built by the first successful Show and reused by later ones; Drop
 * merely hides it and lets go of the texture.
 */
#include "game/screens/veil_still.h"

#include "engine/core/scene_object.h"
#include "engine/render/render_texture.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/makeover/stage_snapshot.h"

bool VeilStill::Show(Engine::Graphic& veil, const char* name) {
    // Drawn right after the veil, before anything else: a veil with children draws them next.
    Engine::Transform* const own = veil.transform();
    Engine::Transform* parent = own->childCount() > 0 ? own : own->parent();
    if (!parent) return false;
    std::shared_ptr<Engine::RenderTexture> still = StageSnapshot::ThroughVeil(veil);
    if (!still) return false;
    if (!image_) {
        auto* object = Engine::SceneObject::CreateWith<Engine::RectTransform>(name, parent);
        auto* rt = static_cast<Engine::RectTransform*>(object->transform());
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({1, 1});
        rt->SetSizeDelta({0, 0});
        rt->SetAnchoredPosition({0, 0});
        image_ = object->Add<Engine::RawImage>();
        // Touches must pass through the picture to what lies beneath it.
        image_->SetRaycastTarget(false);
        image_->SetOpaqueTexels(true);
    }
    // Right above the veil: its first child, or its next sibling wherever it stands among them now.
    Engine::Transform* at = image_->transform();
    // The veil may have gained children or a new parent since the last Show.
    if (at->parent() != parent) at->SetParent(parent, false);
    if (parent == own) {
        at->SetAsFirstSibling();
    } else {
        const int veilIndex = own->GetSiblingIndex();
        // Taking the image out from below the veil shifts the veil down by one. With the image at
        // 1 and the veil at 3, index 3 is right above it; with the image at 5, index 4 is.
        at->SetSiblingIndex(at->GetSiblingIndex() < veilIndex ? veilIndex : veilIndex + 1);
    }
    still_ = std::move(still);
    image_->SetTexture(still_);
    image_->sceneObject()->SetActive(true);
    return true;
}

void VeilStill::Drop() {
    if (image_) {
        image_->SetTexture(nullptr);
        image_->sceneObject()->SetActive(false);
    }
    still_.reset();
}
