/*
 * Lays a peelable page exactly over the character's mask and ends the step when it is turned.
 * Awake copies picture, place and scale from the mask and subscribes to the curl's flip; the flip
 * leads to OnSiMianMoFinish, which reports and clears up.
 */
#include "game/makeover/tools/mian_mo_tool.h"

#include "engine/anim/page_curl.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/serial/component_registry.h"
#include "game/makeover/canvas_controller.h"
#include "game/makeover/target_layer.h"
#include "game/makeover/tools/tool_kit.h"

ENGINE_COMPONENT(MianMoTool, "MianMoTool")

void MianMoTool::Describe(Engine::TypeBuilder<MianMoTool>& t) {
    t.Base<Engine::Behaviour>().Field("pageCurl", &MianMoTool::pageCurl);
}

void MianMoTool::Awake() {
    if (!pageCurl) pageCurl = sceneObject()->Get<Engine::PageCurl>();
    Engine::PageCurl* curl = pageCurl.Get();
    CanvasController* controller = CanvasController::Ins();
    Engine::SpriteRenderer* mask =
        controller && controller->globalLayer ? controller->globalLayer->mianmo.Get() : nullptr;
    // Leaving here also skips the subscription, so a page without a curl or mask picture never
    // finishes the step through a flip.
    if (!curl || !mask || !mask->sprite()) {
        Engine::Log::Error("MianMoTool", "the page has no curl or the character no mask picture");
        return;
    }
    curl->SetSprite(mask->sprite());
    curl->SetBackSprite(mask->sprite());
    curl->sheet().size = mask->sprite()->size() * kPageScale;
    Engine::Vector3 at = mask->transform()->position();
    at.z = 0;
    transform()->SetPosition(at);
    // The page takes the mask's size on screen, whatever its parent's scale.
    const Engine::Vector3 scale = mask->transform()->lossyScale();
    Engine::Vector3 parentScale{1, 1, 1};
    if (Engine::Transform* parent = transform()->parent()) parentScale = parent->lossyScale();
    // Dividing by the parent's scale cancels it: a mask at 1.5 under a parent at 3 gets 0.5
    // locally. A zero parent scale falls back to the mask's own.
    auto ratio = [](float a, float b) { return b != 0 ? a / b : a; };
    transform()->SetLocalScale({ratio(scale.x, parentScale.x), ratio(scale.y, parentScale.y), 1});
    // The listener holds a Ref and checks it, so a flip arriving after the page is gone does
    // nothing.
    Engine::Ref<MianMoTool> self(this);
    curl->onFlip.Add([self] {
        if (MianMoTool* page = self.Get()) page->OnSiMianMoFinish();
    });
}

void MianMoTool::OnSiMianMoFinish() {
    // The flip event may come again (a second release, a replayed call): the step ends once.
    if (finished_) return;
    finished_ = true;
    ToolKit::OnFinishTool("MianMoTool");
    // Counting down keeps the remaining indices valid if a child leaves the list at once.
    if (Engine::Transform* parent = ToolKit::ToolParent())
        for (int i = parent->childCount() - 1; i >= 0; --i)
            Engine::SceneObject::Destroy(parent->GetChild(i)->sceneObject());
    Engine::SceneObject::Destroy(sceneObject());
}
