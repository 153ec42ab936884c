/*
 * Collects bundle entries in memory and turns them into one zip through libzip, with a generated
 * manifest that names the assets. AddAsset stores its bytes through AddFile, so both obey the same
 * entry rules and share files_, while assets_ holds only what the manifest lists. ToBytes writes
 * the manifest and then the files into a libzip memory source and reads the finished archive back;
 * WriteFile hands those bytes to the atomic file write. A refusal or failure comes back as false
 * or nullopt, with the reason in `error` when the caller passed one.
 */
#include "engine/io/bundle_writer.h"

#include <zip.h>

#include <cctype>
#include <memory>

#include "engine/core/log.h"
#include "engine/io/file_system.h"
#include "engine/io/json.h"
#include "engine/io/resources.h"

namespace Engine {
namespace {

constexpr const char* kManifest = "manifest.json";
// 2020-01-01 00:00:00 UTC: a fixed entry time keeps builds reproducible.
constexpr time_t kEntryTime = 1577836800;

// Only the characters of `s` are lowered, so `suffix` must be given in lower case: "A.PNG" ends
// with ".png", but no string would ever match ".PNG".
bool EndsWith(const std::string& s, const char* suffix) {
    std::string x(suffix);
    if (s.size() < x.size()) return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - x.size() + i])) != x[i]) return false;
    return true;
}

// Goes by the extension alone; the contents are not looked at.
bool AlreadyCompressed(const std::string& entry) {
    for (const char* ext : {".png", ".jpg", ".jpeg", ".ogg", ".mp3", ".zip", ".ab"})
        if (EndsWith(entry, ext)) return true;
    return false;
}

// Accepts 1 to 64 letters, digits or underscores, not starting with a digit: "Sprite_2" passes,
// "2Sprite" and "my-type" do not.
bool IsTypeName(const std::string& type) {
    if (type.empty() || type.size() > 64 || std::isdigit(static_cast<unsigned char>(type[0]))) return false;
    for (unsigned char c : type)
        if (!std::isalnum(c) && c != '_') return false;
    return true;
}

// Returns false so that a bool function can write `return Fail(...)`; ToBytes ignores the result
// and returns nullopt itself.
bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

}  // namespace

BundleWriter::BundleWriter(std::string name, int version) : name_(std::move(name)), version_(version) {}

bool BundleWriter::AddFile(const std::string& entry, Bytes bytes, std::string* error) {
    if (!Resources::IsSafeRelativePath(entry))
        return Fail(error, "the entry '" + entry + "' is not a plain relative path");
    if (entry == kManifest) return Fail(error, "the entry name manifest.json is reserved");
    auto it = files_.find(entry);
    if (it != files_.end()) {
        if (it->second == bytes) return true;
        return Fail(error, "the entry '" + entry + "' was added before with other contents");
    }
    files_.emplace(entry, std::move(bytes));
    return true;
}

bool BundleWriter::AddAsset(const std::string& name, const std::string& type, const std::string& entry,
                            Bytes bytes, std::string* error) {
    if (name.empty()) return Fail(error, "an asset needs a name");
    if (!IsTypeName(type)) return Fail(error, "'" + type + "' is not a type name");
    for (const Asset& a : assets_)
        if (a.name == name && a.type == type)
            return Fail(error, "a second " + type + " named '" + name + "'");
    // This comes before the asset is recorded, so a refused entry leaves assets_ as it was and the
    // manifest never names a file that is absent.
    if (!AddFile(entry, std::move(bytes), error)) return false;
    assets_.push_back({name, type, entry});
    return true;
}

std::optional<Bytes> BundleWriter::ToBytes(std::string* error) const {
    if (name_.empty()) {
        Fail(error, "the bundle needs a name");
        return std::nullopt;
    }
    // Assets are listed in the order they were added. Files that came through AddFile alone go
    // into the zip but not into this list.
    Json::Value manifest = {{"name", name_}, {"version", version_}, {"assets", Json::Value::array()}};
    for (const Asset& a : assets_)
        manifest["assets"].push_back({{"name", a.name}, {"type", a.type}, {"entry", a.entry}});
    const std::string manifestText = Json::Dump(manifest, 2) + "\n";

    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &ze);
    if (!out) {
        Fail(error, zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return std::nullopt;
    }
    // Frees our reference on every return below. When the open fails the source still belongs to
    // us, so this is also what releases it then.
    auto release = std::unique_ptr<zip_source_t, void (*)(zip_source_t*)>(out, zip_source_free);
    zip_t* z = zip_open_from_source(out, ZIP_TRUNCATE, &ze);
    if (!z) {
        Fail(error, zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return std::nullopt;
    }
    zip_error_fini(&ze);
    zip_source_keep(out);  // the archive owns one reference now; ours reads the zip back after zip_close

    auto add = [&](const std::string& entry, const void* data, size_t size) -> bool {
        // The zip copies the data only at zip_close: the buffers live until then (members).
        zip_source_t* src = zip_source_buffer(z, data, size, 0);
        if (!src) return false;
        zip_int64_t index = zip_file_add(z, entry.c_str(), src, ZIP_FL_ENC_UTF_8);
        // libzip takes over `src` only when the add succeeds; after a failure it must be freed
        // here.
        if (index < 0) {
            zip_source_free(src);
            return false;
        }
        auto i = static_cast<zip_uint64_t>(index);
        zip_int32_t method = AlreadyCompressed(entry) ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        return zip_set_file_compression(z, i, method, 9) == 0 && zip_file_set_mtime(z, i, kEntryTime, 0) == 0;
    };
    bool ok = add(kManifest, manifestText.data(), manifestText.size());
    for (auto it = files_.begin(); ok && it != files_.end(); ++it)
        ok = add(it->first, it->second.data(), it->second.size());
    // The message belongs to `z`, so it has to be copied out before zip_discard frees the archive.
    if (!ok) {
        Fail(error, zip_strerror(z));
        zip_discard(z);
        return std::nullopt;
    }
    // A failed zip_close leaves the archive allocated, so it still has to be discarded; a
    // successful one frees `z`, which must not be touched afterwards.
    if (zip_close(z) != 0) {
        Fail(error, zip_strerror(z));
        zip_discard(z);
        return std::nullopt;
    }

    Bytes bytes;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(out, &st) != 0 || zip_source_open(out) != 0) {
        Fail(error, "the written zip cannot be read back");
        return std::nullopt;
    }
    bytes.resize(static_cast<size_t>(st.size));
    zip_int64_t n = zip_source_read(out, bytes.data(), bytes.size());
    zip_source_close(out);
    // The sign is tested before the cast, because -1 as size_t would be a huge number. A short
    // read counts as a failure too.
    if (n < 0 || static_cast<size_t>(n) != bytes.size()) {
        Fail(error, "the written zip cannot be read back");
        return std::nullopt;
    }
    return bytes;
}

bool BundleWriter::WriteFile(const std::string& path, std::string* error) const {
    auto bytes = ToBytes(error);
    if (!bytes) return false;
    if (!FileSystem::WriteFileAtomic(path, *bytes)) return Fail(error, "cannot write '" + path + "'");
    return true;
}

}  // namespace Engine
