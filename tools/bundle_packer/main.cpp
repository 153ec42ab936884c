// bundle_packer: writes an asset bundle (a zip with manifest.json, see engine/io/asset_bundle.h)
// from files on disk. The content build runs it for the character and common bundles.
//
//   bundle_packer --out build/content/AB/Android/Amy_1a2b.ab --name Amy [--version 1]
//                 --asset Amy:Prefab:prefabs/Amy.prefab.json
//                 --asset Amy:SpriteAtlas:atlas/Amy.atlas.json        (its pages come along)
//                 --asset Amy:TextAsset:data/Amy.json[:entry/in/zip.json]
//                 [--file entry/in/zip.png=path/on/disk.png] [--depfile out.d]
//   bundle_packer --out X.ab --recipe amy.bundle.json                  (same, as JSON:)
//       {"name": "Amy", "version": 1,
//        "assets": [{"name": "Amy", "type": "SpriteAtlas", "file": "atlas/Amy.atlas.json",
//                    "entry": "optional/path.atlas.json"}],
//        "files": [{"entry": "extra.txt", "file": "extra.txt"}]}
//       (relative "file" paths are read from the recipe's folder; --name/--version override)
//   bundle_packer --verify X.ab                                         (opens it, reads every entry)
//
// An asset's entry defaults to its file's name. A sprite atlas's "pages" are added beside its
// entry. Types are checked against the engine's asset types, and files against their kind (an
// atlas and a prefab must be JSON, a texture PNG or JPEG, a clip WAV or Ogg), so a broken input
// fails the build instead of the game. Exit status 0 on success, 1 with a message otherwise.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/io/asset_bundle.h"
#include "engine/io/bundle_writer.h"
#include "engine/io/content_source.h"
#include "engine/io/file_system.h"
#include "engine/io/json.h"

namespace {

namespace fs = std::filesystem;
using Engine::Bytes;

// One asset to pack, from an `--asset` argument or a recipe row. An empty `entry` is legal and
// makes main use the file's own name.
struct AssetSpec {
    std::string name, type, file, entry;
};
struct FileSpec {
    std::string entry, file;
};

// What the command line and the recipe ask for, merged: ParseArgs fills it and ReadRecipe adds to
// it. `versionGiven` exists because 1 is both the default and a value the user may type, so
// `version` alone can't show whether `--version` was passed; for `name`, being empty says so.
struct Job {
    std::string out, name, recipe, depfile, verify;
    int version = 1;
    bool versionGiven = false;
    std::vector<AssetSpec> assets;
    std::vector<FileSpec> files;
};

// Callers lean on this not returning: they dereference a read result or index a parsed part right
// after the check. std::exit doesn't unwind the stack, so destructors of the callers' locals don't
// run.
[[noreturn]] void Die(const std::string& message) {
    std::fprintf(stderr, "bundle_packer: error: %s\n", message.c_str());
    std::exit(1);
}

void Usage() {
    std::fprintf(stderr,
                 "usage: bundle_packer --out FILE.ab --name NAME [--version N]\n"
                 "                     --asset NAME:TYPE:FILE[:ENTRY] ... [--file ENTRY=FILE ...]\n"
                 "                     [--recipe RECIPE.json] [--depfile FILE.d]\n"
                 "       bundle_packer --verify FILE.ab\n");
}

// main looks a type up here before it calls CheckKind, which lets a type it doesn't know pass.
const std::set<std::string>& KnownTypes() {
    static const std::set<std::string> types{"Prefab", "SpriteAtlas", "Texture2D", "TextAsset", "AudioClip"};
    return types;
}

// Cuts at the first three colons at most, so the name, type and file can't hold one, while the
// entry keeps any that remain: "A:TextAsset:f:e:x" gives file "f" and entry "e:x".
AssetSpec ParseAssetArg(const std::string& arg) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        size_t colon = arg.find(':', start);
        if (colon == std::string::npos) break;
        parts.push_back(arg.substr(start, colon - start));
        start = colon + 1;
    }
    parts.push_back(arg.substr(start));
    // The rest after the last cut is always pushed, so "A:TextAsset" makes two parts and stops
    // here; a missing fourth part becomes an empty entry.
    if (parts.size() < 3) Die("--asset wants NAME:TYPE:FILE[:ENTRY], not '" + arg + "'");
    return {parts[0], parts[1], parts[2], parts.size() > 3 ? parts[3] : std::string()};
}

