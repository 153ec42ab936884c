#include "engine/io/prefs_pages.h"

#include <cstring>
#include <map>
#include <optional>

// The layout read here is SQLite's file format version 3: a 100-byte header on the first page,
// then b-tree pages whose first byte names their kind, cells found through a pointer array,
// records made of a header of serial types and their values, long payloads continued on a
// chain of overflow pages.

namespace Engine::PrefsPages {
namespace {

constexpr std::uint8_t kIndexInterior = 2;
constexpr std::uint8_t kIndexLeaf = 10;
constexpr std::uint8_t kTableLeaf = 13;
constexpr char kMagic[] = "SQLite format 3";

struct File {
    const Bytes& bytes;
    size_t pageSize = 0;
    size_t usable = 0;  // the page less the bytes reserved at its end
    size_t pageCount = 0;
    std::set<size_t> freed;

    const std::uint8_t* Page(size_t number) const {
        return number >= 1 && number <= pageCount ? bytes.data() + (number - 1) * pageSize : nullptr;
    }
};

std::uint32_t U16(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0] << 8 | p[1]);
}
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// A varint at `p` (at most `left` bytes); advances `p`. Nothing when cut short.
std::optional<std::uint64_t> Varint(const std::uint8_t*& p, size_t left) {
    std::uint64_t v = 0;
    for (size_t i = 0; i < 9; ++i) {
        if (i >= left) return std::nullopt;
        const std::uint8_t b = p[i];
        if (i == 8) {
            v = v << 8 | b;
            p += 9;
            return v;
        }
        v = v << 7 | (b & 0x7f);
        if (!(b & 0x80)) {
            p += i + 1;
            return v;
        }
    }
    return std::nullopt;
}

// The payload of a cell: what lies on the page and, when it is longer, on its overflow chain.
// `complete` is false when the chain is broken; the part read is kept (its start may hold the key).
struct Payload {
    std::string data;
    bool complete = false;
};

Payload ReadPayload(const File& f, const std::uint8_t* page, const std::uint8_t* at, std::uint64_t size,
                    bool tableLeaf) {
    Payload out;
    const size_t u = f.usable;
    const std::uint8_t* end = page + u;
    const size_t maxLocal = tableLeaf ? u - 35 : (u - 12) * 64 / 255 - 23;
    const size_t minLocal = (u - 12) * 32 / 255 - 23;
    size_t local = static_cast<size_t>(size);
    if (size > maxLocal) {
        const size_t k = minLocal + static_cast<size_t>((size - minLocal) % (u - 4));
        local = k <= maxLocal ? k : minLocal;
    }
    if (at > end || static_cast<size_t>(end - at) < local) return out;
    out.data.assign(reinterpret_cast<const char*>(at), local);
    if (local == size) {
        out.complete = true;
        return out;
    }
    if (static_cast<size_t>(end - at) < local + 4) return out;
    size_t next = U32(at + local);
    size_t hops = 0;
    while (out.data.size() < size) {
        const std::uint8_t* overflow = f.Page(next);
        if (!overflow || ++hops > f.pageCount) return out;
        const size_t take = std::min<size_t>(u - 4, static_cast<size_t>(size) - out.data.size());
        out.data.append(reinterpret_cast<const char*>(overflow + 4), take);
        next = U32(overflow);
    }
    out.complete = true;
    return out;
}

// The columns of a record; a column whose bytes are cut short ends the list.
std::vector<Value> Columns(const std::string& record, bool* whole) {
    std::vector<Value> columns;
    *whole = false;
    const auto* base = reinterpret_cast<const std::uint8_t*>(record.data());
    const std::uint8_t* p = base;
    auto headerSize = Varint(p, record.size());
    if (!headerSize || *headerSize > record.size() || *headerSize < static_cast<std::uint64_t>(p - base))
        return columns;
    const std::uint8_t* headerEnd = base + *headerSize;
    size_t body = static_cast<size_t>(*headerSize);
    while (p < headerEnd) {
        auto serial = Varint(p, static_cast<size_t>(headerEnd - p));
        if (!serial || *serial == 10 || *serial == 11) return columns;
        static const size_t kIntSizes[] = {0, 1, 2, 3, 4, 6, 8};
        Value v;
        size_t length = 0;
        if (*serial == 0) {
            v.kind = Value::Kind::Null;
        } else if (*serial <= 6 || *serial == 8 || *serial == 9) {
            v.kind = Value::Kind::Integer;
            length = *serial <= 6 ? kIntSizes[*serial] : 0;
        } else if (*serial == 7) {
            v.kind = Value::Kind::Real;
            length = 8;
        } else {
            v.kind = *serial % 2 ? Value::Kind::Text : Value::Kind::Blob;
            const std::uint64_t n = (*serial - 12) / 2;
            if (n > record.size()) return columns;
            length = static_cast<size_t>(n);
        }
        if (record.size() - body < length) return columns;
        const std::uint8_t* value = base + body;
        if (v.kind == Value::Kind::Integer) {
            if (*serial == 8 || *serial == 9) {
                v.integer = *serial == 9;
            } else {
                std::uint64_t raw = value[0] & 0x80 ? ~std::uint64_t{0} : 0;
                for (size_t i = 0; i < length; ++i) raw = raw << 8 | value[i];
                v.integer = static_cast<std::int64_t>(raw);
            }
        } else if (v.kind == Value::Kind::Real) {
            std::uint64_t raw = 0;
            for (size_t i = 0; i < 8; ++i) raw = raw << 8 | value[i];
            std::memcpy(&v.real, &raw, sizeof raw);
        } else if (v.kind != Value::Kind::Null) {
            v.bytes.assign(reinterpret_cast<const char*>(value), length);
        }
        body += length;
        columns.push_back(std::move(v));
    }
    *whole = true;
    return columns;
}

