// The registry itself, and the registrations of the types every serial test shares.
#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/serial/component_registry.h"
#include "tests/engine/serial/serial_fixtures.h"

using namespace Engine;

namespace SerialTest {

// A function-local static is built on first use, so code running during static initialisation
// could log here too. The one list serves the whole test program, which is why the fixture clears
// it around each test.
std::vector<std::string>& Journal() {
    static std::vector<std::string> lines;
    return lines;
}

// Joins the lines with single spaces and empties the journal, so each call returns what happened
// since the last one. Lines "a.Awake(2)" and "a.OnEnable" give "a.Awake(2) a.OnEnable"; a second
// call straight after gives "".
std::string TakeJournal() {
    std::string out;
    for (auto& l : Journal()) out += (out.empty() ? "" : " ") + l;
    Journal().clear();
    return out;
}

// The one definition of the static counter. It is process-wide, so SerialFixture sets it back to 0
// before each test.
int Marker::alive = 0;

ENGINE_COMPONENT(Probe, "Probe")
ENGINE_COMPONENT(Marker, "Marker")
ENGINE_COMPONENT(Receiver, "Receiver")
ENGINE_COMPONENT(OtherReceiver, "OtherReceiver")
ENGINE_ABSTRACT_COMPONENT(TestGraphic, "TestGraphic")
ENGINE_COMPONENT(TestImage, "TestImage")
ENGINE_COMPONENT(TestRect, "TestRect")
ENGINE_ASSET_TYPE(SerialTest::TestSprite, "TestSprite")
ENGINE_ASSET_TYPE(SerialTest::TestSound, "TestSound")

ENGINE_ON_LOAD {
    // The strings are the names a saved call gives as its "method", so renaming one here breaks
    // the JSON texts that use it.
    MessageTable::Register("OnOk", &Receiver::OnOk);
    MessageTable::Register("Take", &Receiver::Take);
    MessageTable::Register("Say", &Receiver::Say);
    MessageTable::Register("Toggle", &Receiver::Toggle);
    MessageTable::Register("Point", &Receiver::Point);
    MessageTable::Register("Boom", &Receiver::Boom);
    MessageTable::Register("Close", &Receiver::Close);
    // The second class to register "OnOk": a method name need not be unique across component
    // classes.
    MessageTable::Register("OnOk", &OtherReceiver::OnOk);
}

// Field names here are the JSON keys. `plain` is given no name table, so it is saved as its
// number, while `mode` and the entries of `modes` can be read by name. `title` goes through
// SetTitle instead of a member pointer, which lets `titleSets` show how often it was written.
void Probe::Describe(TypeBuilder<Probe>& t) {
    t.Base<Behaviour>()
        .Field("flag", &Probe::flag)
        .Field("count", &Probe::count)
        .Field("ratio", &Probe::ratio)
        .Field("precise", &Probe::precise)
        .Field("label", &Probe::label)
        .Field("v2", &Probe::v2)
        .Field("v3", &Probe::v3)
        .Field("v4", &Probe::v4)
        .Field("cell", &Probe::cell)
        .Field("tint", &Probe::tint)
        .Field("area", &Probe::area)
        .Field("mode", &Probe::mode)
        .Enum<Mode>({{"Simple", Mode::Simple}, {"Sliced", Mode::Sliced}, {"Tiled", Mode::Tiled}})
        .Field("plain", &Probe::plain)
        .Field("object", &Probe::object)
        .Field("anchor", &Probe::anchor)
        .Field("peer", &Probe::peer)
        .Field("anything", &Probe::anything)
        .Field("sprite", &Probe::sprite)
        .Field("numbers", &Probe::numbers)
        .Field("words", &Probe::words)
        .Field("bits", &Probe::bits)
        .Field("colors", &Probe::colors)
        .Field("modes", &Probe::modes)
        .Field("peers", &Probe::peers)
        .Field("objects", &Probe::objects)
        .Field("sprites", &Probe::sprites)
        .Field("onUse", &Probe::onUse)
        .Property("title", &Probe::title, &Probe::SetTitle);
}

// Records how many children the watched object has at the moment of waking, or "none" without one.
// A loader that woke objects while still building the tree would show a smaller number: a marker
// "door" watching a room with two children must log "door.Awake(2)".
void Marker::Awake() {
    std::string seen = watch ? std::to_string(watch->children().size()) : "none";
    Journal().push_back(id + ".Awake(" + seen + ")");
}
void Marker::Describe(TypeBuilder<Marker>& t) {
    t.Field("id", &Marker::id).Field("watch", &Marker::watch);
}
// The line is logged before the destroy because `victim` may be the object this receiver sits on,
// and then `id` could not be read afterwards.
void Receiver::Close() {
    Journal().push_back(id + ".Close");
    if (victim) SceneObject::DestroyImmediate(victim.Get());
}
void Receiver::Describe(TypeBuilder<Receiver>& t) {
    t.Field("id", &Receiver::id);
}
void TestGraphic::Describe(TypeBuilder<TestGraphic>& t) {
    t.Base<Behaviour>().Field("alpha", &TestGraphic::alpha);
}
void TestImage::Describe(TypeBuilder<TestImage>& t) {
    t.Base<TestGraphic>().Field("fill", &TestImage::fill);
}
// Deriving from Transform makes this a transform type: an object whose file lists a TestRect has
// it as its transform(), not as an extra component beside one.
void TestRect::Describe(TypeBuilder<TestRect>& t) {
    t.Base<Transform>().Field("size", &TestRect::size);
}

// Resets the state that outlives a single test, then fills `assets` and installs a resolver that
// answers from it.
SerialFixture::SerialFixture() {
    Journal().clear();
    Marker::alive = 0;
    for (const char* ref : {"Common:btn_bg", "Common:star", "Icons:heart"})
        assets[ref] = std::make_shared<TestSprite>(ref);
    assets["Sounds:click"] = std::make_shared<TestSound>();
    // The lambda holds `this`, so it must not stay installed longer than the fixture lives; the
    // destructor replaces it. The lookup goes by ref alone, and an unknown ref resolves to null.
    AssetResolver::Set([this](std::string_view type, std::string_view ref) -> std::shared_ptr<Object> {
        auto it = assets.find(std::string(ref));
        if (it == assets.end()) return nullptr;
        (void)type;
        return it->second;
    });
}

// Drops the resolver first, while `assets`, which it reads through `this`, still exists.
SerialFixture::~SerialFixture() {
    AssetResolver::Set(nullptr);
    Journal().clear();
}

// Returns the very instance the resolver hands out, so tests can compare sprites by pointer. An
// unknown ref throws from at(), and a ref to another asset type, such as "Sounds:click", gives
// null.
std::shared_ptr<TestSprite> SerialFixture::Sprite(const std::string& ref) {
    return std::dynamic_pointer_cast<TestSprite>(assets.at(ref));
}

// Sums over all loaded scenes, so objects left behind by a failed load are noticed whichever scene
// they landed in.
size_t SerialFixture::RootCount() const {
    size_t n = 0;
    for (auto& s : runtime_->scenes().scenes()) n += s->rootCount();
    return n;
}

}  // namespace SerialTest

