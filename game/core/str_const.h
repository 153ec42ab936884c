#pragma once
// VivoZa::Scripts::StrConst: names compared across the game — the tool and step names of the
// level plans, and the distribution channel names. Each constant's value is exactly its name.
#include <string_view>

namespace VivoZa::Scripts {

#define GD_STR_CONST(name) static constexpr std::string_view name = #name;

struct StrConst {
    // Tool and step names.
    GD_STR_CONST(BiZiGaoGuang)
    GD_STR_CONST(DianDongGuaDao)
    GD_STR_CONST(ErHuan)
    GD_STR_CONST(FenBing)
    GD_STR_CONST(FenCiZhen)
    GD_STR_CONST(FenCiHuan)
    GD_STR_CONST(GuaDao)
    GD_STR_CONST(HeiTou)
    GD_STR_CONST(HuaMei)
    GD_STR_CONST(JiaJieMao)
    GD_STR_CONST(KouHong)
    GD_STR_CONST(LianGaoGuang)
    GD_STR_CONST(MeiTong)
    GD_STR_CONST(MeiZhuangDan)
    GD_STR_CONST(MianMo)
    GD_STR_CONST(NieZi)
    GD_STR_CONST(PaoMo)
    GD_STR_CONST(RuShuangMianMoTool)
    GD_STR_CONST(SaiHong)
    GD_STR_CONST(ShuangYanPi)
    GD_STR_CONST(TouFa)
    GD_STR_CONST(TouShi)
    GD_STR_CONST(XiangLian)
    GD_STR_CONST(XiuMeiDao)
    GD_STR_CONST(XiuZhengLianXing)
    GD_STR_CONST(YanJing)
    GD_STR_CONST(YanYing)
    GD_STR_CONST(YanXian)
    GD_STR_CONST(YiFu)
    GD_STR_CONST(ZheXia)
    GD_STR_CONST(ZheXiaBlender)
    GD_STR_CONST(HeiYanQuan)
    GD_STR_CONST(HeiYanQuanTiePian)
    GD_STR_CONST(HeiYanQuanToMo)
    GD_STR_CONST(PiFuHuLi)
    GD_STR_CONST(ZuiBuHuLi)
    GD_STR_CONST(XiTou)
    GD_STR_CONST(RanTou)
    GD_STR_CONST(PianMianMo)

    // Channel names.
    GD_STR_CONST(GoogleAndroid)
    GD_STR_CONST(AndroidYingYong)
    GD_STR_CONST(HaiWaiHuaWei)
    GD_STR_CONST(AndroidEcpm)
    GD_STR_CONST(HaiWaiIOS)
    GD_STR_CONST(Android)
    GD_STR_CONST(iOS)
};

#undef GD_STR_CONST

}  // namespace VivoZa::Scripts
