/*
 * Holds the live pose of a skeleton whose bones and slots point into shared SkeletonData. Setup
 * values are copied into the local bone fields, and UpdateWorldTransform turns those into world
 * matrices, so it must run again after local values change. Slots remember an attachment by name
 * and resolve it through the current skin, which lets SetSkin swap the look without losing the
 * names.
 */
#include "engine/anim/skeleton.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/mathf.h"

namespace Engine {

float Bone::worldRotation() const {
    // Angle of the bone's transformed x axis (a, c): a = 0 and c = 1 gives 90 degrees.
    return std::atan2(c, a) * Mathf::Rad2Deg;
}

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    // The data pointers stay valid because data_ shares ownership of the skeleton data.
    bones_.resize(data_->bones().size());
    for (size_t i = 0; i < bones_.size(); ++i) {
        bones_[i].data = &data_->bones()[i];
        bones_[i].parent = data_->bones()[i].parent;
    }
    slots_.resize(data_->slots().size());
    for (size_t i = 0; i < slots_.size(); ++i) slots_[i].data = &data_->slots()[i];
    SetToSetupPose();
    UpdateWorldTransform();
}

Bone* Skeleton::FindBone(std::string_view name) {
    int i = data_->FindBone(name);
    return i < 0 ? nullptr : &bones_[i];
}

Slot* Skeleton::FindSlot(std::string_view name) {
    int i = data_->FindSlot(name);
    return i < 0 ? nullptr : &slots_[i];
}

void Skeleton::SetToSetupPose() {
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

void Skeleton::SetBonesToSetupPose() {
    for (auto& b : bones_) {
        b.x = b.data->x;
        b.y = b.data->y;
        b.rotation = b.data->rotation;
        b.scaleX = b.data->scaleX;
        b.scaleY = b.data->scaleY;
    }
}

void Skeleton::SetSlotsToSetupPose() {
    for (auto& s : slots_) {
        s.color = s.data->color;
        SetSlotAttachment(s, s.data->attachment);
    }
}

// Builds rotation times scale for each bone and multiplies it by the parent's matrix. With a
// parent at (10, 0) turned 90 degrees, a child at x = 5 lands at (10, 5).
void Skeleton::UpdateWorldTransform() {
    for (auto& bone : bones_) {
        const float r = bone.rotation * Mathf::Deg2Rad;
        const float cs = std::cos(r), sn = std::sin(r);
        const float la = cs * bone.scaleX, lb = -sn * bone.scaleY;
        const float lc = sn * bone.scaleX, ld = cs * bone.scaleY;
        if (bone.parent < 0) {
            bone.a = la;
            bone.b = lb;
            bone.c = lc;
            bone.d = ld;
            bone.worldX = bone.x;
            bone.worldY = bone.y;
            continue;
        }
        const Bone& p = bones_[bone.parent];  // parents come first in the data
        bone.a = p.a * la + p.b * lc;
        bone.b = p.a * lb + p.b * ld;
        bone.c = p.c * la + p.d * lc;
        bone.d = p.c * lb + p.d * ld;
        bone.worldX = p.a * bone.x + p.b * bone.y + p.worldX;
        bone.worldY = p.c * bone.x + p.d * bone.y + p.worldY;
    }
}

bool Skeleton::SetSkin(const std::string& name) {
    const SkinData* skin = nullptr;
    if (!name.empty() && name != "default") {
        skin = data_->FindSkin(name);
        if (!skin) {
            Log::Error("Skeleton", Log::Cat(data_->name(), ": no skin '", name, "'"));
            return false;
        }
    }
    // An unknown skin has returned by now with the old one intact. skin_ must be set before the
    // loop, since resolving attachments reads it.
    skin_ = skin;
    skinName_ = name;
    for (auto& s : slots_) SetSlotAttachment(s, s.attachmentName);
    return true;
}

// The chosen skin wins, and names it lacks fall back to the default skin.
const AttachmentData* Skeleton::GetAttachment(int slot, const std::string& name) const {
    if (name.empty()) return nullptr;
    if (skin_)
        if (const AttachmentData* a = skin_->Find(slot, name)) return a;
    if (const SkinData* d = data_->defaultSkin()) return d->Find(slot, name);
    return nullptr;
}

// The name is kept even when it resolves to null, so a later skin that has it can show it.
void Skeleton::SetSlotAttachment(Slot& slot, const std::string& attachment) {
    if (slot.attachmentName != attachment) slot.attachmentName = attachment;
    slot.attachment = GetAttachment(slot.data->index, attachment);
}

bool Skeleton::SetAttachment(std::string_view slotName, const std::string& attachment) {
    Slot* s = FindSlot(slotName);
    if (!s) {
        Log::Error("Skeleton", Log::Cat(data_->name(), ": no slot '", slotName, "'"));
        return false;
    }
    SetSlotAttachment(*s, attachment);
    return true;
}

}  // namespace Engine
