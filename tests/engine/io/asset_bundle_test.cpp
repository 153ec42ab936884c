/*
 * Opens zip-based asset bundles from memory, from files and asynchronously, and checks how assets
 * are found, shared, unloaded and refused. Test bundles come from helpers that build either a
 * sound sample or a raw zip with chosen entries, and from BundleWriter. An open reads the manifest
 * and registers the bundle by name with the current Runtime; a load then decodes one entry, picked
 * by type and name. As a name can be loaded only once at a time, tests unload a bundle before
 * opening the next of that name. Failures give null and a log line, so both are checked.
 */
#include "engine/io/asset_bundle.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/io/bundle_writer.h"
#include "engine/io/text_asset.h"
#include "tests/engine/io/io_test_support.h"

using namespace Engine;
using namespace IoTestSupport;
namespace fs = std::filesystem;

namespace {

class AssetBundleTest : public IoTest {};

struct BundleReader : Behaviour {
    // The results are kept in the component, not in the coroutine, so the test can read them after
    // the routine has ended.
    std::shared_ptr<AssetBundle> bundle;
    std::shared_ptr<Sheet> sheet;
    std::shared_ptr<TextAsset> text;
    // Set only at the very end: if the bundle does not open, the routine returns early and this
    // stays false.
    bool finished = false;
    // The path is taken by value because a coroutine keeps its own copy of such a parameter across
    // suspensions; a reference could dangle after the first co_await.
    Routine Read(std::string path) {
        auto open = AssetBundle::LoadFromFileAsync(path);
        // The routine is suspended until the request is done, and the result is read from the same
        // request afterwards. This has to come before the loads below, which need the open bundle.
        co_await open;
        bundle = open->assetBundle();
        if (!bundle) co_return;
        auto s = bundle->LoadAssetAsync<Sheet>("Amy");
        co_await s;
        sheet = s->asset();
        auto t = bundle->LoadAssetAsync<TextAsset>("Amy");
        co_await t;
        text = t->asset();
        finished = true;
    }
};

}  // namespace

TEST_F(AssetBundleTest, AssetsAreFoundByNameAndType) {
    auto bundle = AssetBundle::LoadFromMemory(SampleBundle("Amy"));
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->name(), "Amy");
    EXPECT_EQ(bundle->version(), 1);
    EXPECT_TRUE(bundle->Contains("icon_Amy"));
    EXPECT_FALSE(bundle->Contains("Bob"));
    // A text, a picture and a sheet share the name "Amy", yet the list holds it once: it gives
    // distinct names, not one line per asset.
    EXPECT_EQ(bundle->GetAllAssetNames(), (std::vector<std::string>{"Amy", "icon_Amy"}));

    auto text = bundle->LoadAsset<TextAsset>("Amy");
    auto picture = bundle->LoadAsset<Picture>("Amy");
    auto sheet = bundle->LoadAsset<Sheet>("Amy");
    ASSERT_TRUE(text && picture && sheet);
    EXPECT_EQ(text->text(), "{\"hair\": 3}");
    // Skips the first 8 bytes, the length of a PNG signature, and compares the payload behind
    // them.
    EXPECT_EQ(std::string(picture->bytes.begin() + 8, picture->bytes.end()), "picture of Amy");
    EXPECT_TRUE(picture->finishedOnMain);
    // The sheet read its pages beside itself, inside the bundle.
    EXPECT_EQ(sheet->pages, (std::vector<std::string>{"page zero", "page one"}));
    // The element type is spelled out because the three pointers have different types and would
    // not deduce to one list.
    for (Object* asset : std::initializer_list<Object*>{text.get(), picture.get(), sheet.get()})
        EXPECT_EQ(asset->name(), "Amy");
    EXPECT_EQ(bundle->LoadAsset<Picture>("icon_Amy")->name(), "icon_Amy");

    // One instance per (type, name) while the bundle is loaded.
    EXPECT_EQ(bundle->LoadAsset<TextAsset>("Amy"), text);
    // Wrong type or name: nothing, with a line saying so.
    EXPECT_EQ(bundle->LoadAsset<TextAsset>("icon_Amy"), nullptr);
    EXPECT_TRUE(log.Contains("Bundle: 'Amy' has no TextAsset named 'icon_Amy'"));
    EXPECT_EQ(bundle->LoadAsset<Sheet>("Bob"), nullptr);
}

