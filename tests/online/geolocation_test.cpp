/*
 * Checks how geolocation replies are read and how a request over several services settles on one
 * answer. The first tests hand reply texts straight to ReadGeolocationReply and SetIP. The later
 * ones call GetIPGeolocation against a loopback server whose slow handlers wait on flags, so a
 * test decides which service answers last. RunUntil drives a request forward, and the request is
 * over once its scene object can no longer be found. The settings are shared by all requests, so
 * the fixture saves and restores them.
 */
#include "online/ip_geolocation_manager.h"

#include <atomic>

#include "core/json/json_utils.h"
#include "engine/scene/scene_object.h"
#include "prepare_fixture.h"

namespace {

using online::GeolocationReplyForm;
using online::IPGeolocationDetail;
using online::IPGeolocationManager;
using namespace std::chrono_literals;

struct ReplyCase {
  const char* name;
  GeolocationReplyForm form;
  const char* reply;
  bool parses;
  // An empty optional means the field must stay unset after reading; the three are not looked at
  // when parses is false.
  std::optional<std::string> ipv4, country_code, city;
};

class GeolocationReplies : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(GeolocationReplies, ReadAsTheirFormSays) {
  const ReplyCase& c = GetParam();
  IPGeolocationDetail d;
  // A reply that does not fit its form must throw; what it may have left in the detail is not
  // checked.
  if (!c.parses) {
    EXPECT_THROW(online::ReadGeolocationReply(c.form, "svc", c.reply, d), std::exception);
    return;
  }
  online::ReadGeolocationReply(c.form, "svc", c.reply, d);
  EXPECT_EQ(d.ipv4, c.ipv4);
  EXPECT_EQ(d.country_code, c.country_code);
  EXPECT_EQ(d.city, c.city);
}

// The form decides where fields are looked up: the flat reply that Geoip accepts fails as
// NestedIp, and StatusJson refuses a reply whose status is missing or not "success" even if the
// address is there. Values that are not text are turned into text, 42 into "42" and true into
// "True", while null counts as missing. The case names become test names, so they must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Forms, GeolocationReplies,
    ::testing::Values(
        ReplyCase{"geoip", GeolocationReplyForm::Geoip,
                  R"({"ip":"1.2.3.4","city":"Paris","country":"France","country_code":"FR"})", true, "1.2.3.4", "FR",
                  "Paris"},
        ReplyCase{"geoip_null_and_missing", GeolocationReplyForm::Geoip, R"({"ip":"1.2.3.4","city":null})", true,
                  "1.2.3.4", std::nullopt, std::nullopt},
        ReplyCase{"number_as_text", GeolocationReplyForm::Geoip, R"({"ip":"1.2.3.4","city":42,"country_code":true})",
                  true, "1.2.3.4", "True", "42"},
        ReplyCase{"status_success", GeolocationReplyForm::StatusJson,
                  R"({"status":"success","query":"5.6.7.8","countryCode":"CN","city":"Beijing"})", true, "5.6.7.8",
                  "CN", "Beijing"},
        ReplyCase{"status_fail", GeolocationReplyForm::StatusJson,
                  R"({"status":"fail","query":"5.6.7.8","countryCode":"CN"})", false, {}, {}, {}},
        ReplyCase{"status_missing", GeolocationReplyForm::StatusJson, R"({"query":"5.6.7.8"})", false, {}, {}, {}},
        ReplyCase{"nested", GeolocationReplyForm::NestedIp,
                  R"({"ip":{"ip":"9.9.9.9","country_code":"DE","city":"Berlin"}})", true, "9.9.9.9", "DE", "Berlin"},
        ReplyCase{"nested_flat", GeolocationReplyForm::NestedIp, R"({"ip":"9.9.9.9","country_code":"DE"})", false, {},
                  {}, {}},
        ReplyCase{"free_self", GeolocationReplyForm::FreeSelf,
                  R"({"ipAddress":"8.8.4.4","countryCode":"US","countryName":"USA","city":"X"})", true, "8.8.4.4", "US",
                  "X"},
        ReplyCase{"array", GeolocationReplyForm::Geoip, R"([1,2])", false, {}, {}, {}},
        ReplyCase{"not_json", GeolocationReplyForm::Geoip, "<html>", false, {}, {}, {}},
        ReplyCase{"too_deep", GeolocationReplyForm::Geoip,
                  R"({"a":[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]})", false, {}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GeolocationDetail, SetIPSortsAddressesByTheirForm) {
  struct Case {
    std::optional<std::string> ip;
    std::optional<std::string> v4, v6;
  };
  // An IPv4 address mapped into IPv6 is filed under ipv4 with its text unchanged. Empty, absent
  // and unreadable input sets neither field and does not throw.
  for (const Case& c : {Case{"1.2.3.4", "1.2.3.4", {}}, Case{"::1", {}, "::1"},
                        Case{"::ffff:1.2.3.4", "::ffff:1.2.3.4", {}}, Case{"", {}, {}}, Case{std::nullopt, {}, {}},
                        Case{"nonsense", {}, {}}}) {
    IPGeolocationDetail d;
    d.SetIP(c.ip);
    EXPECT_EQ(d.ipv4, c.v4) << c.ip.value_or("(none)");
    EXPECT_EQ(d.ipv6, c.v6) << c.ip.value_or("(none)");
  }
}

TEST(GeolocationDetail, ALongReplyIsRefused) {
  IPGeolocationDetail d;
  // The padding alone is as long as the limit, so the whole reply is over it although it is valid
  // JSON.
  std::string reply = R"({"ip":"1.2.3.4","pad":")" + std::string(online::kMaxGeolocationReplyBytes, 'x') + "\"}";
  EXPECT_THROW(online::ReadGeolocationReply(GeolocationReplyForm::Geoip, "svc", reply, d), std::exception);
}

// Five services on loopback: each path answers as the test scripts it.
class GeolocationRequest : public preparetest::WorldTest {
 protected:
  GeolocationRequest() {
    saved_ = IPGeolocationManager::Settings();
    server->Get("/ok/geoip", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"ip":"1.2.3.4","country":"France","country_code":"FR","city":"Paris"})", "application/json");
    });
    // Holds its reply until the test sets releaseLate_. Handlers run on the server's threads,
    // hence the atomic flags.
    server->Get("/late/geoip", [this](const httplib::Request&, httplib::Response& res) {
      while (!releaseLate_) std::this_thread::sleep_for(1ms);
      res.set_content(R"({"ip":"4.4.4.4","country_code":"JP"})", "application/json");
    });
    server->Get("/bad/json", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"status":"fail"})", "application/json");
    });
    server->Get("/missing/geoip", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    server->Get("/stall/geoip", [this](const httplib::Request&, httplib::Response& res) {
      // Sleeps for at least 3 seconds in all, well past the 0.2 second time-out of the test that
      // uses it; stopping_ cuts the wait short at teardown.
      for (int i = 0; i < 3000 && !stopping_; ++i) std::this_thread::sleep_for(1ms);
      res.set_content("{}", "application/json");
    });
    base_ = server.Start();
  }
  ~GeolocationRequest() override {
    // Both flags go up before the server stops, because the late handler loops without a limit and
    // could not return otherwise.
    releaseLate_ = true;
    stopping_ = true;
    server.Stop();  // its handlers use the members below
    IPGeolocationManager::Settings() = saved_;
  }
  online::IPGeolocationService Svc(const std::string& path, GeolocationReplyForm form = GeolocationReplyForm::Geoip) {
    return {base_ + path, form};
  }
  void Request() {
    IPGeolocationManager::GetIPGeolocation([this](const std::optional<IPGeolocationDetail>& d) {
      ++answers_;
      answer_ = d;
    });
  }

  preparetest::HttpServer server{"http"};
  std::string base_;
  std::atomic<bool> releaseLate_{false}, stopping_{false};
  int answers_ = 0;
  std::optional<IPGeolocationDetail> answer_;
  online::IPGeolocationSettings saved_;
};

