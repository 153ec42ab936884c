#include "engine/io/prefs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>
#include <set>
#include <vector>

#include "engine/core/log.h"
#include "engine/io/file_system.h"
#include "engine/io/paths.h"
#include "engine/io/prefs_pages.h"

// Durability: WAL mode with synchronous=NORMAL. A commit returns once its frames are written to
// the -wal file; they sit in the kernel's page cache, so a killed process (a crash, the task
// killer, SIGKILL) loses nothing and the next open replays the log. Only a power cut can drop
// the last commits, and the file stays consistent even then. synchronous=FULL adds an fsync to
// every commit: measured by bench/prefs_bench on an ext4 disk, NORMAL takes about 26 us a write
// (p99 64 us) and FULL about 180 us (p99 4 ms), so FULL would break the 1 ms budget of a game
// that writes a key on a tap whenever the disk is busy.

namespace Engine::Prefs {
namespace {

enum ValueType { kInt = 0, kFloat = 1, kString = 2 };

// NaN cannot be a REAL in SQLite (it is stored as NULL), so it is kept as this text instead.
constexpr const char* kNanText = "NaN";

struct Store {
    std::recursive_mutex mutex;
    sqlite3* db = nullptr;
    std::string path;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* has = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;
    bool kept = true;    // false: a copy in memory of a file that cannot be written
    int batchDepth = 0;  // BeginBatch calls not yet committed
    std::vector<std::function<void()>> afterBatch;  // AfterBatch's, run as the batch ends
};

Store& store() {
    static Store s;
    return s;
}

void Finalize(Store& s) {
    for (sqlite3_stmt** st : {&s.get, &s.set, &s.has, &s.remove, &s.removeAll}) {
        sqlite3_finalize(*st);
        *st = nullptr;
    }
    if (s.db) sqlite3_close_v2(s.db);
    s.db = nullptr;
}

// Result of trying to make a usable store from a file.
enum class OpenOutcome { Ok, Unusable /* not a database or damaged */, Failed /* cannot open at all */ };

bool Exec(sqlite3* db, const char* sql, std::string& error) {
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        error = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool IsDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Makes the table when it is missing and prepares the statements on the open s.db.
OpenOutcome Prepare(Store& s, const std::string& path, std::string& error) {
    if (!Exec(
            s.db,
            "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)",
            error)) {
        int code = sqlite3_extended_errcode(s.db);
        Finalize(s);
        return IsDamage(code) ? OpenOutcome::Unusable : OpenOutcome::Failed;
    }
    struct {
        sqlite3_stmt** target;
        const char* sql;
    } statements[] = {
        {&s.get, "SELECT type, value FROM prefs WHERE key = ?1"},
        {&s.set,
         "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
         "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value"},
        {&s.has, "SELECT 1 FROM prefs WHERE key = ?1"},
        {&s.remove, "DELETE FROM prefs WHERE key = ?1"},
        {&s.removeAll, "DELETE FROM prefs"},
    };
    for (auto& st : statements) {
        if (sqlite3_prepare_v2(s.db, st.sql, -1, st.target, nullptr) != SQLITE_OK) {
            // A database of someone else's shape under our name (a "prefs" table with other
            // columns): not ours to use.
            error = sqlite3_errmsg(s.db);
            Finalize(s);
            return OpenOutcome::Unusable;
        }
    }
    s.path = path;
    return OpenOutcome::Ok;
}

OpenOutcome TryOpen(Store& s, const std::string& path, std::string& error) {
    int rc = sqlite3_open_v2(path.c_str(), &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        error = s.db ? sqlite3_errmsg(s.db) : sqlite3_errstr(rc);
        Finalize(s);
        return OpenOutcome::Failed;
    }
    sqlite3_extended_result_codes(s.db, 1);
    // Another instance of the game may hold the file for a moment.
    sqlite3_busy_timeout(s.db, 2000);
    // The first statement reads the header: that is where a non-database shows itself.
    // secure_delete zeroes what a delete frees, so that a salvage reading the pages one by one
    // never finds a deleted key's old row.
    if (!Exec(s.db, "PRAGMA journal_mode=WAL", error) || !Exec(s.db, "PRAGMA synchronous=NORMAL", error) ||
        !Exec(s.db, "PRAGMA secure_delete=ON", error)) {
        int code = sqlite3_extended_errcode(s.db);
        Finalize(s);
        return IsDamage(code) ? OpenOutcome::Unusable : OpenOutcome::Failed;
    }
    sqlite3_stmt* check = nullptr;
    std::string verdict;
    bool gotVerdict = false;
    if (sqlite3_prepare_v2(s.db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(check, 0);
        verdict = t ? reinterpret_cast<const char*>(t) : "";
        gotVerdict = true;
    } else {
        verdict = sqlite3_errmsg(s.db);
    }
    int checkCode = sqlite3_extended_errcode(s.db);
    sqlite3_finalize(check);
    if (verdict != "ok") {
        if (verdict.size() > 200)
            verdict = verdict.substr(0, 200) + "...";  // one damaged page per line otherwise
        error = "integrity check: " + verdict;
        Finalize(s);
        return gotVerdict || IsDamage(checkCode) ? OpenOutcome::Unusable : OpenOutcome::Failed;
    }
    return Prepare(s, path, error);
}

// The "file:" URI of a path with a query ('?', '#' and '%' in the path are escaped).
std::string FileUri(const std::string& path, const char* query) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out = "file:";
    for (unsigned char c : path) {
        if (c == '?' || c == '#' || c == '%' || c < 0x20 || c >= 0x7F) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "?" + query;
}

// Copies the database at `path` into the empty database `into`, writing nothing beside it.
// Without a log file (a store closed cleanly) the file is read as it stands; a log file left
// by a killed run holds the last writes, and is read too when SQLite can share it.
bool CopyInto(sqlite3* into, const std::string& path, std::string& error) {
    const bool withLog = FileSystem::IsFile(path + "-wal");
    const char* first = withLog ? "mode=ro" : "mode=ro&immutable=1";
    const char* second = withLog ? "mode=ro&immutable=1" : "mode=ro";
    for (const char* query : {first, second}) {
        sqlite3* file = nullptr;
        int rc = sqlite3_open_v2(FileUri(path, query).c_str(), &file, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                 nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_backup* backup = sqlite3_backup_init(into, "main", file, "main");
            rc = backup ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(into);
            if (backup) sqlite3_backup_finish(backup);
        }
        if (rc == SQLITE_DONE) {
            sqlite3_close_v2(file);
            return true;
        }
        error = file ? sqlite3_errmsg(file) : sqlite3_errstr(rc);
        sqlite3_close_v2(file);
    }
    return false;
}

bool QuickCheckOk(sqlite3* db) {
    sqlite3_stmt* check = nullptr;
    bool ok = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
              sqlite3_step(check) == SQLITE_ROW && sqlite3_column_text(check, 0) &&
              std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    sqlite3_finalize(check);
    return ok;
}

struct Binding {
    explicit Binding(sqlite3_stmt* st) : stmt(st) {}
    ~Binding() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    sqlite3_stmt* stmt;
};

void BindKey(sqlite3_stmt* st, const std::string& key) {
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

// What a salvage found in a damaged store.
struct Salvaged {
    int saved = 0;  // rows copied into the fresh store
    int lost = 0;   // keys the store held (by their row, their index entry or their place) not copied
};

// Copies every row of the damaged store at `path` that still reads into the store `s`. SQLite
// reads first: a damaged page stops a scan where it lies, so the rows are read from both ends of
// the table and then looked up one by one through the key index, which may lie on other pages.
// Then the file's pages are read on their own, which finds the rows SQLite cannot reach (the
// first page, the table's root or the file's tail lost) and every key the store still names.
Salvaged SalvageInto(Store& s, const std::string& path) {
    Salvaged result;
    std::set<std::string> saved;
    std::set<std::string> held;
    std::set<sqlite3_int64> rowsSeen;
    sqlite3_int64 lowEdge = 0, highEdge = 0;  // the last row read from each end
    bool reachedEnd = false;
    std::string ignored;
    Exec(s.db, "BEGIN", ignored);
    // Writes one row into the fresh store; `bindValue` binds its value.
    auto keep = [&](const std::string& key, sqlite3_int64 type, auto bindValue) {
        held.insert(key);
        if (saved.count(key)) return;
        Binding b(s.set);
        BindKey(s.set, key);
        sqlite3_bind_int64(s.set, 2, type);
        bindValue(s.set);
        if (sqlite3_step(s.set) == SQLITE_DONE) saved.insert(key);
    };
    auto copyRow = [&](sqlite3_stmt* row, int keyColumn) {
        const unsigned char* k = sqlite3_column_text(row, keyColumn);
        if (!k) return;
        std::string key(reinterpret_cast<const char*>(k),
                        static_cast<size_t>(sqlite3_column_bytes(row, keyColumn)));
        rowsSeen.insert(sqlite3_column_int64(row, 0));
        keep(key, sqlite3_column_int64(row, keyColumn + 1),
             [&](sqlite3_stmt* st) { sqlite3_bind_value(st, 3, sqlite3_column_value(row, keyColumn + 2)); });
    };

    sqlite3* file = nullptr;
    for (const char* query : {"mode=ro", "mode=ro&immutable=1"}) {
        if (sqlite3_open_v2(FileUri(path, query).c_str(), &file, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                            nullptr) == SQLITE_OK &&
            sqlite3_exec(file, "SELECT 1 FROM prefs LIMIT 0", nullptr, nullptr, nullptr) == SQLITE_OK)
            break;
        sqlite3_close_v2(file);
        file = nullptr;
    }
    if (file) {
        // Both ends of the table in rowid order.
        for (const bool ascending : {true, false}) {
            const char* sql = ascending ? "SELECT rowid, key, type, value FROM prefs ORDER BY rowid"
                                        : "SELECT rowid, key, type, value FROM prefs ORDER BY rowid DESC";
            sqlite3_stmt* scan = nullptr;
            if (sqlite3_prepare_v2(file, sql, -1, &scan, nullptr) != SQLITE_OK) continue;
            int rc;
            while ((rc = sqlite3_step(scan)) == SQLITE_ROW) {
                copyRow(scan, 1);
                (ascending ? lowEdge : highEdge) = sqlite3_column_int64(scan, 0);
                if (!ascending && highEdge <= lowEdge) break;
            }
            if (ascending && rc == SQLITE_DONE) reachedEnd = true;
            sqlite3_finalize(scan);
            if (reachedEnd) break;
        }
        // Every key the index still lists, looked up on its own.
        if (!reachedEnd) {
            sqlite3_stmt* keys = nullptr;
            sqlite3_stmt* one = nullptr;
            if (sqlite3_prepare_v2(file,
                                   "SELECT key FROM prefs INDEXED BY sqlite_autoindex_prefs_1 ORDER BY key",
                                   -1, &keys, nullptr) == SQLITE_OK &&
                sqlite3_prepare_v2(file, "SELECT rowid, key, type, value FROM prefs WHERE key = ?1", -1, &one,
                                   nullptr) == SQLITE_OK) {
                while (sqlite3_step(keys) == SQLITE_ROW) {
                    const unsigned char* k = sqlite3_column_text(keys, 0);
                    if (!k) continue;
                    std::string key(reinterpret_cast<const char*>(k),
                                    static_cast<size_t>(sqlite3_column_bytes(keys, 0)));
                    held.insert(key);
                    if (saved.count(key)) continue;
                    BindKey(one, key);
                    if (sqlite3_step(one) == SQLITE_ROW) copyRow(one, 1);
                    sqlite3_reset(one);
                    sqlite3_clear_bindings(one);
                }
            }
            sqlite3_finalize(keys);
            sqlite3_finalize(one);
        }
        sqlite3_close_v2(file);
    }

    // The pages themselves, for what SQLite could not reach.
    PrefsPages::Found pages;
    if (auto bytes = FileSystem::ReadFile(path)) pages = PrefsPages::Read(*bytes);
    for (const PrefsPages::Row& row : pages.rows) {
        keep(row.key, row.type, [&row](sqlite3_stmt* st) {
            using Kind = PrefsPages::Value::Kind;
            const PrefsPages::Value& v = row.value;
            switch (v.kind) {
                case Kind::Null:
                    sqlite3_bind_null(st, 3);
                    break;
                case Kind::Integer:
                    sqlite3_bind_int64(st, 3, v.integer);
                    break;
                case Kind::Real:
                    sqlite3_bind_double(st, 3, v.real);
                    break;
                case Kind::Text:
                    sqlite3_bind_text(st, 3, v.bytes.data(), static_cast<int>(v.bytes.size()),
                                      SQLITE_TRANSIENT);
                    break;
                case Kind::Blob:
                    sqlite3_bind_blob(st, 3, v.bytes.data(), static_cast<int>(v.bytes.size()),
                                      SQLITE_TRANSIENT);
                    break;
            }
        });
    }
    held.insert(pages.keys.begin(), pages.keys.end());
    Exec(s.db, "COMMIT", ignored);

    sqlite3_int64 lost = 0;
    for (const std::string& key : held)
        if (!saved.count(key)) ++lost;
    // No page named the keys (the file could not be read again): the rows between the two ends
    // that nothing read are an estimate (rowids of deleted keys count as well).
    if (pages.keys.empty() && !reachedEnd && highEdge > lowEdge + 1) {
        sqlite3_int64 unread = highEdge - lowEdge - 1;
        for (sqlite3_int64 r : rowsSeen)
            if (r > lowEdge && r < highEdge) --unread;
        lost = std::max(lost, unread);
    }
    result.saved = static_cast<int>(saved.size());
    result.lost = static_cast<int>(std::min<sqlite3_int64>(lost, 1 << 30));
    return result;
}

// The log line of a salvage.
std::string SalvageReport(const Salvaged& salvaged) {
    // Nothing read at all: how many rows were lost is not known either.
    if (salvaged.saved == 0 && salvaged.lost == 0) return "none of its rows could be read";
    return Log::Cat(salvaged.saved, " rows saved, ", salvaged.lost, " lost");
}

// A store in memory holding a copy of what `path` holds (nothing when it holds nothing
// readable): reads see the saved keys, writes last until the process ends, the file is never
// written.
bool OpenCopy(Store& s, const std::string& path) {
    bool damaged = false;  // the whole copy failed: the rows that still read are taken instead
    for (bool withFile : {true, false}) {
        if (sqlite3_open_v2(":memory:", &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK) {
            Finalize(s);
            Log::Error("Prefs", "no store in memory could be made; preferences will not be kept");
            return false;
        }
        sqlite3_extended_result_codes(s.db, 1);
        std::string error;
        if (withFile && !path.empty() && FileSystem::IsFile(path)) {
            if (!CopyInto(s.db, path, error) || !QuickCheckOk(s.db)) {
                Log::Error("Prefs",
                           Log::Cat("'", path, "' cannot be read whole (", error.empty() ? "damaged" : error,
                                    "); this run starts with the rows that still read"));
                Finalize(s);
                damaged = true;
                continue;
            }
        }
        if (Prepare(s, path, error) == OpenOutcome::Ok) {
            s.kept = false;
            if (damaged)
                Log::Error("Prefs", Log::Cat("from '", path, "': ", SalvageReport(SalvageInto(s, path))));
            return true;
        }
        if (s.db) Finalize(s);
        Log::Error("Prefs", Log::Cat("'", path, "' is not a usable database (", error,
                                     "); this run starts without saved preferences"));
    }
    return false;
}

// Renames the damaged file (and its log files, which belong to it) to "<name>.corrupt-<n>".
std::string MoveAside(const std::string& path) {
    for (int n = 1; n < 10000; ++n) {
        std::string aside = path + ".corrupt-" + std::to_string(n);
        if (FileSystem::Exists(aside)) continue;
        if (std::rename(path.c_str(), aside.c_str()) != 0) {
            if (!FileSystem::Exists(path)) return aside;  // nothing to move
            return "";
        }
        for (const char* suffix : {"-wal", "-shm", "-journal"}) {
            std::string from = path + suffix;
            if (FileSystem::Exists(from)) std::rename(from.c_str(), (aside + suffix).c_str());
        }
        return aside;
    }
    return "";
}

bool OpenLocked(Store& s, const std::string& path) {
    std::string error;
    OpenOutcome outcome = TryOpen(s, path, error);
    if (outcome == OpenOutcome::Unusable) {
        std::string aside = MoveAside(path);
        if (aside.empty()) {
            Log::Error("Prefs", Log::Cat("'", path, "' is not a usable database (", error,
                                         ") and could not be moved aside; preferences will not be kept"));
            return false;
        }
        Log::Error("Prefs", Log::Cat("'", path, "' is not a usable database (", error, "); moved it to '",
                                     aside, "' and started a fresh one"));
        outcome = TryOpen(s, path, error);
        if (outcome == OpenOutcome::Ok) {
            // What still reads of the player's keys goes on in the fresh store.
            const Salvaged salvaged = SalvageInto(s, aside);
            Log::Error("Prefs", Log::Cat("from '", aside, "': ", SalvageReport(salvaged)));
        }
    }
    if (outcome != OpenOutcome::Ok) {
        Log::Error("Prefs", Log::Cat("cannot open '", path, "': ", error, "; preferences will not be kept"));
        return false;
    }
    return true;
}

// A statement failed. Damage found while running (the file was overwritten or broken under us)
// is handled like damage at start-up: the file is moved aside and a fresh store takes over.
void Failed(Store& s, const char* what, const std::string& key) {
    int code = sqlite3_extended_errcode(s.db);
    Log::Error("Prefs", Log::Cat(what, " '", key, "' failed: ", sqlite3_errmsg(s.db)));
    if (IsDamage(code)) {
        std::string path = s.path;
        bool kept = s.kept;
        Finalize(s);
        if (kept)
            OpenLocked(s, path);
        else
            OpenCopy(s, "");  // a copy in memory went bad: go on with an empty one
    }
}

// Text longer than SQLite can bind is refused here rather than cut short.
bool Fits(const std::string& text) {
    return text.size() < static_cast<size_t>(std::numeric_limits<int>::max());
}
bool KeyFits(const std::string& key) {
    if (Fits(key)) return true;
    Log::Error("Prefs", "a key longer than 2 GB was refused");
    return false;
}

template <class BindValue>
void Write(const char* what, const std::string& key, ValueType type, BindValue bindValue) {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    if (!s.db) {
        Log::Warning("Prefs", Log::Cat("not open; dropped ", what, " '", key, "'"));
        return;
    }
    if (!KeyFits(key)) return;
    for (int attempt = 0; attempt < 2 && s.db; ++attempt) {
        bool ok;
        {
            Binding b(s.set);
            BindKey(s.set, key);
            sqlite3_bind_int(s.set, 2, type);
            bindValue(s.set);
            ok = sqlite3_step(s.set) == SQLITE_DONE;
        }
        if (ok) return;
        bool damaged = IsDamage(sqlite3_extended_errcode(s.db));
        Failed(s, what, key);
        if (!damaged) return;  // a fresh store replaced the damaged one: write there once more
    }
}

// Runs the lookup and hands the row (type, value column) to `read` when the key exists.
template <class Read>
void Lookup(const std::string& key, Read read) {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    if (!s.db || !KeyFits(key)) return;
    int rc;
    {
        Binding b(s.get);
        BindKey(s.get, key);
        rc = sqlite3_step(s.get);
        if (rc == SQLITE_ROW) read(sqlite3_column_int(s.get, 0), s.get);
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) Failed(s, "reading", key);
}

}  // namespace

bool Open(const std::string& databasePath) {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    if (s.db) Finalize(s);
    s.kept = true;
    size_t slash = databasePath.find_last_of('/');
    const std::string folder = slash != std::string::npos && slash > 0 ? databasePath.substr(0, slash) : ".";
    // A folder that cannot be written (a read-only disk or folder) still holds the player's
    // progress: it is read, and this run plays on a copy.
    if (!Paths::EnsureDirectory(folder) || !Paths::IsWritable(folder)) {
        Log::Info("Prefs", Log::Cat("'", databasePath,
                                    "' cannot be written: it is read, and changes last for this run"));
        return OpenCopy(s, databasePath);
    }
    if (OpenLocked(s, databasePath)) return true;
    if (!FileSystem::IsFile(databasePath)) return false;
    // The file is there but cannot be opened for writing (a read-only file): read it all the same.
    return OpenCopy(s, databasePath);
}

bool IsKept() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    return s.db != nullptr && s.kept;
}

void Close() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    Finalize(s);
}

bool IsOpen() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    return s.db != nullptr;
}

int GetInt(const std::string& key, int defaultValue) {
    int result = defaultValue;
    Lookup(key, [&](int type, sqlite3_stmt* st) {
        if (type != kInt || sqlite3_column_type(st, 1) != SQLITE_INTEGER) return;
        sqlite3_int64 v = sqlite3_column_int64(st, 1);
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
            result = static_cast<int>(v);
    });
    return result;
}

float GetFloat(const std::string& key, float defaultValue) {
    float result = defaultValue;
    Lookup(key, [&](int type, sqlite3_stmt* st) {
        if (type != kFloat) return;
        int column = sqlite3_column_type(st, 1);
        if (column == SQLITE_FLOAT || column == SQLITE_INTEGER) {
            result = static_cast<float>(sqlite3_column_double(st, 1));
        } else if (column == SQLITE_TEXT) {
            const unsigned char* t = sqlite3_column_text(st, 1);
            if (t && std::string(reinterpret_cast<const char*>(t)) == kNanText)
                result = std::numeric_limits<float>::quiet_NaN();
        }
    });
    return result;
}

std::string GetString(const std::string& key, const std::string& defaultValue) {
    std::string result = defaultValue;
    Lookup(key, [&](int type, sqlite3_stmt* st) {
        if (type != kString || sqlite3_column_type(st, 1) != SQLITE_TEXT) return;
        const unsigned char* t = sqlite3_column_text(st, 1);
        int n = sqlite3_column_bytes(st, 1);
        result.assign(t ? reinterpret_cast<const char*>(t) : "", static_cast<size_t>(n));
    });
    return result;
}

void SetInt(const std::string& key, int value) {
    Write("SetInt", key, kInt, [value](sqlite3_stmt* st) { sqlite3_bind_int(st, 3, value); });
}

void SetFloat(const std::string& key, float value) {
    Write("SetFloat", key, kFloat, [value](sqlite3_stmt* st) {
        if (std::isnan(value))
            sqlite3_bind_text(st, 3, kNanText, -1, SQLITE_STATIC);
        else
            sqlite3_bind_double(st, 3, static_cast<double>(value));
    });
}

void SetString(const std::string& key, const std::string& value) {
    if (!Fits(value)) {
        Log::Error("Prefs", Log::Cat("SetString '", key, "': a value longer than 2 GB was refused"));
        return;
    }
    Write("SetString", key, kString, [&value](sqlite3_stmt* st) {
        sqlite3_bind_text(st, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    });
}

bool HasKey(const std::string& key) {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    if (!s.db || !KeyFits(key)) return false;
    int rc;
    {
        Binding b(s.has);
        BindKey(s.has, key);
        rc = sqlite3_step(s.has);
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) Failed(s, "looking up", key);
    return rc == SQLITE_ROW;
}

void DeleteKey(const std::string& key) {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    if (!s.db) {
        Log::Warning("Prefs", Log::Cat("not open; dropped DeleteKey '", key, "'"));
        return;
    }
    if (!KeyFits(key)) return;
    bool ok;
    {
        Binding b(s.remove);
        BindKey(s.remove, key);
        ok = sqlite3_step(s.remove) == SQLITE_DONE;
    }
    if (!ok) Failed(s, "DeleteKey", key);
}

void DeleteAll() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    if (!s.db) {
        Log::Warning("Prefs", "not open; dropped DeleteAll");
        return;
    }
    bool ok;
    {
        Binding b(s.removeAll);
        ok = sqlite3_step(s.removeAll) == SQLITE_DONE;
    }
    if (!ok) Failed(s, "DeleteAll", "");
}

void Save() {}

void BeginBatch() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    if (s.batchDepth++ > 0 || !s.db) return;
    std::string error;
    if (!Exec(s.db, "BEGIN IMMEDIATE", error))
        Log::Error("Prefs", Log::Cat("a batch could not begin (", error, "): its writes go one by one"));
}

namespace {

void EndBatch(Store& s) {
    if (s.batchDepth == 0) {
        Log::Error("Prefs", "CommitBatch without BeginBatch");
        return;
    }
    if (--s.batchDepth > 0 || !s.db || sqlite3_get_autocommit(s.db)) return;
    std::string error;
    if (Exec(s.db, "COMMIT", error)) return;
    Log::Error("Prefs", Log::Cat("a batch could not be committed (", error, "): its writes are dropped"));
    std::string ignored;
    Exec(s.db, "ROLLBACK", ignored);
}

}  // namespace

void CommitBatch() {
    Store& s = store();
    std::vector<std::function<void()>> then;
    {
        std::lock_guard lock(s.mutex);
        EndBatch(s);
        if (s.batchDepth == 0) then.swap(s.afterBatch);
    }
    // Outside the lock: they may write again (each of those writes is its own transaction).
    for (auto& fn : then)
        if (fn) fn();
}

void AfterBatch(std::function<void()> then) {
    Store& s = store();
    {
        std::lock_guard lock(s.mutex);
        if (s.batchDepth > 0) {
            s.afterBatch.push_back(std::move(then));
            return;
        }
    }
    if (then) then();
}

}  // namespace Engine::Prefs