TEST_F(AssetBundleTest, BundlesOpenFromFilesAndPackagedSheetsReadTheirPagesToo) {
    const std::string path = packaged + "/AB/amy.ab";
    WriteFile(path, SampleBundle("Amy"));
    auto bundle = AssetBundle::LoadFromFile(path);
    ASSERT_TRUE(bundle);
    // A sheet pulls in its pages while it loads, so reading a page here shows that the nested
    // reads also work for a bundle opened from disk.
    EXPECT_EQ(bundle->LoadAsset<Sheet>("Amy")->pages[1], "page one");

    // The same loader reads pages from the packaged folder through Resources.
    WriteFile(packaged + "/SpriteAtlas/Guide.sheet.json", ToBytes(R"({"pages": ["Guide_0.txt"]})"));
    WriteFile(packaged + "/SpriteAtlas/Guide_0.txt", ToBytes("guide page"));
    // The path is given without ".sheet.json". The page name is looked up in the sheet's own
    // folder, so "Guide_0.txt" is read from "SpriteAtlas/Guide_0.txt".
    auto guide = Resources::Load<Sheet>("SpriteAtlas/Guide");
    ASSERT_TRUE(guide);
    EXPECT_EQ(guide->pages, std::vector<std::string>{"guide page"});
    // A page that climbs out of the folder is never read.
    WriteFile(packaged + "/SpriteAtlas/Bad.sheet.json", ToBytes(R"({"pages": ["../../data/x.txt"]})"));
    WriteFile(persistent + "/x.txt", ToBytes("private"));
    // One refused page makes the whole sheet fail: the result is null, not a sheet with a page
    // less.
    EXPECT_EQ(Resources::Load<Sheet>("SpriteAtlas/Bad"), nullptr);
}

TEST_F(AssetBundleTest, AsyncOpensAndLoadsAreAwaitedInARoutine) {
    const std::string path = packaged + "/amy.ab";
    WriteFile(path, SampleBundle("Amy"));
    auto* reader = SceneObject::Create("Reader")->Add<BundleReader>();
    reader->StartRoutine(reader->Read(path));
    // The routine is still waiting at its first co_await, so an async open is not finished inside
    // the call that starts it.
    EXPECT_FALSE(reader->bundle);
    // The routine waits for an open and two loads in turn. Each round lets the background work end
    // and then runs a frame in which the routine can go on. The bound of 20 turns a routine that
    // gets stuck into a failed assertion instead of an endless loop.
    for (int i = 0; i < 20 && !reader->finished; ++i) {
        AssetBundle::WaitForAsyncLoads();
        Frames(1);
    }
    ASSERT_TRUE(reader->finished);
    EXPECT_EQ(reader->sheet->pages[0], "page zero");
    EXPECT_EQ(reader->text->text(), "{\"hair\": 3}");
    EXPECT_EQ(reader->bundle->LoadAsset<Sheet>("Amy"), reader->sheet) << "async loads share the instance";
    EXPECT_EQ(AssetBundle::FindLoaded("Amy"), reader->bundle);
}

