/*
 * Reads a character's description from JSON, checks it and groups its tools by level. Parse fills
 * and validates a model, and Init then builds levelList from the "tool,level" entries. The level
 * queries read levelList and so need Init first, while GetToolIndex reads the raw entries.
 * SplitLevelEntry is the single reader of the entry format, shared by the validation, Init and the
 * tool lookup.
 */
#include "game/core/character_desc_model.h"

#include "game/core/util.h"
#include "engine/core/log.h"
#include "game/core/tool_names.h"

using Engine::Log::Cat;

// Each pair binds a JSON key to the member it fills. The key strings are the file format: a member
// may be renamed freely, its key only together with the data.
void JiaJieMao::Map(Engine::Json::Mapper& m) {
    m("shangbanzhengRight", shangbanzhengRight)("shangbanzhengLeft", shangbanzhengLeft);
    m("shangzhengRight", shangzhengRight)("shangzhengLeft", shangzhengLeft);
    m("sbiRight", sbiRight)("sbiLeft", sbiLeft);
    m("xiaRight", xiaRight)("xiaLeft", xiaLeft);
}

void YanYing::Map(Engine::Json::Mapper& m) {
    m("biyanyingRight", biyanyingRight)("biyanyingLeft", biyanyingLeft);
    m("banzhengyanyingRight", banzhengyanyingRight)("banzhengyanyingLeft", banzhengyanyingLeft);
    m("zhengdayanyingRight", zhengdayanyingRight)("zhengdayanyingLeft", zhengdayanyingLeft);
}

void YanXian::Map(Engine::Json::Mapper& m) {
    m("banzhengyanxianRight", banzhengyanxianRight)("banzhengyanxianLeft", banzhengyanxianLeft);
    m("zhengdayanxianRight", zhengdayanxianRight)("zhengdayanxianLeft", zhengdayanxianLeft);
    m("biyanxianRight", biyanxianRight)("biyanxianLeft", biyanxianLeft);
}

void MianMo::Map(Engine::Json::Mapper& m) {
    m("mianmo", mianmo)("mianmoType", mianmoType)("doukeng", doukeng)("wugou", wugou);
}

void ZhuangShi::Map(Engine::Json::Mapper& m) {
    m("mianbuzhuangshi", mianbuzhuangshi)("toufa", toufa)("toushi", toushi)("erhuan", erhuan);
    m("yanjing", yanjing)("xianglian", xianglian)("yifu", yifu)("mianwen", mianwen);
}

void MianBu::Map(Engine::Json::Mapper& m) {
    m("doudou", doudou)("zhexia", zhexia)("zhexiablender", zhexiablender);
}

void YanBu::Map(Engine::Json::Mapper& m) {
    m("shuangyanpi", shuangyanpi)("meitongRight", meitongRight)("meitongLeft", meitongLeft)("xiumei", xiumei);
}

// The eight keys from mianbuzhuangshi to mianwen also occur inside the zhuangshi object; those
// fill ZhuangShi's own members, not these.
void CharacterDescModel::Map(Engine::Json::Mapper& m) {
    m("levels", levels);
    m("weipanglian", weipanglian)("zuiba", zuiba)("fenbing", fenbing)("liangaoguang", liangaoguang);
    m("bizigaoguang", bizigaoguang)("biziyinying", biziyinying)("bimaozz", bimaozz);
    m("saihong", saihong)("kouhong", kouhong)("kouhongzhang", kouhongzhang);
    m("mianbuzhuangshi", mianbuzhuangshi)("toufa", toufa)("toushi", toushi)("erhuan", erhuan);
    m("yanjing", yanjing)("xianglian", xianglian)("yifu", yifu)("mianwen", mianwen);
    m("huameiRight", huameiRight)("huameiLeft", huameiLeft);
    m("yanQiuRight", yanQiuRight)("meitongoriginal", meitongoriginal)("yanQiuLeft", yanQiuLeft);
    m("yanBaiRight", yanBaiRight)("yanBaiLeft", yanBaiLeft)("yanpiRight", yanpiRight)("yanpiLeft", yanpiLeft);
    m("biyanRight", biyanRight)("biyanLeft", biyanLeft);
    m("shuangyanpiRight", shuangyanpiRight)("shuangyanpiLeft", shuangyanpiLeft);
    m("toufaoriginal", toufaoriginal)("yifuoriginal", yifuoriginal);
    m("shenghucha", shenghucha)("qianhucha", qianhucha)("paomo", paomo)("bimao", bimao);
    m("jiajiemao", jiajiemao)("yanying", yanying)("yanxian", yanxian)("mianmo", mianmo);
    m("zhuangshi", zhuangshi)("mianbu", mianbu)("yanbu", yanbu);
    m("MultiLanguageIndex", MultiLanguageIndex);
}

// Splits at the first comma: "PaoMo,2" gives "PaoMo" and 2, while "PaoMo,2,3" fails because "2,3"
// is not all digits. The outputs are written only on success. The tool name is not checked here;
// Validate does that.
bool CharacterDescModel::SplitLevelEntry(const std::string& entry, std::string& toolName, int& level) {
    size_t comma = entry.find(',');
    if (comma == std::string::npos) return false;
    std::string digits = entry.substr(comma + 1);
    // Three digits at most keep the value at 999 or below, so the sum cannot overflow.
    if (digits.empty() || digits.size() > 3) return false;
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > kMaxLevels) return false;
    toolName = entry.substr(0, comma);
    level = value;
    return true;
}

