/*
 * Imitates, inside the process, the Java classes that the program calls on Android, following a
 * scenario read from JSON. The constructor puts the scenario into a shared State and registers a
 * player class, a clipboard tool and the Java system class with JavaRuntime. Callers get the
 * activity from the player's static field; its methods record each call, fail on request, answer
 * from the scenario or schedule a later engine event. The Java closures hold State weakly, so they
 * do not prolong its life, and state_lock guards the recorded calls, clipboard and counter.
 */
#include "platform/android_stand_in.h"

#include <boost/json.hpp>
#include <fstream>
#include <sstream>

#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "platform/engine_message.h"

namespace platform {

namespace {

namespace json = boost::json;

// Throws engine::Exception, the type LoadFile catches to add the file's path. Being noreturn, it
// lets the checks in FromJson go on as if the value were valid.
[[noreturn]] void Malformed(std::string_view what) {
  throw engine::Exception("android scenario: " + std::string(what));
}

// Flattens arguments for the call record: true becomes "true", 7 becomes "7", and an object
// reference becomes its class name. A null reference and an empty value both become "null".
std::vector<std::string> Texts(JavaArgs args) {
  std::vector<std::string> out;
  for (const auto& a : args) {
    if (auto* s = std::get_if<std::string>(&a))
      out.push_back(*s);
    else if (auto* b = std::get_if<bool>(&a))
      out.push_back(*b ? "true" : "false");
    else if (auto* i = std::get_if<int>(&a))
      out.push_back(std::to_string(*i));
    else if (std::holds_alternative<JavaRef>(a))
      out.push_back(std::get<JavaRef>(a) ? std::get<JavaRef>(a)->ClassName() : "null");
    else
      out.push_back("null");
  }
  return out;
}

// The first argument as text; the Java methods of the activity all take one.
std::string FirstText(JavaArgs args, std::string_view method) {
  // Only the first argument is checked; further ones are ignored. The error is a JavaException, so
  // it reaches the caller like a failure inside the Java method.
  if (args.empty() || !std::holds_alternative<std::string>(args[0]))
    throw JavaException("java.lang.IllegalArgumentException", std::string(method) + " expects a String");
  return std::get<std::string>(args[0]);
}

// Decides how jumpActivity ends: these ids get a close message, others a loss and return of focus.
bool IsSplashSlot(std::string_view id) { return id == "103" || id == "104"; }

}  // namespace

// Starts from a default scenario, so an absent key keeps its default, while a present key of the
// wrong type throws. Keys not looked up here are ignored.
AndroidScenario AndroidScenario::FromJson(std::string_view text) {
  boost::system::error_code ec;
  json::value root = json::parse(text, ec);
  if (ec) Malformed("not JSON: " + ec.message());
  if (!root.is_object()) Malformed("the top level must be an object");
  AndroidScenario s;
  const json::object& o = root.get_object();
  if (auto* v = o.if_contains("ad_configs")) {
    if (!v->is_object()) Malformed("ad_configs must be an object");
    for (const auto& [k, val] : v->get_object()) {
      // Values are kept as text because the activity returns them as strings. A number is
      // serialized by Boost.JSON: 5 becomes "5", but 1.5 becomes "1.5E0".
      if (val.is_string())
        s.ad_configs[std::string(k)] = std::string(val.get_string());
      else if (val.is_number())
        s.ad_configs[std::string(k)] = json::serialize(val);
      else
        Malformed("ad_configs." + std::string(k) + " must be text or a number");
    }
  }
  if (auto* v = o.if_contains("ad_switches")) {
    if (!v->is_object()) Malformed("ad_switches must be an object");
    for (const auto& [k, val] : v->get_object()) {
      if (!val.is_bool()) Malformed("ad_switches." + std::string(k) + " must be true or false");
      s.ad_switches[std::string(k)] = val.get_bool();
    }
  }
  if (auto* v = o.if_contains("close_delay_frames")) {
    // The range is checked on the 64-bit value, so the cast to int below cannot lose anything. A
    // number written as 30.0 parses as a double and is refused.
    if (!v->is_int64() || v->get_int64() < 1 || v->get_int64() > 100000)
      Malformed("close_delay_frames must be a whole number from 1 to 100000");
    s.close_delay_frames = static_cast<int>(v->get_int64());
  }
  if (auto* v = o.if_contains("failing_methods")) {
    if (!v->is_array()) Malformed("failing_methods must be an array");
    for (const auto& m : v->get_array()) {
      if (!m.is_string()) Malformed("failing_methods must hold method names");
      s.failing_methods.insert(std::string(m.get_string()));
    }
  }
  if (auto* v = o.if_contains("no_activity")) {
    if (!v->is_bool()) Malformed("no_activity must be true or false");
    s.no_activity = v->get_bool();
  }
  if (auto* v = o.if_contains("clipboard")) {
    if (!v->is_string()) Malformed("clipboard must be text");
    s.clipboard = std::string(v->get_string());
  }
  if (auto* v = o.if_contains("sdk_interface")) s.sdk = SdkScenario::FromJson(*v);
  if (auto* v = o.if_contains("game_center")) s.game_center = LocalPlayerScenario::FromJson(*v);
  return s;
}

AndroidScenario AndroidScenario::LoadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw engine::Exception("android scenario: cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  try {
    return FromJson(text.str());
  } catch (const engine::Exception& e) {
    // Parse errors do not know their source, so the path is appended here. The unreadable-file
    // error above already names it and is thrown outside this try.
    throw engine::Exception(std::string(e.what()) + " (" + path + ")");
  }
}