TEST_F(AssetBundleTest, AsyncLoadsOfTheSameAssetGiveOneInstanceAndFailuresSayWhy) {
    auto bundle = AssetBundle::LoadFromMemory(SampleBundle("Amy"));
    // Both requests are made before either is pumped, so the second cannot simply pick up a
    // finished asset. They still have to end with the same instance.
    auto a = bundle->LoadAssetAsync<Picture>("Amy");
    auto b = bundle->LoadAssetAsync<Picture>("Amy");
    auto missing = bundle->LoadAssetAsync<Picture>("Nobody");
    // An unknown name is answered at the call itself: the request is done with a null asset and
    // needs no pumping.
    EXPECT_TRUE(missing->isDone());
    EXPECT_EQ(missing->asset(), nullptr);
    ASSERT_TRUE(Pump(a));
    ASSERT_TRUE(Pump(b));
    ASSERT_TRUE(a->asset());
    EXPECT_EQ(a->asset(), b->asset());

    // An unload while a load is under way: the load delivers nothing.
    auto late = bundle->LoadAssetAsync<Sheet>("Amy");
    bundle->Unload(false);
    // The request still completes after the unload, with an error, so a routine awaiting it is not
    // left hanging.
    ASSERT_TRUE(Pump(late));
    EXPECT_EQ(late->asset(), nullptr);
    EXPECT_NE(late->error().find("unloaded"), std::string::npos);
}

TEST_F(AssetBundleTest, UnloadKeepsOrInvalidatesTheAssetsTakenFromIt) {
    auto first = AssetBundle::LoadFromMemory(SampleBundle("Amy"));
    auto kept = first->LoadAsset<Picture>("Amy");
    // The shared_ptr keeps the object's memory, while the Ref tells whether the object still
    // counts as alive. After Unload(false) both hold.
    Ref<Picture> keptRef(kept.get());
    first->Unload(false);
    EXPECT_TRUE(kept->IsAlive());
    EXPECT_TRUE(keptRef);
    EXPECT_FALSE(first->isLoaded());
    EXPECT_FALSE(first->IsAlive()) << "an unloaded bundle reads absent";
    // The handle outlives the unload, and using it gives null and a log line.
    EXPECT_EQ(first->LoadAsset<Picture>("Amy"), nullptr);
    EXPECT_TRUE(log.Contains("Bundle: 'Amy' is unloaded"));
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());

    auto second = AssetBundle::LoadFromMemory(SampleBundle("Amy"));
    ASSERT_TRUE(second) << "the name is free again after the unload";
    auto text = second->LoadAsset<TextAsset>("Amy");
    auto sheet = second->LoadAsset<Sheet>("Amy");
    // After Unload(true) the shared_ptr still points to valid memory, so IsAlive can be asked and
    // answers false; the Ref then reads as empty.
    Ref<TextAsset> textRef(text.get());
    AssetBundle::UnloadAllAssetBundles(true);
    EXPECT_FALSE(text->IsAlive());
    EXPECT_FALSE(sheet->IsAlive());
    EXPECT_FALSE(textRef);
    EXPECT_TRUE(kept->IsAlive()) << "assets of an earlier unload(false) are not touched";
    second->Unload(true);  // twice is harmless
}