// Reads the cells of one b-tree page into `found` (rows keyed by name, with their rowid).
// Returns the number of cells that decoded as the store's rows or index entries.
int ReadPage(const File& f, size_t number, std::map<std::string, Row>* rows, std::set<std::string>* keys) {
    const std::uint8_t* page = f.Page(number);
    if (!page || f.freed.count(number)) return 0;
    const std::uint8_t* header = number == 1 ? page + 100 : page;
    const std::uint8_t kind = header[0];
    if (kind != kTableLeaf && kind != kIndexLeaf && kind != kIndexInterior) return 0;
    const size_t headerSize = kind == kIndexInterior ? 12 : 8;
    const size_t cells = U16(header + 3);
    const size_t pointers = static_cast<size_t>(header - page) + headerSize;
    if (pointers + 2 * cells > f.usable) return 0;
    int decoded = 0;
    for (size_t i = 0; i < cells; ++i) {
        const size_t offset = U16(page + pointers + 2 * i);
        if (offset < pointers + 2 * cells || offset >= f.usable) continue;
        const std::uint8_t* at = page + offset;
        if (kind == kIndexInterior) at += 4;
        if (at >= page + f.usable) continue;
        size_t left = f.usable - static_cast<size_t>(at - page);
        auto size = Varint(at, left);
        if (!size || *size == 0 || *size > f.bytes.size()) continue;
        std::int64_t rowid = 0;
        if (kind == kTableLeaf) {
            left = f.usable - static_cast<size_t>(at - page);
            auto id = Varint(at, left);
            if (!id) continue;
            rowid = static_cast<std::int64_t>(*id);
        }
        const Payload payload = ReadPayload(f, page, at, *size, kind == kTableLeaf);
        bool whole = false;
        std::vector<Value> columns = Columns(payload.data, &whole);
        if (columns.empty() || columns[0].kind != Value::Kind::Text) continue;
        const size_t shape = kind == kTableLeaf ? 3 : 2;
        if (whole && columns.size() != shape) continue;  // not one of the store's rows
        if (columns.size() >= 2 && columns[1].kind != Value::Kind::Integer) continue;
        keys->insert(columns[0].bytes);
        ++decoded;
        if (kind != kTableLeaf || !payload.complete || !whole) continue;
        Row row;
        row.rowid = rowid;
        row.key = std::move(columns[0].bytes);
        row.type = columns[1].integer;
        row.value = std::move(columns[2]);
        auto [it, added] = rows->try_emplace(row.key, row);
        // A key deleted and written again has a newer rowid than a stale copy of it.
        if (!added && row.rowid > it->second.rowid) it->second = std::move(row);
    }
    return decoded;
}

// The pages the header lists as free: their old cells are not the store's rows any more.
void ReadFreelist(File& f) {
    size_t trunk = U32(f.bytes.data() + 32);
    size_t hops = 0;
    while (trunk != 0 && ++hops <= f.pageCount) {
        const std::uint8_t* page = f.Page(trunk);
        if (!page || !f.freed.insert(trunk).second) return;
        const size_t count = U32(page + 4);
        if (count > (f.usable - 8) / 4) return;
        for (size_t i = 0; i < count; ++i) f.freed.insert(U32(page + 8 + 4 * i));
        trunk = U32(page);
    }
}

Found ReadWith(File& f) {
    Found found;
    f.pageCount = f.bytes.size() / f.pageSize;
    std::map<std::string, Row> rows;
    for (size_t page = 1; page <= f.pageCount; ++page) ReadPage(f, page, &rows, &found.keys);
    for (auto& [key, row] : rows) found.rows.push_back(std::move(row));
    return found;
}

}  // namespace

Found Read(const Bytes& file) {
    if (file.size() >= 100 && std::memcmp(file.data(), kMagic, sizeof kMagic) == 0) {
        const size_t size = U16(file.data() + 16) == 1 ? 65536 : U16(file.data() + 16);
        const size_t reserved = file[20];
        if (size >= 512 && size <= 65536 && (size & (size - 1)) == 0 && reserved < size - 480) {
            File f{file, size, size - reserved};
            f.pageCount = file.size() / size;
            ReadFreelist(f);
            return ReadWith(f);
        }
    }
    // The header is gone: each page size is tried, and the one that reads most keys is the
    // file's (pages read at a wrong size point outside themselves and are passed over).
    Found best;
    for (size_t size = 65536; size >= 512; size /= 2) {
        File f{file, size, size};
        Found found = ReadWith(f);
        if (found.keys.size() > best.keys.size() || (found.keys.size() == best.keys.size() && size == 4096))
            best = std::move(found);
    }
    return best;
}

}  // namespace Engine::PrefsPages
