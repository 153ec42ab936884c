/*
 * Tests the key-value preference store through its public calls and, where durability matters,
 * through the bytes of its SQLite file. The fixture opens a store in a temporary folder, and tests
 * close and reopen it to tell what is on disk from what is merely in memory. Crash tests fork a
 * child that writes and is then killed, after which the parent opens the same file. Damage tests
 * close the store, overwrite parts of the file and check what the next open rescues, what it moves
 * aside and what it logs. Prefs is one process-wide store, so each of these steps depends on the
 * open or closed state left by the one before.
 */
#include "engine/io/prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "engine/io/file_system.h"
#include "engine/io/paths.h"
#include "tests/support/engine_test.h"

using namespace Engine;

namespace {

// Runs `writes` in a forked child on the store at `path`, which then waits to be killed with
// SIGKILL; true when the child said its writes went as expected.
bool WriteThenGetKilled(const std::string& path, const std::function<bool()>& writes) {
    // The pipe carries a single byte from child to parent: 'y' or 'n' once the writes are done.
    // The kill therefore cannot come before the writes have returned.
    int ready[2];
    if (pipe(ready) != 0) return false;
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        close(ready[0]);
        // The child opens its own connection. Callers close theirs before the fork, because an
        // SQLite connection must not be carried across one.
        bool ok = Prefs::Open(path);
        // writes() stands on the left so that it runs even if the open failed.
        ok = writes() && ok;
        char c = ok ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        // The child never returns from here, so no destructor or exit handler gets to close the
        // store in an orderly way.
        for (;;) pause();
    }
    // With the parent's write end closed, a child that dies early makes the read below return 0
    // instead of blocking forever.
    close(ready[1]);
    char c = 0;
    const bool heard = read(ready[0], &c, 1) == 1;
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // All three must hold: the child reported, it ended by a signal and not by exiting, and its
    // writes went as expected.
    return heard && WIFSIGNALED(status) && c == 'y';
}

class PrefsTest : public TestSupport::EngineTest {
  protected:
    // EXPECT is used because the fatal ASSERT macros return from the function, which a constructor
    // does not allow.
    PrefsTest() : dbPath(temp.File("prefs.db")) { EXPECT_TRUE(Prefs::Open(dbPath)); }
    ~PrefsTest() override { Prefs::Close(); }
    // Closes first, so that later reads have to come from the file. A failed ASSERT leaves this
    // helper but not the test that called it.
    void Reopen() {
        Prefs::Close();
        ASSERT_TRUE(Prefs::Open(dbPath));
    }
    std::string dbPath;
};

// Replaces the whole file by default. The stream is flushed and closed on return, so the store can
// be opened right afterwards.
void WriteRaw(const std::string& path, const std::string& bytes, std::ios::openmode mode = std::ios::trunc) {
    std::ofstream f(path, std::ios::binary | std::ios::out | mode);
    f << bytes;
}

// No case in the table stores any of these defaults, so getting one back means that the getter
// found no value of its own type.
constexpr int kIntDefault = -77;
constexpr float kFloatDefault = -7.5f;
const std::string kStringDefault = "default";

// One write and what each of the three getters must then return for the same key. At most one of
// them differs from its default, since a key holds one value of one type.
struct TypedCase {
    const char* name;
    std::function<void()> write;  // writes key "k" (or nothing)
    int wantInt;
    float wantFloat;
    std::string wantString;
};

}  // namespace

