/*
 * Adapts the static resource facade to the core's text interface. LoadText, ReleaseText and Exists
 * catch standard exceptions from the facade, log them with the name, and answer with an empty
 * result, nothing or false. ReadFile and WriteFile bypass the facade and go straight to
 * ResourceIOTool with the path as a string.
 */
#include "resources/resource_text_source.h"

#include "engine/base/log.h"
#include "resources/resource_io_tool.h"
#include "resources/resource_manager.h"

namespace res {

std::optional<std::string> ResourceTextSource::LoadText(std::string_view name) {
  try {
    // Loading an unknown name would throw and be logged as an error; asking first lets a merely
    // absent text return empty.
    if (!ResourceManager::GetResourceIsExist(name)) return std::nullopt;
    return ResourceManager::LoadText(name);
  } catch (const std::exception& e) {
    engine::Debug::LogError("LoadText ->" + std::string(name) + "<- : " + engine::ExceptionText(e));
    return std::nullopt;
  }
}

void ResourceTextSource::ReleaseText(std::string_view name, int count) {
  if (count <= 0) return;  // the facade would give one back for 0; the seam means none
  try {
    ResourceManager::DestoryAssetsCounter(name, count);
  } catch (const std::exception& e) {
    engine::Debug::LogError("ReleaseText ->" + std::string(name) + "<- : " + engine::ExceptionText(e));
  }
}

bool ResourceTextSource::Exists(std::string_view name) {
  try {
    // An unreadable manifest also answers false, because the lookup logs that failure itself.
    return ResourceManager::GetResourceIsExist(name);
  } catch (const std::exception& e) {
    engine::Debug::LogError("Exists ->" + std::string(name) + "<- : " + engine::ExceptionText(e));
    return false;
  }
}

std::optional<std::string> ResourceTextSource::ReadFile(const std::filesystem::path& path) {
  return ResourceIOTool::TryReadStringByFile(path.string());
}

bool ResourceTextSource::WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  return ResourceIOTool::WriteStringByFile(path.string(), bytes);
}

}  // namespace res
