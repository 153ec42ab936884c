/*
 * Turns a screen point into a sorted list of 2D collider hits for the event system. The main
 * camera supplies both the world point and the layer filter, and each collider found becomes a hit
 * carrying its sort keys. The sorted results are appended, so entries already in the caller's list
 * stay in front. Registration happens at load time.
 */
#include "engine/ui/physics_raycaster.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/static_init.h"
#include "engine/core/transform.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/renderer_component.h"
#include "engine/ui/event_system.h"

namespace Engine::PhysicsRaycaster {

void Raycast(Vector2 screenPoint, std::vector<RaycastResult>& out) {
    if (!PhysicsWorld::TryCurrent()) return;
    Camera* camera = Camera::main();
    if (!camera) return;
    Vector3 world = camera->ScreenToWorldPoint({screenPoint.x, screenPoint.y, 0});
    float cameraZ = camera->transform()->position().z;
    // A layer must be in both masks to be hit.
    int mask = camera->cullingMask() & Physics2D::DefaultRaycastLayers;

    struct Hit {
        RaycastResult result;
        int layerValue;
        int order;
        size_t rank;  // place in the query's own order (depth, then joining order)
    };
    std::vector<Hit> hits;
    std::vector<Collider2D*> found = Physics2D::OverlapPointAll({world.x, world.y}, mask);
    for (size_t i = 0; i < found.size(); ++i) {
        SceneObject* o = found[i]->sceneObject();
        float z = found[i]->transform()->position().z;
        RendererComponent* renderer = o->Get<RendererComponent>();
        Hit h;
        h.result.gameObject = o;
        h.result.isUI = false;
        h.result.sortingOrder = renderer ? renderer->sortingOrder() : 0;
        // Signed offset along z, not a length: a collider at z 0 seen from a camera at z -10 gets
        // 10.
        h.result.distance = z - cameraZ;
        h.result.worldPosition = {world.x, world.y, z};
        h.result.screenPosition = screenPoint;
        h.result.eventCamera = camera;
        h.layerValue = renderer ? renderer->sortingLayerValue() : 0;
        h.order = h.result.sortingOrder;
        h.rank = i;
        hits.push_back(std::move(h));
    }
    // The layer value decides before the order: layer 1 with order 0 comes ahead of layer 0 with
    // order 50. Rank settles ties, keeping the query's order.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if (a.layerValue != b.layerValue) return a.layerValue > b.layerValue;
        if (a.order != b.order) return a.order > b.order;
        return a.rank < b.rank;
    });
    for (auto& h : hits) out.push_back(std::move(h.result));
}

void Install() {
    EventSystem::SetWorldRaycaster(&Raycast);
}
void Uninstall() {
    EventSystem::SetWorldRaycaster(nullptr);
}

ENGINE_ON_LOAD {
    Install();
}

}  // namespace Engine::PhysicsRaycaster