TEST_F(GeolocationRequest, FourFailAndTheFifthAnswersLast) {
  // Two services answer 404, one sends a failed status, one has an empty address, and the last is
  // held back until released.
  IPGeolocationManager::Settings().services = {Svc("/missing/geoip"), Svc("/bad/json", GeolocationReplyForm::StatusJson),
                                               Svc("/missing/geoip"), {"", GeolocationReplyForm::Geoip},
                                               Svc("/late/geoip")};
  Request();
  ASSERT_TRUE(RunUntil([&] { return log.CountStartingWith(base_ + "/missing/geoip GetHttpResult error:") == 2; }));
  // Both 404 failures are in by now, yet the caller has heard nothing, since a service is still
  // pending.
  EXPECT_EQ(answers_, 0);
  releaseLate_ = true;
  ASSERT_TRUE(RunUntil([&] { return answers_ > 0; }));
  ASSERT_TRUE(answer_.has_value());
  EXPECT_EQ(answer_->country_code, "JP");
  EXPECT_EQ(answer_->formURI, base_ + "/late/geoip");
  EXPECT_GT(answer_->useTime, 0.0f);
  EXPECT_TRUE(log.Contains(base_ + "/bad/jsonGetHttpResult 解析失败:"));
  // The device's public address is never in the log.
  EXPECT_FALSE(log.Contains("4.4.4.4"));
  ASSERT_TRUE(RunUntil([&] { return engine::SceneObject::Find(IPGeolocationManager::c_ObjectName) == nullptr; }));
  // Checked only after the request's object is gone, when no further callback could be on its way.
  EXPECT_EQ(answers_, 1);
}

