// The story content check: loads a composed story scene (Scenes/Story/Story.json) with the
// engine and lists what is wrong with it, one line a fault (empty: nothing):
//   - the file does not load (JSON, unknown types or fields, a ref path that leads nowhere, a
//     component a ref names that is not there);
//   - a ref that does not resolve to its field's type (a Text field naming an object without one);
//   - an asset (sprite, clip, skeleton) that is not found;
//   - a binding (persistent call) whose target is gone or whose method no component there
//     exports by name;
//   - a menu icon (StoryMenu.levelMenuIconArr[j]) that is missing, whose step does not start
//     level j + 1 (JQV__Component_StoryLevel.theLevel), or that wakes no level root
//     (a root object with StoryLevelStuff named by one of the icon's components);
//   - a level root whose levelIndex is not its icon's place in the menu (from 1), and a level
//     root that no icon wakes;
//   - art on request (a sprite of an atlas with pages on request) that nothing holds while it
//     shows: outside the level roots (the menu icons and the story canvas show while no level
//     holds its atlases) unless the story canvas's StoryArtHold holds its atlas, or in a level
//     root whose `atlases` do not hold that atlas (it would show without its pixels);
//   - a found item whose image takes no taps (it could not be dragged out of the bar), a use
//     target without an image or a 2D collider.
// Needs a current Runtime (the load builds components) and the packaged content (assets).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/component.h"
#include "engine/core/messages.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/io/content_source.h"
#include "engine/io/resources.h"
#include "engine/platform/asset_refs.h"
#include "engine/serial/asset_ref.h"
#include "engine/serial/component_registry.h"
#include "engine/serial/field_value.h"
#include "engine/serial/persistent_call.h"
#include "engine/serial/scene_file.h"
#include "game/story/story_art_hold.h"
#include "game/story/story_level_stuff.h"
#include "game/story/jqv_tap.h"
#include "game/story/story_item_components.h"
#include "game/story/story_menu.h"
#include "engine/physics/collider2d.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_atlas.h"
#include "engine/render/texture2d.h"
#include "engine/ui/image.h"
#include "engine/ui/canvas_group.h"
#include "tests/support/engine_test.h"

namespace {

using nlohmann::json;

// Reads the scene text twice, as plain JSON and as a built scene, and walks the two side by side
// so that what was written can be compared with what was loaded. CheckStoryScene drives it: a
// Checker first gathers the pages the roots' StoryArtHolds keep, then sets the held pages and
// checks the fields root by root, and CheckMenu appends what it finds about icons, level roots and
// items. The tests run this on the composed scene, then on copies with an added level and one
// deliberate fault apiece, found by path in the JSON.
std::string PathOf(const Engine::SceneObject* o) {
    std::string path;
    // Climbs from the object to its root, putting each parent's name in front: Task becomes
    // Main/Task, then HUD/Main/Task. A null object skips the loop and gives an empty path.
    for (const Engine::Transform* t = o ? o->transform() : nullptr; t; t = t->parent())
        path = t->sceneObject()->name() + (path.empty() ? "" : "/" + path);
    return path;
}

// A null in the file means the field was left empty on purpose, so One accepts it instead of
// reporting an unresolved ref or asset.
bool IsNullJson(const json& v) {
    return v.is_null();
}

// Collects faults in `problems` while walking JSON and objects together. StoryHolds must have run
// on all roots before the first HeldBy, and HeldBy must run on a root before Object walks it,
// since the art check reads heldPages.
class Checker {
  public:
    std::vector<std::string> problems;
    // The pages the story canvas holds whenever the story can be seen (StoryArtHold).
    std::set<const Engine::Texture2D*> storyPages;
    // The pages held while the root being walked shows: the story canvas's, and a level
    // root's own while it is open.
    std::set<const Engine::Texture2D*> heldPages;
    // Pages are kept as raw pointers and matched by identity; the atlases own them, so the loaded
    // scene must outlive the sets. Null entries in the list are skipped.
    static void AddPages(const std::vector<std::shared_ptr<Engine::SpriteAtlas>>& atlases,
                         std::set<const Engine::Texture2D*>& into) {
        for (const auto& atlas : atlases)
            if (atlas)
                for (const auto& page : atlas->pages()) into.insert(page.get());
    }
    void StoryHolds(const Engine::SceneObject& root) {
        if (const StoryArtHold* hold = root.Get<StoryArtHold>()) AddPages(hold->atlases, storyPages);
    }
    void HeldBy(const Engine::SceneObject& root) {
        // Starts again from the story's pages for each root, so the atlases of one level never
        // count as held for the next.
        heldPages = storyPages;
        levelHolds = false;
        if (const StoryLevelStuff* level = root.Get<StoryLevelStuff>()) {
            AddPages(level->atlases, heldPages);
            // Changes only the wording of the art fault: the advice to add an atlas is given when
            // the level already lists some.
            levelHolds = !level->atlases.empty();
        }
    }
    bool levelHolds = false;