TEST_F(AssetBundleTest, OnlyOneBundleOfANameIsLoaded) {
    auto amy = AssetBundle::LoadFromMemory(SampleBundle("Amy"));
    auto bob = AssetBundle::LoadFromMemory(SampleBundle("Bob"));
    ASSERT_TRUE(amy && bob);
    // The second open gives null, not the bundle that is already loaded; a caller that wants that
    // one uses FindLoaded.
    EXPECT_EQ(AssetBundle::LoadFromMemory(SampleBundle("Amy")), nullptr);
    EXPECT_TRUE(log.Contains("loaded already"));
    EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles().size(), 2u);
    EXPECT_EQ(AssetBundle::FindLoaded("Bob"), bob);
    EXPECT_EQ(AssetBundle::FindLoaded("Carl"), nullptr);

    // The list belongs to the runtime.
    runtime_.reset();  // one runtime at a time
    runtime_ = std::make_unique<Runtime>();
    // The variables amy and bob still own their bundles at this point, yet the new Runtime starts
    // with an empty list.
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST_F(AssetBundleTest, BrokenBundlesAreRefusedWithALine) {
    // This manifest is sound by itself. The "entry missing" row uses it in a zip that has no
    // Amy.json, so the listed file cannot be found.
    const std::string good = Manifest("Amy", {{"Amy", "TextAsset", "Amy.json"}});
    Bytes sample = SampleBundle("Amy");
    // A zip keeps its directory at the end of the file, so half of the sample has lost it and is
    // no longer recognised as a zip.
    Bytes truncated(sample.begin(), sample.begin() + static_cast<std::ptrdiff_t>(sample.size() / 2));
    // In each row, says is a piece of the log line that names the reason. Checking it shows that
    // the bundle was refused for the intended cause and not for some other one.
    struct Case {
        const char* what;
        Bytes bytes;
        const char* says;
    } cases[] = {
        {"empty", {}, "not a zip"},
        {"not a zip", ToBytes("PK but not really a zip archive"), "not a zip"},
        {"truncated", truncated, "not a zip"},
        {"no manifest", RawZip({{"Amy.json", "{}"}}), "no manifest.json"},
        {"manifest not JSON", RawZip({{"manifest.json", "{name: Amy"}, {"Amy.json", "{}"}}), "manifest.json"},
        {"manifest wrong shape", RawZip({{"manifest.json", R"({"name": "Amy", "assets": {"a": 1}})"}}),
         "expected array"},
        {"no bundle name", RawZip({{"manifest.json", R"({"assets": []})"}}), "names no bundle"},
        {"asset without name",
         RawZip({{"manifest.json", Manifest("Amy", {{"", "TextAsset", "Amy.json"}})}, {"Amy.json", "{}"}}),
         "has no name"},
        {"unknown type",
         RawZip({{"manifest.json", Manifest("Amy", {{"Amy", "Spaceship", "Amy.json"}})}, {"Amy.json", "{}"}}),
         "unknown type 'Spaceship'"},
        {"entry missing", RawZip({{"manifest.json", good}}), "is not in the zip"},
        {"hostile entry",
         RawZip({{"manifest.json", Manifest("Amy", {{"Amy", "TextAsset", "../../evil.txt"}})},
                 {"../../evil.txt", "owned"}}),
         "not a plain relative path"},
        {"absolute entry",
         RawZip({{"manifest.json", Manifest("Amy", {{"Amy", "TextAsset", "/tmp/evil.txt"}})},
                 {"/tmp/evil.txt", "owned"}}),
         "not a plain relative path"},
        {"same name and type twice",
         RawZip({{"manifest.json",
                  Manifest("Amy", {{"Amy", "TextAsset", "a.json"}, {"Amy", "TextAsset", "b.json"}})},
                 {"a.json", "{}"},
                 {"b.json", "{}"}}),
         "a second TextAsset"},
    };
    for (const Case& c : cases) {
        // Cleared for each row, so that a line logged for an earlier row cannot satisfy the checks
        // of this one.
        log.Clear();
        EXPECT_EQ(AssetBundle::LoadFromMemory(c.bytes), nullptr) << c.what;
        EXPECT_TRUE(log.Contains("Bundle: cannot open")) << c.what;
        EXPECT_TRUE(log.Contains(c.says))
            << c.what << ": " << (log.Lines().empty() ? "" : log.Lines().back());
        std::string error;
        // Opens the same bytes through the call that hands the reason to its caller, which must
        // fill the error string as well.
        EXPECT_EQ(AssetBundle::OpenMemory(c.bytes, &error), nullptr) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    // None of the refused bundles may stay registered; otherwise its name would be taken for later
    // opens.
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
    // A missing file, and async opens, fail the same way.
    EXPECT_EQ(AssetBundle::LoadFromFile(temp.File("nope.ab")), nullptr);
    EXPECT_TRUE(log.Contains("no such file"));
    auto async = AssetBundle::LoadFromMemoryAsync(truncated);
    // An async open of the truncated bytes still has to finish; the failure shows as a null bundle
    // and an error text.
    ASSERT_TRUE(Pump(async));
    EXPECT_EQ(async->assetBundle(), nullptr);
    EXPECT_FALSE(async->error().empty());
}

TEST_F(AssetBundleTest, HostileEntryNamesAreNeverWrittenAnywhere) {
    // The manifest ignores the hostile entries; they sit in the zip all the same.
    Bytes zip = RawZip({{"manifest.json", Manifest("Amy", {{"Amy", "TextAsset", "Amy.json"}})},
                        {"Amy.json", "{\"ok\": true}"},
                        {"../../evil.txt", "owned"},
                        {"/tmp/evil-abs.txt", "owned"},
                        {"sub/../../evil2.txt", "owned"}});
    // The bundle lies two folders deep. Unpacked beside it, "../../evil.txt" would land in the
    // packaged folder and "sub/../../evil2.txt" in "deep", and both places are checked at the end.
    const std::string path = packaged + "/deep/er/amy.ab";
    WriteFile(path, zip);
    // Taken after the bundle file was written, so that file is in both listings and any difference
    // comes from the open, the load or the unload.
    auto before = FilesBelow(temp.path());
    auto bundle = AssetBundle::LoadFromFile(path);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->LoadAsset<TextAsset>("Amy")->text(), "{\"ok\": true}");
    bundle->Unload(true);
    EXPECT_EQ(FilesBelow(temp.path()), before);
    for (const char* p : {"evil.txt", "evil2.txt"}) {
        EXPECT_FALSE(fs::exists(packaged + "/" + p)) << p;
        EXPECT_FALSE(fs::exists(packaged + "/deep/" + p)) << p;
    }
}

