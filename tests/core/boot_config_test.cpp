// Settings snapshots of objects and modules, and the boot configuration's packaged and stored copies.
#include <gtest/gtest.h>

#include <boost/describe.hpp>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "../support/log_capture.h"
#include "../support/temp_dir.h"
#include "core/app/app_module.h"
#include "core/app/app_module_host.h"
#include "core/data/class_value.h"
#include "core/app/game_boot_config.h"
#include "core/json/json_utils.h"
#include "core/app/register_types.h"
#include "core/io/text_source.h"
#include "engine/base/application.h"
#include "engine/scene/scene_object.h"
#include "engine/reflect/type_registry.h"
#include "engine/scene/world.h"

namespace boottest {

// Holds one member for each kind of value a snapshot must handle: plain, text, list, optional and
// private. The optional starts unset, and speed_ can be reached from outside only through the
// Speed accessors.
struct Knobs {
  int volume = 5;
  std::string title = "default";
  std::vector<int> levels;
  std::optional<int> limit;
  float gain = 1.0f;

  int Speed() const { return speed_; }
  void SetSpeed(int s) { speed_ = s; }
  // Has no setter, so it is registered as a read-only property and a snapshot leaves it out.
  int ReadOnly() const { return 1; }

 private:
  int speed_ = 0;
  // The order of the public list is the order in which a snapshot stores the fields; the tests
  // index into it, so moving a name here changes their results. The private speed_ is described
  // too, but does not appear among the snapshot's fields.
  BOOST_DESCRIBE_CLASS(Knobs, (), (volume, title, levels, limit, gain), (), (speed_))
};

// Only channels and device are described, so the log is not part of the saved settings. OnCreate
// records the channel count it finds, which shows whether the settings were restored before or
// after creation.
class AudioModule : public core::AppModuleBase {
 public:
  int channels = 2;
  std::string device = "default";
  std::vector<std::string> log;
  void OnCreate() override { log.push_back("created with " + std::to_string(channels)); }
  BOOST_DESCRIBE_CLASS(AudioModule, (core::AppModuleBase), (channels, device), (), ())
};

}  // namespace boottest

