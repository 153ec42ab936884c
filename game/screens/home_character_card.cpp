/*
 * Builds a character card by copying a template and filling in its named children. The character's
 * name serves both as the object's name and as the key of the head picture. Child lookups give
 * nullptr for a missing part and the steps using them skip it, so a template may lack a badge or
 * the toggle.
 */
#include "game/screens/home_character_card.h"

#include "game/core/object_extension.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_atlas.h"
#include "engine/serial/instantiate.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/button.h"

namespace HomeCharacterCard {
namespace {

// Takes nullptr so that the result of ChildObject can be passed straight in.
void SetShown(Engine::SceneObject* o, bool shown) {
    if (o) o->SetActive(shown);
}

}  // namespace

Engine::SceneObject* ChildObject(Engine::SceneObject* parent, const std::string& path) {
    if (!parent) return nullptr;
    Engine::Transform* t = parent->transform()->Find(path);
    return t ? t->sceneObject() : nullptr;
}

Engine::SceneObject* Make(const Parts& parts, const std::string& name, bool locked,
                          std::function<void(bool on, Engine::SceneObject* card)> onChanged,
                          const char* module) {
    if (!parts.cardTemplate || !parts.content) {
        Engine::Log::Error(module, "no card template or content for the character cards");
        return nullptr;
    }
    Engine::SceneObject* card = Engine::Instantiate(parts.cardTemplate, parts.content);
    if (!card) return nullptr;
    card->SetName(name);
    card->SetActive(true);
    if (Engine::SceneObject* pictureObject = ChildObject(card, "Frame/Image")) {
        Engine::Image* picture = pictureObject->Get<Engine::Image>();
        std::shared_ptr<Engine::Sprite> sprite = parts.heads ? parts.heads->GetSprite(name) : nullptr;
        if (picture && sprite) {
            picture->SetSprite(sprite);
            // The native size has to be set first, as the aspect is read from it: a 500 x 600
            // sprite becomes 250 x 300. The test for a width above 0 guards the division.
            picture->SetNativeSize();
            auto* rt = dynamic_cast<Engine::RectTransform*>(pictureObject->transform());
            if (rt && rt->sizeDelta().x > 0) {
                const Engine::Vector2 native = rt->sizeDelta();
                rt->SetSizeDelta({kPictureWidth, native.y * kPictureWidth / native.x});
            }
        } else if (picture) {
            picture->SetEnabled(false);  // no picture rather than a white box
        }
    }
    if (Engine::Toggle* toggle = ObjectExtension::GetCom<Engine::Toggle>(card, "Toggle")) {
        toggle->SetGroup(parts.toggleGroup);
        // The toggle is switched off silently and before the listener is added, so making a card
        // reports no change, even when the template was saved switched on.
        toggle->SetIsOnWithoutNotify(false);
        Engine::Ref<Engine::SceneObject> cardRef(card);
        toggle->onValueChanged.AddListener([onChanged, cardRef](bool on) {
            // Calling an empty std::function would throw, so a caller may pass none. The card is
            // held as a Ref because the listener keeps it beyond this call.
            if (onChanged) onChanged(on, cardRef.Get());
        });
    }
    SetShown(ChildObject(card, "UnLock"), locked);
    SetShown(ChildObject(card, "BackSelect"), false);
    SetShown(ChildObject(card, "Background"), true);
    return card;
}

}  // namespace HomeCharacterCard
