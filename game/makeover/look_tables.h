#pragma once
// LookTables: what one makeover step leaves on the face, as two tables over the shared layer
// binding (makeover/target_layer.h). Both act only on bound slots (an unbound one is skipped)
// and read the decoration choices under <character object name> + suffix ("_yifu_", ...;
// default -1), taking a stored index only when it lies inside the set slot.
//
// FinishedLook (the controller's SetLevelState): puts step `toolName`'s finished look on a
// fresh character at once — the looks of earlier levels when a character is loaded at a later
// one, and the finished steps of a resumed DIY game:
//
//   "BiZiGaoGuang"  show bizigaoguang          "FenCiZhen"   show every doukeng and doudou
//   "HuaMei"        show huamei R/L             "YanXian"     show banzhengyanxian R/L
//   "GuaDao", "DianDongGuaDao"  hide shenghucha "KouHong"     show kouhongzhang, hide zuiba
//   "LianGaoGuang"  show liangaoguang           "MianWen"     show mianwen
//   "MeiTong"       yanQiu R/L take the sprites of meitong R/L (the lens survives a reload)
//   "RuShuangMianMoTool"  hide qianhucha and every doukeng, wugou, doudou
//   "SaiHong"       show saihong                "MeiZhuangDan" show biziyinying, bizigaoguang
//   "NieZi"         hide every bimao object     "XiuMei"      hide every xiumei
//   "JiaJieMao"     show shangbanzhengjm R/L, xiajm R/L
//   "YanYing"       show banzhengyanying R/L    "XiuZhengLianXing"  hide weipanglian
//   "ShuangYanPi"   show shuangyanpi R/L        "FenBing"     show fenbing
//   "ZheXiaBlender" show the first zhexiablender, hide every zhexia
//   "TouShi", "YanJing", "XiangLian", "ErHuan"  show the chosen element of that set
//   "YiFu" / "TouFa"  the chosen element: hide yifuoriginal / toufaoriginal and show it; an
//                   element without a sprite gets the sprite named like its object from the
//                   common atlas "Common" when that arrives (none when it does not come)
//
// StepCleanUp (the DIY step strip's SetLevelState): takes an abandoned step's partial look off
// before another step starts or another style is put on. The make-up rows hide what the
// finished look shows (and the full-open eye variants too; "YanXian" and "YanYing" also clear
// their finish flag; "MeiTong" gives both eyeballs meitongoriginal's sprite; the decorations
// hide the chosen element and "YiFu" / "TouFa" show the original again; "PaoMo" takes the foam
// off); the rows of steps that take something off the face (razors, tweezers, cream mask, acne,
// face slimming) leave the face in its finished state.
//
// Any other name (and "") changes nothing in either table; FinishedLook never touches the
// finish flags. Main thread only.
#include <string>

class TargetLayer;

namespace LookTables {

void FinishedLook(TargetLayer& layer, const std::string& toolName);
void StepCleanUp(TargetLayer& layer, const std::string& toolName);

// The tool names each table has a row for (tests walk them).
bool HasFinishedLook(const std::string& toolName);
bool HasStepCleanUp(const std::string& toolName);

}  // namespace LookTables
