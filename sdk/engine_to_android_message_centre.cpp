/*
 * Turns static calls into Java calls on the current activity and routes the close messages that
 * come back. Outgoing prepares a call that returns nothing and CallActivity carries it out, while
 * GetAdConfig talks to the activity itself. Both directions share ADManager's mark that an advert
 * is showing: it is set before an advert call, taken back when that call fails and cleared by
 * RouteClose.
 */
#include "sdk/engine_to_android_message_centre.h"

#include "core/app/application_manager.h"
#include "core/events/event_keys.h"
#include "core/events/global_event.h"
#include "engine/base/log.h"
#include "platform/android_stand_in.h"
#include "sdk/ad_manager.h"
#include "sdk/ad_slots.h"

namespace sdk {

namespace {

bool Developing() { return core::ApplicationManager::AppMode() == core::AppMode::Developing; }

// Steps 3 to 5 of an outgoing call: fetch the activity, call it, log. A failure is logged as an error and
// reported by the false result. A call that marked an advert as showing takes the mark back on failure:
// no advert will report closed, and a mark left set would hold the scheduler still until the next focus
// change.
template <class R>
bool CallActivity(const char* method, std::vector<platform::JavaValue> args, const std::string& log_line,
                  bool marked, R* result) {
  // A std::exception thrown by the Java layer ends here, so a caller learns of it through the log
  // and the false result alone.
  try {
    // The activity is fetched again on every call, so a call does not depend on what an earlier
    // one left in jo.
    platform::JavaClass player(platform::kPlayerClass);
    EngineToAndroidMessageCentre::jo = player.GetStaticObject(platform::kCurrentActivityField);
    platform::JavaObject activity(EngineToAndroidMessageCentre::jo);
    // A void call has nothing to store and never touches result, which is why Outgoing can pass
    // nullptr for it.
    if constexpr (std::is_void_v<R>)
      activity.Call<void>(method, std::move(args));
    else
      *result = activity.Call<R>(method, std::move(args));
    if (!log_line.empty()) engine::Debug::Log(log_line);
    return true;
  } catch (const std::exception& e) {
    engine::Debug::LogError(e.what());
    if (marked && ADManager::IsShowAd()) ADManager::SetIsShowAd(false);
    return false;
  }
}

// Does nothing in the Developing mode, not even setting the mark, since no advert would then open
// to clear it. The caller gets no result: a failure shows up in the log only.
void Outgoing(const char* method, const std::string& param, bool marks, const std::string& log_line,
              std::vector<platform::JavaValue> args = {}) {
  if (Developing()) return;
  // The mark goes up before the call, so a close that arrives afterwards clears it last; marking
  // after the call could overwrite that clear.
  if (marks) ADManager::SetIsShowAd(true);
  // A list given by the caller replaces param altogether, so ShowInfoStream repeats its type as
  // the first entry before adding the slot.
  if (args.empty()) args.push_back(param);
  CallActivity<void>(method, std::move(args), log_line, marks, nullptr);
}

}  // namespace

void EngineToAndroidMessageCentre::JumpActivity(const std::string& param) {
  Outgoing("jumpActivity", param, true, "send message to android " + param);
}
// Reaches the same activity method as JumpActivity; the two differ only in the text they log.
void EngineToAndroidMessageCentre::ShowSplashAD(const std::string& param) {
  Outgoing("jumpActivity", param, true, "send message to android : Call jumpActivity " + param);
}
void EngineToAndroidMessageCentre::ShowVideoAD(const std::string& type) {
  Outgoing("showVideoAD", type, true, "send message to android : Call showVideoAD " + type);
}
void EngineToAndroidMessageCentre::ShowInsertScreenAD(const std::string& type) {
  Outgoing("showInterstitialAd", type, true, "send message to android : Call showInterstitialAd " + type);
}
void EngineToAndroidMessageCentre::ShowInfoStream(const std::string& type) {
  Outgoing("showAdInfoStream", type, true, "send message to android : Call showAdInfo " + type,
           {type, std::string(SlotInfoStream::ADSlot0)});
}
void EngineToAndroidMessageCentre::CloseInfoStream(const std::string& type) {
  if (Developing()) return;
  ADManager::SetIsShowAd(true);
  // The empty log line keeps a successful call out of the log; a failure is still logged as an
  // error.
  CallActivity<void>("closeAdInfoStream", {type}, {}, true, nullptr);
}
void EngineToAndroidMessageCentre::ShowBanner(const std::string& type) {
  Outgoing("showBanner", type, false, "send message to android : Call showBanner " + type);
}
void EngineToAndroidMessageCentre::CloseBanner(const std::string& type) {
  Outgoing("closeBanner", type, false, "send message to android : Call closeBanner " + type);
}

// Does not go through CallActivity, because the untyped answer has to be tested for null before it
// is cast to a string. An empty string from the Java side comes back as a present, empty text.
std::optional<std::string> EngineToAndroidMessageCentre::GetAdConfig(const std::string& param) {
  if (Developing()) return std::nullopt;
  platform::JavaValue answer;
  std::string text;
  // A null answer of the Java side is a null text, not an empty one.
  try {
    platform::JavaClass player(platform::kPlayerClass);
    jo = player.GetStaticObject(platform::kCurrentActivityField);
    answer = platform::JavaObject(jo).Call("getAdConfigsInfoValues", {param});
    if (!std::holds_alternative<std::monostate>(answer))
      text = platform::JavaCast<std::string>(answer, "getAdConfigsInfoValues");
    engine::Debug::Log("send message to android : Call getAdConfigsInfoValues " + param);
  } catch (const std::exception& e) {
    engine::Debug::LogError(e.what());
    return std::nullopt;
  }
  // A null answer ends up as nullopt just as a failed call does, but only after the call has been
  // logged as sent.
  if (std::holds_alternative<std::monostate>(answer)) return std::nullopt;
  return text;
}

// False stands for three cases the caller cannot tell apart: the Developing mode, a failed call
// and an activity that answered false.
bool EngineToAndroidMessageCentre::GetAdSwicthConfig(const std::string& param) {
  if (Developing()) return false;
  bool value = false;
  if (!CallActivity<bool>("getAdConfigsDisplays", {param},
                          "send message to android : Call getAdConfigsDisplays " + param, false, &value))
    return false;
  return value;
}

void EngineToAndroidMessageCentre::CloseAD(const std::string& type) { RouteClose(type); }

// Clears the mark before any follow-up, so that an insert screen started below may set it again
// without being undone. A type outside the listed ones, such as "1", or a null type does no more
// than clear the mark. Type "3" asks for the insert screen first and then dispatches its own
// event.
void EngineToAndroidMessageCentre::RouteClose(const std::optional<std::string>& type) {
  ADManager::SetIsShowAd(false);
  if (!type) return;
  const std::string& t = *type;
  if (t == "0" || t == "2" || t == "4" || t == "5" || t == "6" || t == "7" || t == "8") {
    ADManager::ShowInsertScreen(std::string(SlotInsertScreenAD::ADSlot1));
  } else if (t == "3") {
    ADManager::ShowInsertScreen(std::string(SlotInsertScreenAD::ADSlot1));
    core::GlobalEvent::DispatchEvent(core::EnumADMsg::CloseSlotPhsicsBackAD);
  } else if (t == "9") {
    core::GlobalEvent::DispatchEvent(core::EnumLogicMsg::StartDrawLottery);
  } else if (t == "103") {
    core::GlobalEvent::DispatchEvent(core::EnumADMsg::CloseSlotSpashAD);
  }
}

void EngineToAndroidMessageCentre::PhysicalReturn(const std::string&) { ADManager::SetIsShowAd(true); }

}  // namespace sdk