// The last entry's level is the plan's level count, and no entry may lie above it: levels 1, 3, 2
// fail at the 3, while 2, 1, 3 pass, since the order before the last entry is free. Stops at the
// first problem and describes it in error.
bool CharacterDescModel::Validate(const CharacterDescModel& model, std::string& error) {
    if (model.levels.empty()) {
        error = "levels is absent or empty";
        return false;
    }
    std::string name;
    int last = 0;
    if (!SplitLevelEntry(model.levels.back(), name, last)) {
        error = Cat("the last level entry '", model.levels.back(),
                    "' is not \"<tool>,<level>\" with a level of 1 to ", kMaxLevels);
        return false;
    }
    for (size_t i = 0; i < model.levels.size(); ++i) {
        const std::string& entry = model.levels[i];
        int level = 0;
        if (!SplitLevelEntry(entry, name, level)) {
            error = Cat("levels[", i, "] '", entry, "' is not \"<tool>,<level>\" with a level of 1 to ",
                        kMaxLevels);
            return false;
        }
        if (!ToolNames::IsKnown(name)) {
            error = Cat("levels[", i, "] '", entry, "' names no known tool");
            return false;
        }
        if (level > last) {
            error = Cat("levels[", i, "] '", entry, "' is above the last entry's level ", last);
            return false;
        }
    }
    // Holds references into the model, so the table must not outlive this call.
    struct Required {
        const char* key;
        const LayerPaths& paths;
    };
    const Required required[] = {{"mianmo.doukeng", model.mianmo.doukeng},
                                 {"mianbu.doudou", model.mianbu.doudou},
                                 {"mianbu.zhexia", model.mianbu.zhexia},
                                 {"mianbu.zhexiablender", model.mianbu.zhexiablender}};
    for (const Required& r : required) {
        if (!r.paths) {
            error = Cat(r.key, " is absent");
            return false;
        }
    }
    return true;
}

bool CharacterDescModel::Parse(const std::string& text, CharacterDescModel& model, std::string& error) {
    // Parsed into a local model, so a failure at either step leaves the caller's model as it was.
    // Init is not run here; the caller does that after a success.
    CharacterDescModel parsed;
    Engine::Json::ParseResult r = Engine::Json::Parse(text, parsed);
    if (!r) {
        error = r.error;
        return false;
    }
    if (!Validate(parsed, error)) return false;
    model = std::move(parsed);
    return true;
}

void CharacterDescModel::Init() {
    // The same model may be initialised again on a later load; without clearing, each tool would
    // be appended a second time.
    levelList.clear();
    if (levels.empty()) {
        Engine::Log::Error("CharacterDesc", "Init: the plan has no levels");
        return;
    }
    std::string name;
    int count = 0;
    if (!SplitLevelEntry(levels.back(), name, count)) {
        Engine::Log::Error("CharacterDesc",
                           Cat("Init: the last entry '", levels.back(), "' gives no level count"));
        return;
    }
    // One slot for each level up to the last entry's. Entries "A,1", "B,1", "C,2" give two slots,
    // the first with A and B, the second with C. A level that no entry names keeps an empty tool
    // list.
    levelList.resize(static_cast<size_t>(count));
    for (const std::string& entry : levels) {
        int level = 0;
        // Keeps the index below inside levelList even for a model that never went through
        // Validate.
        if (!SplitLevelEntry(entry, name, level) || level > count) {
            Engine::Log::Error("CharacterDesc", Cat("Init: entry '", entry, "' skipped"));
            continue;
        }
        LevelDesc& desc = levelList[static_cast<size_t>(level - 1)];
        desc.tools.push_back(name);
        desc.toolCount += 1;
    }
}

int CharacterDescModel::GetLevelCount() const {
    return static_cast<int>(levelList.size());
}

// Clamps instead of failing: with three levels, index -1 gives the first and 7 the last. Null only
// when there are no levels. The pointer leads into levelList and is invalid after the next Init.
const LevelDesc* CharacterDescModel::LevelAt(int levelIndex) const {
    if (levelList.empty()) return nullptr;
    if (levelIndex < 0) levelIndex = 0;
    size_t i = static_cast<size_t>(levelIndex);
    return &levelList[i < levelList.size() ? i : levelList.size() - 1];
}

std::vector<std::string> CharacterDescModel::GetLevelTools(int levelIndex) const {
    const LevelDesc* level = LevelAt(levelIndex);
    return level ? level->tools : std::vector<std::string>{};
}

int CharacterDescModel::GetLevelToolCount(int levelIndex) const {
    const LevelDesc* level = LevelAt(levelIndex);
    return level ? level->toolCount : 0;
}

// Returns the level, counted from 1, of the first entry naming the tool; 0 means no entry does.
int CharacterDescModel::GetToolIndex(const std::string& toolName) const {
    std::string name;
    int level = 0;
    for (const std::string& entry : levels)
        if (SplitLevelEntry(entry, name, level) && name == toolName) return level;
    return 0;
}

// Looks in the first level only and returns a position counted from 0, so 0 stands both for the
// first tool and for one not found.
int CharacterDescModel::GetDIYToolIndex(const std::string& toolName) const {
    if (levelList.empty()) return 0;
    const std::vector<std::string>& tools = levelList.front().tools;
    for (size_t i = 0; i < tools.size(); ++i)
        if (tools[i] == toolName) return static_cast<int>(i);
    return 0;
}

// Draws anew at each call, from 500 to 999; a caller that shows the number twice must keep it.
int CharacterDescModel::GetToolLikes(const std::string& toolname) {
    if (toolname == "PaoMo" || !ToolNames::IsKnown(toolname)) return 0;
    return Util::Random(500, 1000);
}
