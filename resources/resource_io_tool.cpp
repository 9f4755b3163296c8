/*
 * Reads whole files and packaged texts and writes files, turning file failures into a log line and
 * an empty or false result; both file readers go through TryReadStringByFile and both writers
 * through CreateFile.
 */
#include "resources/resource_io_tool.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/io/file_write.h"
#include "engine/assets/assets.h"
#include "engine/base/log.h"
#include "core/io/path_utils.h"

namespace res {

std::optional<std::string> ResourceIOTool::TryReadStringByFile(const std::string& path) {
  std::error_code ec;
  // The error-code overload does not throw on a file-system error; a folder counts as missing too.
  if (!std::filesystem::is_regular_file(path, ec)) {
    engine::Debug::Log("path dont exists ! : " + path);
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  // Only the input stream is tested. Copying an empty file sets the fail bit on the output stream,
  // so testing that one would report an empty file as unreadable.
  if (!in || in.bad()) {
    engine::Debug::Log("Load text fail ! message:cannot read " + path);
    return std::nullopt;
  }
  return std::move(text).str();
}

std::string ResourceIOTool::ReadStringByFile(const std::string& path) {
  return TryReadStringByFile(path).value_or(std::string());
}

std::string ResourceIOTool::ReadStringByResource(const std::string& path) {
  auto text = engine::Resources::Load<engine::TextAsset>(core::PathUtils::RemoveExtension(path));
  return engine::IsAlive(text) ? text->Text() : std::string();
}

bool ResourceIOTool::WriteStringByFile(const std::string& path, std::string_view content) {
  return CreateFile(path, {reinterpret_cast<const std::uint8_t*>(content.data()), content.size()});
}

bool ResourceIOTool::CreateFile(const std::string& path, std::span<const std::uint8_t> byt) {
  std::string reason;
  if (core::WriteFileAtomically(path, {reinterpret_cast<const char*>(byt.data()), byt.size()}, &reason)) return true;
  engine::Debug::LogError("File Create Fail! \n" + reason);
  return false;
}

}  // namespace res
