/*
 * Collects what the engine logs while a test runs so the test can ask about it afterwards.
 * Construction silences the console and registers a handler that appends lines in arrival order;
 * the queries scan that list and return copies or a reference to it. Destruction removes the
 * handler and turns the echo on.
 */
#pragma once
// Captures the engine log lines of a test (main-thread handler), with the console echo off.

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/log.h"

namespace testing_support {

class LogCapture {
 public:
  struct Line {
    std::string text;
    engine::LogType type;
  };

  LogCapture() {
    engine::Debug::SetConsoleEcho(false);
    // The handler holds the address of this object, which is why the class cannot be copied and
    // why the destructor must remove it before lines_ goes.
    id_ = engine::Debug::AddMainThreadHandler(
        [this](const std::string& text, const std::string&, engine::LogType type) { lines_.push_back({text, type}); });
  }
  ~LogCapture() {
    engine::Debug::RemoveHandler(id_);
    engine::Debug::SetConsoleEcho(true);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<Line>& Lines() const { return lines_; }
  void Clear() { lines_.clear(); }
  std::vector<std::string> Errors() const { return Of(engine::LogType::Error); }
  std::vector<std::string> Infos() const { return Of(engine::LogType::Log); }
  std::vector<std::string> Of(engine::LogType type) const {
    std::vector<std::string> out;
    for (const auto& l : lines_)
      if (l.type == type) out.push_back(l.text);
    return out;
  }
  bool Contains(const std::string& fragment) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const Line& l) { return l.text.find(fragment) != std::string::npos; });
  }
  // rfind with position 0 can match at the start only, so "ab" counts "abc" but not "cab".
  std::size_t CountStartingWith(const std::string& prefix) const {
    return static_cast<std::size_t>(std::count_if(lines_.begin(), lines_.end(),
                                                  [&](const Line& l) { return l.text.rfind(prefix, 0) == 0; }));
  }

 private:
  std::vector<Line> lines_;
  engine::LogHandlerId id_{};
};

}  // namespace testing_support