namespace {

using namespace SerialTest;

// Keeps the order of fields(), which the tests compare exactly, inherited fields included.
std::vector<std::string> FieldNames(const ComponentType& t) {
    std::vector<std::string> names;
    for (const FieldInfo* f : t.fields()) names.push_back(f->name());
    return names;
}

TEST(ComponentRegistryTest, FindsTypesByNameAndClassAndCreatesThem) {
    const ComponentType* probe = ComponentRegistry::Find("Probe");
    ASSERT_NE(probe, nullptr);
    // Compares pointers: lookup by name, by class and, below, from a live object must all reach
    // the same descriptor.
    EXPECT_EQ(probe, ComponentRegistry::Find<Probe>());
    EXPECT_EQ(probe->name(), "Probe");
    EXPECT_TRUE(probe->isBehaviour());
    EXPECT_FALSE(probe->isTransform());
    auto made = ComponentRegistry::Create("Probe");
    ASSERT_NE(dynamic_cast<Probe*>(made.get()), nullptr);
    EXPECT_EQ(ComponentRegistry::FindFor(*made), probe);

    EXPECT_EQ(ComponentRegistry::Find("NoSuchType"), nullptr);
    EXPECT_EQ(ComponentRegistry::Create("NoSuchType"), nullptr);
    // A class without a registration is looked up like any other and gives null, not an error.
    EXPECT_EQ(ComponentRegistry::Find<Unregistered>(), nullptr);
}

TEST(ComponentRegistryTest, AbstractBasesHaveFieldsButNoFactory) {
    const ComponentType* graphic = ComponentRegistry::Find("TestGraphic");
    ASSERT_NE(graphic, nullptr);
    EXPECT_TRUE(graphic->isAbstract());
    EXPECT_EQ(graphic->Create(), nullptr);
    const ComponentType* image = ComponentRegistry::Find("TestImage");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->base(), graphic);
    // Base fields first, down the whole chain.
    EXPECT_EQ(FieldNames(*image), (std::vector<std::string>{"enabled", "alpha", "fill"}));
    TestImage img;
    EXPECT_TRUE(graphic->IsInstance(img));
    // An image is an instance of its base TestGraphic, but sharing Behaviour with Probe is not
    // enough.
    EXPECT_FALSE(ComponentRegistry::Find("Probe")->IsInstance(img));
}

