#pragma once
// IPGeolocationDetail: the device's public address and country as one geolocation service answered them,
// and the readers of the services' JSON replies.
//
// A reply is outside input: it is read with a bound on its size and depth, members are taken as the text of
// their value (numbers and booleans as their text), and a missing member or a JSON null stays absent.

#include <optional>
#include <string>
#include <string_view>

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>

namespace online {

struct IPGeolocationDetail {
  std::optional<std::string> formURI;  // the service that answered
  float useTime = 0;                   // seconds from sending the request to handling its reply (unscaled)
  std::optional<std::string> ipv4;
  std::optional<std::string> ipv6;
  std::optional<std::string> country;
  std::optional<std::string> country_code;
  std::optional<std::string> city;

  // Empty changes nothing; a text with '.' is an IPv4 address (an IPv4-mapped IPv6 text too), else one with
  // ':' is IPv6.
  void SetIP(const std::optional<std::string>& ip);
};
BOOST_DESCRIBE_STRUCT(IPGeolocationDetail, (), (formURI, useTime, ipv4, ipv6, country, country_code, city))

// The reply forms the services answer in; each names the members it reads.
enum class GeolocationReplyForm {
  Geoip,       // "/geoip": "ip", "city", "country", "country_code"
  StatusJson,  // "/json": "query", "city", "country", "countryCode"; "status" must be "success"
  NestedIp,    // "/me.json": "ip", "city", "country", "country_code" inside the object under "ip"
  FreeSelf,    // "/v2/free/self": "ipAddress", "city", "countryName", "countryCode"
};
BOOST_DESCRIBE_ENUM(GeolocationReplyForm, Geoip, StatusJson, NestedIp, FreeSelf)

// The largest reply read; a longer one fails to parse.
inline constexpr std::size_t kMaxGeolocationReplyBytes = 64 * 1024;

// Fills `detail` from a reply of that form. Throws engine::Exception with the reason when the reply is not a
// JSON object, lacks the nesting of its form or fails its check (`address` names the service in the text).
void ReadGeolocationReply(GeolocationReplyForm form, std::string_view address, std::string_view reply,
                          IPGeolocationDetail& detail);

}  // namespace online
