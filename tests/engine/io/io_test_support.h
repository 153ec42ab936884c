#pragma once
// Shared by the web, bundle and cache tests: a fixture with the game's folders in the test's
// own temporary folder, two small asset types, and zip builders for good and hostile bundles.
#include <zip.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/async_operation.h"
#include "engine/io/asset_bundle.h"
#include "engine/io/bundle_writer.h"
#include "engine/io/file_system.h"
#include "engine/io/json.h"
#include "engine/io/paths.h"
#include "engine/io/resources.h"
#include "engine/io/web.h"
#include "tests/support/engine_test.h"

namespace IoTestSupport {

// A picture: bytes that start with the PNG signature (the rest is kept as it is).
struct Picture : Engine::Object {
    Engine::Bytes bytes;
    bool finishedOnMain = false;
};

// A multi-file asset like an atlas: {"pages": ["a.txt", ...]}, each page read beside the sheet.
struct Sheet : Engine::Object {
    std::vector<std::string> pages;  // their contents
};

inline const std::string kPngSignature = "\x89PNG\r\n\x1a\n";

inline void RegisterTestAssetTypes() {
    using namespace Engine;
    Resources::RegisterLoader<Picture>(
        {".png", ".pict"},
        [](const Bytes& bytes, const std::string&) -> std::shared_ptr<Picture> {
            if (bytes.size() < 8 || std::string(bytes.begin(), bytes.begin() + 8) != kPngSignature)
                return nullptr;
            auto p = std::make_shared<Picture>();
            p->bytes = bytes;
            return p;
        },
        [](Picture& p) { p.finishedOnMain = true; });
    Resources::RegisterLoader<Sheet>(
        {".sheet.json"},
        [](const Bytes& bytes, const std::string& path,
           const ContentSource& files) -> std::shared_ptr<Sheet> {
            Json::Value doc;
            if (!Json::ParseText(std::string(bytes.begin(), bytes.end()), doc) || !doc.contains("pages"))
                return nullptr;
            auto sheet = std::make_shared<Sheet>();
            for (auto& page : doc["pages"]) {
                FileSystem::ReadResult r = files.ReadSibling(path, page.get<std::string>());
                if (!r) return nullptr;
                sheet->pages.push_back(r.text());
            }
            return sheet;
        });
}

inline Engine::Bytes ToBytes(const std::string& s) {
    return Engine::Bytes(s.begin(), s.end());
}
inline Engine::Bytes Png(const std::string& tail) {
    return ToBytes(kPngSignature + tail);
}

// A zip written straight through the zip library, so tests can build what the writer refuses.
inline Engine::Bytes RawZip(const std::vector<std::pair<std::string, std::string>>& entries) {
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &ze);
    zip_t* z = zip_open_from_source(out, ZIP_TRUNCATE, &ze);
    zip_source_keep(out);
    std::vector<std::string> keep(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        keep[i] = entries[i].second;
        zip_source_t* src = zip_source_buffer(z, keep[i].data(), keep[i].size(), 0);
        // ZIP_FL_OVERWRITE is left out on purpose: a name given twice makes zip_file_add fail,
        // so duplicate names are built by renaming afterwards.
        zip_int64_t index = zip_file_add(z, entries[i].first.c_str(), src, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(src);
            continue;
        }
        zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    zip_close(z);
    zip_source_open(out);
    zip_stat_t st;
    zip_stat_init(&st);
    zip_source_stat(out, &st);
    Engine::Bytes bytes(static_cast<size_t>(st.size));
    zip_source_read(out, bytes.data(), bytes.size());
    zip_source_close(out);
    zip_source_free(out);
    zip_error_fini(&ze);
    return bytes;
}

inline std::string Manifest(const std::string& name, const std::vector<std::array<std::string, 3>>& assets) {
    Engine::Json::Value m = {{"name", name}, {"version", 1}, {"assets", Engine::Json::Value::array()}};
    for (auto& a : assets) m["assets"].push_back({{"name", a[0]}, {"type", a[1]}, {"entry", a[2]}});
    return Engine::Json::Dump(m);
}

// A bundle "<name>" with a text, a picture and a two-page sheet that all share the name.
inline Engine::Bytes SampleBundle(const std::string& name, const std::string& textBody = "{\"hair\": 3}") {
    Engine::BundleWriter w(name);
    w.AddAsset(name, "TextAsset", name + ".json", ToBytes(textBody));
    w.AddAsset(name, "Picture", name + ".png", Png("picture of " + name));
    w.AddAsset(name, "Sheet", "sheets/" + name + ".sheet.json",
               ToBytes(R"({"pages": ["p0.txt", "p1.txt"]})"));
    w.AddFile("sheets/p0.txt", ToBytes("page zero"));
    w.AddFile("sheets/p1.txt", ToBytes("page one"));
    w.AddAsset("icon_" + name, "Picture", "icon_" + name + ".png", Png("icon"));
    return *w.ToBytes();
}

// Every file below `dir` (relative paths), for "nothing else was written" checks.
inline std::vector<std::string> FilesBelow(const std::string& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file()) out.push_back(std::filesystem::relative(it->path(), dir).string());
    std::sort(out.begin(), out.end());
    return out;
}

// The game's folders inside the test's temporary folder; async work pumped to completion.
class IoTest : public TestSupport::EngineTest {
  protected:
    IoTest()
        : savedPackaged(Engine::Paths::packaged()),
          savedPersistent(Engine::Paths::persistent()),
          savedCache(Engine::Paths::cache()) {
        packaged = temp.File("packaged");
        persistent = temp.File("data");
        cache = temp.File("cache");
        for (auto* d : {&packaged, &persistent, &cache}) Engine::Paths::EnsureDirectory(*d);
        Engine::Paths::SetPackaged(packaged);
        Engine::Paths::SetPersistent(persistent);
        Engine::Paths::SetCache(cache);
        RegisterTestAssetTypes();
    }
    ~IoTest() override {
        Engine::Paths::SetPackaged(savedPackaged);
        Engine::Paths::SetPersistent(savedPersistent);
        Engine::Paths::SetCache(savedCache);
    }

    // Runs frames until `op` is done, waiting (on events, not on time) for the transfer and
    // worker threads between frames. False when it is still not done after `rounds` frames.
    bool Pump(const std::shared_ptr<Engine::AsyncOperation>& op, int rounds = 20) {
        for (int i = 0; i < rounds && !op->isDone(); ++i) {
            Engine::Web::WaitForRequests(30);
            Engine::AssetBundle::WaitForAsyncLoads();
            Frames(1);
        }
        return op->isDone();
    }
    void WriteFile(const std::string& path, const Engine::Bytes& bytes) {
        Engine::Paths::EnsureDirectory(std::filesystem::path(path).parent_path().string());
        ASSERT_TRUE(Engine::FileSystem::WriteFileAtomic(path, bytes));
    }

    std::string packaged, persistent, cache;
    std::string savedPackaged, savedPersistent, savedCache;
};

}  // namespace IoTestSupport