TEST(ComponentRegistryTest, EngineTypesAreDescribedEvenWithoutBase) {
    const ComponentType* transform = ComponentRegistry::Find("Transform");
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(FieldNames(*transform),
              (std::vector<std::string>{"localPosition", "localEulerAngles", "localScale"}));
    // OtherReceiver and Receiver never call Base<Behaviour>(), and still carry "enabled".
    EXPECT_EQ(FieldNames(*ComponentRegistry::Find("Receiver")), (std::vector<std::string>{"enabled", "id"}));
    EXPECT_EQ(FieldNames(*ComponentRegistry::Find("OtherReceiver")), (std::vector<std::string>{"enabled"}));
    EXPECT_EQ(FieldNames(*ComponentRegistry::Find("TestRect")),
              (std::vector<std::string>{"localPosition", "localEulerAngles", "localScale", "size"}));
    EXPECT_TRUE(ComponentRegistry::Find("TestRect")->isTransform());
}

TEST(ComponentRegistryTest, FieldsReadAndWriteThroughFieldValues) {
    const ComponentType* probe = ComponentRegistry::Find<Probe>();
    Probe p;
    const FieldInfo* count = probe->FindField("count");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->type().kind, FieldKind::Int);
    // 7 is what Probe's constructor leaves in `count`, read through the descriptor before anything
    // is set.
    EXPECT_EQ(*count->Get(p).As<int>(), 7);
    EXPECT_TRUE(count->Set(p, FieldValue(12)));
    EXPECT_EQ(p.count, 12);
    // Another kind is refused and changes nothing.
    EXPECT_FALSE(count->Set(p, FieldValue(std::string("12"))));
    EXPECT_EQ(p.count, 12);

    const FieldInfo* title = probe->FindField("title");
    // Writing a property runs its setter, seen in `titleSets` going from 0 to 1.
    EXPECT_TRUE(title->Set(p, FieldValue(std::string("Hello"))));
    EXPECT_EQ(p.title(), "Hello");
    EXPECT_EQ(p.titleSets, 1);

    const FieldInfo* modes = probe->FindField("modes");
    EXPECT_TRUE(modes->type().list);
    EXPECT_EQ(modes->type().kind, FieldKind::Enum);
    // Enum entries travel as ints inside a FieldValue list: 2 becomes Tiled and 1 becomes Sliced,
    // in the order given.
    EXPECT_TRUE(modes->Set(p, FieldValue(FieldValue::List{FieldValue(2), FieldValue(1)})));
    EXPECT_EQ(p.modes, (std::vector<Probe::Mode>{Probe::Mode::Tiled, Probe::Mode::Sliced}));
    EXPECT_EQ(probe->FindField("nope"), nullptr);
}

}  // namespace
