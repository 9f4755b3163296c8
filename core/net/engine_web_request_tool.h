#pragma once
// EngineWebRequestTool: GET and form POST through the engine's HTTP client as frame-stepped routines on the
// shared runner (SceneBehaviourRuntime), each with a time-out, and the parse of key=value&key=value replies.
//
// A callback gets the error (empty when there was none: the client's text for a network failure, a time-out
// or an HTTP error status) and the reply body, which is passed on an error too. URLs are logged without their
// query texts.
//
// Main thread only.

#include <string>

#include "engine/base/multicast.h"
#include "engine/reflect/ordered_map.h"
#include "engine/scene/routine.h"

namespace core {

using StringMap = engine::OrderedMap<std::string, std::string>;

class EngineWebRequestTool {
 public:
  using TextCallBack = engine::CallBackOf<const std::string&, const std::string&>;
  using MapCallBack = engine::CallBackOf<const std::string&, const StringMap&>;

  // The time-out of every request, in seconds (a setting; tests shorten it).
  static inline double s_timeoutSeconds = 15;

  static void Get(const std::string& uri, TextCallBack callBack);
  static void Get(const std::string& uri, MapCallBack callBack);
  static void Post(const std::string& uri, const StringMap& data, MapCallBack callBack);

  static engine::Routine AsyGet(std::string uri, TextCallBack callBack);
  static engine::Routine AsyGet(std::string uri, MapCallBack callBack);
  static engine::Routine AsyPost(std::string uri, StringMap data, MapCallBack callBack);

  // "a=1&b=2" as {a: 1, b: 2}, in order; nothing is URL-decoded. A piece without "=" or a repeated key
  // stops the parse with a logged error and gives what was read so far; a value keeps only its text up to
  // a further "=".
  static StringMap ParseString(const std::string& ss);
};

}  // namespace core