    // Checks the fields written in the JSON, not those left at their defaults, then recurses into
    // the children. Components are paired by type and occurrence, children by index, so the loaded
    // tree must keep the order of the file.
    void Object(const json& node, const Engine::SceneObject& obj) {
        std::map<std::string, int> seen;  // type name -> entries of it so far
        if (node.contains("components"))
            for (const json& entry : node["components"]) {
                std::string type = entry.value("type", "");
                // Counts from zero: the first Image entry asks for number 0, the second for number
                // 1, so two components of one type are not both checked against the first.
                int nth = seen[type]++;
                const Engine::Component* c = NthOfType(obj, type, nth);
                const Engine::ComponentType* info = Engine::ComponentRegistry::Find(type);
                if (!c || !info) continue;  // the load itself would have failed
                for (auto it = entry.begin(); it != entry.end(); ++it) {
                    // The type name sits beside the fields in the entry but is not a field itself.
                    if (it.key() == "type") continue;
                    const Engine::FieldInfo* field = info->FindField(it.key());
                    if (!field) continue;
                    Field(PathOf(&obj) + " (" + type + ")." + it.key(), *field, it.value(), field->Get(*c));
                }
            }
        if (node.contains("children")) {
            const json& children = node["children"];
            for (size_t i = 0; i < children.size(); ++i)
                if (Engine::Transform* child = obj.transform()->GetChild(static_cast<int>(i)))
                    Object(children[i], *child->sceneObject());
        }
    }

  private:
    // Returns the component of exactly this type name that has `nth` others of it before it, or
    // null when there are too few.
    static const Engine::Component* NthOfType(const Engine::SceneObject& obj, const std::string& type,
                                              int nth) {
        for (const auto& c : obj.components()) {
            const Engine::ComponentType* t = Engine::ComponentRegistry::FindFor(*c);
            // The count goes down only on a matching name, because && stops earlier otherwise.
            // With nth = 1 the first match compares 1 and leaves 0, and the second match compares
            // 0 and is returned.
            if (t && t->name() == type && nth-- == 0) return c.get();
        }
        return nullptr;
    }

    // A list is checked element by element, with the index added to the reported place, as in
    // hideGameobjs[0]. The element kind is the list's own `kind`, so One serves both lists and
    // single values.
    void Field(const std::string& where, const Engine::FieldInfo& field, const json& written,
               const Engine::FieldValue& loaded) {
        const Engine::FieldType& type = field.type();
        if (type.list) {
            const auto* list = loaded.As<Engine::FieldValue::List>();
            if (!written.is_array() || !list) return;
            // Stops at the shorter of the two lists, so neither is read past its end.
            for (size_t i = 0; i < written.size() && i < list->size(); ++i)
                One(where + "[" + std::to_string(i) + "]", type.kind, written[i], (*list)[i]);
            return;
        }
        One(where, type.kind, written, loaded);
    }

