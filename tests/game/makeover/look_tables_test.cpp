// The two per-step look tables on a character template that has a layer for every tool family:
// what each finished step puts on a fresh character (a character loaded at a later level, a
// resumed DIY game) and what the DIY strip takes off when a step is abandoned. Every row is
// checked against the whole face: the layers it names change, no other layer does.
#include "game/makeover/look_tables.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string_view>

#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture2d.h"
#include "game/core/character_desc_model.h"
#include "game/core/tool_names.h"
#include "game/makeover/target_layer.h"
#include "game/makeover/tool_base.h"
#include "tests/game/makeover/controller_fixture.h"

namespace {

using namespace ControllerTesting;
using Engine::SceneObject;
using Engine::SpriteRenderer;
using States = std::map<std::string, bool>;

// One path per slot; makeup and decorations start hidden, the bare face and blemishes shown.
const std::map<std::string, bool>& TemplateLayers() {
    // The key is the path below the character's root, the value whether the layer starts shown.
    // Build, Snapshot and the prefab of the last test all walk this map, so a layer added here is
    // at once part of every row's check. Both eyes use the same leaf names, so a layer is known by
    // its full path.
    static const std::map<std::string, bool> layers = {
        {"lian/weipanglian", true},
        {"fugai/paomo", false},
        {"zuibu/zuiba", true},
        {"zuibu/kouhong01", false},
        {"zuibu/kouhongzhang01", false},
        {"zhuang/fenbing", false},
        {"zhuang/liangaoguang", false},
        {"zhuang/saihong01", false},
        {"zhuang/mianwen01", false},
        {"bizi/bizigaoguang01", false},
        {"bizi/biziyinying01", false},
        {"bizi/bimaoRight", true},
        {"bizi/bimaoLeft", true},
        {"jifu/shenghucha", true},
        {"jifu/qianhucha", true},
        {"jifu/doukeng01", true},
        {"jifu/wugou01", true},
        {"jifu/doudou01", true},
        {"jifu/zhexia01", true},
        {"jifu/zhexiablender", false},
        {"meimao/huameiRight01", false},
        {"meimao/huameiLeft01", false},
        {"meimao/xiumeiRight", true},
        {"yanRight/yanQiu", true},
        {"yanLeft/yanQiu", true},
        {"yanRight/meitongoriginal", false},
        {"yanRight/meitong01", false},
        {"yanLeft/meitong01", false},
        {"yanRight/shuangyanpi", false},
        {"yanLeft/shuangyanpi", false},
        {"yanRight/banzhengyanxian01", false},
        {"yanLeft/banzhengyanxian01", false},
        {"yanRight/zhengdayanxian01", false},
        {"yanLeft/zhengdayanxian01", false},
        {"yanRight/banzhengyanying01", false},
        {"yanLeft/banzhengyanying01", false},
        {"yanRight/zhengdayanying01", false},
        {"yanLeft/zhengdayanying01", false},
        {"yanRight/shangbanzhengjm01", false},
        {"yanLeft/shangbanzhengjm01", false},
        {"yanRight/shangzhengjm01", false},
        {"yanLeft/shangzhengjm01", false},
        {"yanRight/xiajm01", false},
        {"yanLeft/xiajm01", false},
        {"toufa/toufaoriginal", true},
        {"toufa/toufa01", false},
        {"toufa/toufa02", false},
        {"yifu/yifuoriginal", true},
        {"yifu/yifu01", false},
        {"yifu/yifu02", false},
        {"toushi/toushi01", false},
        {"toushi/toushi02", false},
        {"erhuan/erhuan01", false},
        {"erhuan/erhuan02", false},
        {"yanjing/yanjing01", false},
        {"yanjing/yanjing02", false},
        {"xianglian/xianglian01", false},
        {"xianglian/xianglian02", false},
    };
    return layers;
}

Json TemplateDesc() {
    // The table tests call the look tables directly, and the last test puts in a level list of its
    // own. The paths below have to match the keys of TemplateLayers, because Build creates no
    // other layers.
    Json d = BaseDesc({"PaoMo,1"});
    d["weipanglian"] = "lian/weipanglian";
    d["paomo"] = "fugai/paomo";
    d["zuiba"] = "zuibu/zuiba";
    d["kouhong"] = {"zuibu/kouhong01"};
    d["kouhongzhang"] = {"zuibu/kouhongzhang01"};
    d["fenbing"] = "zhuang/fenbing";
    d["liangaoguang"] = "zhuang/liangaoguang";
    d["saihong"] = {"zhuang/saihong01"};
    d["mianwen"] = {"zhuang/mianwen01"};
    d["bizigaoguang"] = {"bizi/bizigaoguang01"};
    d["biziyinying"] = {"bizi/biziyinying01"};
    // These two belong together, one for each side, and change together. In lists such as toufa or
    // yifu a stored index picks one entry instead.
    d["bimao"] = {"bizi/bimaoRight", "bizi/bimaoLeft"};
    d["shenghucha"] = "jifu/shenghucha";
    d["qianhucha"] = "jifu/qianhucha";
    // In nlohmann JSON a braced list becomes an object when every element is a pair that starts
    // with a string, and an array otherwise. The outer braces therefore make an object here, and
    // the braces around "jifu/doukeng01" a list of one path.
    d["mianmo"] = {{"mianmo", ""}, {"doukeng", {"jifu/doukeng01"}}, {"wugou", {"jifu/wugou01"}}};
    d["mianbu"] = {{"doudou", {"jifu/doudou01"}},
                   {"zhexia", {"jifu/zhexia01"}},
                   {"zhexiablender", {"jifu/zhexiablender"}}};
    d["huameiRight"] = {"meimao/huameiRight01"};
    d["huameiLeft"] = {"meimao/huameiLeft01"};
    d["yanQiuRight"] = "yanRight/yanQiu";
    d["yanQiuLeft"] = "yanLeft/yanQiu";
    d["meitongoriginal"] = "yanRight/meitongoriginal";
    d["shuangyanpiRight"] = "yanRight/shuangyanpi";
    d["shuangyanpiLeft"] = "yanLeft/shuangyanpi";
    // The empty list is spelled out because a bare pair of braces would not give an array.
    d["yanbu"] = {{"shuangyanpi", Json::array()},
                  {"meitongRight", {"yanRight/meitong01"}},
                  {"meitongLeft", {"yanLeft/meitong01"}},
                  {"xiumei", {"meimao/xiumeiRight"}}};
    // Each side has two liner layers. A finished step shows the banzhengyanxian pair, but the
    // clean-up has to hide all four, since either pair may be showing. The yanying layers below
    // follow the same pattern.
    d["yanxian"] = {{"banzhengyanxianRight", {"yanRight/banzhengyanxian01"}},
                    {"banzhengyanxianLeft", {"yanLeft/banzhengyanxian01"}},
                    {"zhengdayanxianRight", {"yanRight/zhengdayanxian01"}},
                    {"zhengdayanxianLeft", {"yanLeft/zhengdayanxian01"}}};
    d["yanying"] = {{"banzhengyanyingRight", {"yanRight/banzhengyanying01"}},
                    {"banzhengyanyingLeft", {"yanLeft/banzhengyanying01"}},
                    {"zhengdayanyingRight", {"yanRight/zhengdayanying01"}},
                    {"zhengdayanyingLeft", {"yanLeft/zhengdayanying01"}}};
    d["jiajiemao"] = {{"shangbanzhengRight", {"yanRight/shangbanzhengjm01"}},
                      {"shangbanzhengLeft", {"yanLeft/shangbanzhengjm01"}},
                      {"shangzhengRight", {"yanRight/shangzhengjm01"}},
                      {"shangzhengLeft", {"yanLeft/shangzhengjm01"}},
                      {"xiaRight", {"yanRight/xiajm01"}},
                      {"xiaLeft", {"yanLeft/xiajm01"}}};
    d["toufaoriginal"] = "toufa/toufaoriginal";
    d["toufa"] = {"toufa/toufa01", "toufa/toufa02"};
    d["yifuoriginal"] = "yifu/yifuoriginal";
    d["yifu"] = {"yifu/yifu01", "yifu/yifu02"};
    d["toushi"] = {"toushi/toushi01", "toushi/toushi02"};
    d["erhuan"] = {"erhuan/erhuan01", "erhuan/erhuan02"};
    d["yanjing"] = {"yanjing/yanjing01", "yanjing/yanjing02"};
    d["xianglian"] = {"xianglian/xianglian01", "xianglian/xianglian02"};
    return d;
}

class LookTablesTest : public ControllerTest {
  protected:
    // The stored choices are keyed by the character's name plus a suffix, so "Amy" here must be
    // the name Build gives the root. The finish flags are static, and ResetAll clears what an
    // earlier test may have left in them.
    LookTablesTest() {
        std::string error;
        EXPECT_TRUE(CharacterDescModel::Parse(TemplateDesc().dump(), desc, error)) << error;
        desc.Init();
        for (const std::string& suffix : TargetLayer::DecorationKeySuffixes())
            Engine::Prefs::SetInt("Amy" + suffix, 1);  // the second piece of every set
        Engine::Prefs::SetInt("Amy_mianwen_", 0);      // a wrinkle pattern chosen
        ToolBase::ResetAll();
    }

