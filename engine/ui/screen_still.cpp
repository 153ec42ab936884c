/*
 * Redraws the screen up to a chosen graphic into a new texture. Through builds a fresh UI frame,
 * cuts it after that graphic, and looks for a full-screen cover in what remains. It then draws the
 * cameras, unless a cover hides them, and the overlays on top.
 */
#include "engine/ui/screen_still.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/graphics_device.h"
#include "engine/render/render_target_scope.h"
#include "engine/render/render_texture.h"
#include "engine/ui/canvas_renderer.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"

namespace Engine::ScreenStill {

namespace {

// Cuts `frame` after `last`: false when it is not among the overlay items.
bool CutAfter(UIFrame& frame, const Graphic& last) {
    for (size_t g = 0; g < frame.groups.size(); ++g) {
        std::vector<UIDrawItem>& items = frame.groups[g].items;
        const auto at = std::find_if(items.begin(), items.end(), [&](const UIDrawItem& item) {
            return item.kind == UIDrawItem::Kind::Graphic && item.graphic == &last;
        });
        if (at == items.end()) continue;
        if (!frame.groups[g].overlay) return false;
        items.erase(at + 1, items.end());
        frame.groups.resize(g + 1);
        return true;
    }
    return false;
}

}  // namespace

std::shared_ptr<RenderTexture> Through(const Graphic& last) {
    GraphicsDevice& device = GraphicsDevice::Instance();
    UISystem* ui = UISystem::TryCurrent();
    if (!device.isInitialised() || !ui || !last.isActiveAndEnabled()) return nullptr;
    UIFrame frame;
    ui->BuildFrame(frame);
    // The cut comes before the cover search, so a cover in front of the graphic cannot hide what
    // the still should show.
    if (!CutAfter(frame, last)) return nullptr;
    const Rect screen(0, 0, static_cast<float>(device.width()), static_cast<float>(device.height()));
    const CanvasRenderer::UICover cover = CanvasRenderer::FindScreenCover(frame, screen);

    // Depth and stencil while drawing (cameras and masks use them), colour only after.
    auto still =
        std::make_shared<RenderTexture>(std::max(1, device.width()), std::max(1, device.height()), 24);
    still->SetName("ScreenStill");
    {
        RenderTargetScope scope(still);
        // Black remains wherever neither a camera nor an overlay draws.
        Graphics::Clear(true, true, Color::black());
        if (!cover.found)
            for (Camera* camera : Camera::allCameras()) {
                if (camera->targetTexture()) continue;
                camera->SetTargetTexture(still);
                // Catching here lets the loop go on to detach the still from this camera and
                // render the others.
                try {
                    camera->Render();
                } catch (const std::exception& e) {
                    Log::Error(
                        "UI", Log::Cat("camera '", camera->objectName(), "' threw into a still: ", e.what()));
                }
                camera->SetTargetTexture(nullptr);
            }
        UISystem::Stats drawn;  // the frame's own counters stay the frame's
        CanvasRenderer::DrawOverlays(frame, cover, screen, drawn);
    }
    // Runs after the inner block, once the scope no longer has the still as its target.
    still->ReleaseDepth();
    return still;
}

}  // namespace Engine::ScreenStill
