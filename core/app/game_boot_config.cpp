/*
 * Chooses between the packaged configuration text and the copy in persistent storage, and moves
 * module settings into and out of the parsed result. LoadConfig reads both sources through Parse
 * and refreshes the stored copy through WriteStored, which Save also uses. CaptureModule and
 * ApplyTo are a pair: both look up the module's real class in the type registry and use the
 * module's name as the key.
 */
#include "core/app/game_boot_config.h"

#include <typeindex>

#include "core/app/app_module.h"
#include "core/io/file_write.h"
#include "core/json/json_utils.h"
#include "core/io/text_source.h"
#include "engine/base/application.h"
#include "engine/base/log.h"
#include "engine/reflect/type_registry.h"

namespace core {

namespace {

// Missing, empty and unreadable text all give an empty result, so callers have one failure case to
// handle.
std::optional<GameBootConfig> Parse(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  GameBootConfig config;
  if (!JsonUtils::TryFromJson(config, *text)) return std::nullopt;
  return config;
}

std::optional<std::string> ReadStored(const std::filesystem::path& path) {
  return TextSource::ReadFile(path);
}

bool WriteStored(const std::filesystem::path& path, const std::string& text) {
  std::string error;
  if (WriteFileAtomically(path, text, &error)) return true;
  engine::Debug::LogError("File written fail: " + path.string() + "  ---:" + error);
  return false;
}

// The registered most-derived type of a module, and the address of that object.
const engine::TypeInfo* DynamicType(const AppModuleBase& module) {
  return engine::TypeRegistry::Instance().Find(std::type_index(typeid(module)));
}

}  // namespace

std::optional<std::string> GameBootConfig::ResourcesLoadConfig() {
  std::optional<std::string> text = TextSource::LoadText(ConfigFileName);
  // The returned string is its own copy, so the loaded resource can be released before returning.
  if (text) TextSource::ReleaseText(ConfigFileName, 1);
  return text;
}

std::filesystem::path GameBootConfig::StoredPath() {
  return std::filesystem::path(engine::Application::PersistentDataPath()) / "Configs" /
         (std::string(ConfigFileName) + ".txt");
}

std::optional<GameBootConfig> GameBootConfig::LoadConfig() {
  RegisterSnapshotTypes();
  std::optional<std::string> packagedText = ResourcesLoadConfig();
  // The editor uses the packaged text directly and neither reads nor writes the stored copy.
  if (engine::Application::IsEditor()) return Parse(packagedText);

  const std::filesystem::path path = StoredPath();
  std::error_code ec;
  // The error_code overload reports a failed check as false instead of throwing, so such a path is
  // handled like a first run.
  if (std::filesystem::exists(path, ec)) {
    std::optional<GameBootConfig> packaged = Parse(packagedText);
    std::optional<GameBootConfig> stored = Parse(ReadStored(path));
    // Without a packaged copy to compare with (or one that does not read), the stored copy stands.
    if (!packaged) return stored;
    // The stamps are compared for equality, not age: with a packaged 200, a stored 100 and a
    // stored 300 are both replaced. A stored copy that doesn't parse is replaced too.
    if (stored && stored->buildTime == packaged->buildTime) return stored;
    engine::Debug::Log("GameBootConfig覆盖写入：" + std::to_string(packaged->buildTime));
    WriteStored(path, *packagedText);
    return packaged;
  }
  if (!packagedText || packagedText->empty()) return std::nullopt;
  engine::Debug::Log("GameBootConfig写入沙盒");
  // A failed write is only logged; the configuration still comes from the packaged text.
  WriteStored(path, *packagedText);
  return Parse(packagedText);
}

bool GameBootConfig::Save(const GameBootConfig& config, const std::filesystem::path& projectRoot) {
  RegisterSnapshotTypes();
  std::optional<std::string> text = JsonUtils::ToJson(config);
  // A failed conversion returns before the existing file is touched.
  if (!text) return false;
  return WriteStored(projectRoot / SavePathDir / (std::string(ConfigFileName) + ".txt"), *text);
}

void GameBootConfig::CaptureModule(const AppModuleBase& module, bool declaredOnly) {
  const engine::TypeInfo* type = DynamicType(module);
  if (type == nullptr) {
    engine::Debug::LogError("GameBootConfig: the module class " + module.GetModuleName() + " is not registered");
    return;
  }
  ClassValue snapshot;
  snapshot.isDeclaredOnly = declaredOnly;
  // Casting to void pointer gives the start of the complete object, which is the address that
  // matches the most-derived type; the base reference may point elsewhere inside it.
  snapshot.SetValue(dynamic_cast<const void*>(&module), *type);
  // Capturing a module again replaces its earlier snapshot.
  allAppModuleSetting.insert_or_assign(module.GetModuleName(), std::move(snapshot));
}

// Also returns false, leaving the module unchanged, when its class isn't registered.
bool GameBootConfig::ApplyTo(AppModuleBase& module) {
  auto it = allAppModuleSetting.find(module.GetModuleName());
  if (it == allAppModuleSetting.end()) return false;
  const engine::TypeInfo* type = DynamicType(module);
  if (type == nullptr) {
    engine::Debug::LogError("GameBootConfig: the module class " + module.GetModuleName() + " is not registered");
    return false;
  }
  it->second.WriteInto(dynamic_cast<void*>(&module), *type);
  return true;
}

}  // namespace core
