/*
 * Turns scenario JSON into checked settings and answers a registered Java class's static methods
 * from them. Each Java call locks the shared State, is recorded, may be made to fail, and only
 * then reaches its own body. Request methods parse their JSON argument, schedule the canned
 * callbacks it matches, and use the request's FunctionName to look up a direct answer. The
 * installed methods hold State weakly, so they stop working once the owning object is gone. The
 * state lock is not recursive, so it is released before a body or the callback scheduling runs.
 */
#include "platform/sdk_interface_stand_in.h"

#include <boost/json.hpp>

#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "platform/engine_message.h"

namespace platform {

namespace {

namespace json = boost::json;

[[noreturn]] void Malformed(std::string_view what) {
  throw engine::Exception("android scenario: sdk_interface." + std::string(what));
}

// Duplicate names collapse in the set, and an empty array is accepted as no names.
std::set<std::string, std::less<>> Names(const json::value& v, std::string_view member) {
  if (!v.is_array()) Malformed(std::string(member) + " must be an array of names");
  std::set<std::string, std::less<>> out;
  for (const auto& n : v.get_array()) {
    if (!n.is_string()) Malformed(std::string(member) + " must hold names");
    out.insert(std::string(n.get_string()));
  }
  return out;
}

// Numbers, booleans and null are refused rather than converted, because requests are later
// compared as text.
std::map<std::string, std::string, std::less<>> TextMembers(const json::value& v, std::string_view member) {
  if (!v.is_object()) Malformed(std::string(member) + " must be an object of texts");
  std::map<std::string, std::string, std::less<>> out;
  for (const auto& [k, val] : v.get_object()) {
    if (!val.is_string()) Malformed(std::string(member) + "." + std::string(k) + " must be text");
    out[std::string(k)] = std::string(val.get_string());
  }
  return out;
}

// A Java null reads as empty text here, while a missing argument or one of another type throws.
// Callers that must tell null from empty text use NullableTextArg.
std::string TextArg(JavaArgs args, std::size_t i, std::string_view method) {
  if (args.size() <= i)
    throw JavaException("java.lang.IllegalArgumentException", std::string(method) + ": too few arguments");
  if (std::holds_alternative<std::monostate>(args[i])) return {};
  if (auto* s = std::get_if<std::string>(&args[i])) return *s;
  throw JavaException("java.lang.IllegalArgumentException", std::string(method) + " expects String arguments");
}

std::optional<std::string> NullableTextArg(JavaArgs args, std::size_t i, std::string_view method) {
  // Only a null that was really passed becomes nullopt. A missing argument falls through to
  // TextArg, which throws for it.
  if (args.size() > i && std::holds_alternative<std::monostate>(args[i])) return std::nullopt;
  return TextArg(args, i, method);
}

}  // namespace

// Each absent member keeps its default, so an empty object gives a valid scenario that answers
// nothing. A malformed member throws before the scenario is returned, so a caller never gets a
// half-read one.
SdkScenario SdkScenario::FromJson(const json::value& value) {
  if (!value.is_object()) Malformed("must be an object");
  const json::object& o = value.get_object();
  SdkScenario s;
  if (auto* v = o.if_contains("properties")) {
    if (!v->is_object()) Malformed("properties must be an object of files");
    for (const auto& [file, keys] : v->get_object())
      s.properties[std::string(file)] = TextMembers(keys, "properties." + std::string(file));
  }
  if (auto* v = o.if_contains("login_platforms")) {
    if (!v->is_string()) Malformed("login_platforms must be text");
    s.login_platforms = std::string(v->get_string());
  }
  if (auto* v = o.if_contains("prepay")) s.prepay = Names(*v, "prepay");
  if (auto* v = o.if_contains("resend_pay")) s.resend_pay = Names(*v, "resend_pay");
  if (auto* v = o.if_contains("sdks")) s.sdks = Names(*v, "sdks");
  if (auto* v = o.if_contains("answers")) {
    if (!v->is_object()) Malformed("answers must be an object");
    for (const auto& [k, val] : v->get_object()) {
      // The stored alternative matters later: each request method accepts only its own type, so
      // the text "30" is no answer for an Int request. The range is checked before the cast, so
      // 2147483648 is refused instead of being narrowed.
      if (val.is_string())
        s.answers[std::string(k)] = std::string(val.get_string());
      else if (val.is_bool())
        s.answers[std::string(k)] = val.get_bool();
      else if (val.is_int64() && val.get_int64() >= INT32_MIN && val.get_int64() <= INT32_MAX)
        s.answers[std::string(k)] = static_cast<int>(val.get_int64());
      else
        Malformed("answers." + std::string(k) + " must be text, true, false or a 32-bit whole number");
    }
  }
  if (auto* v = o.if_contains("callbacks")) {
    if (!v->is_array()) Malformed("callbacks must be an array");
    for (const auto& c : v->get_array()) {
      if (!c.is_object()) Malformed("callbacks must hold objects");
      const json::object& co = c.get_object();
      SdkCannedCallback cb;
      const json::value* request = co.if_contains("request");
      if (!request) Malformed("callbacks[].request is required");
      // An empty request object passes this check and then matches every request, since there is
      // nothing to compare.
      cb.request = TextMembers(*request, "callbacks[].request");
      if (auto* d = co.if_contains("delay_frames")) {
        // The type test must come first, because get_int64 is valid only when the value holds an
        // int64.
        if (!d->is_int64() || d->get_int64() < 1 || d->get_int64() > 100000)
          Malformed("callbacks[].delay_frames must be a whole number from 1 to 100000");
        cb.delay_frames = static_cast<int>(d->get_int64());
      }
      const json::value* answer = co.if_contains("answer");
      const json::value* text = co.if_contains("text");
      // Exactly one of the two members must be present; having both or neither is malformed.
      if (answer && !text) {
        // Called only for its check that every member is text. The result is dropped, and the
        // original object is serialized below.
        TextMembers(*answer, "callbacks[].answer");
        cb.text = json::serialize(*answer);
      } else if (text && !answer && text->is_string()) {
        cb.text = std::string(text->get_string());
      } else {
        Malformed("callbacks[] needs either an answer object or a text");
      }
      s.callbacks.push_back(std::move(cb));
    }
  }
  return s;
}

std::vector<std::pair<std::string, std::optional<std::string>>> ReadSdkRequest(std::string_view text) {
  // The Java side's reader takes the bare word undefined for null; JSON has only null.
  std::string normal;
  normal.reserve(text.size());
  // Tracks whether the scan is inside a JSON string, so that the word undefined within a quoted
  // value stays as written.
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      normal += c;
      // The character after a backslash is copied along with it, so an escaped quote does not end
      // the string. For the value "a\"undefined" the scan is still inside the string when it
      // reaches the word.
      if (c == '\\' && i + 1 < text.size())
        normal += text[++i];
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
      normal += c;
    } else if (text.substr(i, 9) == "undefined") {
      normal += "null";
      // The word has nine letters: eight are skipped here and the loop's own increment skips the
      // ninth. So {"A":undefined} becomes {"A":null}.
      i += 8;
    } else {
      normal += c;
    }
  }
  // With an error code the parser reports bad text without throwing its own exception, so callers
  // see the Java exception type below. Empty text ends up there too.
  boost::system::error_code ec;
  json::value root = json::parse(normal, ec);
  if (ec || !root.is_object())
    throw JavaException("org.json.JSONException", "the request is no JSON object" + (ec ? ": " + ec.message() : ""));
  std::vector<std::pair<std::string, std::optional<std::string>>> out;
  for (const auto& [k, v] : root.get_object()) {
    if (v.is_null())
      out.emplace_back(std::string(k), std::nullopt);
    else if (v.is_string())
      out.emplace_back(std::string(k), std::string(v.get_string()));
    else
      throw JavaException("org.json.JSONException", "member " + std::string(k) + " is no text");
  }
  return out;
}

