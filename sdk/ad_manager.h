#pragma once
// ADManager: when the game shows adverts on its own (an idle video after a stretch without touches, a
// rewarded video at a fixed period of play, an advert on coming back from the background), and the flag
// that says an advert is on screen. Times are seconds of the engine's real-time clock, which keeps counting
// in the background. Static; main thread only.

#include <functional>
#include <optional>
#include <string>

namespace sdk {

class ADManager {
 public:
  static inline float mStandbyTimeToShowAD = 30;
  static inline float mCountTimeToShowAD = 60;
  static inline float mBackStageTimeToShowAD = 30;
  static inline double mUserLastTouchTimestamp = 0;
  static inline double mUserLastLoseFocusTimestamp = 0;
  static inline double mLastPlayVideoTimestamp = 0;
  static inline bool mIsFocus = true;
  static inline bool mIsShowAd = false;
  static inline bool ADMask = false;

  // How many touches the screen has this frame. Filled by whoever owns the input; unfilled reads none.
  static std::function<int()>& TouchCountSource();

  static void Init();

  static bool IsShowAd() { return mIsShowAd; }
  static void SetIsShowAd(bool value);

  static void ShowFullScreenAD(const std::string& slot);
  static void ShowIncentiveVideo(const std::string& slot);
  static void ShowSplashAD(const std::string& slot);
  static void ShowInsertScreen(const std::string& slot);
  static void ShowBannerAD(const std::string& slot);
  static void ShowInformationStream(const std::string& slot);
  static void CloseInformationStream(const std::string& slot);
  static void CloseBannerAD();

  static std::optional<std::string> GetADConfig(const std::string& key);
  static bool GetADSwitchKey(const std::string& key);

  // Back to the values of a fresh process. For tests.
  static void ResetForTests();

 private:
  static void OnUpdate();
  static void OnFocus(bool isFocus);
  static void AskFor(const char* key, float& field, const char* label);
};

}  // namespace sdk
