/*
 * Loads scenes and object templates from JSON text into a World and checks the objects, the
 * component fields and the reported problems. Component types are found by name in the type
 * registry, and their fields are set from the JSON by means of the type descriptions. Text that is
 * not a proper scene is refused before the current scene is touched. Smaller mistakes, such as an
 * unknown component type, are logged as errors while the rest still loads. Settings reports its
 * creation through g_trace, which the fixture points at its own vector.
 */
#include "engine/scene/scene_file.h"

#include <gtest/gtest.h>

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>
#include <boost/json/parse.hpp>
#include <map>
#include <optional>

#include "engine/scene/component.h"
#include "engine/base/log.h"
#include "engine/reflect/type_registry.h"
#include "engine/scene/world.h"

namespace scene_test {

enum class Mode { Off = 0, On = 1, Auto = 2 };
BOOST_DESCRIBE_ENUM(Mode, Off, On, Auto)

struct Limits {
  int low = 0;
  int high = 0;
};
// The order listed here is the order in which a JSON array fills the struct: [1, 9] gives low 1
// and high 9, and a third value is an error.
BOOST_DESCRIBE_STRUCT(Limits, (), (low, high))

std::vector<std::string>* g_trace = nullptr;

// Holds one field for each kind of value the loader has to convert: enum, bool, numbers of several
// sizes, text, list, vector, nested struct, map and optional.
struct Settings : engine::Component {
  Mode mode = Mode::Off;
  bool flag = false;
  int count = 0;
  std::uint8_t small = 0;
  float ratio = 0;
  std::string label;
  std::vector<std::string> names;
  engine::Vector3 offset;
  Limits limits;
  std::map<std::string, int> weights;
  // Starts with a value so that a null in the scene makes a visible difference.
  std::optional<int> maybe = 5;
  // What the creation callback sees: the designer's values and the whole scene.
  void OnCreated() override {
    std::string seen = Owner().Name() + ":" + label;
    // "Last" is the final object in the scene text that uses it, so finding it from the first
    // object's callback shows that creation callbacks wait until the objects are built.
    if (engine::World::Current().Find("Last")) seen += "+last";
    g_trace->push_back(seen);
  }
  BOOST_DESCRIBE_CLASS(Settings, (engine::Component), (mode, flag, count, small, ratio, label, names, offset,
                                                        limits, weights, maybe),
                       (), ())
};

// Described and registered like a component but not derived from one, so the name lookup succeeds
// and the loader has to refuse it for its base type.
struct NotAComponent {
  int x = 0;
};
BOOST_DESCRIBE_STRUCT(NotAComponent, (), (x))

}  // namespace scene_test

