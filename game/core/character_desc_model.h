#pragma once
// CharacterDescModel: a character's description, the JSON text shipped in the character's
// bundle under the character's name. It only names things: the tools of each level (the level
// plan) and where each face layer lives inside the character's object tree.
//
// JSON: keys are the member names exactly (Engine::Json). A missing key leaves its member
// null: an empty string for a single path, std::nullopt for a path array (so "absent" and
// "present but empty" stay apart), zero for an integer. Unknown keys are ignored. The records
// (jiajiemao, yanying, ...) always exist; a missing record just has null members.
//
// Paths are child paths below the character's root object: exact child names joined by "/"
// (Engine::Transform::Find). An empty path names no layer.
//
// Kinds of path arrays (how the layer binding uses them, makeover/target_layer.h):
//   variant array  one path per style variant; only the stored variant is bound. A path that
//                  contains "hd" is a holiday variant; those stand at the end of the array.
//   set array      every element is bound.
//
// Level plan: each element of `levels` is "<tool>,<level>" — a tool name of the closed
// vocabulary (makeover/tool_names.h) and its 1-based level, e.g. "KouHong,3". The last
// element carries the highest level number, which is the level count; a level no element
// names exists and is empty. Level 0 doubles as the step list of the DIY mode.
//
// Validation (Validate, run by the bundle loader before the model is handed out): levels
// present and non-empty; every element exactly one comma, a known tool name, a level of
// decimal digits from 1 to kMaxLevels; no level above the last element's; the four arrays
// mianmo.doukeng, mianbu.doudou, mianbu.zhexia, mianbu.zhexiablender present (they may be
// empty). A model that fails is never initialised or bound.
//
// Init() builds levelList from levels; it may be called again (the same character loaded
// again) and rebuilds the same plan. It expects a validated model: an element it cannot read
// is skipped with a log line, and a plan it cannot read at all gives no levels, never a crash.
// Level indices in the queries are 0-based; an index at or past the end means the last level,
// a negative one the first. Main thread only.
#include <optional>
#include <string>
#include <vector>

#include "engine/io/json.h"

// A path array: std::nullopt when the key is absent.
using LayerPaths = std::optional<std::vector<std::string>>;

struct JiaJieMao {
    LayerPaths shangbanzhengRight, shangbanzhengLeft;  // upper lashes, half-open eye
    LayerPaths shangzhengRight, shangzhengLeft;        // upper lashes, open eye
    LayerPaths sbiRight, sbiLeft;                      // upper lashes, closed eye
    LayerPaths xiaRight, xiaLeft;                      // lower lashes (the lash styles)

    void Map(Engine::Json::Mapper& m);
};

struct YanYing {
    LayerPaths biyanyingRight, biyanyingLeft;              // closed eye (the eye-shadow styles)
    LayerPaths banzhengyanyingRight, banzhengyanyingLeft;  // half-open eye
    LayerPaths zhengdayanyingRight, zhengdayanyingLeft;    // open eye

    void Map(Engine::Json::Mapper& m);
};

struct YanXian {
    LayerPaths banzhengyanxianRight, banzhengyanxianLeft;  // half-open eye (the eyeliner styles)
    LayerPaths zhengdayanxianRight, zhengdayanxianLeft;    // open eye
    LayerPaths biyanxianRight, biyanxianLeft;              // closed eye

    void Map(Engine::Json::Mapper& m);
};

struct MianMo {
    std::string mianmo;  // the cream mask layer
    int mianmoType = 0;  // accepted, not used
    LayerPaths doukeng;  // acne pits (required, may be empty)
    LayerPaths wugou;    // dirt spots

    void Map(Engine::Json::Mapper& m);
};

// Accepted and not used: the top-level arrays of the same names are the ones bound.
struct ZhuangShi {
    LayerPaths mianbuzhuangshi, toufa, toushi, erhuan, yanjing, xianglian, yifu, mianwen;

    void Map(Engine::Json::Mapper& m);
};

struct MianBu {
    LayerPaths doudou;         // pimples (required)
    LayerPaths zhexia;         // concealer spots; the concealer works on the first three (required)
    LayerPaths zhexiablender;  // blended concealer (required)

    void Map(Engine::Json::Mapper& m);
};

struct YanBu {
    LayerPaths shuangyanpi;                // double-eyelid tape targets
    LayerPaths meitongRight, meitongLeft;  // contact lenses (the lens styles)
    LayerPaths xiumei;                     // stray brow hairs

    void Map(Engine::Json::Mapper& m);
};

// One level of the plan.
struct LevelDesc {
    std::vector<std::string> tools;  // tool names in plan order
    int toolCount = 0;               // always tools.size()
};

class CharacterDescModel {
  public:
    // Highest level number a plan may name (a plan is a few levels; this bounds what a
    // downloaded description can make the game allocate).
    static constexpr int kMaxLevels = 64;

    // ---- JSON members, in declaration order ----
    std::vector<std::string> levels;
    std::string weipanglian, zuiba, fenbing, liangaoguang;
    LayerPaths bizigaoguang, biziyinying;
    std::string bimaozz;
    LayerPaths saihong, kouhong, kouhongzhang;
    LayerPaths mianbuzhuangshi, toufa, toushi, erhuan, yanjing, xianglian, yifu;
    LayerPaths mianwen;
    LayerPaths huameiRight, huameiLeft;
    std::string yanQiuRight, meitongoriginal, yanQiuLeft;
    std::string yanBaiRight, yanBaiLeft;
    std::string yanpiRight, yanpiLeft;
    std::string biyanRight, biyanLeft;
    std::string shuangyanpiRight, shuangyanpiLeft;
    std::string toufaoriginal, yifuoriginal;
    std::string shenghucha, qianhucha, paomo;
    LayerPaths bimao;  // the nose hairs (plain objects)
    JiaJieMao jiajiemao;
    YanYing yanying;
    YanXian yanxian;
    MianMo mianmo;
    ZhuangShi zhuangshi;
    MianBu mianbu;
    YanBu yanbu;
    int MultiLanguageIndex = 0;  // display name = text key "ID_" + this

    // ---- built by Init ----
    std::vector<LevelDesc> levelList;

    void Map(Engine::Json::Mapper& m);

    // Parses the description text and validates it. On failure `model` is left as it was and
    // `error` says why ("levels[2] 'KouHong,x': the level is not a whole number").
    static bool Parse(const std::string& text, CharacterDescModel& model, std::string& error);
    // The rules of the header comment; `error` names the first broken one.
    static bool Validate(const CharacterDescModel& model, std::string& error);

    void Init();
    int GetLevelCount() const;
    // The level's tools / tool count (see the index rule above); empty / 0 without levels.
    std::vector<std::string> GetLevelTools(int levelIndex) const;
    int GetLevelToolCount(int levelIndex) const;
    // The 1-based level number of the first plan element naming `toolName`; 0 when none does.
    int GetToolIndex(const std::string& toolName) const;
    // Position of `toolName` in level 0's tools; 0 when it is not there.
    int GetDIYToolIndex(const std::string& toolName) const;
    // A random 500..999 for the 29 tool names other than "PaoMo"; 0 for any other name.
    static int GetToolLikes(const std::string& toolname);

    // One plan element split: tool name and 1-based level. False when it is not of the form
    // "<name>,<digits>" with a level in 1..kMaxLevels (the name is not checked here).
    static bool SplitLevelEntry(const std::string& entry, std::string& toolName, int& level);

  private:
    const LevelDesc* LevelAt(int levelIndex) const;
};
