#pragma once
// PrefsPages: reads the preference rows straight from the b-tree pages of a store file that
// SQLite itself can no longer open or walk (its first page, the table's root or its tail
// damaged). Every page is looked at on its own: a table leaf gives the rows whose cells still
// decode, the key index gives the keys the store held, so what was lost can be counted too.
// Only rows of the store's own shape (key text, type integer, value) are taken. Freed pages
// are left out when the file's header still lists them.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/io/bytes.h"

namespace Engine::PrefsPages {

struct Value {
    enum class Kind { Null, Integer, Real, Text, Blob };
    Kind kind = Kind::Null;
    std::int64_t integer = 0;
    double real = 0.0;
    std::string bytes;  // text or blob
};

struct Row {
    std::int64_t rowid = 0;
    std::string key;
    std::int64_t type = 0;
    Value value;
};

struct Found {
    std::vector<Row> rows;       // at most one per key: the one with the highest rowid
    std::set<std::string> keys;  // every key seen: in a row, in a cell cut short, in the index
};

Found Read(const Bytes& file);

}  // namespace Engine::PrefsPages