TEST_F(PrefsTest, EachTypeReadsBackAndOtherTypesReadAsTheDefault) {
    const TypedCase cases[] = {
        {"missing", [] {}, kIntDefault, kFloatDefault, kStringDefault},
        {"int", [] { Prefs::SetInt("k", 42); }, 42, kFloatDefault, kStringDefault},
        {"int zero", [] { Prefs::SetInt("k", 0); }, 0, kFloatDefault, kStringDefault},
        {"int min", [] { Prefs::SetInt("k", std::numeric_limits<int>::min()); },
         std::numeric_limits<int>::min(), kFloatDefault, kStringDefault},
        {"int max", [] { Prefs::SetInt("k", std::numeric_limits<int>::max()); },
         std::numeric_limits<int>::max(), kFloatDefault, kStringDefault},
        {"float", [] { Prefs::SetFloat("k", 0.1f); }, kIntDefault, 0.1f, kStringDefault},
        {"float whole", [] { Prefs::SetFloat("k", 3.0f); }, kIntDefault, 3.0f, kStringDefault},
        {"float tiny", [] { Prefs::SetFloat("k", std::numeric_limits<float>::denorm_min()); }, kIntDefault,
         std::numeric_limits<float>::denorm_min(), kStringDefault},
        {"float infinity", [] { Prefs::SetFloat("k", -std::numeric_limits<float>::infinity()); }, kIntDefault,
         -std::numeric_limits<float>::infinity(), kStringDefault},
        {"string", [] { Prefs::SetString("k", "hello"); }, kIntDefault, kFloatDefault, "hello"},
        {"string that looks like a number", [] { Prefs::SetString("k", "12"); }, kIntDefault, kFloatDefault,
         "12"},
        {"empty string", [] { Prefs::SetString("k", ""); }, kIntDefault, kFloatDefault, ""},
        {"unicode string", [] { Prefs::SetString("k", "Grüße, 世界 🙂"); }, kIntDefault, kFloatDefault,
         "Grüße, 世界 🙂"},
        {"string with NUL", [] { Prefs::SetString("k", std::string("a\0b", 3)); }, kIntDefault, kFloatDefault,
         std::string("a\0b", 3)},
        {"int then string",
         [] {
             // The later write replaces the value together with its type, so GetInt must give the
             // default again and not the old 5.
             Prefs::SetInt("k", 5);
             Prefs::SetString("k", "s");
         },
         kIntDefault, kFloatDefault, "s"},
        {"string then float",
         [] {
             Prefs::SetString("k", "s");
             Prefs::SetFloat("k", 2.5f);
         },
         kIntDefault, 2.5f, kStringDefault},
        {"deleted",
         [] {
             Prefs::SetInt("k", 5);
             Prefs::DeleteKey("k");
         },
         kIntDefault, kFloatDefault, kStringDefault},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the key "k", so a leftover from the previous case would hide a write
        // that did nothing.
        Prefs::DeleteAll();
        c.write();
        for (int pass = 0; pass < 2; ++pass) {  // live, then after reopening the file
            EXPECT_EQ(Prefs::GetInt("k", kIntDefault), c.wantInt);
            // Compared exactly, not approximately: even 0.1f and the smallest denormal must come
            // back bit for bit.
            EXPECT_EQ(Prefs::GetFloat("k", kFloatDefault), c.wantFloat);
            EXPECT_EQ(Prefs::GetString("k", kStringDefault), c.wantString);
            Reopen();
        }
    }
}

// These two need their own checks: NaN is unequal even to itself, and -0.0f compares equal to
// 0.0f, so EXPECT_EQ could not verify either.
TEST_F(PrefsTest, NanAndNegativeZeroKeepTheirValue) {
    Prefs::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    Prefs::SetFloat("negzero", -0.0f);
    Reopen();
    EXPECT_TRUE(std::isnan(Prefs::GetFloat("nan", 1.0f)));
    EXPECT_TRUE(std::signbit(Prefs::GetFloat("negzero", 1.0f)));
}

TEST_F(PrefsTest, HasKeyDeleteKeyAndDeleteAll) {
    EXPECT_FALSE(Prefs::HasKey("a"));
    Prefs::SetInt("a", 1);
    Prefs::SetString("b", "x");
    EXPECT_TRUE(Prefs::HasKey("a"));
    EXPECT_TRUE(Prefs::HasKey("b"));
    Prefs::DeleteKey("a");
    // Deleting a key that does not exist must do no harm to the others.
    Prefs::DeleteKey("never-there");
    EXPECT_FALSE(Prefs::HasKey("a"));
    EXPECT_TRUE(Prefs::HasKey("b"));
    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::HasKey("b"));
    Prefs::SetInt("after", 3);  // the store still works after emptying it
    EXPECT_EQ(Prefs::GetInt("after"), 3);
}

