/*
 * Start packs its arguments into a Run and launches a Download coroutine, which fetches the table,
 * parses it, filters it and answers through the callback. A failed transfer is repeated with
 * growing pauses. An answer without a list means that no table was obtained, while an empty list
 * means that a table came but no row fitted.
 */
#include "online/select_sever_controller.h"

#include <algorithm>

#include "core/app/scene_behaviour_runtime.h"
#include "core/data/data_table_extend.h"
#include "engine/base/log.h"
#include "engine/net/http.h"
#include "engine/scene/routine.h"

namespace online {

namespace {

struct Run {
  std::string url;
  std::string version;
  int platform = 0;
  std::string channel;
  SelectServerCallBack callback;
};

void Answer(const Run& run, const std::optional<std::vector<SelectNetworkData>>& rows) {
  if (run.callback) run.callback(rows);
}

// Run and settings are taken by value, since the coroutine goes on after Start has returned and
// must not refer to its locals.
engine::Routine Download(Run run, SelectServerSettings settings) {
  double pause = settings.firstRetrySeconds;
  // With maxAttempts at 0 the loop is skipped and the callback gets none at once.
  for (int attempt = 0; attempt < settings.maxAttempts; ++attempt) {
    engine::Debug::Log("下载选服配置地址：" + run.url);
    // Built afresh for each attempt, because Send takes the description by move.
    engine::HttpRequestDesc desc;
    desc.url = run.url;
    desc.timeoutSeconds = settings.timeoutSeconds;
    desc.maxResponseBytes = settings.maxTableBytes;
    engine::HttpRequest request = engine::Http::Send(std::move(desc));
    co_await engine::WaitUntil{[&request] {
      engine::Http::Poll();
      return request.isDone();
    }};
    if (request.error().empty()) {
      const std::string text = request.text();
      std::vector<SelectNetworkData> rows = core::DataTableExtend::GetTableDatas<SelectNetworkData>(text);
      // The size only: the whole table would make an unbounded log line.
      engine::Debug::Log("下载选服配置：" + std::to_string(text.size()) + " bytes");
      engine::Debug::Log("DataTableExtend.GetTableDatas：" + std::to_string(rows.size()));
      std::vector<SelectNetworkData> kept = FilterServers(rows, run.version, run.platform, run.channel);
      engine::Debug::Log("选择服务器数目：" + std::to_string(kept.size()));
      // An empty result is a final answer too; only a transfer error leads to another attempt.
      Answer(run, kept);
      co_return;
    }
    engine::Debug::LogError("SelectSeverController下载配置失败：" + run.url);
    // No pause follows the last attempt, so the caller hears of the failure at once. With the
    // defaults there are nine pauses, 0.5, 1, 2, 4 and then five of 8 seconds, 47.5 seconds in all
    // besides the transfers.
    if (attempt + 1 < settings.maxAttempts) {
      if (pause > 0) co_await engine::WaitRealSeconds{static_cast<float>(pause)};
      // Gives up the frame even when the pause is 0.
      co_await engine::EndOfFrame{};
      pause = std::min(pause * 2, settings.maxRetrySeconds);
    }
  }
  Answer(run, std::nullopt);
}

}  // namespace

SelectServerSettings& SelectSeverController::Settings() {
  static SelectServerSettings settings;
  return settings;
}

void SelectSeverController::Start(const std::string& url, const std::string& version, int platform,
                                  const std::string& channel, SelectServerCallBack OnSelectServerComplete) {
  engine::Debug::Log("选服version：" + version);
  engine::Debug::Log("选服platform：" + PlatformCodeName(platform));
  engine::Debug::Log("选服channel：" + channel);
  Run run{url, version, platform, channel, std::move(OnSelectServerComplete)};
  auto* host = core::SceneBehaviourRuntime::Instance();
  // Download gets a copy of run, which leaves the callback here usable if the routine cannot
  // start. The callback can then run before Start returns, so a caller must have its own state
  // ready first.
  if (host == nullptr || host->StartRoutine(Download(run, Settings())) == 0) {
    engine::Debug::LogError("SelectSeverController cannot run its download now");
    Answer(run, std::nullopt);
  }
}

bool SelectSeverController::StringArrayHaveItem(const std::vector<std::string>* arr, const std::string& item) {
  return arr != nullptr && std::find(arr->begin(), arr->end(), item) != arr->end();
}

}  // namespace online
