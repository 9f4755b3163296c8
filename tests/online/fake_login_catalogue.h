#pragma once
// The fake game server's answers to the login, binding, real-name and service requests. Each Answer*
// returns the replies for a request of its own kind (possibly none: the request is only recorded), or
// nothing for a request it does not know, so that a test's Handler composes them:
//
//   server.SetHandler([=](const Request& r) {
//     if (auto a = AnswerLogin(r, login)) return *a;
//     return AnswerBinding(r, bind).value_or(Replies{});
//   });

#include <boost/json/object.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fake_game_server.h"

namespace fakeserver {

using Replies = std::vector<std::string>;

// A typed reply: {"Content": "<content as JSON text>", "MT": mt}.
std::string TypedReply(std::string_view mt, const boost::json::object& content);
// The request's "Content" read back as an object (empty when it is none).
boost::json::object ContentOf(const Request& r);
// The requests of one type, in arrival order.
std::vector<Request> RequestsOf(const FakeGameServer& server, std::string_view mt);

struct LoginScript {
  int code = 0;               // the code of a first login's reply
  int reloginCode = 0;        // the code of a relogin's reply
  bool answer = true;         // false: logins stay unanswered
  bool echoRelogin = true;    // false: the reply omits "reloginState"
  std::string userID = "u1";
  std::string typeKey;        // the user's key in the reply ("": the request's)
  bool answerLogout = true;
};
// UserLogin2Server and UserLogout2Server.
std::optional<Replies> AnswerLogin(const Request& r, const LoginScript& s);

struct BindScript {
  std::vector<std::string> bound = {"Tourist"};  // answer of the bound-platform request
  int mergeCode = 0;
  bool alreadyExist = false;
  std::string existingUser = "u2";
  int confirmCode = 0;
  std::string confirmPlatform = "WeiXin";  // the platform the confirmation reports bound
};
// RequsetAreadyBindPlatform2Server, AccountMergeInfo2Server, ConfirmMergeExistAccount2Server.
std::optional<Replies> AnswerBinding(const Request& r, const BindScript& s);

struct RealNameScript {
  bool canPlay = true;
  bool adult = true;
  bool night = false;
  std::string status = "IsRealName";
  int onlineTime = 30;
  std::int64_t allPlayTime = 9007199254740993;  // beyond a double's exact range
};
std::optional<Replies> AnswerRealName(const Request& r, const RealNameScript& s);

struct ServicesScript {
  int redeemCode = 0;
  int smsCode = 0;
};
// RemeedCodeUse2Server, SendSMSData2Server; AnnouncementConfirm2Server and ClientReport2Server are only
// recorded.
std::optional<Replies> AnswerServices(const Request& r, const ServicesScript& s);

// An announcement push.
std::string AnnouncementPush(std::string_view id, std::string_view title, int rewards);

}  // namespace fakeserver