TEST_F(AssetBundleTest, ABrokenEntryFailsOnlyThatAsset) {
    BundleWriter w("Amy");
    // The long run of one letter can be found again in the finished zip by searching for 100 of
    // them.
    ASSERT_TRUE(w.AddAsset("Amy", "Picture", "Amy.png", Png(std::string(4000, 'p'))));
    ASSERT_TRUE(w.AddAsset("Amy", "TextAsset", "Amy.json", ToBytes("{}")));
    Bytes zip = *w.ToBytes();
    // Pictures are stored uncompressed: flip a byte in the middle of the picture's data.
    std::string s(zip.begin(), zip.end());
    size_t at = s.find(std::string(100, 'p'));
    ASSERT_NE(at, std::string::npos);
    // Offset 50 lies well inside the picture's data, so headers and directory stay intact. The zip
    // still opens, and the damage shows only when this entry is read.
    zip[at + 50] = 'q';
    auto bundle = AssetBundle::LoadFromMemory(zip);
    ASSERT_TRUE(bundle) << "the directory is sound";
    EXPECT_EQ(bundle->LoadAsset<Picture>("Amy"), nullptr);
    EXPECT_TRUE(log.Contains("Bundle: 'Amy': the Picture 'Amy' cannot be loaded"));
    // The text has the same asset name but its own entry, so the damage to the picture does not
    // reach it.
    EXPECT_TRUE(bundle->LoadAsset<TextAsset>("Amy"));

    // A text the loader refuses (the picture loader wants its signature) fails the same way.
    BundleWriter w2("Bob");
    // The writer does not look at what the bytes contain: it takes "<html>" as a Picture, and only
    // the loader turns it down.
    ASSERT_TRUE(w2.AddAsset("Bob", "Picture", "Bob.png", ToBytes("<html>")));
    EXPECT_EQ(AssetBundle::LoadFromMemory(*w2.ToBytes())->LoadAsset<Picture>("Bob"), nullptr);
    EXPECT_TRUE(log.Contains("could not decode"));
}

