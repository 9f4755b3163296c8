#pragma once
// TestIP: a developer panel, added to a scene as a component, that asks the IP geolocation service and shows
// its answer and the engine log. Drawn with the immediate GUI.
//
// Log lines arrive on any thread: they are appended under a lock, and the text keeps only its newest
// kMaxLogBytes. The subscription ends with the component.

#include <memory>
#include <mutex>
#include <string>

#include <boost/describe/class.hpp>

#include "engine/base/log.h"
#include "engine/math/math.h"
#include "engine/scene/component.h"

namespace online {

class TestIP : public engine::Component {
 public:
  static constexpr std::size_t kMaxLogBytes = 64 * 1024;

  std::string showDetail;

  BOOST_DESCRIBE_CLASS(TestIP, (engine::Component), (showDetail), (), ())

  // The log text so far (a copy, taken under the lock).
  std::string LogText() const;
  // The buttons' work, callable without drawing.
  void GetIPGeolocation();
  void Clear();

 protected:
  void OnStarted() override;
  void OnGuiPass() override;
  void OnDestroyed() override;

 private:
  // Shared with the log handler, so a line being appended on another thread while the panel goes still
  // writes into live memory.
  struct LogBuffer {
    std::mutex lock;  // guards text
    std::string text;
    void Append(engine::LogType type, const std::string& message);
  };
  std::shared_ptr<LogBuffer> log_ = std::make_shared<LogBuffer>();
  engine::LogHandlerId handler_ = 0;
  bool subscribed_ = false;
  engine::Vector2 scroll_{};
};

}  // namespace online