AndroidStandIn::AndroidStandIn(AndroidScenario scenario) : state_(std::make_shared<State>()) {
  // Everything copied out of the scenario has to come before the std::move below, which leaves the
  // parameter with unspecified contents.
  state_->clipboard = scenario.clipboard;
  sdk_ = std::make_unique<SdkInterfaceStandIn>(scenario.sdk, scenario.failing_methods);
  LocalPlayer::SetScenario(scenario.game_center);
  state_->scenario = std::move(scenario);
  Install();
}

AndroidStandIn::~AndroidStandIn() {
  // The constructor's registrations live in static facilities, not in this object, so they must be
  // withdrawn by hand. An activity reference kept by a caller stays valid, but its methods then
  // throw.
  LocalPlayer::Reset();
  JavaRuntime::Unregister(kPlayerClass);
  JavaRuntime::Unregister(kClipboardToolClass);
  JavaRuntime::Unregister(kJavaSystemClass);
}

std::vector<ActivityCall> AndroidStandIn::Calls() const {
  std::lock_guard lock(state_->state_lock);
  // Hands out a copy made under the lock, so calls recorded later do not change the caller's list.
  return state_->calls;
}

void AndroidStandIn::ClearCalls() {
  std::lock_guard lock(state_->state_lock);
  state_->calls.clear();
}

std::string AndroidStandIn::Clipboard() const {
  std::lock_guard lock(state_->state_lock);
  return state_->clipboard;
}

int AndroidStandIn::GcCount() const {
  std::lock_guard lock(state_->state_lock);
  return state_->gc_count;
}

void AndroidStandIn::CloseLater(std::string slot, int frames) {
  AfterFrames(frames, [slot = std::move(slot)] { DeliverEngineMessage(std::string(kBridgeObjectName), "CloseAD", slot); });
}

// The return of focus is scheduled from inside the loss, so the two cannot swap or fall together.
// The world is looked up afresh in each step because it may have gone in between.
void AndroidStandIn::FocusRoundTrip() {
  AfterFrames(1, [] {
    if (auto* w = engine::World::TryCurrent()) w->SetFocus(false);
    AfterFrames(1, [] {
      if (auto* w = engine::World::TryCurrent()) w->SetFocus(true);
    });
  });
}