Job ParseArgs(int argc, char** argv) {
    Job job;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves the loop's own `i` on, so the value isn't read again as an option. Call it once
        // per option. The next argument is taken whatever it looks like, even when it starts with
        // "--".
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Die(a + " needs a value");
            return argv[++i];
        };
        if (a == "--out") {
            job.out = value();
        } else if (a == "--name") {
            job.name = value();
        } else if (a == "--version") {
            std::string v = value();
            char* end = nullptr;
            long n = std::strtol(v.c_str(), &end, 10);
            // An empty string needs its own test: strtol would return 0 with `end` on the
            // terminator, which looks like a clean parse. "12x" fails because `end` stops at the
            // 'x'.
            if (v.empty() || *end != '\0' || n < 0 || n > 2147483647L)
                Die("--version wants a whole number, not '" + v + "'");
            job.version = static_cast<int>(n);
            job.versionGiven = true;
        } else if (a == "--asset") {
            job.assets.push_back(ParseAssetArg(value()));
        } else if (a == "--file") {
            std::string v = value();
            size_t eq = v.find('=');
            // Splits at the first '=', so the disk path may hold more of them: "a.png=b=c.png"
            // gives entry "a.png" and file "b=c.png". Neither side may be empty.
            if (eq == std::string::npos || eq == 0 || eq + 1 == v.size())
                Die("--file wants ENTRY=FILE, not '" + v + "'");
            job.files.push_back({v.substr(0, eq), v.substr(eq + 1)});
        } else if (a == "--recipe") {
            job.recipe = value();
        } else if (a == "--depfile") {
            job.depfile = value();
        } else if (a == "--verify") {
            job.verify = value();
        } else if (a == "--help" || a == "-h") {
            Usage();
            std::exit(0);
        } else {
            Usage();
            Die("unknown argument '" + a + "'");
        }
    }
    return job;
}

// Map ties the JSON keys to the fields, so renaming a key here breaks the recipes that use it.
struct RecipeAsset {
    std::string name, type, file, entry;
    void Map(Engine::Json::Mapper& m) { m("name", name)("type", type)("file", file)("entry", entry); }
};
struct RecipeFile {
    std::string entry, file;
    void Map(Engine::Json::Mapper& m) { m("entry", entry)("file", file); }
};
struct Recipe {
    std::string name;
    int version = 1;
    std::vector<RecipeAsset> assets;
    std::vector<RecipeFile> files;
    void Map(Engine::Json::Mapper& m) {
        m("name", name)("version", version)("assets", assets)("files", files);
    }
};

// Must run after ParseArgs, as it fills the name and version only where the command line gave
// none. Assets and files are appended instead, so the command line's come first.
void ReadRecipe(Job& job) {
    auto text = Engine::FileSystem::ReadText(job.recipe);
    if (!text) Die("cannot read the recipe '" + job.recipe + "'");
    Recipe r;
    if (auto result = Engine::Json::Parse(*text, r); !result) Die(job.recipe + ": " + result.error);
    fs::path base = fs::path(job.recipe).parent_path();
    // Only recipe paths pass through here; those from `--asset` and `--file` stay relative to the
    // working directory. For a recipe given as a bare file name `base` is empty, and the path
    // comes out unchanged.
    auto resolve = [&](const std::string& file) {
        return fs::path(file).is_absolute() ? file : (base / file).string();
    };
    if (job.name.empty()) job.name = r.name;
    if (!job.versionGiven) job.version = r.version;
    for (auto& a : r.assets) job.assets.push_back({a.name, a.type, resolve(a.file), a.entry});
    for (auto& f : r.files) job.files.push_back({f.entry, resolve(f.file)});
}

// The size test comes first so that memcmp never reads past the end of a short file.
bool StartsWith(const Bytes& b, const char* magic, size_t n) {
    return b.size() >= n && std::memcmp(b.data(), magic, n) == 0;
}

// The kind of file an asset type holds; "" when it fits.
std::string CheckKind(const std::string& type, const Bytes& bytes, Engine::Json::Value* json) {
    // The parsed document is handed back through `json` when the caller passes one, which saves
    // main a second parse to find an atlas's pages.
    if (type == "Prefab" || type == "SpriteAtlas") {
        Engine::Json::Value doc;
        auto r = Engine::Json::ParseText(std::string(bytes.begin(), bytes.end()), doc);
        if (!r) return "is not JSON: " + r.error;
        if (!doc.is_object()) return "is not a JSON object";
        if (json) *json = std::move(doc);
    } else if (type == "Texture2D") {
        // The lengths are those of the signatures: eight bytes for PNG, three for JPEG. Only these
        // leading bytes are looked at; the image isn't decoded.
        if (!StartsWith(bytes, "\x89PNG\r\n\x1a\n", 8) && !StartsWith(bytes, "\xFF\xD8\xFF", 3))
            return "is not a PNG or JPEG file";
    } else if (type == "AudioClip") {
        if (!StartsWith(bytes, "RIFF", 4) && !StartsWith(bytes, "OggS", 4)) return "is not a WAV or Ogg file";
    }
    return {};
}

// Every asset, page and extra file is read through here, so `inputs` ends up as the depfile's list
// of prerequisites. Reading a file another way would leave it out, and a change to it would not
// trigger a rebuild.
Bytes ReadInput(const std::string& path, std::vector<std::string>& inputs) {
    auto bytes = Engine::FileSystem::ReadFile(path);
    if (!bytes) Die("cannot read '" + path + "'");
    inputs.push_back(path);
    return *bytes;
}