TEST_F(PrefsTest, HostileKeysAreJustKeys) {
    const std::string keys[] = {
        "",
        "'",
        "\"",
        "''; DROP TABLE prefs; --",
        "\"); DELETE FROM prefs; --",
        "?1",
        ":key",
        "%",
        "_",
        "key with spaces",
        "ключ",
        "🙂",
        std::string("a\0b", 3),
        "a",
        std::string(10000, 'x'),
    };
    int i = 0;
    // Each key gets its own number, from 100 up to 114, so two keys treated as the same one would
    // show up as a wrong value after the reopen.
    for (const std::string& k : keys) Prefs::SetInt(k, 100 + i++);
    Reopen();
    i = 0;
    for (const std::string& k : keys) {
        SCOPED_TRACE(testing::Message() << "key #" << i);
        EXPECT_TRUE(Prefs::HasKey(k));
        EXPECT_EQ(Prefs::GetInt(k, -1), 100 + i++);
    }
    EXPECT_FALSE(Prefs::HasKey("b"));  // "a\0b" is not "a" and not "b"
    Prefs::DeleteKey(std::string("a\0b", 3));
    // "a" is at index 13 and so holds 113. It must survive the deletion of "a\0b", which would hit
    // it if keys were cut at the NUL.
    EXPECT_EQ(Prefs::GetInt("a", -1), 113);
}

TEST_F(PrefsTest, WritesSurviveCloseAndOpen) {
    Prefs::SetInt("level", 12);
    Prefs::SetFloat("volume", 0.25f);
    Prefs::SetString("name", "Mia");
    Prefs::Save();
    Reopen();
    EXPECT_EQ(Prefs::GetInt("level"), 12);
    EXPECT_EQ(Prefs::GetFloat("volume"), 0.25f);
    EXPECT_EQ(Prefs::GetString("name"), "Mia");
}

TEST_F(PrefsTest, AWriteSurvivesTheProcessBeingKilled) {
    Prefs::SetInt("before", 1);
    // Closed before the fork so that the child does not inherit an open connection.
    Prefs::Close();
    // The child writes, tells the parent, then waits to be killed mid-flight.
    ASSERT_TRUE(WriteThenGetKilled(dbPath, [] {
        Prefs::SetInt("written-before-kill", 7);
        Prefs::SetString("note", "kept");
        return true;
    }));
    ASSERT_TRUE(Prefs::Open(dbPath));
    EXPECT_EQ(Prefs::GetInt("before"), 1);
    EXPECT_EQ(Prefs::GetInt("written-before-kill", -1), 7);
    EXPECT_EQ(Prefs::GetString("note"), "kept");
}

// A batch reaches the file whole or not at all: a child killed inside the outer batch (after a
// nested one was committed) leaves none of its writes, one killed after it leaves all of them.
TEST_F(PrefsTest, ABatchIsKeptWholeOrNotAtAllWhenTheProcessIsKilled) {
    for (bool committed : {false, true}) {
        SCOPED_TRACE(committed ? "killed after the commit" : "killed inside the batch");
        // The store is open here in both rounds: the fixture opened it for the first, and the end
        // of the loop body for the second.
        Prefs::DeleteAll();
        Prefs::SetInt("count", 1);
        Prefs::Close();
        ASSERT_TRUE(WriteThenGetKilled(dbPath, [committed] {
            // The outer batch uses the explicit calls instead of a Batch object, so that the child
            // can leave it uncommitted when it is killed.
            Prefs::BeginBatch();
            Prefs::SetInt("count", 2);
            {
                // This one ends at the closing brace, inside the outer batch. That must not write
                // anything for good, or "name_end" would survive in the uncommitted round.
                Prefs::Batch nested;
                Prefs::SetString("name_end", "1");
                Prefs::DeleteKey("count-pending");
            }
            const bool seen = Prefs::GetInt("count") == 2;  // reads see the batch's writes at once
            Prefs::SetInt("exp", 5);
            if (committed) Prefs::CommitBatch();
            return seen;
        }));
        ASSERT_TRUE(Prefs::Open(dbPath));
        // Killed inside the batch, the count is still the 1 written before it; killed after the
        // commit, it is 2. The two other keys exist in the second case alone.
        EXPECT_EQ(Prefs::GetInt("count"), committed ? 2 : 1);
        EXPECT_EQ(Prefs::HasKey("name_end"), committed);
        EXPECT_EQ(Prefs::HasKey("exp"), committed);
    }
}

