#pragma once
// Prefs: the game's key-value preference store, typed int / float / string keys in one
// SQLite table. Contract:
// - Every write is durable when the call returns (the game may be killed at any moment).
// - Keys are arbitrary text (they are built from downloaded names): only bound parameters,
//   never text spliced into SQL.
// - A missing key, or a key stored with another type, reads as the caller's default.
// - A database file that is not a database (or is corrupt) is moved aside with a log line
//   and a fresh one is made; the game never crashes on it. Every row of the damaged file that
//   still reads (a damaged page loses only the rows on it, also when it is the first page, the
//   table's root or the file's cut tail) is copied into the fresh store, and a log line says how
//   many rows were saved and how many of the keys the file still names were lost.
// - A store in a folder that cannot be written (Paths::IsWritable: a read-only disk or folder),
//   or a file that cannot be opened for writing, is read all the same: its keys are copied into
//   memory, this run's writes go there, and nothing reaches the disk (IsKept() is false).
// Main thread only. Open() once at start-up with the persistent data folder; before that,
// or after an error that left no database, reads give defaults and writes are logged and dropped.
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Engine::Prefs {

// Opens (or creates) the store at `databasePath`. Returns false when no database could be had.
bool Open(const std::string& databasePath);
void Close();
bool IsOpen();
// True when the store is open and its writes reach the file (false for a copy in memory).
bool IsKept();

int GetInt(const std::string& key, int defaultValue = 0);
float GetFloat(const std::string& key, float defaultValue = 0.0f);
std::string GetString(const std::string& key, const std::string& defaultValue = "");
void SetInt(const std::string& key, int value);
void SetFloat(const std::string& key, float value);
void SetString(const std::string& key, const std::string& value);
bool HasKey(const std::string& key);
void DeleteKey(const std::string& key);
void DeleteAll();
// Writes are already durable; Save does nothing more, so callers may mark the points where
// progress must be kept.
void Save();

// Values that change together: the writes between BeginBatch and its CommitBatch reach the file
// in one transaction, so a game killed before the commit keeps none of them and reads see them
// at once. Batches nest (only the outermost commit writes). A store lost to damage during a batch
// loses the batch's writes with the rest (logged). Batch is the scope form.
void BeginBatch();
void CommitBatch();
// Runs `then` once the outermost batch open now has ended (committed, or dropped with a log
// line), or at once outside a batch: what must not happen twice, such as an event sent to a
// server, goes after the writes that record it, so a game killed before the commit neither keeps
// the writes nor has sent it. Main thread only.
void AfterBatch(std::function<void()> then);
class Batch {
  public:
    Batch() { BeginBatch(); }
    ~Batch() { CommitBatch(); }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
};

}  // namespace Engine::Prefs