int Verify(const std::string& path) {
    std::string error;
    auto bundle = Engine::AssetBundle::OpenFile(path, &error);
    if (!bundle) Die("'" + path + "' does not open: " + error);
    std::printf("%s (version %d), %zu assets\n", bundle->name().c_str(), bundle->version(),
                bundle->assets().size());
    for (const auto& a : bundle->assets()) {
        Bytes bytes;
        // The read itself is the test; the bytes serve only for the size printed below. The first
        // failure ends the run, after the lines of the entries before it.
        if (!bundle->ReadEntry(a.entry, bytes, &error)) Die("entry '" + a.entry + "' is broken: " + error);
        std::printf("  %-12s %-24s %s (%zu bytes)\n", a.type.c_str(), a.name.c_str(), a.entry.c_str(),
                    bytes.size());
    }
    return 0;
}

std::string DepEscape(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#' || c == ':' || c == '\\') out += '\\';
        if (c == '$') out += '$';
        out += c;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    Job job = ParseArgs(argc, argv);
    // Verifying wins over the other options and needs neither an output nor a name, so it comes
    // before those checks.
    if (!job.verify.empty()) return Verify(job.verify);
    // Has to precede the checks below, since the recipe may be what supplies the name and the
    // assets.
    if (!job.recipe.empty()) ReadRecipe(job);
    if (job.out.empty()) Die("--out is required");
    if (job.name.empty()) Die("the bundle needs a name (--name or the recipe's \"name\")");
    if (job.assets.empty()) Die("the bundle has no assets");

    Engine::BundleWriter writer(job.name, job.version);
    std::vector<std::string> inputs;
    // The recipe is an input too: editing it must rebuild the bundle.
    if (!job.recipe.empty()) inputs.push_back(job.recipe);
    std::string error;
    for (const AssetSpec& a : job.assets) {
        if (!KnownTypes().count(a.type)) Die("asset '" + a.name + "': unknown type '" + a.type + "'");
        std::string entry = a.entry.empty() ? fs::path(a.file).filename().string() : a.entry;
        Bytes bytes = ReadInput(a.file, inputs);
        Engine::Json::Value json;
        if (std::string bad = CheckKind(a.type, bytes, &json); !bad.empty())
            Die("asset '" + a.name + "' (" + a.type + "): '" + a.file + "' " + bad);
        if (!writer.AddAsset(a.name, a.type, entry, bytes, &error)) Die("asset '" + a.name + "': " + error);
        if (a.type != "SpriteAtlas") continue;
        auto pages = json.find("pages");
        // An atlas with no "pages" list is packed alone, without an error.
        if (pages == json.end() || !pages->is_array()) continue;
        for (const auto& page : *pages) {
            if (!page.is_string()) Die("atlas '" + a.file + "': a page name is not a string");
            // A page name is resolved twice: against the atlas's entry for its place in the
            // bundle, and below against the atlas's file for its place on disk. The two folders
            // may differ, as an entry can be chosen freely.
            std::string pageEntry = Engine::ContentSource::SiblingPath(entry, page.get<std::string>());
            if (pageEntry.empty())
                Die("atlas '" + a.file + "': the page '" + page.get<std::string>() + "' is not beside it");
            std::string pageFile = (fs::path(a.file).parent_path() / page.get<std::string>()).string();
            Bytes pageBytes = ReadInput(pageFile, inputs);
            if (std::string bad = CheckKind("Texture2D", pageBytes, nullptr); !bad.empty())
                Die("atlas '" + a.file + "': page '" + pageFile + "' " + bad);
            if (!writer.AddFile(pageEntry, std::move(pageBytes), &error))
                Die("atlas '" + a.file + "': " + error);
        }
    }
    // Extra files go in after the assets and their pages, with no check of their kind.
    for (const FileSpec& f : job.files)
        if (!writer.AddFile(f.entry, ReadInput(f.file, inputs), &error)) Die(error);

    std::string outDir = fs::path(job.out).parent_path().string();
    std::error_code ec;
    // Skipped for a bare "X.ab", whose parent path is empty. Passing `ec` keeps a failure from
    // throwing; the error check on WriteFile is the one that ends the run.
    if (!outDir.empty()) fs::create_directories(outDir, ec);
    // The output path is first handed to the writer here, after every input has been read and
    // checked, so a bad input stops the run before this write.
    if (!writer.WriteFile(job.out, &error)) Die(error);
    // Written last, so a failed bundle leaves no new depfile. It holds one rule, such as "X.ab:
    // amy.bundle.json atlas/Amy.atlas.json atlas/Amy.png".
    if (!job.depfile.empty()) {
        std::string dep = DepEscape(job.out) + ":";
        for (auto& in : inputs) dep += " " + DepEscape(in);
        dep += "\n";
        if (!Engine::FileSystem::WriteFileAtomic(job.depfile, dep)) Die("cannot write '" + job.depfile + "'");
    }
    // Counts the requested assets only; atlas pages and extra files are not in the number.
    std::printf("bundle_packer: wrote %s (%zu assets)\n", job.out.c_str(), job.assets.size());
    return 0;
}