    // Judges a single value by its kind. Refs, assets and events can be faulty here; plain values
    // such as numbers and strings fall to the default and pass.
    void One(const std::string& where, Engine::FieldKind kind, const json& written,
             const Engine::FieldValue& loaded) {
        switch (kind) {
            case Engine::FieldKind::ObjectRef: {
                if (IsNullJson(written)) return;
                const auto* ref = loaded.As<Engine::Ref<Engine::Object>>();
                // Covers both a value that is not a ref and a ref that points at nothing.
                if (!ref || !*ref)
                    problems.push_back(where + ": the ref " + written.dump() +
                                       " does not resolve to the field's type");
                return;
            }
            case Engine::FieldKind::Asset: {
                if (IsNullJson(written)) return;
                const auto* asset = loaded.As<std::shared_ptr<Engine::Object>>();
                if (!asset || !*asset) {
                    problems.push_back(where + ": no asset " + written.dump());
                    // Returns here because the sprite check below dereferences the asset.
                    return;
                }
                // Only sprites have a page to test. It is a fault when the page loads on request
                // and is not among the pages held for the root being walked; a sprite without a
                // texture passes.
                if (const auto* sprite = dynamic_cast<const Engine::Sprite*>(asset->get()))
                    if (const auto& page = sprite->texture();
                        page && page->isOnRequest() && !heldPages.count(page.get()))
                        problems.push_back(where + ": " + written.dump() +
                                           " is art on request that nothing holds while it shows" +
                                           (levelHolds ? " (add its atlas to the level's atlases)" : ""));
                return;
            }
            case Engine::FieldKind::Event: {
                const auto* event = loaded.As<Engine::PersistentEvent>();
                if (!event) return;
                for (const Engine::PersistentCall& call : event->calls()) Binding(where, call);
                return;
            }
            default:
                return;
        }
    }

