#pragma once
// IPGeolocationManager: finds the device's public address and country by asking several geolocation services
// at once. The first reply that parses answers the caller, once; when every service has failed (an error, a
// reply that does not parse, or no answer within the time-out) the caller gets none, once.
//
// Each request is its own scene object "[IPGeolocationManager]", kept across scene loads, whose component runs
// the downloads as frame-stepped routines; it is destroyed once every download has ended.
//
// The services' addresses, their time-out and the certificate authorities for https are settings
// (Settings()). The replies carry the device's public address, so they are never logged.
//
// Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <boost/describe/class.hpp>

#include "engine/scene/component.h"
#include "engine/scene/routine.h"
#include "online/ip_geolocation_detail.h"

namespace online {

struct IPGeolocationService {
  std::string address;  // scheme, host and path; an empty address fails at once
  GeolocationReplyForm form = GeolocationReplyForm::Geoip;
};

struct IPGeolocationSettings {
  // Asked in this order, all at once.
  std::vector<IPGeolocationService> services;
  double timeoutSeconds = 10;  // per download
  std::string caFile;          // PEM file of the authorities https services must chain to; empty: the system's
};

using IPGeolocationCallBack = std::function<void(const std::optional<IPGeolocationDetail>&)>;

class IPGeolocationManager : public engine::Component {
 public:
  static constexpr const char* c_ObjectName = "[IPGeolocationManager]";

  static IPGeolocationSettings& Settings();
  // The settings a new process starts with.
  static IPGeolocationSettings DefaultSettings();

  // Starts a request; `callBack` is answered once, on a later frame.
  static void GetIPGeolocation(IPGeolocationCallBack callBack);

  IPGeolocationCallBack OnIPGeolocationCallBack;
  bool isCallResult = false;
  int errorCallBackCount = 0;
  int maxRequest = 0;

  BOOST_DESCRIBE_CLASS(IPGeolocationManager, (engine::Component), (isCallResult, errorCallBackCount, maxRequest), (),
                       ())

  struct HttpResult {
    std::string uri;
    std::string error;
    std::string result;
    float startRequestTime = 0;
  };

 private:
  void Run();
  engine::Routine Download(IPGeolocationService service);
  void Handle(const IPGeolocationService& service, const HttpResult& outcome);
  void CountFailure();
  void Answer(const IPGeolocationDetail& detail);
  void DownloadEnded();

  IPGeolocationSettings settings_;  // fixed for the request when it starts
  int running_ = 0;
};

}  // namespace online
