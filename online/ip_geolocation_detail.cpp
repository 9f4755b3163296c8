/*
 * Turns the replies of several geolocation services into one IPGeolocationDetail.
 * ReadGeolocationReply parses and checks the reply, MembersOf supplies the member names for its
 * form, and MemberText reads each value as text. All checks that throw come before the first
 * write, so a refused reply leaves the detail as it was.
 */
#include "online/ip_geolocation_detail.h"

#include <boost/json.hpp>

#include "engine/base/log.h"

namespace online {

namespace json = boost::json;

// The address family is told by its separator. Text with neither separator, like an empty or
// missing one, changes nothing.
void IPGeolocationDetail::SetIP(const std::optional<std::string>& ip) {
  if (!ip || ip->empty()) return;
  if (ip->find('.') != std::string::npos) {
    ipv4 = ip;
  } else if (ip->find(':') != std::string::npos) {
    ipv6 = ip;
  }
}

namespace {

// The text form of a member's value; none when missing or null.
std::optional<std::string> MemberText(const json::object& object, std::string_view name) {
  const json::value* v = object.if_contains(name);
  if (v == nullptr || v->is_null()) return std::nullopt;
  // Strings are returned directly because serialize would put quotes around them.
  if (v->is_string()) return std::string(v->get_string());
  if (v->is_bool()) return std::string(v->get_bool() ? "True" : "False");
  return json::serialize(*v);  // numbers as written by the reader; arrays and objects as JSON
}

struct Members {
  std::string_view ip, city, country, code;
};

Members MembersOf(GeolocationReplyForm form) {
  switch (form) {
    case GeolocationReplyForm::StatusJson: return {"query", "city", "country", "countryCode"};
    case GeolocationReplyForm::FreeSelf: return {"ipAddress", "city", "countryName", "countryCode"};
    // NestedIp shares these names, but they are looked up in the inner object.
    case GeolocationReplyForm::Geoip:
    case GeolocationReplyForm::NestedIp: break;
  }
  return {"ip", "city", "country", "country_code"};
}

}  // namespace

void ReadGeolocationReply(GeolocationReplyForm form, std::string_view address, std::string_view reply,
                          IPGeolocationDetail& detail) {
  // Checked before parsing, so an oversized reply costs no parse.
  if (reply.size() > kMaxGeolocationReplyBytes) {
    throw engine::Exception("reply of " + std::to_string(reply.size()) + " bytes is longer than allowed");
  }
  json::parse_options options;
  options.max_depth = 16;
  json::value root;
  try {
    root = json::parse(reply, {}, options);
  } catch (const std::exception& e) {
    throw engine::Exception(std::string("reply is not JSON: ") + e.what());
  }
  if (!root.is_object()) throw engine::Exception("reply is not a JSON object");
  const json::object* object = &root.get_object();
  if (form == GeolocationReplyForm::StatusJson) {
    // The status only, not the reply: the reply carries the device's public address.
    std::optional<std::string> status = MemberText(*object, "status");
    // A missing status is an empty optional, which also differs from "success" and is refused.
    if (status != "success") {
      throw engine::Exception(std::string(address) + " GetHttpResult status not success:" + status.value_or(""));
    }
  }
  if (form == GeolocationReplyForm::NestedIp) {
    const json::value* nested = object->if_contains("ip");
    if (nested == nullptr || !nested->is_object()) throw engine::Exception("reply has no object under \"ip\"");
    // From here the reads below work on the inner object, which root still owns.
    object = &nested->get_object();
  }
  const Members m = MembersOf(form);
  // SetIP keeps the old address when the reply has none, whereas the three assignments below
  // overwrite with none.
  detail.SetIP(MemberText(*object, m.ip));
  detail.city = MemberText(*object, m.city);
  detail.country = MemberText(*object, m.country);
  detail.country_code = MemberText(*object, m.code);
}

}  // namespace online
