/*
 * Sends GET and form POST requests as coroutines and hands the error and reply to a callback. Get
 * and Post start the matching routine on the shared runner, and the routine waits until the
 * request is done and then raises the callback. The map variants pass the reply body through
 * ParseString first.
 */
#include "core/net/engine_web_request_tool.h"

#include <vector>

#include "core/app/scene_behaviour_runtime.h"
#include "core/net/url_manager.h"
#include "engine/base/log.h"
#include "engine/net/http.h"

namespace core {

void EngineWebRequestTool::Get(const std::string& uri, TextCallBack callBack) {
  SceneBehaviourRuntime::Instance()->StartRoutine(AsyGet(uri, std::move(callBack)));
}

void EngineWebRequestTool::Get(const std::string& uri, MapCallBack callBack) {
  SceneBehaviourRuntime::Instance()->StartRoutine(AsyGet(uri, std::move(callBack)));
}

void EngineWebRequestTool::Post(const std::string& uri, const StringMap& data, MapCallBack callBack) {
  SceneBehaviourRuntime::Instance()->StartRoutine(AsyPost(uri, data, std::move(callBack)));
}

// The parameters are taken by value because the routine outlives the call that started it;
// references to the caller's strings could dangle after the first wait.
engine::Routine EngineWebRequestTool::AsyGet(std::string uri, TextCallBack callBack) {
  engine::HttpRequest request = engine::Http::Get(uri, s_timeoutSeconds);
  // The lambda may refer to the request because it lives in the coroutine's frame, which is kept
  // while the routine waits.
  co_await engine::WaitUntil{[&request] { return request.isDone(); }};
  const std::string error = request.error();
  if (!callBack.Empty()) callBack.Raise(error, request.text());
}

engine::Routine EngineWebRequestTool::AsyGet(std::string uri, MapCallBack callBack) {
  engine::HttpRequest request = engine::Http::Get(uri, s_timeoutSeconds);
  co_await engine::WaitUntil{[&request] { return request.isDone(); }};
  const std::string error = request.error();
  if (!callBack.Empty()) callBack.Raise(error, ParseString(request.text()));
}

engine::Routine EngineWebRequestTool::AsyPost(std::string uri, StringMap data, MapCallBack callBack) {
  engine::Debug::Log("Send Http Post ->" + UrlForLog(uri));
  std::vector<std::pair<std::string, std::string>> fields(data.begin(), data.end());
  engine::HttpRequest request = engine::Http::PostForm(uri, fields, s_timeoutSeconds);
  co_await engine::WaitUntil{[&request] { return request.isDone(); }};
  const std::string error = request.error();
  // A failed POST is logged here as well as passed on, while the GET routines leave the error to
  // the callback.
  if (!error.empty()) engine::Debug::LogError(error);
  if (!callBack.Empty()) callBack.Raise(error, ParseString(request.text()));
}

StringMap EngineWebRequestTool::ParseString(const std::string& ss) {
  StringMap map;
  if (ss.empty()) return map;
  std::size_t start = 0;
  while (true) {
    const std::size_t amp = ss.find('&', start);
    const std::string_view piece(ss.data() + start, (amp == std::string::npos ? ss.size() : amp) - start);
    const std::size_t eq = piece.find('=');
    // A trailing "&" also ends up here: "a=1&" leaves an empty last piece, so an error is logged
    // and {a: 1} is returned.
    if (eq == std::string_view::npos) {
      engine::Debug::LogError("ParseString: the piece \"" + std::string(piece) + "\" has no \"=\"");
      return map;
    }
    std::string key(piece.substr(0, eq));
    std::string_view value = piece.substr(eq + 1);
    // For "a=b=c" the value is "b". Without a second "=" find gives npos, and substr then keeps
    // the whole value.
    value = value.substr(0, value.find('='));
    if (map.contains(key)) {
      engine::Debug::LogError("ParseString: the key \"" + key + "\" is repeated");
      return map;
    }
    map.emplace(key, std::string(value));
    if (amp == std::string::npos) return map;
    start = amp + 1;
  }
}

}  // namespace core