SdkInterfaceStandIn::SdkInterfaceStandIn(SdkScenario scenario, std::set<std::string, std::less<>> failing_methods)
    : state_(std::make_shared<State>()) {
  // State is filled without the lock because no Java method can reach it until Install registers
  // the class, so Install must stay last.
  state_->scenario = std::move(scenario);
  state_->failing = std::move(failing_methods);
  Install();
}

// A call that is already running holds its own shared_ptr, so State lives on until that call
// returns. Calls that start after State is gone throw IllegalStateException.
SdkInterfaceStandIn::~SdkInterfaceStandIn() { JavaRuntime::Unregister(kSdkInterfaceClass); }

std::vector<SdkCall> SdkInterfaceStandIn::Calls() const {
  std::lock_guard lock(state_->state_lock);
  return state_->calls;
}

std::vector<std::string> SdkInterfaceStandIn::Requests() const {
  std::vector<std::string> out;
  std::lock_guard lock(state_->state_lock);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test that
  // also takes the String, Bool and Int variants.
  for (const auto& c : state_->calls)
    if (c.method.rfind("EngineRequestFunction", 0) == 0 || c.method == "ADIsLoad") out.push_back(c.text);
  return out;
}

void SdkInterfaceStandIn::ClearCalls() {
  std::lock_guard lock(state_->state_lock);
  state_->calls.clear();
}

