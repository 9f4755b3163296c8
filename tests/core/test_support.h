#pragma once
// Small helpers shared by the core tests: a scratch folder, log capture, running a shell tool.

#include "engine/base/log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace coretest {

// A fresh folder under the system's temporary folder, removed again at the end of the test.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("planet_core_" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path Write(const std::string& relative, const std::string& bytes) const {
    auto p = path_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

 private:
  std::filesystem::path path_;
};

// Collects the log lines of the test's main thread.
class LogCapture {
 public:
  LogCapture() {
    engine::Debug::SetMainThread();
    engine::Debug::SetConsoleEcho(false);
    id_ = engine::Debug::AddMainThreadHandler(
        [this](const std::string& text, const std::string&, engine::LogType type) { lines.push_back({text, type}); });
  }
  ~LogCapture() {
    engine::Debug::RemoveHandler(id_);
    engine::Debug::SetConsoleEcho(true);
  }
  bool Contains(const std::string& part) const {
    for (const auto& l : lines) {
      if (l.text.find(part) != std::string::npos) return true;
    }
    return false;
  }
  struct Line {
    std::string text;
    engine::LogType type;
  };
  std::vector<Line> lines;

 private:
  engine::LogHandlerId id_{};
};

// Runs a shell command and gives its standard output.
inline std::string RunTool(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

inline std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace coretest
