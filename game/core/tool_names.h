#pragma once
// ToolNames: the closed vocabulary of makeover tools. A level plan may name only these; the
// name is also the tool's scene-object name, its preference key and its template.
//
// Templates are packaged prefabs "Tool/<name>". The path is always built from the table's own
// text, never from a downloaded string, so a description cannot point the game at any other
// file: TemplatePath("../x") is std::nullopt.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace ToolNames {

inline constexpr std::array<std::string_view, 30> kAll = {"PaoMo",
                                                          "GuaDao",
                                                          "DianDongGuaDao",
                                                          "FenBing",
                                                          "LianGaoGuang",
                                                          "KouHong",
                                                          "SaiHong",
                                                          "HuaMei",
                                                          "YanXian",
                                                          "YanYing",
                                                          "MeiTong",
                                                          "JiaJieMao",
                                                          "MeiZhuangDan",
                                                          "BiZiGaoGuang",
                                                          "XiuMei",
                                                          "ZheXia",
                                                          "XiuZhengLianXing",
                                                          "FenCiZhen",
                                                          "NieZi",
                                                          "ShuangYanPi",
                                                          "ZheXiaBlender",
                                                          "RuShuangMianMoTool",
                                                          "MianBuZhuangShi",
                                                          "TouFa",
                                                          "TouShi",
                                                          "ErHuan",
                                                          "YanJing",
                                                          "XiangLian",
                                                          "YiFu",
                                                          "MianWen"};

// The table's entry equal to `name` (exact, case included); std::nullopt for any other text.
std::optional<std::string_view> Find(std::string_view name);
inline bool IsKnown(std::string_view name) {
    return Find(name).has_value();
}

// "Tool/" + the table's entry; std::nullopt for a name outside the table.
std::optional<std::string> TemplatePath(std::string_view name);

}  // namespace ToolNames
