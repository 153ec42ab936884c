#pragma once
// CharResData: what the bundle loader (ResMgr, core/res_mgr.h) hands over for one loaded
// character. The loader keeps one record: asking again for the character it holds hands back
// the same record, so the same CharacterDescModel is initialised again on every load of that
// character.
//
// Lifetime: the assets stay usable after the character's bundle is closed (the loader closes it
// keeping what was taken). A new load of another character, or a failed load, empties the
// record first (name "" and every field empty) before the old assets are released, so nothing
// ever hands out assets that are gone.
#include <memory>
#include <string>
#include <vector>

#include "game/core/task_config_models.h"
#include "game/core/character_desc_model.h"

namespace Engine {
class Prefab;
class SpriteAtlas;
}  // namespace Engine

struct CharResData {
    std::string name;                                        // the character; "" until one is loaded
    std::shared_ptr<Engine::Prefab> charTemplate;            // the character's object template
    std::shared_ptr<Engine::SpriteAtlas> iconSpriteAtlas;    // "icon_" + name
    std::shared_ptr<Engine::SpriteAtlas> jueseSpriteAtlas;   // the atlas named after the character
    std::shared_ptr<CharacterDescModel> characterDescModel;  // parsed and validated
    // "RoleTaskConfig_" + name + ".json"; empty when the bundle has none.
    std::vector<VivoZa::Scripts::Model::TaskMatchItemConfigData> taskMatchItemData;
};
