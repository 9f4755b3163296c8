/*
 * Picks a server region by running a chain of asynchronous steps: locate the device, download a
 * region table, choose a row by country, continent or ping, then store the row in the flow manager
 * and finish. A failure at any table step goes through Fail, which returns to
 * RunDownloadRegionServer for the next address, and the item ends with an error only when the
 * addresses run out. The callbacks hold a weak pointer and the run number they were made in, so an
 * answer for a destroyed or restarted item is dropped. The index, the run number and the last
 * location are the state the steps share.
 */
#include "online/region_flow_item.h"

#include <boost/json.hpp>
#include <memory>

#include "core/data/data_table_extend.h"
#include "core/io/text_source.h"
#include "engine/base/log.h"
#include "engine/base/player_prefs.h"
#include "online/engine_ping_manager.h"
#include "online/ip_geolocation_manager.h"
#include "online/prepare_flow_settings.h"

namespace online {

namespace {

// Location facts stay out of the log: only whether one is known.
std::string Hidden(const std::optional<std::string>& value) { return value && !value->empty() ? "<hidden>" : ""; }

}  // namespace

// A null list is turned into an empty one, so a later run ends at the bounds check in
// RunDownloadRegionServer with the ordinary failure text.
void DownloadRegionServerListFlowItem::SetURLs(const std::optional<std::vector<std::string>>& pathArr) {
  if (!pathArr) {
    engine::Debug::LogError("DownloadRegionServerListFlowItem.regionServerURLs is null!");
    regionServerURLs.clear();
    return;
  }
  regionServerURLs = *pathArr;
}

void DownloadRegionServerListFlowItem::OnFlowStart(const FlowParas&) {
  // Raised before anything is requested: callbacks of an earlier start carry the old number and no
  // longer match, so they cannot finish or advance the new run.
  ++run_;
  RequestLocation();
}

// One attempt at the location. It is also the retry path, and it keeps the same run number, so the
// attempts are told apart by their own answered flag and not by the run.
void DownloadRegionServerListFlowItem::RequestLocation() {
  index = 0;
  const std::uint64_t run = run_;
  std::weak_ptr<FlowItemBase> weak = weak_from_this();
  // Shared by the timer and the service callback of this attempt. Whichever comes first sets it,
  // and the other then does nothing, so OnLocation runs at most once per attempt.
  auto answered = std::make_shared<bool>(false);
  auto deliver = [weak, run, answered](const std::optional<IPGeolocationDetail>& detail) {
    if (*answered) return;
    *answered = true;
    // The weak pointer keeps a pending request from prolonging the item's life; lock gives null
    // once the item is gone.
    auto item = std::static_pointer_cast<DownloadRegionServerListFlowItem>(weak.lock());
    if (item && item->run_ == run) item->OnLocation(detail);
  };
  AfterRealSeconds(PrepareFlowSettings().geolocationWaitSeconds, [deliver, answered] {
    if (*answered) return;
    engine::Debug::LogError("GetIPGeolocation timed out");
    deliver(std::nullopt);
  });
  IPGeolocationManager::GetIPGeolocation(deliver);
}

// Continues with or without a location. A missing one is not an error for the flow, since the
// region can still be chosen by ping.
void DownloadRegionServerListFlowItem::OnLocation(const std::optional<IPGeolocationDetail>& detail) {
  if (detail) {
    iPGeolocationDetail = detail;
    if (detail->country_code == "CN") IsChinaIP = true;
    engine::Debug::Log("IP地区：" + Hidden(detail->ipv4) + " 国家:" + Hidden(detail->country));
    if (flowManager) flowManager->SetVariable(std::string(P_IPGeolocationDetail), *detail);
  } else {
    // Counting from 0, the first failure makes this 1 and asks again; the second makes it 2, which
    // sets it back to 0 and goes on to the tables without a new location.
    ++retryTimes;
    if (retryTimes < 2) {
      RequestLocation();
      return;
    }
    retryTimes = 0;
  }
  RunDownloadRegionServer();
}

// Tries the address at index and is entered again after each failure. With two addresses that both
// fail, index goes 0, 1, 2, and the third entry finds 2 >= 2 and finishes with the error.
void DownloadRegionServerListFlowItem::RunDownloadRegionServer() {
  if (index >= static_cast<int>(regionServerURLs.size())) {
    Finish(std::string("DownloadRegionServerList fail!"));
    return;
  }
  std::string preferred;
  // The device's country setting is a test setting (the remote console writes it): a shipped build ignores it.
  if (PrepareAppMode() != core::AppMode::Release) preferred = engine::PlayerPrefs::GetString(P_Country_Code, "");
  // A non-empty preferred code wins over the located one. A location kept from an earlier run
  // still counts when the newest request brought none; without either, the code stays absent and
  // the choice falls to ping.
  countryCode_ = !preferred.empty() ? std::optional<std::string>(preferred)
                                    : (iPGeolocationDetail ? iPGeolocationDetail->country_code : std::nullopt);
  engine::Debug::Log("使用Country code:" + Hidden(countryCode_));
  const std::string url = regionServerURLs[static_cast<std::size_t>(index)];
  ++index;  // before the download, so that one failing at once moves on
  const std::uint64_t run = run_;
  std::weak_ptr<FlowItemBase> weak = weak_from_this();
  // The code is copied into the callback, so the choice uses the one this download was started
  // with.
  std::optional<std::string> code = countryCode_;
  core::DataTableExtend::DownLoadTableConfig<GameServerAreaData>(
      url, [weak, run, url, code](const std::optional<std::vector<GameServerAreaData>>& rows,
                                  const std::optional<std::string>& error) {
        auto item = std::static_pointer_cast<DownloadRegionServerListFlowItem>(weak.lock());
        if (item && item->run_ == run) item->Choose(url, code, rows, error);
      });
}

// Narrows the choice step by step: a failed or empty table moves to the next address, then country
// is tried before continent, and ping comes last. Within a step the first matching row in table
// order wins, so the order of the rows is a priority.
void DownloadRegionServerListFlowItem::Choose(const std::string& url, const std::optional<std::string>& code,
                                              const std::optional<std::vector<GameServerAreaData>>& rows,
                                              const std::optional<std::string>& error) {
  if (error) {
    engine::Debug::LogError("DownloadRegionServerList download fail!");
    Fail(url, "download fail! " + *error);
    return;
  }
  if (!rows || rows->empty()) {
    engine::Debug::LogError("DownloadRegionServerList GameServerAreaData is Empty!");
    Fail(url, "GameServerAreaData is Empty!");
    return;
  }
  if (code && !code->empty()) {
    for (const GameServerAreaData& row : *rows) {
      if (ArrayContains(&row.m_CountryCode, *code)) {
        engine::Debug::Log("国家选定大区key：" + row.m_key);
        Succeed(url, row);
        return;
      }
    }
  }
  // Reached with an absent or unlisted code too; the lookup then returns none and the rows go
  // straight to the ping choice.
  if (std::optional<std::string> continent = GetContinentByCountryCode(code)) {
    for (const GameServerAreaData& row : *rows) {
      if (ArrayContains(row.m_ContinentName ? &*row.m_ContinentName : nullptr, *continent)) {
        engine::Debug::Log("根据大洲选定大区key：" + row.m_key);
        Succeed(url, row);
        return;
      }
    }
  }
  ChooseByPing(url, *rows);
}

// Lets the ping manager compare the hosts of all rows and maps the winning host back to its row.
// The callback owns a copy of the rows, because the caller's table may be gone by the time an
// answer comes.
void DownloadRegionServerListFlowItem::ChooseByPing(const std::string& url, const std::vector<GameServerAreaData>& rows) {
  engine::Debug::Log("使用ping选择大区：" + std::to_string(rows.size()));
  std::vector<std::string> hosts;
  for (const GameServerAreaData& row : rows) hosts.push_back(row.m_SpecialServerHost);
  const std::uint64_t run = run_;
  std::weak_ptr<FlowItemBase> weak = weak_from_this();
  // The same first-answer-wins flag as for the location: a ping result after the timeout must not
  // choose a region once the next address is being tried.
  auto answered = std::make_shared<bool>(false);
  auto deliver = [weak, run, url, rows, answered](const std::optional<EnginePingManager::PingStatistics>& best) {
    if (*answered) return;
    *answered = true;
    auto item = std::static_pointer_cast<DownloadRegionServerListFlowItem>(weak.lock());
    if (!item || item->run_ != run) return;
    if (!best) {
      item->Fail(url, "Select Ping Result Error!");
      return;
    }
    engine::Debug::Log("选出最优Ping:" + best->ToString());
    for (const GameServerAreaData& row : rows) {
      // An empty host would match a row that has no host set, so it is never accepted as a winner.
      // If several rows share the winning host, the first is taken.
      if (!best->host.empty() && row.m_SpecialServerHost == best->host) {
        item->Succeed(url, row);
        return;
      }
    }
    // The answer names no host of this table, which counts as a failure of this address.
    item->Fail(url, "Select Ping Result Error!");
  };
  // A choice already running elsewhere ignores this one; the wait's end then fails this address.
  AfterRealSeconds(PrepareFlowSettings().pingChoiceWaitSeconds, [deliver, answered] {
    if (*answered) return;
    engine::Debug::LogError("PingGetOptimalItem gave no answer in time");
    deliver(std::nullopt);
  });
  EnginePingManager::PingGetOptimalItem(
      hosts, [deliver](const EnginePingManager::PingStatistics& best) { deliver(best); },
      PrepareFlowSettings().pingTimeOut, PrepareFlowSettings().pingTimes);
}

// Stores the row and the address it came from before finishing, so both variables are set by the
// time the flow learns of the success. Finish without a text means success.
void DownloadRegionServerListFlowItem::Succeed(const std::string& url, const GameServerAreaData& row) {
  if (flowManager) {
    flowManager->SetVariable(std::string(P_GameServerAreaData), row);
    flowManager->SetVariable(std::string(P_GameServerAreaDataConfigURL), url);
  }
  Finish(std::nullopt);
}

// Logs and moves on. It does not advance the index itself, as RunDownloadRegionServer did so
// before the download began.
void DownloadRegionServerListFlowItem::Fail(const std::string& url, const std::string& error) {
  engine::Debug::LogError("RunDownloadRegionServer url:" + url + "\n error:" + error);
  RunDownloadRegionServer();
}

std::optional<std::string> DownloadRegionServerListFlowItem::GetContinentByCountryCode(
    const std::optional<std::string>& countryCode) {
  // The table is parsed on first need and then shared by all items through the static map. If
  // nothing could be loaded the map stays empty and the next call tries again.
  if (continentCountryTableDic.empty()) {
    std::optional<std::string> text = core::TextSource::LoadText("ContinentCountryTable");
    try {
      if (!text) throw engine::Exception("no packaged text \"ContinentCountryTable\"");
      boost::json::value root = boost::json::parse(*text);
      for (const boost::json::value& v : root.as_array()) {
        const boost::json::object& o = v.as_object();
        // A missing or non-text member reads as an empty string and does not throw, so one
        // incomplete row does not end the parse.
        auto member = [&o](std::string_view name) {
          const boost::json::value* m = o.if_contains(name);
          return m != nullptr && m->is_string() ? std::string(m->get_string()) : std::string();
        };
        ContinentCountryTableData row{member("continent_cname"), member("continent_name"), member("country_cname"),
                                      member("country_code"), member("country_name")};
        // Rows without a code cannot be looked up and are left out. With emplace the first row of
        // a repeated code stays.
        if (!row.country_code.empty()) continentCountryTableDic.emplace(row.country_code, std::move(row));
      }
    } catch (const std::exception& e) {
      engine::Debug::LogError("ContinentCountryTable:" + engine::ExceptionText(e));
    }
    // Placed after the catch so that the loaded text is released when parsing throws as well.
    if (text) core::TextSource::ReleaseText("ContinentCountryTable", 1);
  }
  if (countryCode && !countryCode->empty()) {
    auto it = continentCountryTableDic.find(*countryCode);
    if (it != continentCountryTableDic.end()) return it->second.continent_name;
  }
  engine::Debug::LogError("数据缺失，没有找到对应的大洲 countryCode：" + Hidden(countryCode));
  return std::nullopt;
}

}  // namespace online