namespace {

using namespace scene_test;
using namespace engine;

class SceneFileTest : public ::testing::Test {
 protected:
  SceneFileTest() {
    g_trace = &trace;
    Debug::SetConsoleEcho(false);
    // The registry is a single shared instance and this constructor runs for each test, so
    // registering the same type again has to be accepted.
    TypeRegistry::Instance().Register<Settings>();
    TypeRegistry::Instance().Register<NotAComponent>();
    log_id = Debug::AddMainThreadHandler([this](const std::string& t, const std::string&, LogType type) {
      if (type == LogType::Error) errors.push_back(t);
    });
  }
  // The handler captured this and writes to errors, so it is removed here, while the members still
  // exist.
  ~SceneFileTest() override {
    Debug::RemoveHandler(log_id);
    Debug::SetConsoleEcho(true);
  }
  World world;
  std::vector<std::string> trace;
  std::vector<std::string> errors;
  LogHandlerId log_id{};
};

TEST_F(SceneFileTest, FieldsOfEveryKindAreSetBeforeCreation) {
  // 200 fits the unsigned 8-bit field but would not fit a signed one. The offset is given as an
  // object and the limits as an array, which covers both ways to write a struct.
  const char* scene = R"({"objects": [
    {"name": "First", "tag": "Planet", "layer": 3, "position": [1, 2, 3], "rotation": [0, 90, 0],
     "components": [{"type": "Settings", "fields": {
        "mode": "Auto", "flag": true, "count": -7, "small": 200, "ratio": 0.5, "label": "hello",
        "names": ["a", "b"], "offset": {"x": 1, "y": 2, "z": 3}, "limits": [1, 9],
        "weights": {"w1": 1, "w2": 2}, "maybe": null}}],
     "children": [{"name": "Child", "active": false}]},
    {"name": "Last"}]})";
  std::string error;
  ASSERT_TRUE(LoadSceneFromText(scene, &error)) << error;
  EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0]);
  auto* first = world.Find("First");
  ASSERT_NE(first, nullptr);
  auto* s = first->GetComponent<Settings>();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->mode, Mode::Auto);
  EXPECT_TRUE(s->flag);
  EXPECT_EQ(s->count, -7);
  EXPECT_EQ(s->small, 200);
  EXPECT_FLOAT_EQ(s->ratio, 0.5f);
  EXPECT_EQ(s->names, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(s->offset, (Vector3{1, 2, 3}));
  EXPECT_EQ(s->limits.high, 9);
  EXPECT_EQ(s->weights.at("w2"), 2);
  EXPECT_FALSE(s->maybe.has_value());
  EXPECT_EQ(first->Tag(), "Planet");
  EXPECT_EQ(first->Layer(), 3);
  // A turn of 90 degrees about y swings the forward direction from the z axis to the x axis, so x
  // comes out close to 1.
  EXPECT_NEAR(first->GetPlacement().Forward().x, 1, 1e-4);
  // The whole scene existed when the creation callback ran, and it saw the designer's values.
  EXPECT_EQ(trace, std::vector<std::string>{"First:hello+last"});
  // The child is inactive, yet Find still returns it.
  auto* child = first->GetPlacement().Find("Child");
  ASSERT_NE(child, nullptr);
  EXPECT_FALSE(child->ActiveSelf());
}

// In each case the bad field stands before "label", so a label of "kept" proves that the remaining
// fields are set after a failure. The error starts from the field's name, with an index for list
// elements as in names[0], to lead a scene author to the place. 300 is refused because the 8-bit
// field ends at 255.
TEST_F(SceneFileTest, BadValuesAreReportedAndTheRestIsSet) {
  struct Case {
    const char* fields;
    const char* fragment;
  };
  const Case cases[] = {
      {R"({"count": "x", "label": "kept"})", "count: value does not fit int"},
      {R"({"small": 300, "label": "kept"})", "small: value does not fit"},
      {R"({"mode": "Sideways", "label": "kept"})", "no member ->Sideways<- in Mode"},
      {R"({"nosuch": 1, "label": "kept"})", "nosuch: no such field in Settings"},
      {R"({"limits": [1, 2, 3], "label": "kept"})", "too many values"},
      {R"({"names": [1], "label": "kept"})", "names[0]"},
  };
  for (const auto& c : cases) {
    // The fields are applied straight to a local object, with no scene object or world around it,
    // so its creation callback does not run.
    Settings s;
    std::string error;
    auto fields = boost::json::parse(c.fields).as_object();
    EXPECT_FALSE(ApplyJsonFields(&s, TypeOf<Settings>(), fields, &error)) << c.fields;
    EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    EXPECT_EQ(s.label, "kept") << c.fields;
  }
}

TEST_F(SceneFileTest, MalformedScenesLoadNothing) {
  SceneObject::Create("Existing");
  for (const char* text : {"", "{", "[]", R"({"objects": 3})", "\x01\x02 junk"}) {
    std::string error;
    // {"objects": 3} is valid JSON with the wrong shape, so checking the syntax alone is not
    // enough before the old scene is unloaded.
    EXPECT_FALSE(LoadSceneFromText(text, &error)) << text;
    EXPECT_FALSE(error.empty());
  }
  EXPECT_NE(world.Find("Existing"), nullptr);  // nothing was unloaded
}