TEST_F(GeolocationRequest, OnlyTheFirstParsedReplyReachesTheCaller) {
  IPGeolocationManager::Settings().services = {Svc("/ok/geoip"), Svc("/late/geoip")};
  Request();
  ASSERT_TRUE(RunUntil([&] { return answers_ > 0; }));
  EXPECT_EQ(answer_->country_code, "FR");
  EXPECT_EQ(answer_->ipv4, "1.2.3.4");
  // The second service is let go only after the first has answered. Its "JP" reply must neither
  // call back again nor overwrite the "FR" answer.
  releaseLate_ = true;
  ASSERT_TRUE(RunUntil([&] { return engine::SceneObject::Find(IPGeolocationManager::c_ObjectName) == nullptr; }));
  EXPECT_EQ(answers_, 1);
  EXPECT_EQ(answer_->country_code, "FR");
}

TEST_F(GeolocationRequest, AllFailingGivesExactlyOneNone) {
  IPGeolocationManager::Settings().services = {Svc("/missing/geoip"), Svc("/bad/json", GeolocationReplyForm::StatusJson)};
  Request();
  ASSERT_TRUE(RunUntil([&] { return engine::SceneObject::Find(IPGeolocationManager::c_ObjectName) == nullptr; }));
  // Waiting for the object to vanish first, and not for the first answer, lets this catch a second
  // callback as well as a missing one.
  EXPECT_EQ(answers_, 1);
  EXPECT_FALSE(answer_.has_value());
}

TEST_F(GeolocationRequest, AServiceThatStallsEndsAtTheTimeOut) {
  IPGeolocationManager::Settings().services = {Svc("/stall/geoip")};
  IPGeolocationManager::Settings().timeoutSeconds = 0.2;
  Request();
  // The stalled service has not replied yet when this ends, so the empty answer comes from the
  // time-out.
  ASSERT_TRUE(RunUntil([&] { return answers_ > 0; }));
  EXPECT_FALSE(answer_.has_value());
}

TEST_F(GeolocationRequest, NoServicesStillAnswersOnce) {
  IPGeolocationManager::Settings().services.clear();
  Request();
  // There is no RunUntil before this: with nothing to ask, the callback runs inside
  // GetIPGeolocation itself.
  EXPECT_EQ(answers_, 1);
  EXPECT_FALSE(answer_.has_value());
}

TEST_F(GeolocationRequest, HttpsServicesAreCheckedAgainstTheConfiguredAuthorities) {
  // Declared before the authority and the server, so the directory with their certificate files is
  // destroyed last.
  testing_support::TempDir dir;
  testing_support::TestCertificateAuthority ca(dir.Path());
  preparetest::HttpsServer tls("https", ca.CertFile().c_str(), ca.KeyFile().c_str());
  tls->Get("/geoip", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"ip":"1.2.3.4","country_code":"FR"})", "application/json");
  });
  const std::string base = tls.Start();
  IPGeolocationManager::Settings().services = {{base + "/geoip", GeolocationReplyForm::Geoip}};

  // Without the test CA the server is not trusted: a failure, not an answer.
  Request();
  ASSERT_TRUE(RunUntil([&] { return answers_ == 1; }));
  EXPECT_FALSE(answer_.has_value());

  // Only the authority file changes between the two requests, so the second one's success is due
  // to it. answers_ keeps counting across both, hence the wait for 2.
  IPGeolocationManager::Settings().caFile = ca.CaFile();
  Request();
  ASSERT_TRUE(RunUntil([&] { return answers_ == 2; }));
  ASSERT_TRUE(answer_.has_value());
  EXPECT_EQ(answer_->country_code, "FR");
  // The answer as the panel shows it.
  std::string json = core::JsonUtils::ToJson(*answer_).value_or("");
  EXPECT_NE(json.find("\"country_code\":\"FR\""), std::string::npos) << json;
}

}  // namespace
