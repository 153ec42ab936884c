// The configuration the game ships with: every packaged file loads, and every text key the game
// shows has a text in both languages.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "game/core/config_mgr.h"
#include "game/core/gp_localize_mgr.h"
#include "game/core/language_table.h"
#include "tests/game/core/config_fixture.h"

using ConfigTesting::ConfigMgr;
using ConfigTesting::ConfigSource;

namespace {

// Reads the files under content/packaged in the source tree instead of made-up ones, so an edit to
// the shipped configuration is what these tests judge.
class PackagedConfigTest : public ConfigTesting::ConfigTest {
  protected:
    // The base constructor runs first, so this source takes the place of one set there.
    PackagedConfigTest() {
        Engine::Resources::SetSource(
            std::make_shared<Engine::FolderContentSource>(GD_SOURCE_DIR "/content/packaged"));
    }
    // Uses EXPECT because gtest's ASSERT macros need a function that returns void. A missing file
    // is reported with its name, and the test goes on with the text that comes back.
    static std::string Packaged(const std::string& name) {
        auto read = Engine::Resources::ReadPackaged("Local/" + name);
        EXPECT_TRUE(read) << name;
        return read.text();
    }
};

// Keys the screens, tools and popups show.
const int kGameKeys[] = {1,   2,   3,   4,   20,  21,  22,  56,  57,  58,  59,  60,  61,  68,  69,  70,  101,
                         102, 103, 104, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 124,
                         125, 127, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142,
                         143, 144, 145, 146, 164, 165, 166, 167, 169, 170, 171, 175, 176, 177, 178, 179};

TEST_F(PackagedConfigTest, EveryShippedFileLoads) {
    GPLocalizeMgr* localize = AddLocalizeMgr();
    ASSERT_TRUE(RunLoad(true));
    const std::string names[] = {"MainConfig.json",     VivoZa::Scripts::AppConst::AdPosConfigName(),
                                 "DIYAdPosConfig.json", "AssetVersionConfig.json",
                                 "MultiLanguage.txt",   "TaskConfig.json"};
    // A load that returned true doesn't tell which copy was read, so the source is checked for
    // each name.
    for (const std::string& name : names) EXPECT_EQ(mgr().SourceOf(name), ConfigSource::Package) << name;
    // Rows can be left out of a file that otherwise loads; the log is where that would show.
    EXPECT_FALSE(log.Contains("record dropped"));
    EXPECT_FALSE(log.Contains("row dropped"));

    // Comparing vectors fixes the order of the roster as well as its names.
    std::vector<std::string> roster;
    for (const auto& r : mgr().roleAdConfigList) roster.push_back(r.JueseName);
    EXPECT_EQ(roster, (std::vector<std::string>{"Ava", "Mila", "Zoe"}));
    std::vector<std::string> diyRoster;
    for (const auto& r : mgr().roleDIYAdConfigList) diyRoster.push_back(r.JueseName);
    EXPECT_EQ(diyRoster, (std::vector<std::string>{"Luna", "Nova"}));

    // A set is compared here, so the order of the version rows is free.
    std::set<std::string> bundles;
    for (const auto& row : mgr().assetVersionData) {
        SCOPED_TRACE(row.ABName);
        bundles.insert(row.ABName);
        // regex_match needs the whole string to fit: "a11ce001" passes, while capitals, seven
        // digits or nine digits fail.
        EXPECT_TRUE(std::regex_match(row.ABHash, std::regex("[0-9a-f]{8}")));
        EXPECT_EQ(row.ABVersion, 1);
    }
    // One common bundle, three characters of the first roster and two of the second: six names in
    // total.
    EXPECT_EQ(bundles, (std::set<std::string>{"commonasset", "Ava", "Mila", "Zoe", "Luna", "Nova"}));
    EXPECT_TRUE(localize->isReady);
    EXPECT_EQ(localize->GetLocalizedValue("ID_56").empty(), false);
}

TEST_F(PackagedConfigTest, EveryABGroupFileIsShipped) {
    VivoZa::Scripts::Model::ConfigModel model;
    ASSERT_TRUE(Engine::Json::Parse(Packaged("MainConfig.json"), model));
    for (const auto& group : model.ABTest) {
        SCOPED_TRACE(group.configName);
        std::string error;
        // ParseLevels fills the manager's own list, which the next line counts. The count must be
        // 3 after each group, so a parse has to replace the earlier list: two groups appended
        // would give 6.
        EXPECT_TRUE(mgr().ParseLevels(Packaged(group.configName), ConfigSource::Package, error)) << error;
        EXPECT_EQ(mgr().roleAdConfigList.size(), 3u);
    }
}

TEST_F(PackagedConfigTest, EveryKeyHasAnEnglishAndAChineseText) {
    const std::string table = Packaged("MultiLanguage.txt");
    std::string why;
    ASSERT_TRUE(Core::LanguageTable::LooksLikeTable(table, &why)) << why;
    // The same file served by an asset server is taken: it is whole.
    ASSERT_TRUE(Core::LanguageTable::IsWhole(table, Core::LanguageTable::CountKeys(table), &why)) << why;

    std::set<int> keys(std::begin(kGameKeys), std::end(kGameKeys));
    VivoZa::Scripts::Model::TaskData tasks;
    ASSERT_TRUE(Engine::Json::Parse(Packaged("TaskConfig.json"), tasks));
    // Skips the three characters of "ID_", so "ID_56" gives 56. std::stoi throws when no number
    // follows, which fails the test.
    auto number = [](const std::string& line) { return std::stoi(line.substr(3)); };
    for (const auto& opening : tasks.openremarkData)
        for (const std::string& line : opening) keys.insert(number(line));
    for (const auto& task : tasks.taskInfoData) {
        for (const auto& request : task.detailInfoList) {
            int photoLines = 0;
            for (const std::string& line : request) {
                // Searching backwards from position 0 can match only at the start, so this is a
                // prefix test. Such lines are counted and kept away from number(), which expects a
                // key.
                if (line.rfind("<P>", 0) == 0)
                    ++photoLines;
                else
                    keys.insert(number(line));
            }
            EXPECT_GE(photoLines, 1) << "task " << task.taskIndex;
        }
    }

    for (const char* language : {"English", "ChineseSimplified"}) {
        SCOPED_TRACE(language);
        Core::LanguageTableContent content = Core::LanguageTable::Parse(table, language);
        EXPECT_TRUE(content.notes.empty());
        EXPECT_EQ(content.columnName, language);
        for (int key : keys) {
            auto it = content.texts.find("ID_" + std::to_string(key));
            // ASSERT leaves the test here when the key is absent; the next line would otherwise
            // dereference the end iterator.
            ASSERT_NE(it, content.texts.end()) << "ID_" << key;
            EXPECT_FALSE(it->second.empty()) << "ID_" << key;
        }
    }
}

}  // namespace