// The recorded calls and the set of failing methods stay as they were. Callbacks already posted
// carry their own text and are not changed either.
void SdkInterfaceStandIn::SetScenario(SdkScenario scenario) {
  std::lock_guard lock(state_->state_lock);
  state_->scenario = std::move(scenario);
}

void SdkInterfaceStandIn::PostCallBack(std::string text, int delay_frames) {
  AfterFrames(delay_frames, [text = std::move(text)] {
    DeliverEngineMessage(std::string(kSdkCallBackObject), std::string(kSdkCallBackMethod), text);
  });
}

void SdkInterfaceStandIn::Install() {
  // A shared_ptr captured by the registered methods would keep State alive after the destructor;
  // the weak one lets them notice the shutdown.
  std::weak_ptr<State> weak = state_;
  JavaClassDef def;
  def.name = std::string(kSdkInterfaceClass);

  // Every method records itself first and fails when the scenario says so.
  auto define = [&](std::string name, std::function<JavaValue(State&, JavaArgs)> body) {
    def.static_methods[name] = [weak, name, body = std::move(body)](JavaArgs args) -> JavaValue {
      auto s = weak.lock();
      if (!s) throw JavaException("java.lang.IllegalStateException", "the SDK layer has shut down");
      {
        std::string text;
        // A single text argument is recorded unchanged, which is why Requests can return the JSON
        // as sent. The arguments "a", null, "b" become a,null,b, and an argument of another type
        // leaves its place empty.
        for (std::size_t i = 0; i < args.size(); ++i) {
          if (i) text += ',';
          if (auto* t = std::get_if<std::string>(&args[i]))
            text += *t;
          else if (std::holds_alternative<std::monostate>(args[i]))
            text += "null";
        }
        // The block ends before the body is called because the bodies take this same mutex, and
        // locking it twice on one thread would deadlock.
        std::lock_guard lock(s->state_lock);
        // Recording comes before the failure test, so a call that is made to fail still shows up
        // in Calls.
        s->calls.push_back({name, std::move(text)});
        if (s->failing.count(name)) throw JavaException("java.lang.RuntimeException", name + " failed (scenario)");
      }
      return body(*s, args);
    };
  };

  // A request: read as the Java side reads it, then the canned callbacks it triggers are sent.
  auto request = [](State& s, JavaArgs args, std::string_view method) {
    // Parsing happens before any callback is chosen, so a malformed request throws and triggers
    // none.
    auto members = ReadSdkRequest(TextArg(args, 0, method));
    // Matches are copied out under the lock and posted after it is released, so the scheduling
    // code never runs with the state locked.
    std::vector<std::pair<std::string, int>> sends;
    std::string function;
    {
      std::lock_guard lock(s.state_lock);
      for (const auto& [k, v] : members)
        if (k == "FunctionName" && v) function = *v;
      for (const auto& cb : s.scenario.callbacks) {
        bool match = true;
        // Every wanted member must appear with an equal value, while extra members of the request
        // are ignored. Wanting FunctionName "Login" matches a request that also carries
        // ModuleName. A null member never equals a wanted text.
        for (const auto& [k, want] : cb.request) {
          bool found = false;
          for (const auto& [mk, mv] : members) found = found || (mk == k && mv == want);
          match = match && found;
        }
        if (match) sends.emplace_back(cb.text, cb.delay_frames);
      }
    }
    for (auto& [text, frames] : sends) PostCallBack(std::move(text), frames);
    return function;
  };
  // Returns a copy made under the lock, so a later SetScenario cannot change the value while the
  // caller uses it.
  auto answer = [](State& s, const std::string& function) -> std::optional<std::variant<std::string, bool, int>> {
    std::lock_guard lock(s.state_lock);
    auto it = s.scenario.answers.find(function);
    if (it == s.scenario.answers.end()) return std::nullopt;
    return it->second;
  };

  define("EngineRequestFunction", [request](State& s, JavaArgs args) -> JavaValue {
    request(s, args, "EngineRequestFunction");
    return {};
  });
  define("EngineRequestFunctionString", [request, answer](State& s, JavaArgs args) -> JavaValue {
    // The inner call runs first: it schedules the callbacks and returns the FunctionName that
    // selects the answer. An absent answer, or one that is not text, gives Java null.
    auto a = answer(s, request(s, args, "EngineRequestFunctionString"));
    if (a && std::holds_alternative<std::string>(*a)) return std::get<std::string>(*a);
    return {};
  });
  define("EngineRequestFunctionBool", [request, answer](State& s, JavaArgs args) -> JavaValue {
    auto a = answer(s, request(s, args, "EngineRequestFunctionBool"));
    // An absent answer or one of another type counts as false.
    return a && std::holds_alternative<bool>(*a) && std::get<bool>(*a);
  });
  define("EngineRequestFunctionInt", [request, answer](State& s, JavaArgs args) -> JavaValue {
    auto a = answer(s, request(s, args, "EngineRequestFunctionInt"));
    // An absent answer or one of another type counts as 0.
    return a && std::holds_alternative<int>(*a) ? std::get<int>(*a) : 0;
  });
  define("ADIsLoad", [request, answer](State& s, JavaArgs args) -> JavaValue {
    // The lookup key is the FunctionName inside the request, not this method's own name.
    auto a = answer(s, request(s, args, "ADIsLoad"));
    return a && std::holds_alternative<bool>(*a) && std::get<bool>(*a);
  });
  define("GetSupportLoginPlatform", [](State& s, JavaArgs) -> JavaValue {
    std::lock_guard lock(s.state_lock);
    // Unset gives Java null, which differs from a scenario that sets an empty text.
    if (!s.scenario.login_platforms) return {};
    return *s.scenario.login_platforms;
  });
  // Builds one membership test for three methods. The pointer to member is resolved at each call,
  // so the test reads whichever scenario is current then.
  auto member_of = [](std::set<std::string, std::less<>> SdkScenario::*set, std::string method) {
    return [set, method](State& s, JavaArgs args) -> JavaValue {
      std::optional<std::string> name = NullableTextArg(args, 0, method);
      std::lock_guard lock(s.state_lock);
      // A null name answers false without a lookup.
      return name.has_value() && (s.scenario.*set).count(*name) > 0;
    };
  };
  define("GetPrePay", member_of(&SdkScenario::prepay, "GetPrePay"));
  define("GetReSendPay", member_of(&SdkScenario::resend_pay, "GetReSendPay"));
  define("IsSDKExist", member_of(&SdkScenario::sdks, "IsSDKExist"));
  define("GetProperties", [](State& s, JavaArgs args) -> JavaValue {
    std::string file = TextArg(args, 0, "GetProperties");
    std::string key = TextArg(args, 1, "GetProperties");
    // Read before the lookup, so leaving out the third argument throws even when the key exists. A
    // null fallback stays null instead of turning into empty text.
    std::optional<std::string> fallback = NullableTextArg(args, 2, "GetProperties");
    std::lock_guard lock(s.state_lock);
    if (auto f = s.scenario.properties.find(file); f != s.scenario.properties.end())
      if (auto k = f->second.find(key); k != f->second.end()) return k->second;
    if (!fallback) return {};
    return *fallback;
  });
  // The definition is moved away here, so every define call must come before this line.
  JavaRuntime::Register(std::move(def));
}

}  // namespace platform
