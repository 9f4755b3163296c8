/*
 * Classifies a play-time verdict by the first test that matches, so the order of the branches is
 * the rule: an unverified player at night gets the unverified limit, not the night one.
 */
#include "online/real_name_events.h"

#include "engine/base/log.h"

namespace online {

RealNameLimitEvent::RealNameLimitEvent(const sdk::RealNameData& data, std::string text)
    : realNameData(data), describ(std::move(text)) {
  std::string fallback;
  if (data.canPlay) {
    realNameLimitType = RealNameLimitType::NoLimit;
  } else if (data.realNameStatus == sdk::RealNameStatus::NotRealName) {
    realNameLimitType = RealNameLimitType::NoRealNameMaxTimeLimit;
    fallback = "根据相关法律法规，未实名的玩家每天只能体验1个小时哦，请前往实名认证吧";
  } else if (data.isAdult) {
    // An adult who may not play is contradictory data; it is logged and treated as no limit.
    engine::Debug::LogError("GetLimitResult error： adult:True");
    realNameLimitType = RealNameLimitType::NoLimit;
  } else if (data.isNight) {
    realNameLimitType = RealNameLimitType::ChildNightLimit;
    fallback = "晚上10点过了就要休息咯，请明天早上8点之后再来吧";
  } else {
    realNameLimitType = RealNameLimitType::ChildTimeLimit;
    fallback = "您今天的游玩时间已经超过了1.5小时哦（节假日3小时），请明天再来吧";
  }
  // A text from the caller wins; NoLimit has no default.
  if (describ.empty()) describ = std::move(fallback);
}

}  // namespace online
