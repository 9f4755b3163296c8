// Save files from outside (edited, damaged or foreign): reading, the integrity check and a save over
// them answer with values, defaults or a DataError, never crash, hang or read out of bounds. The first
// input byte picks the converter.
#include "core/data/data_error.h"
#include "core/data/save_record_manager.h"
#include "engine/base/application.h"
#include "engine/base/log.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path root = [] {
    engine::Debug::SetEnabled(false);
    auto r = std::filesystem::temp_directory_path() / ("planet-save-fuzz-" + std::to_string(::getpid()));
    engine::Application::SetDataRoot(r);
    return r;
  }();
  if (size == 0) return 0;
  const bool yaml = (data[0] & 1) != 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

  core::SaveRecordManager store;
  if (yaml) store.SetRecordConverter(std::make_shared<core::YamlRecordConverter>());
  store.DeleteAllRecord();
  std::filesystem::path file = store.GetFilePath("slot");
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;

  (void)store.CheckSaveFileMD5();
  (void)store.GetRecord<int>("slot", "a", 0);
  (void)store.GetRecord<std::string>("slot", "b", "");
  (void)store.GetRecord<std::vector<int>>("slot", "c", {});
  try {
    store.SaveRecord("slot", "a", 1);
  } catch (const core::DataError&) {
  }
  (void)store.CheckSaveFileMD5();
  return 0;
}
