#pragma once
// RoleAdConfigModel: one character's ad positions, an element of the root array of
// "AdPosConfig.json", "DIYAdPosConfig.json" and any A/B group's file. The array order is the
// game's character order (the home carousel, the character indices of saved progress).
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/json.h"

namespace VivoZa::Scripts::Model {

struct RoleAdConfigModel {
    // The style categories every record answers for, in this order.
    static constexpr std::array<std::string_view, 15> CategoryKeys = {
        "SaiHong", "MeiTong",   "YanYing", "YanXian", "JiaJieMao", "HuaMei",          "KouHong", "TouFa",
        "ErHuan",  "XiangLian", "TouShi",  "YiFu",    "YanJing",   "MianBuZhuangShi", "BeiJing"};

    int JueseIndex = 0;                // the character's number; not read
    std::string JueseName;             // the bundle name and the key of all per-character data
    std::vector<int> InterstitialPos;  // level indices at which an interstitial is considered
    // Per style category, the style names that sit behind a rewarded video.
    std::map<std::string, std::vector<std::string>> allPropAdPos;

    // Gives every category key above that the record lacks an empty list, so a lookup under
    // any of them always finds one. Lists already present are kept as they are.
    void OnInit();

    void Map(Engine::Json::Mapper& m) {
        m("JueseIndex", JueseIndex)("JueseName", JueseName)("InterstitialPos", InterstitialPos)(
            "allPropAdPos", allPropAdPos);
    }
};

}  // namespace VivoZa::Scripts::Model