namespace {

using boottest::AudioModule;
using boottest::Knobs;

class BootConfigTest : public ::testing::Test {
 protected:
  BootConfigTest() {
    // The reset comes first, since it would otherwise undo the data root set on the next line.
    engine::Application::ResetForTests();
    engine::Application::SetDataRoot(dir.Path() / "data");
    // An ofstream does not create folders, so Package depends on this one being there.
    std::filesystem::create_directories(dir.Path() / "assets" / "Resources");
    core::TextSource::SetAssetsFolder(dir.Path() / "assets");
    core::RegisterCoreTypes();
    auto& registry = engine::TypeRegistry::Instance();
    // Speed gets a getter and a setter, ReadOnly only a getter; this difference decides which of
    // them a snapshot takes.
    registry.Register<Knobs>().Property("Speed", &Knobs::Speed, &Knobs::SetSpeed).Property("ReadOnly", &Knobs::ReadOnly);
    registry.Register<AudioModule>();
  }
  ~BootConfigTest() override {
    // The assets folder is process-wide and would otherwise still point into this test's temporary
    // directory when the next test runs.
    core::TextSource::SetAssetsFolder(std::nullopt);
    engine::Application::ResetForTests();
  }
  // Replaces any earlier packaged text. Binary mode keeps the bytes exact, which the comparison
  // with the stored copy relies on.
  void Package(const std::string& text) {
    std::ofstream(dir.Path() / "assets" / "Resources" / "GameBootConfig.txt", std::ios::binary) << text;
  }
  // A missing file gives an empty string, because a stream that failed to open yields no
  // characters.
  std::string Stored() {
    std::ifstream in(core::GameBootConfig::StoredPath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Returns the JSON of a configuration with one captured module. The build time drives the choice
  // between the copies, and the channel count shows which copy was used.
  static std::string ConfigText(std::int64_t buildTime, int channels) {
    core::GameBootConfig config;
    config.buildTime = buildTime;
    AudioModule audio;
    audio.channels = channels;
    config.CaptureModule(audio);
    return *core::JsonUtils::ToJson(config);
  }

  testing_support::TempDir dir;
  testing_support::LogCapture log;
};

TEST_F(BootConfigTest, BaseValueNamesTypesAndRebuildsFromText) {
  // A generic type is named by its container and its arguments joined with "|", and the value is
  // kept as JSON text.
  core::BaseValue list("levels", engine::Value(std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(list.isGeneric);
  EXPECT_EQ(list.typeName, "std::vector|int");
  EXPECT_EQ(list.value, "[1,2,3]");

  core::BaseValue dict("map", engine::Value(engine::OrderedMap<std::string, int>{{"a", 1}}));
  EXPECT_EQ(dict.typeName, "engine::OrderedMap|std::string|int");  // three names, two separators

  core::BaseValue copy = list;
  // With the live value dropped, only the type name and the text remain, so GetValue has to
  // rebuild the vector from "[1,2,3]".
  copy.cacheObje.Reset();
  EXPECT_EQ(copy.GetValue().As<std::vector<int>>(), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(copy.EqualTo(&list));
  EXPECT_FALSE(copy.EqualTo(nullptr));

  // Not stored: the JSON of a BaseValue leaves the live value out.
  std::string json = *core::JsonUtils::ToJson(list);
  EXPECT_EQ(json.find("cacheObje"), std::string::npos) << json;
  core::BaseValue read = core::JsonUtils::FromJson<core::BaseValue>(json);
  EXPECT_EQ(read.GetValue().As<std::vector<int>>(), (std::vector<int>{1, 2, 3}));

  // An empty Value leaves the whole object blank: even the name "n" is not taken over.
  core::BaseValue nothing("n", engine::Value());
  EXPECT_TRUE(nothing.name.empty());
  EXPECT_TRUE(nothing.GetValue().Empty());

  // An empty string is still a value. It comes back as a string of length zero, not as an empty
  // Value.
  core::BaseValue text("t", engine::Value(std::string()));
  text.cacheObje.Reset();
  EXPECT_EQ(text.GetValue().As<std::string>(), "");
}

TEST_F(BootConfigTest, BaseValueWithUnreadableTextLogsAndGivesNothing) {
  core::BaseValue v("volume", engine::Value(5));
  v.cacheObje.Reset();
  // This is valid JSON, but a string where the type name asks for an int, so the conversion fails
  // and the error names the field, the text and the type.
  v.value = "\"loud\"";
  EXPECT_TRUE(v.GetValue().Empty());
  EXPECT_TRUE(log.Contains("Error name:volume value : \"loud\"  typeName:int\n"));
  // An unknown type name fails on the type lookup and logs a message of its own.
  v.typeName = "no::Such";
  EXPECT_TRUE(v.GetValue().Empty());
  EXPECT_TRUE(log.Contains("无法找到类型：no::Such"));
}

TEST_F(BootConfigTest, SnapshotTakesSetFieldsAndReadWriteProperties) {
  Knobs knobs;
  knobs.volume = 9;
  knobs.levels = {4, 5};
  knobs.SetSpeed(3);
  core::ClassValue snapshot = core::ClassValue::Of(knobs);
  EXPECT_EQ(snapshot.ScriptName, "boottest::Knobs");
  std::vector<std::string> fields;
  for (const auto& f : snapshot.fieldValues) fields.push_back(f.name);
  EXPECT_EQ(fields, (std::vector<std::string>{"volume", "title", "levels", "gain"}));  // limit is not set
  // ReadOnly is absent because a value that cannot be written back is of no use to a restore.
  ASSERT_EQ(snapshot.propertyValues.size(), 1u);
  EXPECT_EQ(snapshot.propertyValues[0].name, "Speed");

  // A second snapshot replaces the first.
  Knobs other;
  other.limit = 4;
  snapshot.SetValue(engine::Value(other));
  // Five fields, not nine, show that the second snapshot replaced the four earlier ones instead of
  // adding to them. Now that limit is set, it takes index 3, its place in the described order.
  EXPECT_EQ(snapshot.fieldValues.size(), 5u);
  EXPECT_EQ(snapshot.fieldValues[3].name, "limit");

  // Through JSON and back into a new object made from the class name.
  snapshot.SetValue(engine::Value(knobs));
  core::ClassValue stored = core::JsonUtils::FromJson<core::ClassValue>(*core::JsonUtils::ToJson(snapshot));
  // With no target given, the object is made from ScriptName and then filled. The unset limit was
  // never stored, so the new object keeps its own default, while the speed returns through the
  // property setter.
  engine::Value made = stored.GetValue();
  ASSERT_FALSE(made.Empty());
  const Knobs& restored = made.As<Knobs>();
  EXPECT_EQ(restored.volume, 9);
  EXPECT_EQ(restored.levels, (std::vector<int>{4, 5}));
  EXPECT_EQ(restored.Speed(), 3);
  EXPECT_FALSE(restored.limit.has_value());
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(BootConfigTest, RestoreIntoAnotherClassLogsAndGoesOn) {
  core::ClassValue snapshot = core::ClassValue::Of(Knobs{});
  snapshot.ScriptName = "boottest::Other";
  // Index 0 is volume. Its live value must be dropped, or the changed text "12" would not be what
  // gets restored.
  snapshot.fieldValues[0].cacheObje.Reset();
  snapshot.fieldValues[0].value = "12";
  // A different class name is only logged; the stored values are still applied to the target
  // object.
  engine::Value target = snapshot.GetValue(engine::Value(Knobs{}));
  EXPECT_EQ(target.As<Knobs>().volume, 12);
  EXPECT_TRUE(log.Contains("类型不同=》ScriptName：boottest::Other  classObj:boottest::Knobs"));

  // Without a target the class name is needed to make the object, so an empty or unknown name
  // gives an empty Value.
  snapshot.ScriptName.clear();
  EXPECT_TRUE(snapshot.GetValue().Empty());
  snapshot.ScriptName = "no::Such";
  EXPECT_TRUE(snapshot.GetValue().Empty());
}

TEST_F(BootConfigTest, ModuleSettingsRestoreBeforeCreation) {
  AudioModule configured;
  configured.channels = 6;
  configured.device = "usb";
  configured.SetEnable(false);
  core::GameBootConfig config;
  // By default only what the module class itself declares is captured, so the disabled state,
  // which belongs to the base, is not saved here. The settings are keyed by the class name without
  // its namespace.
  config.CaptureModule(configured);
  ASSERT_TRUE(config.allAppModuleSetting.contains("AudioModule"));
  core::GameBootConfig reread = core::JsonUtils::FromJson<core::GameBootConfig>(*core::JsonUtils::ToJson(config));

  auto host = std::make_unique<core::AppModuleHost>();
  host->AddModule(std::make_unique<AudioModule>());
  // The host is not attached to a scene object yet, so its modules have not been created and the
  // settings reach them first.
  host->ApplySettings(reread);
  auto& module = static_cast<AudioModule&>(*host->Modules()[0]);
  EXPECT_EQ(module.channels, 6);
  EXPECT_EQ(module.device, "usb");
  EXPECT_TRUE(module.Enable());  // the base's property is not the module class's own

  // Passing false also captures the members of the base, so the restore below turns the module
  // off.
  config.CaptureModule(configured, false);
  AudioModule full;
  config.ApplyTo(full);
  EXPECT_FALSE(full.Enable());
  EXPECT_EQ(log.Infos().back(), "AudioModule Run OnDisable");

  // Settings restored before the host is added are what OnCreate sees.
  engine::World world;
  // The host is moved into the scene object, so it is reached through the returned reference from
  // here on. The log holds one entry with 6, not the default 2.
  auto& added = static_cast<core::AppModuleHost&>(engine::SceneObject::Create("Modules").AddComponent(std::move(host)));
  EXPECT_EQ(static_cast<AudioModule&>(*added.Modules()[0]).log, std::vector<std::string>{"created with 6"});
}

TEST_F(BootConfigTest, FirstRunCopiesThePackagedText) {
  EXPECT_FALSE(core::GameBootConfig::LoadConfig().has_value());  // nothing packaged, nothing stored
  const std::string text = ConfigText(100, 4);
  Package(text);
  auto config = core::GameBootConfig::LoadConfig();
  ASSERT_TRUE(config.has_value());
  EXPECT_EQ(config->buildTime, 100);
  // The stored copy is the packaged text byte for byte, not the configuration written out again.
  EXPECT_EQ(Stored(), text);
  EXPECT_EQ(log.Infos(), std::vector<std::string>{"GameBootConfig写入沙盒"});
}

TEST_F(BootConfigTest, StoredCopyStandsWhileTheBuildIsTheSame) {
  Package(ConfigText(100, 4));
  // This first load creates the stored copy with build 100 and 4 channels, which the next lines
  // overwrite.
  core::GameBootConfig::LoadConfig();
  // A stored copy changed at run time, same build: it is used.
  std::filesystem::path path = core::GameBootConfig::StoredPath();
  std::ofstream(path, std::ios::binary) << ConfigText(100, 8);
  log.Clear();
  // Both copies carry build 100, so the stored one wins: 8 channels, not the packaged 4, and
  // nothing is logged.
  auto same = core::GameBootConfig::LoadConfig();
  ASSERT_TRUE(same.has_value());
  AudioModule audio;
  same->ApplyTo(audio);
  EXPECT_EQ(audio.channels, 8);
  EXPECT_TRUE(log.Infos().empty());

  // A new build replaces it.
  const std::string next = ConfigText(200, 2);
  Package(next);
  // The packaged build 200 differs from the stored 100, so the packaged text overwrites the stored
  // copy and the run-time change to 8 channels is lost.
  auto replaced = core::GameBootConfig::LoadConfig();
  ASSERT_TRUE(replaced.has_value());
  EXPECT_EQ(replaced->buildTime, 200);
  EXPECT_EQ(Stored(), next);
  EXPECT_EQ(log.Infos(), std::vector<std::string>{"GameBootConfig覆盖写入：200"});

  // An unreadable stored copy is replaced too; with no packaged text the stored one stands.
  std::ofstream(path, std::ios::binary) << "{broken";
  // The broken text is replaced by the packaged one on this load. That is why the second load,
  // made after the packaged file is removed, can still read 200 from the stored copy.
  EXPECT_EQ(core::GameBootConfig::LoadConfig()->buildTime, 200);
  std::filesystem::remove(dir.Path() / "assets" / "Resources" / "GameBootConfig.txt");
  EXPECT_EQ(core::GameBootConfig::LoadConfig()->buildTime, 200);
}

// On the editor platform the packaged text is used directly and no stored copy is written.
TEST_F(BootConfigTest, EditorReadsThePackagedTextOnly) {
  engine::Application::SetPlatform(engine::RuntimePlatform::LinuxEditor);
  Package(ConfigText(7, 1));
  EXPECT_EQ(core::GameBootConfig::LoadConfig()->buildTime, 7);
  EXPECT_FALSE(std::filesystem::exists(core::GameBootConfig::StoredPath()));

  core::GameBootConfig config;
  config.buildTime = 9;
  // The project folder does not exist beforehand, so Save has to create the whole path. The file
  // is read back from the folder name exactly as it is spelled below.
  ASSERT_TRUE(core::GameBootConfig::Save(config, dir.Path() / "project"));
  std::ifstream in(dir.Path() / "project" / "Assets/GameCofig/Resources/GameBootConfig.txt");
  std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(core::JsonUtils::FromJson<core::GameBootConfig>(saved).buildTime, 9);
}

}  // namespace