JavaRef AndroidStandIn::MakeActivity(const std::shared_ptr<State>& state) {
  auto activity = std::make_shared<JavaInstance>(std::string(kPlayerClass));
  std::weak_ptr<State> weak = state;
  // Every method first records itself and fails when the scenario says so.
  auto define = [&](std::string name, std::function<JavaValue(State&, JavaArgs)> body) {
    activity->Define(name, [weak, name, body = std::move(body)](JavaArgs args) -> JavaValue {
      auto s = weak.lock();
      if (!s) throw JavaException("java.lang.IllegalStateException", "the activity has finished");
      {
        std::lock_guard lock(s->state_lock);
        // Recorded before the failure test, so a call that the scenario makes fail still appears
        // in Calls.
        s->calls.push_back({name, Texts(args)});
        if (s->scenario.failing_methods.count(name))
          throw JavaException("java.lang.RuntimeException", name + " failed (scenario)");
      }
      // Runs after the lock is released, because bodies such as getAdConfigsInfoValues take
      // state_lock themselves and would otherwise lock it twice on one thread.
      return body(*s, args);
    });
  };
  define("jumpActivity", [](State& s, JavaArgs args) -> JavaValue {
    std::string id = FirstText(args, "jumpActivity");
    engine::Debug::Log("android: jumpActivity " + id);
    // With close_delay_frames at 5, "103" leads to a CloseAD message carrying "103" scheduled 5
    // frames on. An id such as "7" sends no message and only makes the focus go and come back.
    if (IsSplashSlot(id))
      CloseLater(id, s.scenario.close_delay_frames);
    else
      FocusRoundTrip();
    return {};
  });
  // Builds the shared body of the two ad methods. The method name is captured by value because the
  // returned function outlives this call.
  auto closes = [](std::string method) {
    return [method](State& s, JavaArgs args) -> JavaValue {
      std::string slot = FirstText(args, method);
      engine::Debug::Log("android: " + method + " " + slot);
      CloseLater(slot, s.scenario.close_delay_frames);
      return {};
    };
  };
  define("showVideoAD", closes("showVideoAD"));
  define("showInterstitialAd", closes("showInterstitialAd"));
  // The wrapper made by define has already recorded the call, so these methods have nothing left
  // to do.
  auto records = [](State&, JavaArgs) -> JavaValue { return {}; };
  define("showAdInfoStream", records);
  define("closeAdInfoStream", records);
  define("showBanner", records);
  define("closeBanner", records);
  define("getAdConfigsInfoValues", [](State& s, JavaArgs args) -> JavaValue {
    std::string key = FirstText(args, "getAdConfigsInfoValues");
    std::lock_guard lock(s.state_lock);
    auto it = s.scenario.ad_configs.find(key);
    // An unknown key gives the same default JavaValue as a method without a result, not an empty
    // string.
    if (it == s.scenario.ad_configs.end()) return {};
    return it->second;
  });
  define("getAdConfigsDisplays", [](State& s, JavaArgs args) -> JavaValue {
    std::string key = FirstText(args, "getAdConfigsDisplays");
    std::lock_guard lock(s.state_lock);
    auto it = s.scenario.ad_switches.find(key);
    // A switch missing from the scenario counts as off; the first test also keeps the end iterator
    // from being dereferenced.
    return it != s.scenario.ad_switches.end() && it->second;
  });
  return activity;
}

void AndroidStandIn::Install() {
  std::shared_ptr<State> state = state_;
  JavaRef activity = MakeActivity(state);
  std::weak_ptr<State> weak = state;

  JavaClassDef player;
  player.name = std::string(kPlayerClass);
  // The closure owns the activity, so repeated reads return the same instance. It yields null when
  // the scenario has no activity or the State is gone.
  player.static_fields[std::string(kCurrentActivityField)] = [weak, activity]() -> JavaRef {
    auto s = weak.lock();
    if (!s) return nullptr;
    std::lock_guard lock(s->state_lock);
    return s->scenario.no_activity ? nullptr : activity;
  };
  JavaRuntime::Register(std::move(player));

  JavaClassDef clipboard;
  clipboard.name = std::string(kClipboardToolClass);
  // Each construction makes a new tool, but all of them work on the one clipboard in State, so
  // text copied through one can be read through another.
  clipboard.constructor = [weak](JavaArgs) -> JavaRef {
    auto tool = std::make_shared<JavaInstance>(std::string(kClipboardToolClass));
    tool->Define("copyTextToClipboard", [weak](JavaArgs args) -> JavaValue {
      if (args.size() != 2 || !std::holds_alternative<JavaRef>(args[0]) || !std::get<JavaRef>(args[0]) ||
          !std::holds_alternative<std::string>(args[1]))
        throw JavaException("java.lang.IllegalArgumentException", "copyTextToClipboard(Activity, String)");
      // Without a State the copy is silently dropped, unlike the activity's methods, which throw.
      if (auto s = weak.lock()) {
        std::lock_guard lock(s->state_lock);
        s->clipboard = std::get<std::string>(args[1]);
      }
      return {};
    });
    tool->Define("getTextFromClipboard", [weak](JavaArgs) -> JavaValue {
      auto s = weak.lock();
      if (!s) return {};
      std::lock_guard lock(s->state_lock);
      return s->clipboard;
    });
    return tool;
  };
  JavaRuntime::Register(std::move(clipboard));

  JavaClassDef system;
  system.name = std::string(kJavaSystemClass);
  system.static_methods["gc"] = [weak](JavaArgs) -> JavaValue {
    if (auto s = weak.lock()) {
      std::lock_guard lock(s->state_lock);
      // Only counts the request, for GcCount to report; nothing is collected.
      ++s->gc_count;
    }
    return {};
  };
  JavaRuntime::Register(std::move(system));
}

}  // namespace platform
