/*
 * Ages three timestamps against the real-time clock and starts an advert when one passes its
 * limit. Init subscribes OnUpdate and OnFocus, then replaces the default limits with those the
 * Android side answers. OnUpdate pushes a timestamp forward while its reason to wait holds, so the
 * age counts from the moment that reason ends; with mIsShowAd set, all three move along. ADMask
 * stops the video, splash and insert-screen calls, while banner and information stream calls are
 * forwarded regardless.
 */
#include "sdk/ad_manager.h"

#include <charconv>
#include <cmath>

#include "core/app/application_manager.h"
#include "engine/base/log.h"
#include "engine/base/time.h"
#include "sdk/engine_to_android_message_centre.h"

namespace sdk {

namespace {

double Now() { return engine::Time::RealtimeSinceStartup(); }

// A plain decimal number, blanks around it allowed; anything else (and infinities or NaN) is refused.
std::optional<float> ParseTiming(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  // std::from_chars accepts a leading minus but no plus, so the plus is dropped here: "+45" reads
  // as 45.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  float v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  // The end check refuses trailing text: "30s" stops at the s and yields nothing instead of 30.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string NumberText(float v) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

}  // namespace

std::function<int()>& ADManager::TouchCountSource() {
  static std::function<int()> source;
  return source;
}

void ADManager::Init() {
  core::ApplicationManager::s_OnApplicationUpdate.Add<&ADManager::OnUpdate>();
  core::ApplicationManager::s_OnApplicationFocus.Add<&ADManager::OnFocus>();
  AskFor("standby_time", mStandbyTimeToShowAD, "mStandbyTimeToShowAD:");
  AskFor("offline_time", mBackStageTimeToShowAD, "mBackStageTimeToShowAD:");
  AskFor("count_play_time", mCountTimeToShowAD, "CountTimeToShowAD:");
}

// A missing or unreadable answer leaves the field as it was, so the defaults stand.
void ADManager::AskFor(const char* key, float& field, const char* label) {
  std::optional<std::string> answer = EngineToAndroidMessageCentre::GetAdConfig(key);
  if (!answer || answer->empty()) return;
  std::optional<float> value = ParseTiming(*answer);
  if (!value) return;
  field = *value;
  engine::Debug::Log(label + NumberText(field));
}

// Either value restarts all three periods: an advert closed at 200 s with a standby limit of 30
// puts the next idle video after 230 s.
void ADManager::SetIsShowAd(bool value) {
  engine::Debug::Log(std::string("IsShowAD = ") + (value ? "True" : "False"));
  mIsShowAd = value;
  double now = Now();
  mLastPlayVideoTimestamp = now;
  mUserLastLoseFocusTimestamp = now;
  mUserLastTouchTimestamp = now;
}

void ADManager::OnUpdate() {
  auto& touches = TouchCountSource();
  if ((touches && touches() > 0) || mIsShowAd) mUserLastTouchTimestamp = Now();
  // After focus is lost this keeps the time of the last focused update, from which OnFocus
  // measures the absence.
  if (mIsFocus || mIsShowAd) mUserLastLoseFocusTimestamp = Now();
  if (mIsShowAd) mLastPlayVideoTimestamp = Now();
  // With the last touch at 100 s and a limit of 30, the video starts at the first update past 130
  // s. The timestamp restarts even when ADMask blocks the video, so the next attempt waits a full
  // period.
  if (!mIsShowAd && Now() - mUserLastTouchTimestamp > mStandbyTimeToShowAD) {
    ShowFullScreenAD("4");
    mUserLastTouchTimestamp = Now();
  }
  if (!mIsShowAd && Now() - mLastPlayVideoTimestamp > mCountTimeToShowAD) {
    ShowIncentiveVideo("7");
    mLastPlayVideoTimestamp = Now();
  }
}

void ADManager::OnFocus(bool isFocus) {
  engine::Debug::Log("OnFocus");
  // Acts only on a change from unfocused to focused, so mIsFocus must keep its old value until the
  // end of the method.
  if (!mIsFocus && isFocus) {
    if (mIsShowAd) {
      SetIsShowAd(false);
    } else {
      double away = Now() - mUserLastLoseFocusTimestamp;
      // Absences up to 1 s are ignored. With a limit of 30, 12 s away gives the splash and 30 s or
      // more the full-screen video.
      if (away > 1) {
        if (away < mBackStageTimeToShowAD) {
          engine::Debug::Log("失去焦点播放开屏广告");
          ShowSplashAD("104");
        } else {
          ShowFullScreenAD("2");
        }
        mUserLastLoseFocusTimestamp = Now();
      }
    }
  }
  mIsFocus = isFocus;
}

void ADManager::ShowFullScreenAD(const std::string& slot) {
  if (ADMask) return engine::Debug::Log("ADMask打开，阻止全屏视频广告 " + slot);
  EngineToAndroidMessageCentre::ShowVideoAD(slot);
}
void ADManager::ShowIncentiveVideo(const std::string& slot) {
  if (ADMask) return engine::Debug::Log("ADMask打开，阻止激励视频广告 " + slot);
  EngineToAndroidMessageCentre::ShowVideoAD(slot);
}
void ADManager::ShowSplashAD(const std::string& slot) {
  if (ADMask) return engine::Debug::Log("ADMask打开，阻止开屏广告 " + slot);
  EngineToAndroidMessageCentre::ShowSplashAD(slot);
}
void ADManager::ShowInsertScreen(const std::string& slot) {
  if (ADMask) return engine::Debug::Log("ADMask打开，阻止插屏广告 " + slot);
  EngineToAndroidMessageCentre::ShowInsertScreenAD(slot);
}
void ADManager::ShowBannerAD(const std::string& slot) { EngineToAndroidMessageCentre::ShowBanner(slot); }
void ADManager::ShowInformationStream(const std::string& slot) { EngineToAndroidMessageCentre::ShowInfoStream(slot); }
void ADManager::CloseInformationStream(const std::string& slot) { EngineToAndroidMessageCentre::CloseInfoStream(slot); }
void ADManager::CloseBannerAD() { EngineToAndroidMessageCentre::CloseBanner(""); }

std::optional<std::string> ADManager::GetADConfig(const std::string& key) {
  return EngineToAndroidMessageCentre::GetAdConfig(key);
}
bool ADManager::GetADSwitchKey(const std::string& key) { return EngineToAndroidMessageCentre::GetAdSwicthConfig(key); }

void ADManager::ResetForTests() {
  mStandbyTimeToShowAD = 30;
  mCountTimeToShowAD = 60;
  mBackStageTimeToShowAD = 30;
  mUserLastTouchTimestamp = mUserLastLoseFocusTimestamp = mLastPlayVideoTimestamp = 0;
  mIsFocus = true;
  mIsShowAd = false;
  ADMask = false;
  TouchCountSource() = nullptr;
}

}  // namespace sdk
