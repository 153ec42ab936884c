/*
 * Inserts an empty list for each missing category; repeat calls change nothing.
 */
#include "game/core/role_ad_config_model.h"

namespace VivoZa::Scripts::Model {

void RoleAdConfigModel::OnInit() {
    for (std::string_view key : CategoryKeys) allPropAdPos.try_emplace(std::string(key));
}

}  // namespace VivoZa::Scripts::Model