    // Passes as soon as one component of the target has the method. When the call names a
    // component, others are skipped, so a method exported by a neighbour on the same object does
    // not count.
    void Binding(const std::string& where, const Engine::PersistentCall& call) {
        const Engine::SceneObject* target = call.target.Get();
        if (!target) {
            problems.push_back(where + ": the binding to '" + call.method + "' has no target");
            return;
        }
        for (const auto& c : target->components()) {
            if (!call.component.empty()) {
                const Engine::ComponentType* t = Engine::ComponentRegistry::Find(call.component);
                if (!t || !t->IsInstance(*c)) continue;
            }
            if (Engine::MessageTable::Has(*c, call.method)) return;
        }
        problems.push_back(where + ": the binding to '" + call.method + "' on " + PathOf(target) +
                           (call.component.empty() ? "" : " (" + call.component + ")") +
                           ": no component there exports it");
    }
};

// The objects that the components of `icon` name (fields holding object or component refs).
std::vector<const Engine::SceneObject*> NamedBy(const Engine::SceneObject& icon) {
    std::vector<const Engine::SceneObject*> out;
    auto add = [&out](const Engine::FieldValue& v) {
        if (const auto* ref = v.As<Engine::Ref<Engine::Object>>())
            if (Engine::Object* o = ref->Get()) {
                if (auto* so = dynamic_cast<Engine::SceneObject*>(o))
                    out.push_back(so);
                else if (auto* c = dynamic_cast<Engine::Component*>(o))
                    out.push_back(c->sceneObject());
            }
    };
    for (const auto& c : icon.components()) {
        const Engine::ComponentType* t = Engine::ComponentRegistry::FindFor(*c);
        if (!t) continue;
        for (const Engine::FieldInfo* f : t->fields()) {
            // Event fields are not followed, so a button binding that targets a level root does
            // not make the icon name it.
            if (f->type().kind != Engine::FieldKind::ObjectRef) continue;
            Engine::FieldValue v = f->Get(*c);
            // A list field has the kind of its elements, so it passes the filter above and has to
            // be opened here.
            if (const auto* list = v.As<Engine::FieldValue::List>())
                for (const auto& e : *list) add(e);
            else
                add(v);
        }
    }
    return out;
}

// Walks the whole scene once, checking menus and items on the way and noting in `woken` the level
// roots that icons name. The search for unwoken roots must come after the walk, when that set is
// complete.
void CheckMenu(const Engine::SceneFile& file, std::vector<std::string>& problems) {
    std::set<const Engine::SceneObject*> roots;
    for (const auto& r : file.roots()) roots.insert(r.get());
    std::set<const StoryLevelStuff*> woken;
    int menus = 0;
    // A std::function and not a plain auto lambda, because the body calls itself for the children.
    std::function<void(const Engine::SceneObject&)> walk = [&](const Engine::SceneObject& o) {
        if (const StoryMenu* menu = o.Get<StoryMenu>()) {
            ++menus;
            for (size_t j = 0; j < menu->levelMenuIconArr.size(); ++j) {
                // Menu places count from 1 while the array counts from 0: the icon at j = 0 must
                // start level 1.
                const int level = static_cast<int>(j) + 1;
                const std::string name = "menu icon " + std::to_string(level);
                const Engine::CanvasGroup* group = menu->levelMenuIconArr[j].Get();
                if (!group) {
                    problems.push_back(name + ": missing");
                    continue;
                }
                const Engine::SceneObject& icon = *group->sceneObject();
                const auto* start = icon.Get<JQV__Component_StoryLevel>();
                // Does not skip to the next icon, so an icon with a bad step still has its level
                // root checked and both faults are listed.
                if (!start)
                    problems.push_back(name + " (" + PathOf(&icon) +
                                       "): no JQV__Component_StoryLevel starts a level");
                else if (start->theLevel != level)
                    problems.push_back(name + " (" + PathOf(&icon) + "): starts level " +
                                       std::to_string(start->theLevel) + ", not its place " +
                                       std::to_string(level));
                const StoryLevelStuff* root = nullptr;
                // The named object must be a root of the file and carry StoryLevelStuff; other
                // objects the icon shows or hides are passed over. If several qualify, the last
                // one is taken.
                for (const Engine::SceneObject* named : NamedBy(icon))
                    if (roots.count(named) && named->Get<StoryLevelStuff>())
                        root = named->Get<StoryLevelStuff>();
                if (!root) {
                    problems.push_back(name + " (" + PathOf(&icon) + "): wakes no level root");
                    continue;
                }
                // Recorded before the index check, so a root with a wrong levelIndex is not also
                // reported as one that no icon wakes.
                woken.insert(root);
                if (root->levelIndex != level)
                    problems.push_back("level root " + root->sceneObject()->name() + ": levelIndex " +
                                       std::to_string(root->levelIndex) + " is not its menu place " +
                                       std::to_string(level));
            }
        }
        // A found item is dragged out of the bar by its image, so the image must take rays; a use
        // target is found by its collider and recognised by its image.
        const bool found = o.Get<JQV_TapFind>() || o.Get<JQV__Component_StoryItem>();
        const Engine::Image* image = o.Get<Engine::Image>();
        if (found && (!image || !image->raycastTarget()))
            problems.push_back(PathOf(&o) +
                               ": a found item whose image takes no taps cannot be dragged in the bar");
        if (o.Get<JQV__Component_StoryItemUser>() && (!image || !o.Get<Engine::Collider2D>()))
            problems.push_back(PathOf(&o) + ": a use target needs an image and a 2D collider");
        for (int i = 0; i < o.transform()->childCount(); ++i)
            walk(*o.transform()->GetChild(i)->sceneObject());
    };
    for (const auto& r : file.roots()) walk(*r);
    // Reports none as well as several; with no menu, the loop below also lists every level root as
    // unwoken.
    if (menus != 1)
        problems.push_back("the story scene holds " + std::to_string(menus) + " story menus, not one");
    for (const auto& r : file.roots())
        if (const StoryLevelStuff* level = r->Get<StoryLevelStuff>(); level && !woken.count(level))
            problems.push_back("level root " + r->name() + ": no menu icon wakes it");
}

std::vector<std::string> CheckStoryScene(const std::string& text, const std::string& source) {
    std::vector<std::string> problems;
    // The last argument turns exceptions off, so broken text gives a discarded value that is
    // tested below.
    json doc = json::parse(text, nullptr, false);
    auto file = Engine::SceneFile::FromJson(text, source);
    if (!file || doc.is_discarded()) {
        problems.push_back(source + " does not load: " + file.error());
        // Nothing further can be compared without both trees, so a failed load gives this one line
        // alone.
        return problems;
    }
    Checker checker;
    const json& roots = doc["roots"];
    // A separate pass over all roots, because the one with the StoryArtHold may stand after a
    // level root and HeldBy copies the story's pages as they are at that moment.
    for (const auto& root : file.value()->roots()) checker.StoryHolds(*root);
    for (size_t i = 0; i < roots.size() && i < file.value()->roots().size(); ++i) {
        checker.HeldBy(*file.value()->roots()[i]);
        checker.Object(roots[i], *file.value()->roots()[i]);
    }
    // Must come before CheckMenu, which appends: assigning afterwards would throw its lines away.
    problems = std::move(checker.problems);
    CheckMenu(*file.value(), problems);
    return problems;
}

}  // namespace

