// XML files from outside: loading, selection and the changing operations answer with a result or an
// XmlError, never crash, hang, read out of bounds or expand entities.
#include "core/io/xml_tool.h"
#include "engine/base/log.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

template <class F>
void Try(F f) {
  try {
    f();
  } catch (const core::XmlError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (engine::Debug::SetEnabled(false), true);
  (void)quiet;
  static const std::string file =
      (std::filesystem::temp_directory_path() / ("planet-xml-fuzz-" + std::to_string(::getpid()) + ".xml")).string();
  auto write = [&] { std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size)); };
  write();
  Try([&] { (void)core::XmlTool::GetXmlNode(file, "//*"); });
  Try([&] { (void)core::XmlTool::GetXmlNodeList(file, "/*/*"); });
  Try([&] { (void)core::XmlTool::GetNodeAttributes(file, "/*", "MD5"); });
  Try([&] { (void)core::XmlTool::GetAttribute(file, "Files", "a"); });
  Try([&] { (void)core::XmlTool::AddOrUpdateAttribute(file, "/*", "a", "b"); });
  write();
  Try([&] { (void)core::XmlTool::UpdateChildNode(file, "/*", "", "File", "t"); });
  Try([&] { (void)core::XmlTool::DeleteAttributes(file, "//*[@*]"); });
  Try([&] { (void)core::XmlTool::deleteNode(file, "//*[not(node())]", ""); });
  return 0;
}