    // A fresh character object with every layer of the template, bound.
    void Build(bool withSprites = true) {
        // The previous character goes at once, because the table tests build one for each row
        // without running a frame in between.
        if (root) SceneObject::DestroyImmediate(root);
        root = SceneObject::Create("Amy");
        for (const auto& [path, shown] : TemplateLayers()) {
            Engine::Transform* parent = root->transform();
            size_t start = 0;
            // Walks the path one segment at a time and creates only what is missing.
            // "yanRight/yanQiu" finds or makes yanRight and then yanQiu below it;
            // "yanRight/meitong01" later reuses the same yanRight. When no slash is left, parent
            // is the layer itself.
            for (;;) {
                size_t slash = path.find('/', start);
                std::string seg =
                    path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
                Engine::Transform* next = parent->Find(seg);
                if (!next) next = SceneObject::Create(seg, parent)->transform();
                parent = next;
                if (slash == std::string::npos) break;
                start = slash + 1;
            }
            auto* r = parent->sceneObject()->Add<SpriteRenderer>();
            // Each layer gets a sprite of its own, named after its path, over one shared texture.
            // Comparing sprites therefore tells which layer a picture was copied from.
            if (withSprites) r->SetSprite(Engine::Sprite::Create(texture, path));
            parent->sceneObject()->SetActive(shown);
        }
        layer.InitTargetLayers(desc, root->transform());
        layer.UpdateTargetLayers(desc, root->transform());
    }