// What follows a batch runs once its outermost commit has written it, and at once outside one.
TEST_F(PrefsTest, WhatFollowsABatchRunsAfterItsOutermostCommit) {
    std::vector<std::string> seen;
    // With no batch open the callback has already run when AfterBatch returns.
    Prefs::AfterBatch([&] { seen.push_back("outside"); });
    EXPECT_EQ(seen, std::vector<std::string>{"outside"});
    seen.clear();
    {
        Prefs::Batch outer;
        Prefs::SetInt("count", 2);
        {
            Prefs::Batch nested;
            // The count is read when the callback runs, not when it is registered. It is 2 at this
            // point and 3 by the outer commit, so the recorded text tells which moment it was.
            Prefs::AfterBatch(
                [&] { seen.push_back("sent with count " + std::to_string(Prefs::GetInt("count"))); });
        }
        EXPECT_TRUE(seen.empty()) << "ran before the outer commit";
        Prefs::SetInt("count", 3);
    }
    EXPECT_EQ(seen, std::vector<std::string>{"sent with count 3"});
    // Run once: a later batch does not run it again.
    { Prefs::Batch later; }
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(PrefsTest, ANonDatabaseFileIsMovedAsideAndAFreshStoreMade) {
    Prefs::Close();
    const std::string garbage = "this is not a database, it is a saved game from an old version\n";
    WriteRaw(dbPath, garbage);
    log.Clear();
    ASSERT_TRUE(Prefs::Open(dbPath));
    EXPECT_TRUE(log.Contains("Prefs: "));
    EXPECT_TRUE(log.Contains(dbPath + ".corrupt-1"));
    // The file is moved with its content unchanged, so what the player had can still be looked at.
    EXPECT_EQ(FileSystem::ReadText(dbPath + ".corrupt-1").value_or(""), garbage);
    EXPECT_FALSE(Prefs::HasKey("anything"));
    Prefs::SetInt("fresh", 1);
    Reopen();
    EXPECT_EQ(Prefs::GetInt("fresh"), 1);

    // A second broken file does not overwrite the first one kept aside.
    Prefs::Close();
    // The first broken file already took the suffix 1, so this one must get 2.
    WriteRaw(dbPath, std::string(8192, '\xff'));
    ASSERT_TRUE(Prefs::Open(dbPath));
    EXPECT_TRUE(FileSystem::Exists(dbPath + ".corrupt-2"));
    EXPECT_EQ(FileSystem::ReadText(dbPath + ".corrupt-1").value_or(""), garbage);
}

TEST_F(PrefsTest, ADamagedDatabaseIsMovedAside) {
    // Enough rows for several pages, then scribble over the middle of the file.
    for (int i = 0; i < 400; ++i) Prefs::SetString("key" + std::to_string(i), std::string(100, 'v'));
    // After a clean close the rows are in the main file and not in the write-ahead log, so damage
    // to the main file really hits them.
    Prefs::Close();
    auto size = FileSystem::ReadFile(dbPath)->size();
    // The junk below covers bytes 4096 to 12287, so a file of more than three pages guarantees
    // that it overwrites existing content and does not extend the file.
    ASSERT_GT(size, 3u * 4096u);
    {
        // Opening with both in and out keeps the existing bytes, where out alone would empty the
        // file.
        std::fstream f(dbPath, std::ios::binary | std::ios::in | std::ios::out);
        // Starting at the second page leaves the SQLite header intact, so the file still looks
        // like a database and the damage has to be found further in.
        f.seekp(4096);
        std::string junk(4096 * 2, '\x5a');
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    log.Clear();
    ASSERT_TRUE(Prefs::Open(dbPath));
    EXPECT_TRUE(log.Contains("Prefs: "));
    EXPECT_TRUE(FileSystem::Exists(dbPath + ".corrupt-1"));
    Prefs::SetInt("fresh", 2);
    EXPECT_EQ(Prefs::GetInt("fresh"), 2);
}

// The pages (1-based) of the store whose b-tree page type is `type` (13 a table leaf, 10 an
// index leaf), in file order.
std::vector<size_t> PagesOfType(const Bytes& file, uint8_t type) {
    constexpr size_t kPage = 4096;
    std::vector<size_t> pages;
    // Page 1 is skipped because it opens with the database header, not with a page type byte. Page
    // n starts at (n - 1) * 4096, so page 3 is looked up at byte 8192. A partial page at the end
    // is not counted.
    for (size_t page = 2; page * kPage <= file.size(); ++page)
        if (file[(page - 1) * kPage] == type) pages.push_back(page);
    return pages;
}

// How many of the keys "key<i>" (i < count), written as 100 times the letter 'a' + i % 26,
// read back; a key that reads back with another value fails the test.
int KeysReadBack(int count) {
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const std::string value = Prefs::GetString("key" + std::to_string(i), kStringDefault);
        // The default is 7 characters long and a stored value 100, so the two cannot be confused
        // and a default means the key is gone.
        if (value == kStringDefault) continue;
        EXPECT_EQ(value, std::string(100, 'a' + i % 26)) << i;
        ++kept;
    }
    return kept;
}

TEST_F(PrefsTest, OneDamagedPageLosesOnlyTheRowsOnIt) {
    constexpr int kKeys = 230;
    struct Case {
        const char* what;
        uint8_t pageType;
        bool rowsLost;
    };
    // Rows live on table pages, so losing one of those loses rows. An index page merely repeats
    // the keys, so every row must still be found without it.
    const Case cases[] = {{"a page of rows", 13, true}, {"the key index", 10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prefs::Close();
        // Each case starts from nothing. The companion files must go too, since a leftover log
        // belongs to the old database, and an old ".corrupt-1" would satisfy the check below by
        // itself.
        for (const char* suffix : {"", "-wal", "-shm", ".corrupt-1", ".corrupt-1-wal", ".corrupt-1-shm"})
            std::remove((dbPath + suffix).c_str());
        ASSERT_TRUE(Prefs::Open(dbPath));
        for (int i = 0; i < kKeys; ++i)
            Prefs::SetString("key" + std::to_string(i), std::string(100, 'a' + i % 26));
        Prefs::SetInt("UnlockStoryLevel", 4);  // written last: on the table's last page
        Prefs::Close();
        Bytes file = *FileSystem::ReadFile(dbPath);
        std::vector<size_t> pages = PagesOfType(file, c.pageType);
        ASSERT_FALSE(pages.empty());
        if (c.rowsLost) {
            ASSERT_GE(pages.size(), 3u);  // a page between the first and the last
        }
        // With at least three row pages the middle one is neither the first nor the last: of 3
        // pages index 1 is taken, of 7 index 3. That is why "key0" and "UnlockStoryLevel" can be
        // expected to survive.
        const size_t damaged = pages[pages.size() / 2];
        // Page numbers start at 1, so page 5 covers bytes 16384 up to, but not including, 20480.
        std::fill(file.begin() + static_cast<std::ptrdiff_t>((damaged - 1) * 4096),
                  file.begin() + static_cast<std::ptrdiff_t>(damaged * 4096), uint8_t{0});
        WriteRaw(dbPath, std::string(file.begin(), file.end()));

        log.Clear();
        ASSERT_TRUE(Prefs::Open(dbPath));
        EXPECT_TRUE(FileSystem::Exists(dbPath + ".corrupt-1"));
        int kept = KeysReadBack(kKeys);
        EXPECT_EQ(Prefs::GetInt("UnlockStoryLevel", 1), 4);
        EXPECT_TRUE(Prefs::HasKey("key0"));
        // The extra 1 on both sides is "UnlockStoryLevel", which KeysReadBack does not count. With
        // 200 keys kept, 201 rows are saved and 231 - 201 = 30 are lost.
        const int saved = kept + 1, lost = kKeys + 1 - saved;
        if (c.rowsLost) {
            EXPECT_GT(lost, 0);
            // One page holds a small share of the rows, so losing 76 or more of the 230 keys would
            // mean the salvage gave up on intact pages.
            EXPECT_LT(lost, kKeys / 3);
        } else {
            EXPECT_EQ(lost, 0);
        }
        EXPECT_TRUE(log.Contains(std::to_string(saved) + " rows saved, " + std::to_string(lost) + " lost"))
            << ::testing::PrintToString(log.Lines());
        // The saved rows are the fresh store's own: they stay after a restart.
        Reopen();
        EXPECT_EQ(Prefs::GetInt("UnlockStoryLevel", 1), 4);
        // A second file aside would mean that the rebuilt store was itself taken for damaged.
        EXPECT_FALSE(FileSystem::Exists(dbPath + ".corrupt-2"));
    }
}

TEST_F(PrefsTest, AnEmptyFileIsAFreshStore) {
    Prefs::Close();
    // SQLite takes a file of zero length for a new database, so there is nothing to move aside.
    WriteRaw(dbPath, "");
    ASSERT_TRUE(Prefs::Open(dbPath));
    EXPECT_FALSE(FileSystem::Exists(dbPath + ".corrupt-1"));
    Prefs::SetInt("a", 1);
    EXPECT_EQ(Prefs::GetInt("a"), 1);
}

TEST_F(PrefsTest, OpenCreatesMissingFolders) {
    Prefs::Close();
    std::string nested = temp.File("a/b/c/prefs.db");
    ASSERT_TRUE(Prefs::Open(nested));
    Prefs::SetInt("x", 1);
    EXPECT_TRUE(FileSystem::IsFile(nested));
}

TEST_F(PrefsTest, WithoutAStoreReadsGiveDefaultsAndWritesAreDropped) {
    Prefs::Close();
    // A folder where the file should be: it cannot be opened, and it must not be moved aside.
    std::string folder = temp.File("folder.db");
    // The path exists but is a folder, which makes the open fail without any broken file being
    // involved.
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    log.Clear();
    EXPECT_FALSE(Prefs::Open(folder));
    EXPECT_FALSE(Prefs::IsOpen());
    EXPECT_TRUE(log.Contains("Prefs: "));
    EXPECT_FALSE(FileSystem::Exists(folder + ".corrupt-1"));
    Prefs::SetInt("a", 5);
    Prefs::SetString("b", "x");
    // A dropped write is logged with its call and key, so the loss can be traced; nothing is
    // reported to the caller.
    EXPECT_TRUE(log.Contains("Prefs: not open; dropped SetInt 'a'"));
    EXPECT_EQ(Prefs::GetInt("a", 9), 9);
    EXPECT_EQ(Prefs::GetString("b", "d"), "d");
    EXPECT_FALSE(Prefs::HasKey("a"));
}

namespace {

// A store whose folder cannot be written is read all the same, including the last writes of a
// run that was killed; this run's writes are seen by this run and never reach the disk.
TEST_F(PrefsTest, AStoreInAFolderThatCannotBeWrittenIsReadAndLeftAsItIs) {
    Prefs::SetInt("closed-cleanly", 1);
    // Writes the first key to the main file and lets go of the connection before the fork. The
    // child's later write stays in the log, so the two keys test both places.
    Prefs::Close();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Prefs::Open(dbPath);
        Prefs::SetInt("written-before-kill", 7);
        // Killing itself skips the clean close, which would have merged the log into the main file
        // and removed it.
        raise(SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(FileSystem::IsFile(dbPath + "-wal")) << "the killed run left its log";

    const std::string folder = temp.path();
    // Clears the check on every way out, including an ASSERT that returns early, so it cannot
    // affect later tests.
    struct Restore {
        ~Restore() { Paths::SetWritableCheck({}); }
    } restore;
    // Just this folder is reported as not writable. On disk it still is, so a stray write would
    // succeed and show up in the byte comparison below.
    Paths::SetWritableCheck([folder](const std::string& dir) { return dir != folder; });
    const auto before = FileSystem::ReadFile(dbPath);
    ASSERT_TRUE(Prefs::Open(dbPath));
    EXPECT_FALSE(Prefs::IsKept());
    EXPECT_EQ(Prefs::GetInt("closed-cleanly"), 1);
    EXPECT_EQ(Prefs::GetInt("written-before-kill"), 7);
    Prefs::SetInt("this-run", 3);
    Prefs::DeleteKey("closed-cleanly");
    EXPECT_EQ(Prefs::GetInt("this-run"), 3);
    EXPECT_FALSE(Prefs::HasKey("closed-cleanly"));
    Prefs::Close();
    // The same bytes as before the open: neither this run's changes nor the killed run's log were
    // merged into the main file.
    EXPECT_EQ(FileSystem::ReadFile(dbPath), before);

    Paths::SetWritableCheck({});
    ASSERT_TRUE(Prefs::Open(dbPath));
    EXPECT_TRUE(Prefs::IsKept());
    // The key deleted by the unkept run is back, since that deletion never reached the file.
    EXPECT_EQ(Prefs::GetInt("closed-cleanly"), 1);
    EXPECT_EQ(Prefs::GetInt("written-before-kill"), 7);
    EXPECT_FALSE(Prefs::HasKey("this-run"));
}

}  // namespace

// A store damaged where SQLite cannot walk it any more: its first page, the table's root, its
// tail or the cells of a page. The rows that still sit on intact pages are kept, and the log
// counts every key the store held that was not.
TEST_F(PrefsTest, TheRowsOnIntactPagesOutliveADamagedHeaderRootOrTail) {
    constexpr size_t kPage = 4096;
    constexpr int kKeys = 230;
    // Longer than two pages of 4096 bytes, so no single page can hold it and a salvage has to
    // follow the chain of pages.
    const std::string longValue(9000, 'L');  // continues on overflow pages
    // Rebuilds the same store from nothing and leaves it closed, ready for its bytes to be
    // damaged. The deletions come after all the keys are written, so the file has had those rows
    // on its pages.
    auto fill = [&] {
        Prefs::Close();
        for (const char* suffix : {"", "-wal", "-shm", ".corrupt-1", ".corrupt-1-wal", ".corrupt-1-shm"})
            std::remove((dbPath + suffix).c_str());
        ASSERT_TRUE(Prefs::Open(dbPath));
        Prefs::SetInt("PrivacyAgreed", 1);
        for (int i = 0; i < kKeys; ++i)
            Prefs::SetString("key" + std::to_string(i), std::string(100, 'a' + i % 26));
        Prefs::SetString("Long", longValue);
        Prefs::SetFloat("Volume", 0.25f);
        // Deleted keys stay deleted whatever the salvage reads.
        for (int i = 0; i < 5; ++i) Prefs::DeleteKey("key" + std::to_string(i));
        Prefs::SetInt("UnlockStoryLevel", 4);
        Prefs::Close();
    };
    // 230 keys less the 5 deleted, plus "PrivacyAgreed", "Long", "Volume" and "UnlockStoryLevel":
    // 229 rows.
    const int held = kKeys - 5 + 4;
    auto zero = [](Bytes& file, size_t from, size_t to) {
        std::fill(file.begin() + static_cast<std::ptrdiff_t>(from),
                  file.begin() + static_cast<std::ptrdiff_t>(to), uint8_t{0});
    };
    // The damage works on the file's bytes in memory. everyRowKept is true where the hit pages
    // hold no rows themselves, and false where rows go with them.
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        bool everyRowKept;
    };
    const Case cases[] = {
        {"page 1 zeroed", [&](Bytes& f) { zero(f, 0, kPage); }, true},
        {"the table's root zeroed", [&](Bytes& f) { zero(f, kPage, 2 * kPage); }, true},
        {"the tail cut (a page of rows and the long value's overflow)",
         [&](Bytes& f) { f.resize(f.size() - 3 * kPage); }, false},
        {"the cells of a page zeroed",
         [&](Bytes& f) {
             const std::vector<size_t> leaves = PagesOfType(f, 13);
             const size_t page = leaves[leaves.size() / 2];
             // Bytes 5 and 6 of the page header give, high byte first, the offset at which the
             // cells begin. With 0x0E and 0x10 that is 3600, so on page 3 bytes 11792 to 12287 are
             // zeroed. The header and the cell pointers stay, and now lead to empty cells.
             const size_t content =
                 (page - 1) * kPage + (f[(page - 1) * kPage + 5] << 8 | f[(page - 1) * kPage + 6]);
             zero(f, content, page * kPage);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fill();
        Bytes file = *FileSystem::ReadFile(dbPath);
        c.damage(file);
        WriteRaw(dbPath, std::string(file.begin(), file.end()));

        log.Clear();
        ASSERT_TRUE(Prefs::Open(dbPath));
        EXPECT_TRUE(FileSystem::Exists(dbPath + ".corrupt-1"));
        // Remains of deleted rows may still lie in the file, and a salvage must not bring them
        // back.
        for (int i = 0; i < 5; ++i) EXPECT_FALSE(Prefs::HasKey("key" + std::to_string(i))) << i;
        int kept = KeysReadBack(kKeys);
        // The comparisons add 1 or 0 each, so kept can reach at most 225 + 4, the same 229 as
        // held.
        kept += Prefs::GetInt("PrivacyAgreed") == 1;
        kept += Prefs::GetString("Long") == longValue;
        kept += Prefs::GetFloat("Volume") == 0.25f;
        kept += Prefs::GetInt("UnlockStoryLevel") == 4;
        if (c.everyRowKept) {
            EXPECT_EQ(kept, held);
        } else {
            EXPECT_LT(kept, held);
            // 229 / 2 is 114, so at least 115 rows must come through even where some are lost.
            EXPECT_GT(kept, held / 2);
        }
        EXPECT_TRUE(
            log.Contains(std::to_string(kept) + " rows saved, " + std::to_string(held - kept) + " lost"))
            << ::testing::PrintToString(log.Lines());
    }

    // A store emptied and written again: a salvage of it finds none of the old keys.
    fill();
    ASSERT_TRUE(Prefs::Open(dbPath));
    // Empties a store that had 229 rows, so that old content may linger in the file while one new
    // key is the whole of the live data.
    Prefs::DeleteAll();
    Prefs::SetInt("after", 1);
    Prefs::Close();
    Bytes file = *FileSystem::ReadFile(dbPath);
    // Losing the first page forces the next open to salvage instead of reading the store normally.
    zero(file, 0, kPage);
    WriteRaw(dbPath, std::string(file.begin(), file.end()));
    log.Clear();
    ASSERT_TRUE(Prefs::Open(dbPath));
    EXPECT_EQ(Prefs::GetInt("after"), 1);
    EXPECT_FALSE(Prefs::HasKey("key10"));
    EXPECT_FALSE(Prefs::HasKey("PrivacyAgreed"));
    // Rows removed by DeleteAll count neither as saved nor as lost; the log speaks of the one key
    // the store held.
    EXPECT_TRUE(log.Contains("1 rows saved, 0 lost")) << ::testing::PrintToString(log.Lines());
}
