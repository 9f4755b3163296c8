/*
 * Runs one hot update as a chain of callbacks: derive the table address, download the table, pick
 * the channel's row, start the update and turn its statuses into a finish or a failure. Each start
 * takes a new run number that the callbacks carry along, so late answers to an earlier start are
 * dropped. Every ending passes through FinishRun, which lets only the first one through.
 */
#include "online/hotupdate_flow_item.h"

#include <boost/describe/enum_to_string.hpp>

#include "core/data/data_table_extend.h"
#include "engine/base/log.h"
#include "engine/base/player_prefs.h"
#include "online/prepare_flow_settings.h"
#include "online/prepare_tables.h"
#include "sdk/sdk_manager.h"

namespace online {

// For example, a/b/region.txt?v=1 becomes a/b/HotUpdatePathData.txt.
std::string HotUpdateTableURL(const std::string& url) {
  // The query and fragment go first, because a '/' inside them would mislead the search for the
  // last path segment.
  std::string base = url.substr(0, url.find_first_of("?#"));
  std::size_t scheme = base.find("://");
  // The search starts after "://" so that the scheme's own slashes are not taken for the path.
  // Without a scheme the whole text counts as path.
  std::size_t pathStart = scheme == std::string::npos ? 0 : base.find('/', scheme + 3);
  if (url.empty()) throw engine::Exception("the region table address is empty");
  if (pathStart == std::string::npos) return base + "/" + std::string(P_HotUpdatePathData);  // a bare host
  std::size_t last = base.rfind('/');
  if (last == std::string::npos || last < pathStart) throw engine::Exception("no '/' in the address ->" + url + "<-");
  return base.substr(0, last + 1) + std::string(P_HotUpdatePathData);
}

void HotupdateFlowItem::OnFlowStart(const FlowParas&) {
  // Raising the number makes every callback of the previous start stale.
  const std::uint64_t run = ++run_;
  finished_ = false;
  needsApplication_ = false;
  std::string url;
  if (flowManager) {
    // If the variable is not set, url stays empty, HotUpdateTableURL throws and the item finishes
    // with the parse error.
    if (auto v = flowManager->GetVariable<std::string>(std::string(P_GameServerAreaDataConfigURL))) url = *v;
  }
  engine::Debug::Log("P_GameServerAreaDataConfigURL:" + url);
  std::string tableUrl;
  try {
    tableUrl = HotUpdateTableURL(url);
  } catch (const std::exception& e) {
    FinishRun(run, "Parse URL failed :" + engine::ExceptionText(e));
    return;
  }
  engine::Debug::Log("hotupdateConfigUrl:" + tableUrl);
  // The callbacks hold the item weakly, so a pending download or timer does not keep it alive.
  std::weak_ptr<FlowItemBase> weak = weak_from_this();
  core::DataTableExtend::DownLoadTableConfig<HotUpdatePathData>(
      tableUrl, [weak, run](const std::optional<std::vector<HotUpdatePathData>>& rows,
                            const std::optional<std::string>& error) {
        auto item = std::static_pointer_cast<HotupdateFlowItem>(weak.lock());
        if (!item || item->run_ != run) return;
        if (error) {
          item->FinishRun(run, "Download HotUpdatePathData failed :" + *error);
          return;
        }
        const std::string channel = sdk::SDKManager::GetProperties("ChannelName", std::string("GameCenter")).value_or("GameCenter");
        engine::Debug::Log("Download HotUpdatePathData count:" + std::to_string(rows ? rows->size() : 0));
        const HotUpdatePathData* found = nullptr;
        if (rows) {
          // The first row with the channel's key wins; later duplicates are ignored.
          for (const auto& row : *rows) {
            if (row.m_key == channel) {
              found = &row;
              break;
            }
          }
        }
        if (found == nullptr) {
          item->FinishRun(run, "No Channel in HotUpdatePathData Channel:" + channel);
          return;
        }
        // Copied, because found points into rows, which belong to the download callback.
        std::string path = found->m_HotupdatePath;
        // The test path is written by the remote console: a shipped build ignores it.
        if (PrepareAppMode() != core::AppMode::Release) {
          std::string test = engine::PlayerPrefs::GetString(P_SelectHotUpdateTestPath, "");
          if (!test.empty()) path = test;
        }
        engine::Debug::Log("Start hotUpdate in Channel:" + channel + "\nPath:" + path);
        // The made-up status goes through OnStatus, so listeners are told and the item finishes
        // the same way as after a real update.
        if (!PrepareUsesAssetsBundle()) {
          item->OnStatus(run, res::HotUpdateStatusInfo::GetUpdateInfo(res::HotUpdateStatusEnum::NoUpdate, 1));
          return;
        }
        // Armed before the update starts and not extended by progress, so it limits the update as
        // a whole. A finished run, a newer run or a needed application update makes it do nothing.
        AfterRealSeconds(PrepareFlowSettings().hotUpdateWaitSeconds, [weak, run] {
          auto live = std::static_pointer_cast<HotupdateFlowItem>(weak.lock());
          if (!live || live->run_ != run || live->finished_ || live->needsApplication_) return;
          live->FinishRun(run, "error:update failed! TimeOut");
        });
        res::HotUpdateManager::StartHotUpdate(path, [weak, run](const res::HotUpdateStatusInfo& info) {
          if (auto live = std::static_pointer_cast<HotupdateFlowItem>(weak.lock())) live->OnStatus(run, info);
        });
      });
}

HotUpdateOutcome HotUpdateOutcomeOf(res::HotUpdateStatusEnum status) {
  using S = res::HotUpdateStatusEnum;
  switch (status) {
    case S::NoUpdate:
    case S::UpdateSuccess: return HotUpdateOutcome::Finish;
    case S::VersionFileDownLoadFail:
    case S::Md5FileDownLoadFail:
    case S::UpdateFail: return HotUpdateOutcome::Fail;
    case S::NeedUpdateApplication:
    case S::DownLoadingVersionFile:
    case S::DownLoadingManifestFile:
    case S::Updating: break;
  }
  return HotUpdateOutcome::Wait;
}

void HotupdateFlowItem::OnStatus(std::uint64_t run, const res::HotUpdateStatusInfo& info) {
  if (run != run_ || finished_) return;
  // Listeners see the status before the item finishes. FinishRun checks the run again, which
  // covers a listener that restarts the item.
  OnHotUpdateStatus.Raise(info);
  switch (HotUpdateOutcomeOf(info.m_status)) {
    case HotUpdateOutcome::Finish: FinishRun(run, std::nullopt); break;
    case HotUpdateOutcome::Fail:
      FinishRun(run, "error:update failed! " + std::string(boost::describe::enum_to_string(info.m_status, "")));
      break;
    case HotUpdateOutcome::Wait:
      // This only disarms the timeout; a later status can still finish or fail the run.
      if (info.m_status == res::HotUpdateStatusEnum::NeedUpdateApplication) needsApplication_ = true;
      break;
  }
}

void HotupdateFlowItem::FinishRun(std::uint64_t run, const std::optional<std::string>& error) {
  if (run != run_ || finished_) return;
  // Set before Finish, so a call coming back from it is ignored, and a restart from within it
  // keeps its own cleared flag.
  finished_ = true;
  Finish(error);
}

}  // namespace online
