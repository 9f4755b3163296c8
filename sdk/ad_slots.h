#pragma once
// The advert vocabulary shared with the Android side: slot ids, web page ids (one id space with the splash
// slots), advert configuration keys and the switch key. Plain constants.

#include <string_view>

namespace sdk {

struct SlotVideoAD {
  static constexpr std::string_view ADSlot0 = "0", ADSlot1 = "1", ADSlot2 = "2", ADSlot3 = "3", ADSlot4 = "4",
                                    ADSlot5 = "5", ADSlot6 = "6", ADSlot7 = "7", ADSlot8 = "8", ADSlot9 = "9";
};
struct SlotSplashAD {
  static constexpr std::string_view ADSlot0 = "103";  // launch splash
  static constexpr std::string_view ADSlot1 = "104";  // splash on a short return from the background
};
struct SlotInsertScreenAD {
  static constexpr std::string_view ADSlot0 = "300", ADSlot1 = "301", ADSlot2 = "302";
};
struct SlotInfoStream {
  static constexpr std::string_view ADSlot0 = "200";
};
struct SlotBannerAD {
  static constexpr std::string_view ADSlot0 = "201";
};
struct WebPageKey {
  static constexpr std::string_view wheelPage = "105";
};
struct ADConfigKey {
  static constexpr std::string_view ContactInformation = "contract";
  static constexpr std::string_view StandbyTime = "standby_time";
  static constexpr std::string_view BackStageTime = "offline_time";
  static constexpr std::string_view CountTimeToShowAD = "count_play_time";
};
struct ADSwitchKey {
  static constexpr std::string_view KeyShowClayDial = "switch_homewindow_dial";
};

}  // namespace sdk
