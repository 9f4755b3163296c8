/*
 * Each public request builds a path and a form and hands them to Send, which starts one Request
 * coroutine on the routine host. The coroutine posts the form, passes the answer through
 * ReadReply, and calls back with the table, or with none before it tries again. The coroutines
 * share one State: a count of those still running and a generation number that ends the older ones
 * when it advances. A caller may therefore get none several times before it gets a table.
 */
#include "online/select_network_controller.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "core/app/application_manager.h"
#include "core/app/scene_behaviour_runtime.h"
#include "core/net/url_manager.h"
#include "engine/base/application.h"
#include "engine/base/log.h"
#include "engine/net/http.h"
#include "engine/scene/routine.h"
#include "online/select_network_data.h"
#include "sdk/sdk_manager.h"

namespace online {

namespace {

using Form = std::vector<std::pair<std::string, std::string>>;

struct State {
  std::string url;
  // Set even when both lookups find nothing, so an empty address is not looked up again at each
  // request.
  bool looked_up = false;
  int running = 0;
  std::uint64_t generation = 0;  // advanced by IsRequesting = false: older requests stop
};
State& S() {
  static State s;
  return s;
}

// The parameters are values because the coroutine outlives the Send call that starts it;
// references to Send's locals would dangle after the first wait. The copy of the settings also
// keeps a started request unaffected by later changes to Settings().
engine::Routine Request(std::string address, Form form, SelectNetworkCallBack callBack, SelectNetworkSettings settings,
                        std::uint64_t generation) {
  ++S().running;
  double pause = settings.firstRetrySeconds;
  while (S().generation == generation) {
    engine::HttpRequest request = engine::Http::PostForm(address, form, settings.timeoutSeconds);
    co_await engine::WaitUntil{[&request] {
      engine::Http::Poll();
      return request.isDone();
    }};
    // An answer that arrives after the generation moved on is dropped without a callback.
    if (S().generation != generation) break;  // ended while it ran
    engine::Debug::Log("返回 http post");
    std::string error = request.error();
    std::optional<std::string> table;
    if (error.empty()) table = SelectNetworkController::ReadReply(request.text(), error);
    if (error.empty()) {
      // The count is still raised here, so IsRequesting() is true inside the callback.
      if (callBack) callBack(table);
      break;
    }
    engine::Debug::LogError(address + " GetSupportServers :" + error);
    if (callBack) callBack(std::nullopt);
    if (pause > 0) co_await engine::WaitRealSeconds{static_cast<float>(pause)};
    // Yields a frame even when the pause is 0, so repeated failures cannot spin within one frame.
    co_await engine::NextFrame{};
    // With the default settings the pauses run 1, 2, 4, 8, 16 and then 30 seconds.
    pause = std::min(pause * 2, settings.maxRetrySeconds);
  }
  --S().running;
}

void Send(const std::string& path, Form form, SelectNetworkCallBack callBack) {
  const std::string base = SelectNetworkController::URL();
  if (base.empty()) {
    engine::Debug::LogError("URI is null!");
    if (callBack) callBack(std::nullopt);
    return;
  }
  auto* host = core::SceneBehaviourRuntime::Instance();
  // The callback is copied into the coroutine, not moved, so it can still be called below when
  // there is no host or StartRoutine gives 0.
  if (host == nullptr ||
      host->StartRoutine(Request(base + path, std::move(form), callBack, SelectNetworkController::Settings(),
                                 S().generation)) == 0) {
    engine::Debug::LogError("SelectNetworkController cannot run its request now");
    if (callBack) callBack(std::nullopt);
  }
}

}  // namespace

SelectNetworkSettings& SelectNetworkController::Settings() {
  static SelectNetworkSettings settings;
  return settings;
}

std::string SelectNetworkController::URL() {
  State& s = S();
  if (s.url.empty() && !s.looked_up) {
    s.looked_up = true;
    s.url = core::URLManager::GetURL("SelectServerURL").value_or("");
    std::string channel = sdk::SDKManager::GetProperties("SelectServerURL", std::string()).value_or("");
    if (!channel.empty()) s.url = channel;
  }
  return s.url;
}

void SelectNetworkController::SetURL(std::string url) {
  S().url = std::move(url);
  S().looked_up = true;
}

void SelectNetworkController::GetAllSupportServers(SelectNetworkCallBack callBack) {
  Send(std::string(GetServerDefine::ListenContext_getAllServers), {}, std::move(callBack));
}

void SelectNetworkController::GetSupportServer(const std::string& platform, const std::string& group,
                                               SelectNetworkCallBack callBack) {
  Form form{{std::string(GetServerDefine::ClientVersion), core::ApplicationManager::Version()},
            {std::string(GetServerDefine::ClientPlatform), platform},
            {std::string(GetServerDefine::Group), group}};
  Send(std::string(GetServerDefine::ListenContext_getServer), std::move(form), std::move(callBack));
}

bool SelectNetworkController::IsRequesting() { return S().running > 0; }

void SelectNetworkController::SetIsRequesting(bool value) {
  // A running request notices the new number only when it next resumes, so IsRequesting() can stay
  // true for a while. Writing true changes nothing.
  if (!value) ++S().generation;
}

std::optional<std::string> SelectNetworkController::ReadReply(const std::string& reply, std::string& error) {
  std::string value;
  std::set<std::string, std::less<>> keys;
  std::size_t start = 0;
  // An empty reply skips the loop and gives "". The <= matters for a trailing '&': in "a=1&" start
  // becomes 4, the size, and the empty last piece is refused.
  while (start <= reply.size() && !reply.empty()) {
    std::size_t end = reply.find('&', start);
    if (end == std::string::npos) end = reply.size();
    std::string_view piece(reply.data() + start, end - start);
    std::size_t eq = piece.find('=');
    std::string_view key = piece.substr(0, eq == std::string_view::npos ? piece.size() : eq);
    // A key with table characters is a piece of a value cut at an '&'.
    bool badKey = key.empty() || key.find_first_of("\t\r\n") != std::string_view::npos;
    // "a=1=2" fails on its second '=', "a=1&b" on the piece without one, and "a=1&a=2" because the
    // set already holds the key.
    if (eq == std::string_view::npos || piece.find('=', eq + 1) != std::string_view::npos || badKey ||
        !keys.emplace(key).second) {
      error = "reply does not split into key=value pieces (a value holds '=' or '&'); refused";
      return std::nullopt;
    }
    if (key == GetServerDefine::SelectNetworkData) value = std::string(piece.substr(eq + 1));
    start = end + 1;
  }
  return value;
}

void SelectNetworkController::ResetForTests() {
  ++S().generation;
  S().running = 0;
  S().url.clear();
  S().looked_up = false;
}

}  // namespace online
