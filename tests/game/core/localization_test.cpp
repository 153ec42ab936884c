/*
 * Checks the path from a language table to the text on a label. The system locale gives a language
 * name, the name chooses a column of a tab-separated table, and the parsed column gives the
 * manager its texts by key, which labels then look up. Separate checks decide whether some text
 * can be a table and whether a download is whole; the second is stricter than the parser. A
 * manager keeps the language it first read, so a test that needs another one sets the override
 * before adding its manager.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/gp_localize_mgr.h"
#include "game/core/gp_localized_components.h"
#include "game/core/language_table.h"
#include "game/core/system_language.h"
#include "engine/core/scene_object.h"
#include "engine/ui/font.h"
#include "engine/ui/text.h"
#include "tests/game/core/config_fixture.h"

using Core::LanguageTable;
using Core::SystemLanguage;

namespace {

// ---- column choice -------------------------------------------------------------------------------

TEST(LanguageTableTest, ColumnByPrefixOfTheSystemLanguageElseTheFirstLanguage) {
    struct Case {
        std::vector<std::string> header;
        std::string language;
        size_t column;
    };
    // The notes in this table count fields from one, while column counts from zero, with the key
    // at 0. In the last row the search starts at column 1, so the English at 0 is not seen, Thai
    // does not match, and the fallback gives 1.
    const Case cases[] = {
        {{"key", "ChineseSimplified", "English"}, "English", 2},
        {{"key", "ChineseSimplified", "English"}, "Japanese", 1},  // no match: field 2
        {{"key", "ChineseSimplified", "English"}, "Chinese", 1},   // "Chinese" begins "ChineseSimplified"
        {{"key", "English", "Chinese"}, "ChineseSimplified", 1},   // but not the other way round
        {{"key", "English", "ChineseTraditional", "Chinese"}, "Chinese", 2},  // the first that matches
        {{"key", "English", "Thai\r"}, "Thai", 2},  // a CR at the line's end stays in the field
        {{"key", "English"}, "English", 1},
        {{"English", "Thai"}, "English", 1},  // field 1 never counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        EXPECT_EQ(LanguageTable::ChooseColumn(c.header, c.language), c.column);
    }
}

TEST(LanguageTableTest, EntriesTakeTheChosenColumnAndLineBreaks) {
    // In ID_1 the file holds a backslash followed by an n, which the parser turns into a line
    // break. The blank line and the line with just a CR give neither an entry nor a note.
    const std::string file =
        "key\tChineseSimplified\tEnglish\n"
        "ID_1\t你好\tHello\\nthere\n"
        "\n"
        "\r\n"
        "ID_2\t再见\tBye\r\n";
    Core::LanguageTableContent english = LanguageTable::Parse(file, "English");
    EXPECT_EQ(english.texts.size(), 2u);
    EXPECT_EQ(english.texts.at("ID_1"), "Hello\nthere");
    EXPECT_EQ(english.texts.at("ID_2"), "Bye\r") << "only LF splits lines";
    EXPECT_TRUE(english.notes.empty());
    Core::LanguageTableContent japanese = LanguageTable::Parse(file, "Japanese");
    EXPECT_EQ(japanese.texts.at("ID_1"), "你好");
}

TEST(LanguageTableTest, AShortLineAndARepeatedKeyNeverStopTheRead) {
    const std::string file =
        "key\tChineseSimplified\tEnglish\n"
        "ID_1\t一\tOne\n"
        "ID_2\t二\n"         // no English column: the first language's text
        "ID_3\n"             // no text at all: left out
        "ID_1\t壹\tFirst\n"  // again: the first text stays
        "ID_4\t四\tFour";    // no final LF
    Core::LanguageTableContent table = LanguageTable::Parse(file, "English");
    EXPECT_EQ(table.texts.at("ID_1"), "One");
    EXPECT_EQ(table.texts.at("ID_2"), "二");
    EXPECT_EQ(table.texts.count("ID_3"), 0u);
    EXPECT_EQ(table.texts.at("ID_4"), "Four");
    // The notes follow the order of the lines: ID_2 for its fallback, ID_3 for having no text, and
    // the second ID_1 for the repeat. ID_4 has no note, so a missing last line feed costs nothing
    // here.
    ASSERT_EQ(table.notes.size(), 3u);
    EXPECT_NE(table.notes[0].find("ID_2"), std::string::npos);
    EXPECT_NE(table.notes[1].find("ID_3"), std::string::npos);
    EXPECT_NE(table.notes[2].find("ID_1"), std::string::npos);
}

TEST(LanguageTableTest, TextThatCannotBeATableIsRefused) {
    struct Case {
        std::string text;
        bool ok;
    };
    // The zero bytes in the last row need an explicit length, since a plain literal would end at
    // the first of them and pass as a good table. The visible text is 12 bytes, and 15 takes in
    // the two zeros and the literal's own terminator. The markup page with a tab in it shows that
    // a tab alone is not enough.
    const Case cases[] = {
        {"key\tEnglish\nID_1\tOne\n", true},
        {"\xEF\xBB\xBFkey\tEnglish\n", true},
        {"", false},
        {"<!DOCTYPE html>\n<html><body>Sign in\t</body></html>", false},
        {"  <html>\t", false},
        {"key English\nID_1 One\n", false},
        {std::string("key\tEnglish\n\0\0", 15), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string why;
        EXPECT_EQ(LanguageTable::LooksLikeTable(c.text, &why), c.ok);
        EXPECT_EQ(why.empty(), c.ok);
    }
}

// A downloaded table replaces the cached one only when it is whole.
TEST(LanguageTableTest, OnlyAWholeTableCountsAsWhole) {
    const std::string good = "Key\tEnglish\tChinese\nID_1\tOne\t一\nID_2\tTwo\t二\n\nID_3\tThree\t三\n";
    // The first cut drops 4 bytes, the last character's three and the line feed, leaving a row
    // that still has three fields but no line end. The second cut stops after a whole row, so
    // nothing in the rows gives it away and the key count, 1 against 3, has to.
    struct Case {
        const char* what;
        std::string text;
        size_t minimumKeys;
        const char* why;  // "" when whole
    } cases[] = {
        {"whole", good, 3, ""},
        {"whole, with CR LF line ends", "Key\tEnglish\r\nID_1\tOne\r\n", 1, ""},
        {"cut inside the last line", good.substr(0, good.size() - 4), 3, "the last line is cut"},
        {"cut at a line end, fewer keys than the package", good.substr(0, good.find("ID_2")), 3,
         "holds 1 keys, fewer than the 3"},
        {"a row short of a field", "Key\tEnglish\tChinese\nID_1\tOne\n", 1,
         "line 2 has 2 fields, the header 3"},
        {"a row with a field too many", "Key\tEnglish\nID_1\tOne\tUno\n", 1, "line 2 has more fields"},
        {"a key twice is one key", "Key\tEnglish\nID_1\tOne\nID_1\tUno\n", 2, "holds 1 keys"},
        {"a markup page", "<html>\t</html>\n", 0, "markup page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        EXPECT_EQ(LanguageTable::IsWhole(c.text, c.minimumKeys, &why), std::string(c.why).empty());
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

// A line of a million tabs is read in one scan, and reads as a line with an empty text; a header of
// a million tabs names at most kMaxColumns columns.
TEST(LanguageTableTest, HugeLinesAreReadOnlyAsFarAsNeeded) {
    const std::string tabs(1000000, '\t');
    // The chosen column is 1, and the field between the first and second tab of the ID_1 line is
    // empty; One sits in field 1000000. The key is kept with an empty text because the field
    // exists, unlike a line with no tab at all, which is left out.
    Core::LanguageTableContent table =
        LanguageTable::Parse("Key\tEnglish\nID_1" + tabs + "One\nID_2\tTwo\n", "English");
    EXPECT_EQ(table.texts.size(), 2u);
    EXPECT_EQ(table.texts.at("ID_1"), "") << "its first language field is empty";
    EXPECT_EQ(table.texts.at("ID_2"), "Two");

    Core::LanguageTableContent wide = LanguageTable::Parse("Key" + tabs + "English\nID_1\tOne\n", "English");
    EXPECT_EQ(wide.column, 1u) << "the language column is past the columns read";
    EXPECT_FALSE(LanguageTable::IsWhole("Key" + tabs + "\nID_1\tOne\n", 1));
}

// ---- system language ---------------------------------------------------------------------------

TEST(SystemLanguageTest, LocaleNames) {
    // An encoding after a dot and a modifier after an at sign do not matter, and a hyphen works
    // like an underscore. For Chinese the region or script picks the variant; zh alone gives plain
    // Chinese, which as a prefix matches the column of either variant.
    const std::pair<const char*, const char*> cases[] = {
        {"en_US.UTF-8", "English"},
        {"zh_CN.UTF-8", "ChineseSimplified"},
        {"zh_SG", "ChineseSimplified"},
        {"zh_TW.Big5", "ChineseTraditional"},
        {"zh_HK", "ChineseTraditional"},
        {"zh-Hant", "ChineseTraditional"},
        {"zh", "Chinese"},
        {"th_TH", "Thai"},
        {"ja_JP.UTF-8", "Japanese"},
        {"pt-BR", "Portuguese"},
        {"C", "English"},
        {"POSIX", "English"},
        {"", "English"},
        {"xx_YY", "Unknown"},
        {"de_DE@euro", "German"},
    };
    for (const auto& [locale, name] : cases) EXPECT_EQ(SystemLanguage::FromLocale(locale), name) << locale;
}

// ---- the manager --------------------------------------------------------------------------------

class LocalizeMgrTest : public ConfigTesting::ConfigTest {};

TEST_F(LocalizeMgrTest, LooksUpTextsAndAnswersMissingKeysWithTheSceneValue) {
    GPLocalizeMgr* localize = AddLocalizeMgr();
    EXPECT_FALSE(localize->GetIsReady());
    localize->OnInit("key\tChineseSimplified\tEnglish\nID_56\t网络\tNetwork\n");
    EXPECT_TRUE(localize->GetIsReady());
    EXPECT_EQ(localize->GetLocalizedValue("ID_56"), "Network");
    EXPECT_EQ(localize->GetLocalizedValue("ID_9999"), "");
    // Set after the table was loaded and effective on the next lookup: the fallback is read at
    // lookup time, not copied by OnInit.
    localize->missingTextString = "?";
    EXPECT_EQ(localize->GetLocalizedValue("ID_9999"), "?");
    EXPECT_FALSE(log.Contains("ID_9999")) << "a missing key is not logged";
}

TEST_F(LocalizeMgrTest, OddEntriesAreWrittenToTheDevelopmentLogOnly) {
    const std::string file = "key\tEnglish\nID_1\tOne\nID_1\tAgain\nID_2\n";
    // The same file is loaded under both environments. The log is cleared in each pass so that the
    // second is judged by its own lines, and the lookup shows that the environment changes the
    // logging and not the texts.
    for (auto environment : {GameRoot::Environment::Production, GameRoot::Environment::Dev}) {
        root->environment = environment;
        log.Clear();
        GPLocalizeMgr* localize = AddLocalizeMgr();
        localize->OnInit(file);
        EXPECT_EQ(localize->GetLocalizedValue("ID_1"), "One");
        const bool dev = environment == GameRoot::Environment::Dev;
        EXPECT_EQ(log.Contains("key 'ID_1' again; the first text is kept"), dev);
        EXPECT_EQ(log.Contains("('ID_2') has no text"), dev);
    }
}

TEST_F(LocalizeMgrTest, SystemLanguageIsReadOncePerRun) {
    GPLocalizeMgr* localize = AddLocalizeMgr();
    // This first read fixes the language for this manager, so the override set on the next line
    // comes too late. The font test below gets other languages by adding a new manager after each
    // override.
    EXPECT_EQ(localize->systemLanguage(), "English");
    Core::SystemLanguage::SetOverride("Thai");
    EXPECT_EQ(localize->systemLanguage(), "English");
}

TEST_F(LocalizeMgrTest, OneFontPerLanguageGroup) {
    struct Case {
        const char* language;
        const char* path;  // the default for the field in use
        int field;         // 0 chinese, 1 thai, 2 other
    };
    const Case cases[] = {
        {"ChineseSimplified", GPLocalizeMgr::kCjkFontPath, 0},
        {"Chinese", GPLocalizeMgr::kCjkFontPath, 0},
        {"English", GPLocalizeMgr::kCjkFontPath, 0},
        {"Thai", GPLocalizeMgr::kLatinFontPath, 1},
        {"Japanese", GPLocalizeMgr::kLatinFontPath, 2},
        {"ChineseTraditional", GPLocalizeMgr::kLatinFontPath, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        Core::SystemLanguage::SetOverride(c.language);
        GPLocalizeMgr* localize = AddLocalizeMgr();
        // After this call the default font sits in the field of the current group while the other
        // two stay null, so asking for one language's font does not fill in the others.
        auto font = localize->CurFont();
        ASSERT_TRUE(font);
        EXPECT_EQ(font->path(), c.path);
        EXPECT_EQ(localize->chineseFont != nullptr, c.field == 0);
        EXPECT_EQ(localize->thaiFont != nullptr, c.field == 1);
        EXPECT_EQ(localize->otherFont != nullptr, c.field == 2);
    }
    // A font set in the scene wins over the default.
    Core::SystemLanguage::SetOverride("Thai");
    GPLocalizeMgr* localize = AddLocalizeMgr();
    auto serif = Engine::Font::Load("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
    ASSERT_TRUE(serif);
    // The field is set before the first CurFont call, which then returns this same font instead of
    // the default.
    localize->thaiFont = serif;
    EXPECT_EQ(localize->CurFont(), serif);
}

TEST_F(LocalizeMgrTest, LabelsThatStartBeforeTheTableTakeTheirTextWhenItArrives) {
    GPLocalizeMgr* localize = AddLocalizeMgr();
    auto label = [](const char* name, const char* text) {
        auto* object = Engine::SceneObject::Create(name);
        object->Add<Engine::Text>()->SetText(text);
        object->Add<GPLocalizedText>()->key = "ID_56";
        return object;
    };
    // The three labels start with no table loaded: one waits untouched, one gets a text of its
    // own, and one is destroyed before the table comes, so OnInit must cope with a label that is
    // gone.
    auto* early = label("Early", "");
    auto* changed = label("Changed", "");
    auto* gone = label("Gone", "");
    Frames(1);  // they start while the table is still on its way
    EXPECT_EQ(early->Get<Engine::Text>()->text(), "");
    changed->Get<Engine::Text>()->SetText("set by its screen");
    Engine::SceneObject::Destroy(gone);
    Frames(1);
    localize->OnInit(ConfigTesting::kLanguage);
    auto* late = label("Late", "scene text");
    // A label built in the middle of a frame is drawn before it starts: it speaks, in the
    // language's font, as soon as it wakes.
    auto* built = Engine::SceneObject::Create("Built");
    // Switched off before the components are added, so the label wakes at SetActive(true) with its
    // key already set. If it woke on being added, it would do so before it had a key.
    built->SetActive(false);
    built->Add<Engine::Text>()->SetText("scene text");
    built->Add<GPLocalizedText>()->key = "ID_56";
    built->SetActive(true);
    EXPECT_EQ(built->Get<Engine::Text>()->text(), "No network");
    ASSERT_TRUE(built->Get<Engine::Text>()->font());
    EXPECT_EQ(built->Get<Engine::Text>()->font()->path(), GPLocalizeMgr::kCjkFontPath);
    Frames(1);
    for (auto* object : {early, late, built}) {
        SCOPED_TRACE(object->name());
        EXPECT_EQ(object->Get<Engine::Text>()->text(), "No network");
        ASSERT_TRUE(object->Get<Engine::Text>()->font());
        EXPECT_EQ(object->Get<Engine::Text>()->font()->path(), GPLocalizeMgr::kCjkFontPath);
    }
    EXPECT_EQ(changed->Get<Engine::Text>()->text(), "set by its screen") << "a text set meanwhile is kept";
}

TEST(LocalizedPictureTest, ChineseVariantsHolidayAndFallback) {
    // Integers serve as pictures, since the choice is made from the language, the number and
    // whether a pointer is null. The holiday picture needs English, the number 1 and a non-null
    // pointer; 0 and 2 both give the ordinary English one.
    auto cn = std::make_shared<int>(1), en = std::make_shared<int>(2), enHd = std::make_shared<int>(3);
    std::shared_ptr<int> none;
    using Core::ChooseLocalizedPicture;
    EXPECT_EQ(ChooseLocalizedPicture("ChineseTraditional", 1, cn, en, enHd), cn);
    EXPECT_EQ(ChooseLocalizedPicture("Chinese", 0, cn, en, enHd), cn);
    EXPECT_EQ(ChooseLocalizedPicture("English", 1, cn, en, enHd), enHd);
    EXPECT_EQ(ChooseLocalizedPicture("English", 1, cn, en, none), en);
    EXPECT_EQ(ChooseLocalizedPicture("English", 0, cn, en, enHd), en);
    EXPECT_EQ(ChooseLocalizedPicture("English", 2, cn, en, enHd), en);
}

}  // namespace
