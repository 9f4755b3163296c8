#include "online/ip_geolocation_manager.h"

#include "engine/base/log.h"
#include "engine/base/time.h"
#include "engine/net/http.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace online {

IPGeolocationSettings IPGeolocationManager::DefaultSettings() {
  // The hosts are deployment data: a build sets them (Settings()) to the services it has agreed to use.
  IPGeolocationSettings s;
  s.services = {
      {"", GeolocationReplyForm::Geoip},      {"", GeolocationReplyForm::StatusJson},
      {"", GeolocationReplyForm::NestedIp},   {"", GeolocationReplyForm::Geoip},
      {"", GeolocationReplyForm::FreeSelf},
  };
  return s;
}

IPGeolocationSettings& IPGeolocationManager::Settings() {
  static IPGeolocationSettings settings = DefaultSettings();
  return settings;
}

void IPGeolocationManager::GetIPGeolocation(IPGeolocationCallBack callBack) {
  engine::SceneObject& object = engine::SceneObject::Create(c_ObjectName);
  object.MarkSurviveSceneLoads();
  auto& manager = object.AddComponent<IPGeolocationManager>();
  manager.OnIPGeolocationCallBack = std::move(callBack);
  manager.Run();
}

void IPGeolocationManager::Run() {
  isCallResult = false;
  errorCallBackCount = 0;
  maxRequest = 0;
  settings_ = Settings();
  if (settings_.services.empty()) {
    // Nothing to ask: the caller still gets its one answer.
    maxRequest = 0;
    if (OnIPGeolocationCallBack) OnIPGeolocationCallBack(std::nullopt);
    Owner().GetWorld().Destroy(Owner());
    return;
  }
  // Every download is counted before any starts, so one that fails at once cannot end the request early.
  maxRequest = static_cast<int>(settings_.services.size());
  running_ = maxRequest;
  for (const IPGeolocationService& service : settings_.services) StartRoutine(Download(service));
}

engine::Routine IPGeolocationManager::Download(IPGeolocationService service) {
  HttpResult outcome;
  outcome.uri = service.address;
  outcome.startRequestTime = static_cast<float>(engine::Time::RealtimeSinceStartup());
  if (service.address.empty()) {
    outcome.error = "the service address is empty";
  } else {
    engine::HttpRequestDesc desc;
    desc.url = service.address;
    desc.timeoutSeconds = settings_.timeoutSeconds;
    desc.maxResponseBytes = kMaxGeolocationReplyBytes + 1;
    desc.caFile = settings_.caFile;
    engine::HttpRequest request = engine::Http::Send(std::move(desc));
    co_await engine::WaitUntil{[&request] {
      engine::Http::Poll();
      return request.isDone();
    }};
    outcome.error = request.error();
    if (outcome.error.empty()) outcome.result = request.text();
  }
  Handle(service, outcome);
  DownloadEnded();
}

void IPGeolocationManager::Handle(const IPGeolocationService& service, const HttpResult& outcome) {
  if (!outcome.error.empty()) {
    engine::Debug::LogError(outcome.uri + " GetHttpResult error:" + outcome.error);
    CountFailure();
    return;
  }
  IPGeolocationDetail detail;
  detail.formURI = outcome.uri;
  detail.useTime = static_cast<float>(engine::Time::RealtimeSinceStartup()) - outcome.startRequestTime;
  try {
    ReadGeolocationReply(service.form, outcome.uri, outcome.result, detail);
  } catch (const std::exception& e) {
    // The reply itself stays out of the log: it carries the device's public address.
    engine::Debug::LogError(outcome.uri + "GetHttpResult 解析失败:" + "(" + std::to_string(outcome.result.size()) +
                            " bytes)\n" + engine::ExceptionText(e));
    CountFailure();
    return;
  }
  engine::Debug::Log(outcome.uri + " 返回信息:[" + std::to_string(detail.useTime) + "]\n res:(" +
                     std::to_string(outcome.result.size()) + " bytes)");
  Answer(detail);
}

void IPGeolocationManager::CountFailure() {
  if (isCallResult) return;
  ++errorCallBackCount;
  if (errorCallBackCount >= maxRequest) {
    isCallResult = true;  // answered: with none
    if (OnIPGeolocationCallBack) OnIPGeolocationCallBack(std::nullopt);
  }
}

void IPGeolocationManager::Answer(const IPGeolocationDetail& detail) {
  if (isCallResult) return;
  isCallResult = true;
  if (OnIPGeolocationCallBack) OnIPGeolocationCallBack(detail);
}

void IPGeolocationManager::DownloadEnded() {
  // Once every download has ended the request has nothing left to do, whatever its answer was.
  if (--running_ == 0) Owner().GetWorld().Destroy(Owner());
}

}  // namespace online