namespace {

// A file that cannot be opened gives an empty string, which the first test reports as a scene the
// build did not compose.
std::string ComposedScene() {
    std::ifstream in(std::string(GD_BINARY_DIR) + "/content/Scenes/Story/Story.json");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Counts the sources, not the composed output, so that a level file the composer left out shows as
// a difference from the menu's icon count.
int LevelFiles() {
    int n = 0;
    for (const auto& e :
         std::filesystem::directory_iterator(std::string(GD_SOURCE_DIR) + "/content/story/levels"))
        if (e.path().extension() == ".json") ++n;
    return n;
}

// Follows names from a root down, so "StoryCanvas/HUD" takes the root StoryCanvas and then its
// child HUD. Among siblings of one name the last is taken. The result refers into `doc`, so
// writing to it edits the scene.
json& Node(json& doc, const std::string& path) {
    std::stringstream ss(path);
    std::string part;
    json* at = nullptr;
    std::getline(ss, part, '/');
    for (json& r : doc["roots"])
        if (r["name"] == part) at = &r;
    while (at && std::getline(ss, part, '/')) {
        json* next = nullptr;
        for (json& c : (*at)["children"])
            if (c["name"] == part) next = &c;
        at = next;
    }
    // Throws instead of returning nothing: a case whose object was renamed then fails the test
    // with the path in the message.
    if (!at) throw std::runtime_error("no " + path + " in the story scene");
    return *at;
}

// Gives the first component of that type, as a reference into `doc`, and throws when the object
// has none.
json& ComponentOf(json& doc, const std::string& path, const std::string& type) {
    for (json& c : Node(doc, path)["components"])
        if (c["type"] == type) return c;
    throw std::runtime_error("no " + type + " on " + path);
}

const char* kIcons = "StoryCanvas/MenuStory/Icons";

// One more level, added as the composer adds a level file: the root after the others, the icon
// under the icon parent and in the menu's list.
void AddLevel(json& doc) {
    // The reference outlives the two pushes below: they grow the arrays of roots and icons, while
    // this list is stored inside the menu's own component object, which stays where it is.
    json& list = ComponentOf(doc, "StoryCanvas/MenuStory", "StoryMenu")["levelMenuIconArr"];
    // The next free menu place: with 12 icons the new level is 13, used for both levelIndex and
    // theLevel so that the added level has no fault.
    const int n = static_cast<int>(list.size()) + 1;
    // Being the last root matters: one case removes the level by erasing the final entry.
    doc["roots"].push_back({{"name", "TestLevel"},
                            {"active", false},
                            {"components", {{{"type", "StoryLevelStuff"}, {"levelIndex", n}}}}});
    // Carries what CheckMenu asks of an icon: a StoryLevel step with its place, and a ref to the
    // level root, here through the Show component.
    Node(doc, kIcons)["children"].push_back(
        {{"name", "TestIcon"},
         {"components",
          {{{"type", "RectTransform"}},
           {{"type", "CanvasGroup"}},
           {{"type", "JQV_Base"}},
           {{"type", "JQV__Component_Show"}, {"hideGameobjs", {{{"ref", "TestLevel"}}}}},
           {{"type", "JQV__Component_StoryLevel"}, {"theLevel", n}}}}});
    // Names the CanvasGroup because the menu's list holds that component and not the icon object.
    list.push_back({{"ref", std::string(kIcons) + "/TestIcon"}, {"component", "CanvasGroup"}});
}

// Looks for a part of a line and ignores other lines, since one spoiled value can cause several
// faults.
bool Mentions(const std::vector<std::string>& problems, const std::string& text) {
    for (const auto& p : problems)
        if (p.find(text) != std::string::npos) return true;
    return false;
}

std::string Joined(const std::vector<std::string>& problems) {
    std::string out;
    for (const auto& p : problems) out += p + "\n";
    return out;
}

// Points asset loading at the content folder of the build, so sprites and atlases named in the
// scene can be found.
class StoryContentTest : public TestSupport::EngineTest {
  protected:
    void SetUp() override {
        Engine::Resources::SetSource(
            std::make_shared<Engine::FolderContentSource>(std::string(GD_BINARY_DIR) + "/content"));
        Engine::InstallDefaultAssetResolver();
    }
    void TearDown() override {
        // The resolver and the source are global, so both are cleared to keep this folder out of
        // the tests that follow.
        Engine::AssetResolver::Set(nullptr);
        Engine::Resources::SetSource(nullptr);
    }
};

// The icon count is compared with the level files because a scene that lacks a whole level can
// still be free of faults.
TEST_F(StoryContentTest, TheComposedStorySceneHasEveryLevelFileAndNoFault) {
    const std::string text = ComposedScene();
    ASSERT_FALSE(text.empty()) << "the build composes Scenes/Story/Story.json";
    std::vector<std::string> problems = CheckStoryScene(text, "Story.json");
    EXPECT_TRUE(problems.empty()) << Joined(problems);
    json doc = json::parse(text);
    EXPECT_EQ(
        static_cast<int>(ComponentOf(doc, "StoryCanvas/MenuStory", "StoryMenu")["levelMenuIconArr"].size()),
        LevelFiles());
    EXPECT_FALSE(doc.contains("compose"));
}

// Each case spoils one thing in a fresh copy of a good scene and names a piece of the line it must
// produce. The added TestLevel and TestIcon give the cases known objects that do not depend on the
// real levels.
TEST_F(StoryContentTest, EachFaultOfTheContentIsFound) {
    struct Case {
        const char* what;
        std::function<void(json&)> spoil;
        const char* found;
    };
    const std::string icon = std::string(kIcons) + "/TestIcon";
    const Case cases[] = {
        {"a Text field naming an object without a Text",
         [](json& d) {
             ComponentOf(d, "StoryCanvas/HUD",
                         "GammingUI")["taskMsg"] = {{"ref", "StoryCanvas/HUD/Main/Task"}};
         },
         "taskMsg"},
        {"a binding to a method nothing exports",
         [](json& d) {
             ComponentOf(d, "StoryCanvas/HUD/Main/BtnHint", "Button")["onClick"][0]["method"] =
                 "ShowTaskAgain";
         },
         "'ShowTaskAgain'"},
        {"a binding to a method of another component",
         [](json& d) {
             ComponentOf(d, "StoryCanvas/HUD/Main/BtnHint", "Button")["onClick"][0] = {
                 {"target", "StoryCanvas/MenuController"},
                 {"component", "MenuController"},
                 {"method", "ShowTask"}};
         },
         "no component there exports it"},
        {"an icon whose level root is gone", [](json& d) { d["roots"].erase(d["roots"].size() - 1); },
         "does not load"},
        {"an icon that wakes an object that is no level root",
         [icon](json& d) {
             // HUD exists, so the ref resolves, but it lies under StoryCanvas and is not a root.
             // TestLevel then also counts as unwoken, an extra line that Mentions allows.
             ComponentOf(d, icon, "JQV__Component_Show")["hideGameobjs"][0] = {{"ref", "StoryCanvas/HUD"}};
         },
         "wakes no level root"},
        {"a levelIndex that is not the menu place",
         [](json& d) { ComponentOf(d, "TestLevel", "StoryLevelStuff")["levelIndex"] = 99; },
         "levelIndex 99 is not its menu place"},
        {"an icon that starts another level",
         [icon](json& d) { ComponentOf(d, icon, "JQV__Component_StoryLevel")["theLevel"] = 99; },
         "starts level 99"},
        {"a found item that cannot be dragged",
         [](json& d) {
             Node(d, "TestLevel")["children"] = {{{"name", "Item"},
                                                  {"components",
                                                   {{{"type", "RectTransform"}},
                                                    {{"type", "Image"}, {"raycastTarget", false}},
                                                    {{"type", "JQV_TapFind"}}}}}};
         },
         "cannot be dragged"},
        {"a use target without a collider",
         [](json& d) {
             // The target has its image, so the missing collider alone brings the fault.
             Node(d, "TestLevel")["children"] = {{{"name", "Target"},
                                                  {"components",
                                                   {{{"type", "RectTransform"}},
                                                    {{"type", "Image"}},
                                                    {{"type", "JQV__Component_StoryItemUser"}}}}}};
         },
         "needs an image and a 2D collider"},
        {"a menu icon showing a level's art on request",
         [icon](json& d) {
             // The icon is under StoryCanvas, where only the story's own hold counts, so a level
             // holding this atlas does not help.
             Node(d, icon)["components"].push_back(
                 {{"type", "Image"}, {"sprite", "SpriteAtlas/StoryMusicBox:icon"}});
         },
         "art on request that nothing holds"},
        {"the story canvas's own art left out of its hold",
         [](json& d) {
             // Leaves out the StoryUI atlas. The expected text contains a closing quote because
             // the fault prints the value as JSON, quotes included.
             ComponentOf(d, "StoryCanvas", "StoryArtHold")["atlases"] = {"SpriteAtlas:StoryIcons"};
         },
         "SpriteAtlas/StoryUI:task_bg\" is art on request that nothing holds while it shows"},
        {"a level showing art of an atlas it does not hold",
         [](json& d) {
             // The list holds another atlas and is not left empty, since the advice expected below
             // is only added when the level holds something.
             ComponentOf(d, "TestLevel", "StoryLevelStuff")["atlases"] = {"SpriteAtlas:StoryGarden"};
             Node(d, "TestLevel")["children"] = {
                 {{"name", "Box"},
                  {"components",
                   {{{"type", "RectTransform"}},
                    {{"type", "Image"}, {"sprite", "SpriteAtlas/StoryMusicBox:bg"}}}}}};
         },
         "add its atlas to the level's atlases"},
        {"a sprite that is not in its atlas",
         [](json& d) {
             ComponentOf(d, "StoryCanvas/HUD/Main/Task", "Image")["sprite"] = "SpriteAtlas/StoryUI:nothing";
         },
         "no asset"},
    };
    json good = json::parse(ComposedScene());
    AddLevel(good);
    // The unspoiled scene must pass first; otherwise a fault already there could be taken for the
    // one a case is meant to cause.
    ASSERT_TRUE(CheckStoryScene(good.dump(), "good").empty()) << Joined(CheckStoryScene(good.dump(), "good"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A full copy, so no case sees the damage done by the one before.
        json doc = good;
        c.spoil(doc);
        std::vector<std::string> problems = CheckStoryScene(doc.dump(), "spoiled");
        EXPECT_TRUE(Mentions(problems, c.found)) << Joined(problems);
    }
}

}  // namespace
