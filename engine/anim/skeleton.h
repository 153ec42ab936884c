#pragma once
// Skeleton: one posed instance of a SkeletonData — bone local values, their skeleton-space
// transforms, slot colours and attachments, the current skin. Animations pose it (see
// skeleton_animation_state.h); components draw it.
//
// Skeleton space is the space of the object that shows the skeleton (x right, y up). Each
// bone's world transform maps a point in the bone's own space into skeleton space:
//   p' = [a b; c d] p + (worldX, worldY)
// and is rebuilt by UpdateWorldTransform from the root down (parents come before children).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/skeleton_data.h"
#include "engine/core/color.h"
#include "engine/core/vector.h"

namespace Engine {

struct Bone {
    const BoneData* data = nullptr;
    int parent = -1;
    // local pose, relative to the parent (degrees for rotation)
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    // skeleton-space transform (UpdateWorldTransform)
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;

    Vector2 LocalToSkeleton(Vector2 p) const {
        return {a * p.x + b * p.y + worldX, c * p.x + d * p.y + worldY};
    }
    Vector2 worldPosition() const { return {worldX, worldY}; }
    float worldRotation() const;  // degrees of the bone's x axis in skeleton space
    const std::string& name() const { return data->name; }
};

struct Slot {
    const SlotData* data = nullptr;
    Color color = Color::white();
    std::string attachmentName;                  // empty: nothing shown
    const AttachmentData* attachment = nullptr;  // from the skin (null when none matches)
    const std::string& name() const { return data->name; }
};

class Skeleton {
  public:
    // `data` must not be null.
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);

    const SkeletonData& data() const { return *data_; }
    const std::shared_ptr<const SkeletonData>& dataPtr() const { return data_; }
    std::vector<Bone>& bones() { return bones_; }
    const std::vector<Bone>& bones() const { return bones_; }
    // In draw order (the data's slot order): the first is drawn first, at the back.
    std::vector<Slot>& slots() { return slots_; }
    const std::vector<Slot>& slots() const { return slots_; }

    Bone* FindBone(std::string_view name);
    Slot* FindSlot(std::string_view name);

    void SetToSetupPose();
    void SetBonesToSetupPose();
    void SetSlotsToSetupPose();
    void UpdateWorldTransform();

    // Attachments are looked up in the current skin, then in "default". An unknown skin name is
    // logged and changes nothing (false). "" goes back to "default" alone.
    bool SetSkin(const std::string& name);
    const std::string& skinName() const { return skinName_; }
    const AttachmentData* GetAttachment(int slot, const std::string& name) const;
    // "" hides the slot. False (logged) for an unknown slot; an attachment the skins do not have
    // is kept by name and draws nothing.
    bool SetAttachment(std::string_view slot, const std::string& attachment);
    void SetSlotAttachment(Slot& slot, const std::string& attachment);

    // Tints every slot (multiplied with the slot colour when drawn).
    Color color = Color::white();

  private:
    std::shared_ptr<const SkeletonData> data_;
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
    const SkinData* skin_ = nullptr;
    std::string skinName_;
};

}  // namespace Engine
