#pragma once
// Component and asset types shared by the serial tests (registered in registry_test.cpp), and a
// fixture whose asset resolver knows a few test sprites.
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/serial/asset_ref.h"
#include "engine/serial/component_registry.h"
#include "engine/serial/persistent_call.h"
#include "tests/support/engine_test.h"

namespace SerialTest {

// Lines written by the components below, in call order.
std::vector<std::string>& Journal();
std::string TakeJournal();

class TestSprite : public Engine::Object {
  public:
    explicit TestSprite(std::string name) : Object(std::move(name)) {}
};
class TestSound : public Engine::Object {
  public:
    TestSound() : Object("sound") {}
};

// One field of every kind the registry supports.
class Probe : public Engine::Behaviour {
  public:
    enum class Mode { Simple, Sliced, Tiled };
    enum class Plain { Zero, One, Two };  // no names: an int in files

    bool flag = false;
    int count = 7;
    float ratio = 0.5f;
    double precise = 0;
    std::string label = "default";
    Engine::Vector2 v2;
    Engine::Vector3 v3;
    Engine::Vector4 v4;
    Engine::Vector2Int cell;
    Engine::Color tint = Engine::Color::white();
    Engine::Rect area;
    Mode mode = Mode::Simple;
    Plain plain = Plain::Zero;
    Engine::Ref<Engine::SceneObject> object;
    Engine::Ref<Engine::Transform> anchor;
    Engine::Ref<Probe> peer;
    Engine::Ref<Engine::Object> anything;
    std::shared_ptr<TestSprite> sprite;
    std::vector<int> numbers;
    std::vector<std::string> words;
    std::vector<bool> bits;
    std::vector<Engine::Color> colors;
    std::vector<Mode> modes;
    std::vector<Engine::Ref<Probe>> peers;
    std::vector<Engine::Ref<Engine::SceneObject>> objects;
    std::vector<std::shared_ptr<TestSprite>> sprites;
    Engine::PersistentEvent onUse;

    const std::string& title() const { return title_; }
    void SetTitle(std::string t) {
        title_ = std::move(t);
        ++titleSets;
    }
    int titleSets = 0;

    static void Describe(Engine::TypeBuilder<Probe>& t);

  private:
    std::string title_ = "untitled";
};

// Writes "<id>.Awake" and what it could see at that moment.
class Marker : public Engine::Behaviour {
  public:
    static int alive;
    Marker() { ++alive; }
    ~Marker() override { --alive; }
    std::string id;
    Engine::Ref<Engine::SceneObject> watch;  // Awake notes whether it is set and how many children it has
    void Awake() override;
    void OnEnable() override { Journal().push_back(id + ".OnEnable"); }
    static void Describe(Engine::TypeBuilder<Marker>& t);
};

// Methods reachable by name for persistent calls.
class Receiver : public Engine::Behaviour {
  public:
    std::string id = "r";
    void OnOk() { Journal().push_back(id + ".OnOk"); }
    void Take(int v) { Journal().push_back(id + ".Take(" + std::to_string(v) + ")"); }
    void Say(std::string s) { Journal().push_back(id + ".Say(" + s + ")"); }
    void Toggle(bool b) { Journal().push_back(id + ".Toggle(" + (b ? "true" : "false") + ")"); }
    void Point(Engine::Ref<Engine::Object> o) {
        Journal().push_back(id + ".Point(" + (o ? o->name() : "none") + ")");
    }
    void Boom() { throw std::runtime_error("receiver failed"); }
    Engine::Ref<Engine::SceneObject> victim;  // Close destroys it at once
    void Close();
    static void Describe(Engine::TypeBuilder<Receiver>& t);
};
class OtherReceiver : public Engine::Behaviour {
  public:
    void OnOk() { Journal().push_back("other.OnOk"); }
    static void Describe(Engine::TypeBuilder<OtherReceiver>&) {}
};

// An abstract base with fields, and a subclass that inherits them.
class TestGraphic : public Engine::Behaviour {
  public:
    float alpha = 1;
    virtual int Kind() const = 0;
    static void Describe(Engine::TypeBuilder<TestGraphic>& t);
};
class TestImage : public TestGraphic {
  public:
    float fill = 1;
    int Kind() const override { return 1; }
    static void Describe(Engine::TypeBuilder<TestImage>& t);
};

// A transform subclass that takes the plain transform's place, like a UI rect.
class TestRect : public Engine::Transform {
  public:
    Engine::Vector2 size{100, 100};
    static void Describe(Engine::TypeBuilder<TestRect>& t);
};

// Never registered: copies leave it out.
class Unregistered : public Engine::Behaviour {};

class SerialFixture : public TestSupport::EngineTest {
  protected:
    SerialFixture();
    ~SerialFixture() override;
    std::shared_ptr<TestSprite> Sprite(const std::string& ref);
    size_t RootCount() const;
    std::map<std::string, std::shared_ptr<Engine::Object>> assets;
};

}  // namespace SerialTest
