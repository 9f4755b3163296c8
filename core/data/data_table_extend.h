#pragma once
// DataTableExtend: a data table fetched from a URL and turned into row objects, without caching.
//
// The download is a frame-stepped routine on the process-wide routine host (SceneBehaviourRuntime); its callback runs once at the
// end with (rows, error): rows empty and an error text on any failure of the request; rows and no error on
// success. A table that fails to parse comes as the rows made before the failure, with no error (the
// failure is logged). The request has a time-out, so a server that never answers ends in an error too.
//
// Main thread only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/data_generate.h"
#include "core/app/scene_behaviour_runtime.h"
#include "engine/net/http.h"
#include "engine/base/log.h"
#include "engine/base/multicast.h"
#include "engine/scene/routine.h"

namespace core {

template <class T>
using TableDownloadCallBack =
    engine::Multicast<const std::optional<std::vector<T>>&, const std::optional<std::string>&>;

class DataTableExtend {
 public:
  // The longest a download may take before it fails; settable for slow links and tests.
  static double& TimeoutSeconds() {
    static double seconds = 60;
    return seconds;
  }

  template <class T>
  static void DownLoadTableConfig(const std::string& url, TableDownloadCallBack<T> callBack) {
    try {
      SceneBehaviourRuntime* host = SceneBehaviourRuntime::Instance();
      if (host == nullptr) throw engine::Exception("No SceneBehaviourRuntime to run the download on");
      if (host->StartRoutine(DownLoadText<T>(url, callBack)) == 0) {
        throw engine::Exception("SceneBehaviourRuntime cannot run routines now (its object is inactive)");
      }
    } catch (const std::exception& e) {
      if (!callBack.Empty()) callBack.Raise(std::nullopt, engine::ExceptionText(e));
    }
  }

  // The parameters are taken by value: the routine outlives the call that starts it.
  template <class T>
  static engine::Routine DownLoadText(std::string url, TableDownloadCallBack<T> callBack) {
    if (url.empty()) {
      engine::Debug::LogError("下载数据失败URL is null");
      if (!callBack.Empty()) callBack.Raise(std::nullopt, std::string("url is null"));
      co_return;
    }
    engine::HttpRequest request = engine::Http::Get(url, TimeoutSeconds());
    // The client moves only when polled; polling here as well keeps the download going whether or not the
    // frame loop polls.
    co_await engine::WaitUntil{[&request] {
      engine::Http::Poll();
      return request.isDone();
    }};
    if (request.error().empty()) {
      std::optional<std::vector<T>> rows = GetTableDatas<T>(request.text());
      if (!callBack.Empty()) callBack.Raise(rows, std::nullopt);
    } else {
      const std::string error = request.error();
      engine::Debug::LogError("下载数据失败URL:" + url + "\n error:" + error);
      if (!callBack.Empty()) callBack.Raise(std::nullopt, error);
    }
  }

  // One new row object per row, in file order; on a failure the rows made so far (logged).
  template <class T>
  static std::vector<T> GetTableDatas(std::string_view tableText) {
    std::vector<T> rows;
    try {
      DataTable table = DataTable::Analysis(tableText);
      for (const std::string& id : table.TableIDs) {
        T row;
        static_cast<DataGenerateBase&>(row).LoadData(table, id);
        rows.push_back(std::move(row));
      }
    } catch (const std::exception& e) {
      engine::Debug::LogError("表格数据解析错误：" + engine::ExceptionText(e));
    }
    return rows;
  }
};

}  // namespace core
