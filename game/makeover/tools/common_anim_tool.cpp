/*
 * Runs a one-shot drag tool as a chain of tweens and callbacks gated by isReady: the arrival's
 * callback sets it, the first matching contact clears it, and both dragging and contact handling
 * stop while it is false. InitTool has to run first, because it fills the target name, animation
 * and painter that the later steps read. The application and the way out share one sequence, so
 * the receiver is told before the tool starts to leave and before its object is destroyed.
 */
#include "game/makeover/tools/common_anim_tool.h"

#include <any>

#include "engine/anim/sequence.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/serial/component_registry.h"
#include "game/core/jqv_base.h"
#include "game/makeover/drawable_ext.h"
#include "game/makeover/tool_pointer.h"
#include "game/makeover/tools/tool_kit.h"

ENGINE_COMPONENT(CommonAnimTool, "CommonAnimTool")

namespace {

constexpr const char* kModule = "Tools";

// The pointer form of any_cast yields null on a type mismatch instead of throwing, and it matches
// exact types only, so an entry may hold a Ref or a raw SceneObject pointer. A null or short list,
// or another type, gives nullptr.
Engine::SceneObject* ObjectAt(const ToolBase::ToolInfo* info, size_t index) {
    if (!info || index >= info->size()) return nullptr;
    const std::any& value = (*info)[index];
    if (const auto* ref = std::any_cast<Engine::Ref<Engine::SceneObject>>(&value)) return ref->Get();
    if (const auto* raw = std::any_cast<Engine::SceneObject*>(&value)) return *raw;
    return nullptr;
}

}  // namespace

void CommonAnimTool::Describe(Engine::TypeBuilder<CommonAnimTool>& t) {
    t.Base<ToolBase>().Field("animStartPos", &CommonAnimTool::animStartPos);
}

void CommonAnimTool::InitTool(const ToolInfo* info) {
    // No base InitTool: a story tool binds no face layer and is not parked by the controller.
    Engine::SceneObject* target = ObjectAt(info, 0);
    onEndReceiver = ObjectAt(info, 1);
    toolAnimation = sceneObject()->Get<Engine::SkeletonAnimation>();
    drawable = sceneObject()->Get<DrawableExt>();
    if (!target) {
        Engine::Log::Error(kModule, objectName() + " was launched without a target: it is taken down");
        // Returning before MoveIn leaves isReady false, so neither Update nor a contact can act on
        // the tool after this.
        Engine::SceneObject::Destroy(sceneObject());
        return;
    }
    targetName_ = target->name();
    targetLayer = target->Get<Engine::SpriteRenderer>();
    if (DrawableExt* painter = drawable.Get()) {
        if (targetLayer)
            painter->InitPaint(targetLayer.Get());
        else
            Engine::Log::Warning(kModule, objectName() + ": the target '" + targetName_ +
                                              "' has no sprite to paint: nothing is painted");
    }
    target->SetActive(true);
    MoveIn();
}

void CommonAnimTool::MoveIn() {
    transform()->SetPosition(startPos);
    ToolKit::OwnSequence(*this)->Append(ToolKit::OwnMove(*this, nullptr, endPos, 1))->AppendCallback([this] {
        ToolKit::PlayAnimation(toolAnimation.Get(), "open", false);
        isReady = true;
    });
}

void CommonAnimTool::Update() {
    if (!isReady) return;
    if (ToolPointer::Down()) {
        const Engine::Vector3 here = transform()->position();
        const Engine::Vector3 pointer = ToolPointer::WorldPoint(0, here);
        // Keeping the grab distance stops the tool from jumping under the pointer. With the tool
        // at (1, 2) and the press at (1.5, 1.8), offset is (0.5, -0.2); a pointer moved to (3, 3)
        // then puts the tool at (2.5, 3.2).
        offset = {pointer.x - here.x, pointer.y - here.y};
        isDragging = true;
    }
    if (isDragging && ToolPointer::Held()) {
        const Engine::Vector3 here = transform()->position();
        const Engine::Vector3 pointer =
            ToolPointer::WorldPoint(0, here + Engine::Vector3{offset.x, offset.y, 0});
        transform()->SetPosition({pointer.x - offset.x, pointer.y - offset.y, 0});
        if (DrawableExt* painter = drawable.Get()) painter->UpdatePaintByMousePos({0, 0});
    }
    if (isDragging && ToolPointer::Up()) {
        isDragging = false;
        ToolKit::PlayAnimation(toolAnimation.Get(), "idle", true);
    }
}

void CommonAnimTool::OnTriggerEnter2D(Engine::Collider2D* other) {
    TakeContact(other);
}

// Stay matters as well as enter: an overlap that began while the tool was still arriving was
// refused at enter, and is taken here once isReady is set.
void CommonAnimTool::OnTriggerStay2D(Engine::Collider2D* other) {
    TakeContact(other);
}

void CommonAnimTool::TakeContact(Engine::Collider2D* other) {
    if (!other || !isReady || targetName_.empty()) return;
    if (other->sceneObject()->name() != targetName_) return;
    isDragging = false;
    Attach();
}

// Clearing isReady first keeps further stay events from starting a second sequence; nothing sets
// it again afterwards. If "action1" lasts 2 s, it starts at 0.5 s, "action2" and the receiver's
// call come at 2.5 s, and the tool is destroyed at 3.5 s.
void CommonAnimTool::Attach() {
    isReady = false;
    const float length = ToolKit::AnimationDuration(toolAnimation.Get(), "action1");
    Engine::Sequence* seq = ToolKit::OwnSequence(*this);
    seq->Append(ToolKit::OwnMove(*this, nullptr, animStartPos, 0.5f))
        ->AppendCallback([this] { ToolKit::PlayAnimation(toolAnimation.Get(), "action1", false); })
        ->AppendInterval(length)
        ->AppendCallback([this] {
            ToolKit::PlayAnimation(toolAnimation.Get(), "action2", true);
            TellReceiver();
        });
    MoveOut(seq);
}

void CommonAnimTool::MoveOut(Engine::Sequence* seq) {
    if (!seq) return;
    seq->Append(ToolKit::OwnMove(*this, nullptr, startPos, 1))->AppendCallback([this] {
        Engine::SceneObject::Destroy(sceneObject());
    });
}

// A missing receiver or step ends only this call: the way out is already in the sequence, so the
// tool still leaves.
void CommonAnimTool::TellReceiver() {
    Engine::SceneObject* receiver = onEndReceiver.Get();
    JQV_Base* step = receiver ? receiver->Get<JQV_Base>() : nullptr;
    if (!step) {
        Engine::Log::Error(kModule, objectName() + " finished, but " +
                                        (receiver ? "'" + receiver->name() + "' has no puzzle step"
                                                  : std::string("it was given no receiver")));
        return;
    }
    step->OnRight();
}
