/*
 * Gives each record test its own disk folders and a fresh start for the static managers. The
 * constructor points the engine's data root and the text source at the fixture's folders, and the
 * destructor undoes this while those folders still exist.
 */
#pragma once
// A temporary persistent folder and packaged-text folder, with the record and config caches empty before
// and after each test.

#include <filesystem>
#include <memory>
#include <string>

#include "../support/log_capture.h"
#include "../support/temp_dir.h"
#include "core/data/config_manager.h"
#include "core/data/record_manager.h"
#include "core/io/text_source.h"
#include "engine/base/application.h"
#include "test_support.h"

namespace coretest {

class RecordFixture : public ::testing::Test {
 protected:
  RecordFixture() {
    engine::Application::ResetForTests();
    engine::Application::SetDataRoot(root.Path());
    source = std::make_shared<core::FolderTextSource>(assets.path());
    core::TextSource::Set(source);
    core::RecordManager::CleanCache();
    core::ConfigManager::CleanCache();
  }
  ~RecordFixture() override {
    core::RecordManager::CleanCache();
    core::ConfigManager::CleanCache();
    core::TextSource::Set(nullptr);
    engine::Application::ResetForTests();
  }

  std::filesystem::path RecordFile(const std::string& name) const { return core::RecordManager::RecordPath(name); }
  void WriteRecordFile(const std::string& name, const std::string& text) const {
    std::filesystem::create_directories(core::RecordManager::RecordFolder());
    // Binary mode writes the bytes as given, so tests can compare the file text exactly.
    std::ofstream(RecordFile(name), std::ios::binary) << text;
  }
  std::string RecordText(const std::string& name) const { return ReadAll(RecordFile(name)); }

  // Members are built before the constructor body and destroyed after the destructor body, so both
  // folders are there whenever the static state refers to them.
  testing_support::TempDir root;
  ScratchFolder assets;
  std::shared_ptr<core::FolderTextSource> source;
  testing_support::LogCapture log;
};

}  // namespace coretest
