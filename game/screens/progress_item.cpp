/*
 * Switches the parts of one step-bar icon on and off and gives it a tool's picture. InitItem puts
 * the item in the pending look and then loads the icon. The three look methods each hand Apply a
 * full set of flags and record the look in look_, so nothing carries over from the look before and
 * they can be called in whatever order.
 */
#include "game/screens/progress_item.h"

#include <memory>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/io/resources.h"
#include "engine/render/sprite_atlas.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/core/links/screen_links.h"

ENGINE_COMPONENT(ProgressItem, "ProgressItem")

namespace {

constexpr const char* kIconGroup = "ToolIcon";

void Show(const Engine::Ref<Engine::SceneObject>& object, bool on) {
    if (Engine::SceneObject* o = object.Get()) o->SetActive(on);
}

// The sprite goes in before SetNativeSize, which sizes the image from the sprite it then holds.
void SetIcon(Engine::SceneObject* object, const std::shared_ptr<Engine::Sprite>& sprite) {
    if (!object || !sprite) return;
    if (auto* image = object->Get<Engine::Image>()) {
        image->SetSprite(sprite);
        image->SetNativeSize();
    }
}

}  // namespace

void ProgressItem::Describe(Engine::TypeBuilder<ProgressItem>& t) {
    t.Base<Engine::Behaviour>()
        .Field("background", &ProgressItem::background)
        .Field("hilightIcon", &ProgressItem::hilightIcon)
        .Field("smallIcon", &ProgressItem::smallIcon)
        .Field("smallBackground", &ProgressItem::smallBackground)
        .Field("finishIcon", &ProgressItem::finishIcon)
        .Field("stepTxt", &ProgressItem::stepTxt);
}

// The reset comes first, so the item is in the pending look even when no icon is found and the
// method returns early.
void ProgressItem::InitItem(const std::string& toolName) {
    ResetItem();
    std::shared_ptr<Engine::Sprite> icon = ScreenLinks::LoadSprite(kIconGroup, toolName);
    if (!icon) {
        // Before the asset loader is up the packaged group still has every tool's icon.
        if (auto atlas =
                Engine::Resources::Load<Engine::SpriteAtlas>(std::string("SpriteAtlas/") + kIconGroup))
            icon = atlas->GetSprite(toolName);
    }
    if (!icon) {
        Engine::Log::Warning("ProgressItem", Engine::Log::Cat("no icon '", toolName, "' in ", kIconGroup));
        return;
    }
    // hilightIcon is hidden at this point but gets its sprite now, so HilightCurItem only has to
    // switch objects.
    SetIcon(hilightIcon.Get(), icon);
    SetIcon(smallIcon.Get(), icon);
}

// The flags do not follow the field order: finish comes before smallBg. ResetItem's (false, false,
// true, false, true, false) therefore shows smallIcon and smallBackground.
void ProgressItem::Apply(bool bg, bool hilight, bool small, bool finish, bool smallBg, bool step) {
    Show(background, bg);
    Show(hilightIcon, hilight);
    Show(smallIcon, small);
    Show(finishIcon, finish);
    Show(smallBackground, smallBg);
    if (Engine::Text* text = stepTxt.Get()) text->sceneObject()->SetActive(step);
}

void ProgressItem::ResetItem() {
    Apply(false, false, true, false, true, false);
    look_ = Look::Pending;
}

void ProgressItem::HilightCurItem() {
    Apply(true, true, false, false, false, true);
    look_ = Look::Current;
}

void ProgressItem::SetFinished() {
    Apply(false, false, false, true, false, false);
    look_ = Look::Finished;
}
