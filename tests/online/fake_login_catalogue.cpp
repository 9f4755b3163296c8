/*
 * Builds the JSON replies that a test's handler gives to the fake server, from the decoded request
 * and a script struct of the test's choosing. The Answer functions match on the request's type,
 * read its fields through ContentOf where the reply depends on them, and wrap the result with
 * TypedReply. They keep no state between calls, so the same request and script give the same
 * reply.
 */
#include "fake_login_catalogue.h"

#include <boost/json/array.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

namespace fakeserver {

namespace json = boost::json;

// The content is serialized twice, so it travels as a string inside the outer object: {"code":0}
// becomes "Content":"{\"code\":0}". ContentOf undoes this on the request side.
std::string TypedReply(std::string_view mt, const json::object& content) {
  json::object o;
  o["Content"] = json::serialize(content);
  o["MT"] = mt;
  return json::serialize(o);
}

// A missing, non-string, unparsable or non-object Content gives an empty object instead of an
// exception, so callers must test for a key before calling at().
json::object ContentOf(const Request& r) {
  const auto* c = r.object.if_contains("Content");
  if (c == nullptr || !c->is_string()) return {};
  boost::system::error_code ec;
  json::value v = json::parse(c->get_string(), ec);
  if (ec || !v.is_object()) return {};
  return v.get_object();
}

std::vector<Request> RequestsOf(const FakeGameServer& server, std::string_view mt) {
  std::vector<Request> out;
  for (auto& r : server.Requests())
    if (r.mt == mt) out.push_back(r);
  return out;
}

namespace {
json::object User(const LoginScript& s, const json::object& request) {
  json::object u;
  u["userID"] = s.userID;
  u["nickName"] = "Nick";
  u["portrait"] = "";
  u["loginType"] = request.contains("loginType") ? request.at("loginType") : json::value("Tourist");
  // A key set in the script wins; otherwise the request's value is copied with its JSON type, and
  // with neither the reply carries "".
  u["typeKey"] = s.typeKey.empty() && request.contains("typeKey") ? request.at("typeKey") : json::value(s.typeKey);
  // This is 2^53 + 1; a client that reads it through a double gets 9007199254740992.
  u["playTime"] = std::int64_t{9007199254740993};
  u["totalLoginDays"] = 3;
  return u;
}
}  // namespace

std::optional<Replies> AnswerLogin(const Request& r, const LoginScript& s) {
  if (r.mt == "UserLogout2Server") {
    if (!s.answerLogout) return Replies{};
    return Replies{TypedReply("UserLogout2Client", {})};
  }
  if (r.mt != "UserLogin2Server") return std::nullopt;
  // An empty list still counts as an answer, so a chained handler stops here, whereas nullopt lets
  // it try the next function.
  if (!s.answer) return Replies{};
  const json::object request = ContentOf(r);
  // A reloginState that is absent or not a boolean, such as the string "true", counts as a first
  // login and gets s.code.
  const bool relogin = request.contains("reloginState") && request.at("reloginState").is_bool() &&
                       request.at("reloginState").get_bool();
  json::object c;
  c["code"] = relogin ? s.reloginCode : s.code;
  c["e"] = "";
  c["user"] = User(s, request);
  c["newPlayerState"] = false;
  if (s.echoRelogin) c["reloginState"] = relogin;
  c["supportCompressMsg"] = false;
  return Replies{TypedReply("UserLogin2Client", c)};
}

std::optional<Replies> AnswerBinding(const Request& r, const BindScript& s) {
  if (r.mt == "RequsetAreadyBindPlatform2Server") {
    json::array list;
    for (const auto& p : s.bound) list.emplace_back(p);
    json::object c;
    c["areadyBindPlatforms"] = list;
    return Replies{TypedReply("RequsetAreadyBindPlatform2Client", c)};
  }
  if (r.mt == "AccountMergeInfo2Server") {
    json::object c;
    c["code"] = s.mergeCode;
    c["e"] = "";
    c["alreadyExistAccount"] = s.alreadyExist;
    if (s.alreadyExist) {
      json::object u;
      u["userID"] = s.existingUser;
      u["nickName"] = "Other";
      // Each ContentOf call returns a temporary, so the value must be copied within this
      // statement; a reference kept from at() would dangle.
      u["loginType"] = ContentOf(r).contains("loginType") ? ContentOf(r).at("loginType") : json::value("Tourist");
      c["mergeAccount"] = u;
    }
    return Replies{TypedReply("AccountMergeInfo2Client", c)};
  }
  if (r.mt == "ConfirmMergeExistAccount2Server") {
    json::object c;
    c["code"] = s.confirmCode;
    c["e"] = "";
    c["loginType"] = s.confirmPlatform;
    return Replies{TypedReply("ConfirmMergeExistAccount2Client", c)};
  }
  return std::nullopt;
}

std::optional<Replies> AnswerRealName(const Request& r, const RealNameScript& s) {
  if (r.mt != "RequestRealNameState2Server") return std::nullopt;
  json::object c;
  c["code"] = 0;
  c["allPlayTime"] = s.allPlayTime;
  c["onlineTime"] = s.onlineTime;
  c["canPlay"] = s.canPlay;
  c["adult"] = s.adult;
  c["night"] = s.night;
  c["realNameStatus"] = s.status;
  return Replies{TypedReply("RequestRealNameState2Client", c)};
}

namespace {
// Rewards(2) gives coin0 with 10 and coin1 with 20; zero or a negative count gives an empty array.
json::array Rewards(int n) {
  json::array a;
  for (int i = 0; i < n; ++i) {
    json::object g;
    g["rewardType"] = "Coin";
    g["key"] = "coin" + std::to_string(i);
    g["number"] = 10 * (i + 1);
    g["reason"] = "gift";
    a.push_back(g);
  }
  return a;
}
}  // namespace

std::optional<Replies> AnswerServices(const Request& r, const ServicesScript& s) {
  if (r.mt == "RemeedCodeUse2Server") {
    json::object c;
    c["code"] = s.redeemCode;
    c["e"] = s.redeemCode == 0 ? "" : "bad code";
    // A failed code still sends the key, with an empty array.
    c["rewardDatas"] = s.redeemCode == 0 ? Rewards(2) : json::array{};
    return Replies{TypedReply("RemeedCodeUse2Client", c)};
  }
  if (r.mt == "SendSMSData2Server") {
    json::object c;
    c["code"] = s.smsCode;
    c["e"] = "";
    // This reply type doesn't follow the request's name, so it can't be derived by swapping the
    // suffix.
    return Replies{TypedReply("ReplySendSMS2Client", c)};
  }
  if (r.mt == "AnnouncementConfirm2Server" || r.mt == "ClientReport2Server") return Replies{};
  return std::nullopt;
}

std::string AnnouncementPush(std::string_view id, std::string_view title, int rewards) {
  json::object c;
  c["id"] = id;
  c["titleName"] = title;
  // The '&' is also the frame terminator, so this text must go through Push, which escapes it;
  // PushRaw would cut the frame here.
  c["content"] = "text & more";
  c["rewardDatas"] = Rewards(rewards);
  c["useTag"] = "tag1";
  return TypedReply("AnnouncementContent2Client", c);
}

}  // namespace fakeserver
