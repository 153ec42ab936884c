/*
 * Opens a zip through libzip, checks its entry list up front and then hands out whole entries by
 * name. OpenFile and OpenMemory both end in Index, which fills the name-to-number map and the name
 * list, so an archive that is returned has passed the size and duplicate checks. Read looks the
 * name up in that map and then holds the lock while it uses the libzip handle that its callers
 * share. ReadsWhole goes through Read for each name, so both judge broken data by the same rules.
 */
#include "engine/io/zip_archive.h"

#include <zip.h>

#include "engine/core/log.h"

namespace Engine {
namespace {

zip_t* Z(void* p) {
    return static_cast<zip_t*>(p);
}

std::string ErrorText(int code) {
    // The text from zip_error_strerror belongs to the error object, so it is copied into a string
    // before zip_error_fini frees it.
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    return text;
}

std::string ErrorText(zip_error_t* e) {
    return e ? zip_error_strerror(e) : "unknown zip error";
}

// ZIP_CHECKCONS adds libzip's stricter consistency checks on opening, so an archive whose headers
// disagree fails here and not at a later read.
constexpr int kOpenFlags = ZIP_RDONLY | ZIP_CHECKCONS;

}  // namespace

std::shared_ptr<ZipArchive> ZipArchive::OpenFile(const std::string& path, std::string* error) {
    std::shared_ptr<ZipArchive> a(new ZipArchive);
    int code = 0;
    a->zip_ = zip_open(path.c_str(), kOpenFlags, &code);
    if (!a->zip_) {
        if (error)
            *error = code == ZIP_ER_NOENT ? "no such file" : "not a zip archive (" + ErrorText(code) + ")";
        return nullptr;
    }
    // When Index fails, the last reference goes away here and the destructor closes the handle.
    if (!a->Index(error)) return nullptr;
    return a;
}

std::shared_ptr<ZipArchive> ZipArchive::OpenMemory(Bytes bytes, std::string* error) {
    if (bytes.empty()) {
        if (error) *error = "not a zip archive (no data)";
        return nullptr;
    }
    std::shared_ptr<ZipArchive> a(new ZipArchive);
    a->memory_ = std::move(bytes);
    zip_error_t ze;
    zip_error_init(&ze);
    // The 0 tells libzip not to free the buffer: memory_ owns it and must stay unchanged and in
    // place while zip_ is open.
    zip_source_t* src = zip_source_buffer_create(a->memory_.data(), a->memory_.size(), 0, &ze);
    if (!src) {
        if (error) *error = ErrorText(&ze);
        zip_error_fini(&ze);
        return nullptr;
    }
    a->zip_ = zip_open_from_source(src, kOpenFlags, &ze);
    if (!a->zip_) {
        if (error) *error = "not a zip archive (" + ErrorText(&ze) + ")";
        // libzip takes the source over only when the open succeeds, so a failed open has to free
        // it here.
        zip_source_free(src);
        zip_error_fini(&ze);
        return nullptr;
    }
    zip_error_fini(&ze);
    if (!a->Index(error)) return nullptr;
    return a;
}

ZipArchive::~ZipArchive() {
    // zip_ is null when opening failed. This runs before the members are destroyed, so memory_
    // outlives the handle that reads from it.
    if (zip_) zip_discard(Z(zip_));
}

bool ZipArchive::Index(std::string* error) {
    zip_int64_t count = zip_get_num_entries(Z(zip_), 0);
    if (count < 0) {
        if (error) *error = "unreadable central directory";
        return false;
    }
    const InputLimits limits = Limits();
    uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(Z(zip_), static_cast<zip_uint64_t>(i), 0);
        if (!name) {
            if (error) *error = Log::Cat("entry ", i, " has no readable name");
            return false;
        }
        // Sizes are the archive's claims: they are checked before anything is unpacked.
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(Z(zip_), static_cast<zip_uint64_t>(i), 0, &st) != 0 ||
            !(st.valid & ZIP_STAT_SIZE)) {
            if (error) *error = Log::Cat("the size of the entry '", Log::Excerpt(name), "' cannot be read");
            return false;
        }
        if (st.size > limits.maxEntryBytes) {
            if (error)
                *error = Log::Cat("the entry '", Log::Excerpt(name), "' claims ", st.size,
                                  " bytes, more than the ", limits.maxEntryBytes, " allowed");
            return false;
        }
        // Entries that each pass the limit above can still be too much together, so the running
        // sum is checked after every addition.
        total += st.size;
        if (total > limits.maxBundleBytes) {
            if (error)
                *error = Log::Cat("the entries claim more than the ", limits.maxBundleBytes,
                                  " bytes allowed for a whole archive");
            return false;
        }
        // emplace inserts nothing when the name is present already, and that is how a duplicate is
        // noticed.
        if (!index_.emplace(name, static_cast<uint64_t>(i)).second) {
            if (error) *error = Log::Cat("the entry '", Log::Excerpt(name), "' appears twice");
            return false;
        }
        names_.emplace_back(name);
    }
    return true;
}

bool ZipArchive::ReadsWhole(std::string* error) const {
    for (const std::string& name : names_) {
        // Read locks mutex_ itself and a std::mutex must not be locked twice by one thread, so
        // this loop holds no lock.
        FileSystem::ReadResult r = Read(name);
        if (!r.ok()) {
            if (error) *error = Log::Cat("the entry '", Log::Excerpt(name), "' is broken: ", r.error);
            return false;
        }
    }
    return true;
}

FileSystem::ReadResult ZipArchive::Read(const std::string& entry) const {
    FileSystem::ReadResult r;
    auto it = index_.find(entry);
    if (it == index_.end()) return r;  // Missing
    auto fail = [&](std::string why) {
        r.status = FileSystem::ReadStatus::Unreadable;
        r.bytes.clear();
        r.error = std::move(why);
        return r;
    };
    std::lock_guard lock(mutex_);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(Z(zip_), it->second, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return fail("its size cannot be read");
    // Must come before the resize below, which allocates the claimed size in one go.
    if (st.size > Limits().maxEntryBytes)
        return fail(Log::Cat("it claims ", st.size, " bytes, more than allowed"));
    zip_file_t* f = zip_fopen_index(Z(zip_), it->second, 0);
    if (!f) return fail(Log::Cat("it cannot be opened (", zip_strerror(Z(zip_)), ")"));
    r.bytes.resize(static_cast<size_t>(st.size));
    size_t got = 0;
    bool broken = false;
    // zip_fread may deliver less than asked, so the loop goes on until the claimed size is
    // reached, the data ends (0) or an error comes (negative).
    while (got < r.bytes.size()) {
        zip_int64_t n = zip_fread(f, r.bytes.data() + got, r.bytes.size() - got);
        if (n < 0) {
            broken = true;
            break;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    // Reading to the end is what makes the zip library compare the CRC.
    uint8_t extra = 0;
    // Asks for one byte past the claimed size: 0 is a proper end, a negative value a failed check,
    // and 1 means the data runs on beyond its claim. An empty entry skips the loop but is still
    // checked here.
    if (!broken && got == r.bytes.size() && zip_fread(f, &extra, 1) != 0) broken = true;
    // Copied now because the text belongs to f, which zip_fclose frees.
    std::string why = broken ? zip_file_strerror(f) : std::string();
    if (zip_fclose(f) != 0 && !broken) {
        broken = true;
        why = "its data does not match its checksum";
    }
    if (broken) return fail(Log::Cat("its data is broken (", why, ")"));
    if (got != r.bytes.size()) return fail("its data is shorter than its size");
    r.status = FileSystem::ReadStatus::Ok;
    return r;
}

}  // namespace Engine