    // Looks below whatever root points at, so it also serves the character loaded by the
    // controller. It gives null for a missing path, but Snapshot and SetAll use the result
    // unchecked: they need a built character and template paths.
    SpriteRenderer* At(const std::string& path) const {
        Engine::Transform* t = root->transform()->Find(path);
        return t ? t->sceneObject()->Get<SpriteRenderer>() : nullptr;
    }
    States Snapshot() const {
        States s;
        for (const auto& [path, shown] : TemplateLayers()) s[path] = At(path)->sceneObject()->activeSelf();
        return s;
    }
    // The layers whose shown state differs between two snapshots, with their new state.
    static States Changed(const States& before, const States& after) {
        // Both snapshots must hold the same paths, since at() throws on a missing one. After a
        // finished KouHong the result is kouhongzhang01 true and zuiba false, with the unchanged
        // layers left out.
        States out;
        for (const auto& [path, shown] : after)
            if (before.at(path) != shown) out[path] = shown;
        return out;
    }
    void SetAll(const States& s) {
        for (const auto& [path, shown] : s) At(path)->sceneObject()->SetActive(shown);
    }

    std::shared_ptr<Engine::Texture2D> texture = std::make_shared<Engine::Texture2D>(4, 4);
    CharacterDescModel desc;
    TargetLayer layer;
    // The scene owns the character. Build destroys whatever this points at, so a test that
    // destroys the character itself or borrows the controller's sets it back to null.
    SceneObject* root = nullptr;
};

// The two table tests read changes differently. For a finished look it holds the exact differences
// from a fresh character. For a clean-up it holds the wanted end states, and those already in
// place are filtered out before comparing.
struct LookRow {
    const char* tool;
    States changes;
};

TEST_F(LookTablesTest, EachFinishedStepPutsItsLookOnAFreshCharacterAndNothingElse) {
    // The decoration rows follow from the stored index 1: TouFa shows toufa02, hides toufaoriginal
    // and leaves toufa01 alone. The MeiTong row is empty because that step swaps pictures and
    // switches no layer.
    const LookRow rows[] = {
        {"BiZiGaoGuang", {{"bizi/bizigaoguang01", true}}},
        {"FenCiZhen", {}},  // the marks are there already: the row shows them
        {"HuaMei", {{"meimao/huameiRight01", true}, {"meimao/huameiLeft01", true}}},
        {"YanXian", {{"yanRight/banzhengyanxian01", true}, {"yanLeft/banzhengyanxian01", true}}},
        {"GuaDao", {{"jifu/shenghucha", false}}},
        {"DianDongGuaDao", {{"jifu/shenghucha", false}}},
        {"KouHong", {{"zuibu/kouhongzhang01", true}, {"zuibu/zuiba", false}}},
        {"LianGaoGuang", {{"zhuang/liangaoguang", true}}},
        {"MianWen", {{"zhuang/mianwen01", true}}},
        {"RuShuangMianMoTool",
         {{"jifu/qianhucha", false},
          {"jifu/doukeng01", false},
          {"jifu/wugou01", false},
          {"jifu/doudou01", false}}},
        {"SaiHong", {{"zhuang/saihong01", true}}},
        {"MeiZhuangDan", {{"bizi/biziyinying01", true}, {"bizi/bizigaoguang01", true}}},
        {"NieZi", {{"bizi/bimaoRight", false}, {"bizi/bimaoLeft", false}}},
        {"XiuMei", {{"meimao/xiumeiRight", false}}},
        {"JiaJieMao",
         {{"yanRight/shangbanzhengjm01", true},
          {"yanLeft/shangbanzhengjm01", true},
          {"yanRight/xiajm01", true},
          {"yanLeft/xiajm01", true}}},
        {"YanYing", {{"yanRight/banzhengyanying01", true}, {"yanLeft/banzhengyanying01", true}}},
        {"XiuZhengLianXing", {{"lian/weipanglian", false}}},
        {"ShuangYanPi", {{"yanRight/shuangyanpi", true}, {"yanLeft/shuangyanpi", true}}},
        {"FenBing", {{"zhuang/fenbing", true}}},
        {"ZheXiaBlender", {{"jifu/zhexiablender", true}, {"jifu/zhexia01", false}}},
        {"TouShi", {{"toushi/toushi02", true}}},
        {"YanJing", {{"yanjing/yanjing02", true}}},
        {"XiangLian", {{"xianglian/xianglian02", true}}},
        {"ErHuan", {{"erhuan/erhuan02", true}}},
        {"YiFu", {{"yifu/yifu02", true}, {"yifu/yifuoriginal", false}}},
        {"TouFa", {{"toufa/toufa02", true}, {"toufa/toufaoriginal", false}}},
        {"MeiTong", {}},  // sprites, below
        {"PaoMo", {}},
        {"ZheXia", {}},
        {"MianBuZhuangShi", {}},
        {"", {}},
    };
    for (const LookRow& row : rows) {
        SCOPED_TRACE(row.tool);
        // A new character for each row keeps one step from masking another: BiZiGaoGuang and
        // MeiZhuangDan both show bizigaoguang01, which would be no change if it were still on from
        // the earlier row.
        Build();
        const States before = Snapshot();
        LookTables::FinishedLook(layer, row.tool);
        EXPECT_EQ(Changed(before, Snapshot()), row.changes);
    }
    // The flags of the eye states are left to the tools and the controller.
    EXPECT_FALSE(ToolBase::YanXianFinished());
    EXPECT_FALSE(ToolBase::JiaJieMaoFinished());
}

TEST_F(LookTablesTest, EveryToolOfTheGameHasAFinishedLookRowOrNeedsNone) {
    // A step without a lasting look of its own (the foam, the wrinkle pass before its blender,
    // face stickers chosen anew at every load) has no row; every other known tool has one.
    const std::set<std::string> without = {"PaoMo", "ZheXia", "MianBuZhuangShi"};
    for (std::string_view known : ToolNames::kAll) {
        const std::string name(known);
        SCOPED_TRACE(name);
        // KouHong is not in the set, so it must have a row; PaoMo is, so it must have none. A tool
        // added to kAll fails here until it gets a row or a place in the set.
        EXPECT_EQ(LookTables::HasFinishedLook(name), !without.count(name));
    }
}

TEST_F(LookTablesTest, TheLensIsCopiedIntoTheEyeballsSoItSurvivesAReload) {
    Build();
    LookTables::FinishedLook(layer, "MeiTong");
    // The eyeball layer stays the one that is shown and takes over the lens layer's picture. The
    // lens layers themselves stay hidden, so a snapshot of shown states cannot see this step.
    EXPECT_EQ(At("yanRight/yanQiu")->sprite(), At("yanRight/meitong01")->sprite());
    EXPECT_EQ(At("yanLeft/yanQiu")->sprite(), At("yanLeft/meitong01")->sprite());

    // Taken off on the DIY strip: both eyes get the bare eyeball back.
    LookTables::StepCleanUp(layer, "MeiTong");
    EXPECT_EQ(At("yanRight/yanQiu")->sprite(), At("yanRight/meitongoriginal")->sprite());
    // The template has a single bare picture, under the right eye, and it serves both sides.
    EXPECT_EQ(At("yanLeft/yanQiu")->sprite(), At("yanRight/meitongoriginal")->sprite());
}

TEST_F(LookTablesTest, ADecorationOutsideItsSetOrNotChosenChangesNothing) {
    // The sets have two pieces, indexes 0 and 1: -1 means no choice, 2 is the first index past the
    // end and 99 lies far outside. In these cases the original hair and clothes must stay too, or
    // the character would be left with neither.
    for (int stored : {-1, 2, 99}) {
        SCOPED_TRACE(stored);
        for (const std::string& suffix : TargetLayer::DecorationKeySuffixes())
            Engine::Prefs::SetInt("Amy" + suffix, stored);
        Build();
        const States before = Snapshot();
        for (const char* tool : {"YiFu", "TouFa", "TouShi", "YanJing", "XiangLian", "ErHuan"}) {
            LookTables::FinishedLook(layer, tool);
            LookTables::StepCleanUp(layer, tool);
        }
        EXPECT_EQ(Snapshot(), before);
    }
}

TEST_F(LookTablesTest, ClothesWithoutAPictureShowAtOnceAndGetItWhenTheCommonAtlasArrives) {
    Engine::Prefs::SetInt("Amy_yifu_", 0);  // "yifu01": the common atlas has a picture of that name
    Engine::Prefs::SetInt("Amy_toufa_", 0);
    // The layers exist but have no sprite, which is the case where the picture has to come from
    // the atlas.
    Build(false);
    LookTables::FinishedLook(layer, "YiFu");
    LookTables::FinishedLook(layer, "TouFa");
    EXPECT_TRUE(At("yifu/yifu01")->sceneObject()->activeSelf());
    EXPECT_FALSE(At("yifu/yifuoriginal")->sceneObject()->activeSelf());
    EXPECT_FALSE(At("yifu/yifu01")->sprite());
    ASSERT_TRUE(RunUntil([&] { return At("yifu/yifu01")->sprite() != nullptr; }));
    // Build would have named the sprite "yifu/yifu01", so the short name shows that this one came
    // from the atlas.
    EXPECT_EQ(At("yifu/yifu01")->sprite()->name(), "yifu01");
    // The hair piece has no picture in the atlas: it stays without one, and says so.
    ASSERT_TRUE(RunUntil([&] { return log.Contains("no picture 'toufa01'"); }));
    // This check has to follow the wait for the log line: before the atlas is there, an empty
    // sprite would prove nothing.
    EXPECT_FALSE(At("toufa/toufa01")->sprite());
    EXPECT_TRUE(At("toufa/toufa01")->sceneObject()->activeSelf());

    // A character gone before the atlas comes is simply left alone.
    Engine::Prefs::SetInt("Amy_yifu_", 0);
    Build(false);
    LookTables::FinishedLook(layer, "YiFu");
    // The character goes right after FinishedLook, with no frame run in between. The 30 frames
    // then give a late picture time to arrive, and the test passes if nothing touches the
    // destroyed layers.
    SceneObject::DestroyImmediate(root);
    root = nullptr;
    Frames(30);
}

TEST_F(LookTablesTest, AnAbandonedStepLosesItsPartialMakeUpWhileRemovedThingsStayRemoved) {
    // MeiTong is not listed, since its clean-up changes pictures and is checked in the lens test.
    // PaoMo has no finished look but does have a clean-up.
    const LookRow rows[] = {
        {"BiZiGaoGuang", {{"bizi/bizigaoguang01", false}}},
        {"HuaMei", {{"meimao/huameiRight01", false}, {"meimao/huameiLeft01", false}}},
        {"YanXian",
         {{"yanRight/banzhengyanxian01", false},
          {"yanLeft/banzhengyanxian01", false},
          {"yanRight/zhengdayanxian01", false},
          {"yanLeft/zhengdayanxian01", false}}},
        {"KouHong", {{"zuibu/kouhongzhang01", false}, {"zuibu/zuiba", true}}},
        {"LianGaoGuang", {{"zhuang/liangaoguang", false}}},
        {"MianWen", {{"zhuang/mianwen01", false}}},
        {"SaiHong", {{"zhuang/saihong01", false}}},
        {"MeiZhuangDan", {{"bizi/biziyinying01", false}, {"bizi/bizigaoguang01", false}}},
        {"JiaJieMao",
         {{"yanRight/shangbanzhengjm01", false},
          {"yanLeft/shangbanzhengjm01", false},
          {"yanRight/shangzhengjm01", false},
          {"yanLeft/shangzhengjm01", false},
          {"yanRight/xiajm01", false},
          {"yanLeft/xiajm01", false}}},
        {"YanYing",
         {{"yanRight/banzhengyanying01", false},
          {"yanLeft/banzhengyanying01", false},
          {"yanRight/zhengdayanying01", false},
          {"yanLeft/zhengdayanying01", false}}},
        {"ShuangYanPi", {{"yanRight/shuangyanpi", false}, {"yanLeft/shuangyanpi", false}}},
        {"FenBing", {{"zhuang/fenbing", false}}},
        {"TouShi", {{"toushi/toushi02", false}}},
        {"YanJing", {{"yanjing/yanjing02", false}}},
        {"XiangLian", {{"xianglian/xianglian02", false}}},
        {"ErHuan", {{"erhuan/erhuan02", false}}},
        {"YiFu", {{"yifu/yifu02", false}, {"yifu/yifuoriginal", true}}},
        {"TouFa", {{"toufa/toufa02", false}, {"toufa/toufaoriginal", true}}},
        // Steps that take something off the face: it stays off.
        {"GuaDao", {{"jifu/shenghucha", false}}},
        {"DianDongGuaDao", {{"jifu/shenghucha", false}}},
        {"NieZi", {{"bizi/bimaoRight", false}, {"bizi/bimaoLeft", false}}},
        {"XiuZhengLianXing", {{"lian/weipanglian", false}}},
        {"RuShuangMianMoTool",
         {{"jifu/qianhucha", false},
          {"jifu/doukeng01", false},
          {"jifu/wugou01", false},
          {"jifu/doudou01", false}}},
        {"XiuMei", {}},
        {"ZheXiaBlender", {}},
        {"PaoMo", {{"fugai/paomo", false}}},  // half-spread foam comes off
        {"ZheXia", {}},
        {"MianBuZhuangShi", {}},
        {"", {}},
    };
    for (const LookRow& row : rows) {
        SCOPED_TRACE(row.tool);
        Build();
        // The step was under way: every make-up layer and decoration shows, the face as it came.
        States during = Snapshot();
        // The layers that start hidden are switched on and the others are on already, so every
        // layer is shown when the clean-up begins and hiding one of them is a visible change.
        for (auto& [path, shown] : during)
            if (!TemplateLayers().at(path)) shown = true;
        SetAll(during);
        LookTables::StepCleanUp(layer, row.tool);
        States expected;
        // With everything shown, an entry that wants true is already met and cannot turn up as a
        // change. For KouHong, kouhongzhang01 goes from true to false and is expected, while zuiba
        // is already true and is dropped, which leaves one entry.
        for (const auto& [path, shown] : row.changes)
            if (during.at(path) != shown) expected[path] = shown;
        EXPECT_EQ(Changed(during, Snapshot()), expected);
    }
}

TEST_F(LookTablesTest, TakingOffEyeLinerOrShadowClearsItsFinishFlag) {
    Build();
    ToolBase::SetYanXianFinished(true);
    ToolBase::SetYanYingFinished(true);
    ToolBase::SetJiaJieMaoFinished(true);
    // All three flags are up, so this also shows that the liner's clean-up clears its own flag and
    // leaves the shadow's alone.
    LookTables::StepCleanUp(layer, "YanXian");
    EXPECT_FALSE(ToolBase::YanXianFinished());
    EXPECT_TRUE(ToolBase::YanYingFinished());
    LookTables::StepCleanUp(layer, "YanYing");
    EXPECT_FALSE(ToolBase::YanYingFinished());
    LookTables::StepCleanUp(layer, "JiaJieMao");
    // The lash clean-up hides the lash layers but leaves this flag set, unlike the liner and
    // shadow steps above.
    EXPECT_TRUE(ToolBase::JiaJieMaoFinished());
}

TEST_F(LookTablesTest, AnUnboundCharacterIsLeftAlone) {
    // None of its layers is bound. The tools tried cover paired layers, a chosen decoration, a
    // picture swap and lists of blemishes, and the test passes by reaching its end.
    TargetLayer empty;
    for (const char* tool : {"KouHong", "YiFu", "MeiTong", "NieZi", "ZheXiaBlender", "RuShuangMianMoTool"}) {
        LookTables::FinishedLook(empty, tool);
        LookTables::StepCleanUp(empty, tool);
    }
    SUCCEED();
}

TEST_F(LookTablesTest, ACharacterLoadedAtALaterLevelWearsTheEyeNoseAndBrowStepsOfTheEarlierOnes) {
    // The two-sided paint, lens, lash, nose and brow-razor steps in level 1, the lipstick in level 2.
    Json desc = TemplateDesc();
    // The number after the comma is the level counted from 1, while curLevelIndex below counts
    // from 0. Index 1 is therefore level 2: the eight steps of level 1 count as done and KouHong
    // is still to come.
    desc["levels"] = {"YanYing,1",      "YanXian,1",      "HuaMei,1", "MeiTong,1", "JiaJieMao,1",
                      "MeiZhuangDan,1", "BiZiGaoGuang,1", "XiuMei,1", "KouHong,2"};
    std::vector<std::string> paths;
    for (const auto& [path, shown] : TemplateLayers()) paths.push_back(path);
    Json prefab = Json::parse(CharacterPrefab("Amy", paths, "Amy:Amy/skin"));
    // The lambda calls itself for the children, so it needs a named std::function that it can
    // capture by reference. The path starts empty, which leaves the root's name out and makes the
    // paths match the template's keys.
    std::function<void(Json&, const std::string&)> startAsTemplate = [&](Json& node, const std::string& at) {
        // On a node without this key, operator[] adds a null, and looping over null does nothing,
        // so the recursion ends at the leaves.
        for (Json& child : node["children"]) {
            const std::string path =
                at.empty() ? child["name"].get<std::string>() : at + "/" + child["name"].get<std::string>();
            if (auto it = TemplateLayers().find(path); it != TemplateLayers().end())
                child["active"] = it->second;
            startAsTemplate(child, path);
        }
    };
    startAsTemplate(prefab, "");
    CharacterParts parts;
    // The text is taken after startAsTemplate has run, so the packaged prefab carries the
    // template's shown and hidden states.
    parts.templateText = prefab.dump();
    Package("Amy", MakeCharacterBundle("Amy", desc.dump(), parts));

    controller->curCharacterIndex = 0;
    controller->curLevelIndex = 1;
    controller->LoadCharacter("Amy");
    // The call of TaskUI is the sign that the load has got far enough for curLevel to be read and
    // the earlier looks to be checked.
    ASSERT_TRUE(RunUntil([&] { return Called("TaskUI"); }));
    root = controller->curLevel.Get();
    ASSERT_TRUE(root);
    for (const char* on :
         {"yanRight/banzhengyanying01", "yanLeft/banzhengyanying01", "yanRight/banzhengyanxian01",
          "yanLeft/banzhengyanxian01", "meimao/huameiRight01", "meimao/huameiLeft01",
          "yanRight/shangbanzhengjm01", "yanLeft/shangbanzhengjm01", "yanRight/xiajm01", "yanLeft/xiajm01",
          "bizi/biziyinying01", "bizi/bizigaoguang01"})
        EXPECT_TRUE(At(on)->sceneObject()->activeSelf()) << on;
    EXPECT_FALSE(At("meimao/xiumeiRight")->sceneObject()->activeSelf());  // the brow razor's work stays done
    // Level 2 is under way: its lipstick is not on yet.
    EXPECT_FALSE(At("zuibu/kouhongzhang01")->sceneObject()->activeSelf());
    // A finished KouHong would have hidden this layer, so its being shown confirms that the
    // current level's step was not applied.
    EXPECT_TRUE(At("zuibu/zuiba")->sceneObject()->activeSelf());
    root = nullptr;  // the controller owns this one
}

}  // namespace