TEST_F(SceneFileTest, UnknownOrForeignComponentTypesAreSkippedWithAnError) {
  std::string error;
  ASSERT_TRUE(LoadSceneFromText(R"({"objects": [{"name": "O", "components": [
      {"type": "NoSuchType"}, {"type": "NotAComponent"}, {"type": "Settings"}, {"fields": {}}]}]})", &error));
  auto* o = world.Find("O");
  ASSERT_NE(o, nullptr);
  // Of the four entries just Settings is created; the other three name an unknown type, a type
  // that is no component, and no type.
  EXPECT_EQ(o->Components().size(), 1u);
  // The three problems arrive together in one logged error, and the load as a whole still
  // succeeds.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("->NoSuchType<-"), std::string::npos);
  EXPECT_NE(errors[0].find("->NotAComponent<-"), std::string::npos);
  EXPECT_NE(errors[0].find("needs a \"type\""), std::string::npos);
}

TEST_F(SceneFileTest, LoadingASceneKeepsSurvivorsOnly) {
  auto& keep = SceneObject::Create("Keep");
  // The mark is what separates "Keep" from "Drop". No Step runs before the checks, so the old
  // objects can no longer be found as soon as the load returns.
  keep.MarkSurviveSceneLoads();
  SceneObject::Create("Drop");
  std::string error;
  ASSERT_TRUE(LoadSceneFromText(R"({"objects": [{"name": "New"}]})", &error));
  EXPECT_NE(world.Find("Keep"), nullptr);
  EXPECT_EQ(world.Find("Drop"), nullptr);
  EXPECT_NE(world.Find("New"), nullptr);
}

TEST_F(SceneFileTest, TemplateInstancesAreDeepCopiesWithTheTemplatesName) {
  std::string error;
  auto t = ObjectTemplate::Parse(R"({"name": "Stone", "components": [{"type": "Settings", "fields": {"names": ["x"]}}],
                                    "children": [{"name": "Trail"}]})", &error);
  ASSERT_NE(t, nullptr) << error;
  EXPECT_EQ(t->Name(), "Stone");
  // Each call builds separate live objects from the parsed template, which can be used any number
  // of times.
  SceneObject& a = t->Instantiate();
  SceneObject& b = t->Instantiate();
  EXPECT_EQ(a.Name(), "Stone");
  EXPECT_NE(&a, &b);
  // Changing one instance's list must leave the other's at the template's single "x"; a shared
  // list would show both entries.
  a.GetComponent<Settings>()->names.push_back("only-a");
  EXPECT_EQ(b.GetComponent<Settings>()->names, std::vector<std::string>{"x"});
  EXPECT_NE(b.GetPlacement().Find("Trail"), nullptr);
  // A template has to be an object, and a failed Parse returns null.
  EXPECT_EQ(ObjectTemplate::Parse("[1]", &error), nullptr);
}

TEST_F(SceneFileTest, AComponentListedDisabledIsCreatedButNotEnabled) {
  std::string error;
  ASSERT_TRUE(LoadSceneFromText(R"({"objects": [{"name": "O", "components": [
      {"type": "Settings", "enabled": false, "fields": {"label": "off"}},
      {"type": "Settings", "enabled": true, "fields": {"label": "on"}},
      {"type": "Settings", "enabled": "no", "fields": {"label": "bad"}}]}]})", &error));
  auto* o = world.Find("O");
  ASSERT_NE(o, nullptr);
  const auto& list = o->Components();
  // Components keep the order of the scene text, which is why the checks below can go by index.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(trace, (std::vector<std::string>{"O:off", "O:on", "O:bad"}));  // all three were created
  EXPECT_FALSE(list[0]->IsEnabled());
  // Being enabled is the component's own switch. The object is active here, so the switch alone
  // decides the combined answer.
  EXPECT_FALSE(list[0]->IsActiveAndEnabled());
  EXPECT_TRUE(list[1]->IsActiveAndEnabled());
  // A value that is not a boolean is reported and the component keeps its default, enabled.
  EXPECT_TRUE(list[2]->IsActiveAndEnabled());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("\"enabled\" must be true or false"), std::string::npos) << errors[0];
}

}  // namespace