TEST_F(AssetBundleTest, TheWriterRefusesWhatWouldNotOpen) {
    // One writer serves the whole test, so a refused call must leave nothing behind: the bundle
    // ends up with just the two assets that were accepted.
    BundleWriter w("Amy", 7);
    std::string error;
    EXPECT_FALSE(w.AddAsset("Amy", "TextAsset", "../x.json", ToBytes("{}"), &error));
    EXPECT_NE(error.find("plain relative path"), std::string::npos);
    // The bundle's own manifest has this name in the zip, so no asset file may use it.
    EXPECT_FALSE(w.AddAsset("Amy", "TextAsset", "manifest.json", ToBytes("{}"), &error));
    EXPECT_FALSE(w.AddAsset("", "TextAsset", "a.json", ToBytes("{}"), &error));
    EXPECT_FALSE(w.AddAsset("Amy", "Text Asset", "a.json", ToBytes("{}"), &error));
    EXPECT_TRUE(w.AddAsset("Amy", "TextAsset", "a.json", ToBytes("{}"), &error));
    // The pair of name and type has to be unique, even when the second asset comes from another
    // file.
    EXPECT_FALSE(w.AddAsset("Amy", "TextAsset", "b.json", ToBytes("{}"), &error)) << "same name and type";
    EXPECT_TRUE(w.AddAsset("Amy.copy", "TextAsset", "a.json", ToBytes("{}"), &error))
        << "same file, same bytes";
    // A path can be added again only with the same bytes. Two assets may therefore share a.json,
    // as above, but its content cannot be swapped under them.
    EXPECT_FALSE(w.AddFile("a.json", ToBytes("other"), &error));
    // A bundle needs a name, and without one the writer gives no bytes at all.
    EXPECT_TRUE(BundleWriter("").ToBytes() == std::nullopt);

    // The same input gives the same bytes, and they open.
    auto once = w.ToBytes();
    auto twice = w.ToBytes();
    // ToBytes does not use up the writer: it gives the same result twice, and WriteFile still
    // works afterwards.
    ASSERT_TRUE(once && twice);
    EXPECT_EQ(*once, *twice);
    ASSERT_TRUE(w.WriteFile(temp.File("amy.ab"), &error)) << error;
    auto bundle = AssetBundle::LoadFromFile(temp.File("amy.ab"));
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->version(), 7);
    EXPECT_EQ(bundle->assets().size(), 2u);
    EXPECT_EQ(bundle->LoadAsset<TextAsset>("Amy.copy")->text(), "{}");
}

TEST_F(AssetBundleTest, BytesDecodeAsATypeOutsideTheCache) {
    EXPECT_EQ(Resources::TypeName<Picture>(), "Picture");
    EXPECT_EQ(Resources::TypeName<TextAsset>(), "TextAsset");
    // Decodes bytes that belong to no bundle or folder. The asset is named after the file without
    // its extension, and nothing enters the Resources cache, so a second decode would start from
    // the bytes again.
    auto picture = Resources::Decode<Picture>(Png("x"), "shot.png");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->name(), "shot");
    EXPECT_TRUE(picture->finishedOnMain);
    EXPECT_EQ(Resources::cachedCount(), 0u);
    EXPECT_EQ(Resources::Decode<Picture>(ToBytes("<html>"), "shot.png"), nullptr);
    EXPECT_TRUE(log.Contains("Resources: could not decode 'shot.png' as Picture"));
    // The second path is resolved in the folder of the first: for "a/b/c.json" that is "a/b/", and
    // a file without a folder gives the second path unchanged. A path that climbs with ".." or
    // starts at the root gives an empty string.
    EXPECT_EQ(ContentSource::SiblingPath("a/b/c.json", "d.png"), "a/b/d.png");
    EXPECT_EQ(ContentSource::SiblingPath("c.json", "pages/d.png"), "pages/d.png");
    EXPECT_EQ(ContentSource::SiblingPath("a/c.json", "../d.png"), "");
    EXPECT_EQ(ContentSource::SiblingPath("a/c.json", "/etc/passwd"), "");
}
