/*
 * Lets the player brush the mianmo layer onto the face, then swaps the painted layer for a page to
 * peel. InitTool sets up the layers and starts the arrival; the shared drag code paints until its
 * test passes and calls OnPainted. MoveOut then sends the brush off, and at the end of that move
 * clears the skin layers and calls LoadMianmo, which makes the page and places the hand.
 */
#include "game/makeover/tools/ru_shuang_mian_mo_tool.h"

#include "engine/anim/render_tweens.h"
#include "engine/anim/sequence.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/core/quaternion.h"
#include "engine/io/resources.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/sprite_renderer.h"
#include "engine/serial/component_registry.h"
#include "engine/serial/instantiate.h"
#include "engine/serial/prefab.h"
#include "game/makeover/target_layer.h"
#include "game/makeover/tools/tool_kit.h"

ENGINE_COMPONENT(RuShuangMianMoTool, "RuShuangMianMoTool")

namespace {

// Fades every sprite of `layers` out over a second; each is hidden when its fade is over.
void FadeAway(const TargetLayer::SlotArray& layers) {
    for (const auto& slot : layers) {
        Engine::SpriteRenderer* r = slot.Get();
        if (!r || !r->sceneObject()->activeSelf()) continue;
        // A sprite may be destroyed during its one-second fade, so the callback tests a Ref
        // instead of using the raw pointer.
        Engine::Ref<Engine::SpriteRenderer> ref(r);
        Engine::Tweens::Fade(r, 0, 1)->OnComplete([ref] {
            if (ref) ref->sceneObject()->SetActive(false);
        });
    }
}

}  // namespace

void RuShuangMianMoTool::Describe(Engine::TypeBuilder<RuShuangMianMoTool>& t) {
    t.Base<OneAreaPaintTool>()
        .Field("offset", &RuShuangMianMoTool::offset)
        .Field("sound", &RuShuangMianMoTool::sound)
        .Field("tutorial", &RuShuangMianMoTool::tutorial)
        .Field("tutorialOffset", &RuShuangMianMoTool::tutorialOffset)
        .Field("tutorialAngle", &RuShuangMianMoTool::tutorialAngle);
}

Engine::SpriteRenderer* RuShuangMianMoTool::PaintLayer() const {
    return layer ? layer->mianmo.Get() : nullptr;
}

void RuShuangMianMoTool::InitTool(const ToolInfo* info) {
    ToolBase::InitTool(info);
    ResetCamera(1.1f, nullptr);
    StartPainting(PaintLayer());
    SetShown(PaintLayer(), true);
    if (layer)
        for (auto& pit : layer->doukeng) SetShown(pit.Get(), true);
    ToolKit::OpenStepHint("ID_131");
    MoveIn();
    // MoveIn only starts the arrival and returns, so the wugou layers show at once, not after the
    // brush is in.
    if (layer)
        for (auto& dirt : layer->wugou) SetShown(dirt.Get(), true);
}

void RuShuangMianMoTool::MoveIn() {
    transform()->SetPosition(startPos);
    ToolKit::OwnSequence(*this)
        ->Append(MoveTool(endPos, 1))
        ->AppendCallback([this] { PlayAnimation("open", false); })
        ->AppendInterval(1)
        ->AppendCallback([this] { isReady = true; });
}

OneAreaPaintTool::DragStyle RuShuangMianMoTool::Style() const {
    DragStyle style;
    style.guidePanel = true;
    style.pressAnimation = "action1";
    style.releaseAnimation = "idle";
    style.keepZ = false;
    return style;
}

void RuShuangMianMoTool::OnPainted() {
    MoveOut();
}

void RuShuangMianMoTool::MoveOut() {
    isReady = false;
    // Drag has already cleared this when a release leads here; MoveOut is public, and a call in
    // mid-drag would otherwise leave it set.
    isDragging = false;
    ToolKit::OwnSequence(*this)->Append(MoveTool(startPos, 1))->AppendCallback([this] {
        if (layer) {
            FadeAway(layer->doukeng);
            FadeAway(layer->wugou);
            FadeAway(layer->doudou);
            SetShown(layer->qianhucha.Get(), false);
        }
        // LoadMianmo reads the painted layer's bounds to place the hand, so the layer is hidden
        // only after it.
        LoadMianmo();
        SetShown(PaintLayer(), false);
    });
}

void RuShuangMianMoTool::LoadMianmo() {
    Engine::Transform* parent = ToolKit::ToolParent();
    std::shared_ptr<Engine::Prefab> prefab = Engine::Resources::Load<Engine::Prefab>(kPageTemplate);
    // A failed load is logged and leaves page as it was; the hint and the hand still follow.
    if (!prefab || !prefab->isValid()) {
        Engine::Log::Error("Tools", std::string("the mask's page has no template ") + kPageTemplate);
    } else if (Engine::SceneObject* made = Engine::Instantiate(*prefab, parent)) {
        page = made;
    }
    ToolKit::OpenStepHint(kPeelHint);
    if (Engine::SceneObject* hand = tutorial.Get()) {
        if (parent) hand->transform()->SetParent(parent, true);
        // The peel starts at the page's free edge: the hand starts there too.
        Engine::Vector3 edge{0, 0, 0};
        if (Engine::SpriteRenderer* mask = PaintLayer()) {
            const Engine::Rect box = mask->bounds();
            // The start point lies 95 % of the way from the centre to the right side. With the
            // centre at (2, 1) and xMax = 6 it is (2 + 4 * 0.95, 1) = (5.8, 1), and the default
            // tutorialOffset puts the hand at (5.8, 0.2, -1). Without a layer the origin is used
            // instead.
            edge = {box.center().x + (box.xMax() - box.center().x) * kEdgeScale, box.center().y, 0};
        }
        hand->transform()->SetPosition(edge + tutorialOffset);
        hand->transform()->SetLocalRotation(Engine::Quaternion::Euler(0, 0, tutorialAngle));
        hand->SetActive(true);
        if (auto* skeleton = hand->Get<Engine::SkeletonAnimation>()) {
            skeleton->SetTimeScale(0.7f);
            ToolKit::PlayAnimation(skeleton, "animation1", true);
        }
    }
}
