/*
 * Gives the tests plain request structs to send and reply classes that raise themselves as typed
 * global events when dispatched. Boost.Describe lists their members for conversion by name, and
 * RegisterAll makes the replies known to the message registry.
 */
#pragma once
// Message classes for the tests, shaped like the feature Parts' own (which their own issue adds).

#include <boost/describe/class.hpp>

#include "core/events/global_event.h"
#include "online/json_message.h"

namespace testmsg {

struct UserLogout2Server {
  BOOST_DESCRIBE_CLASS(UserLogout2Server, (), (), (), ())
};

struct StoreBuyGoods2Server {
  std::string id;
  std::int32_t number = 0;
  std::string receipt;
  BOOST_DESCRIBE_CLASS(StoreBuyGoods2Server, (), (id, number, receipt), (), ())
};

// The code field comes from the base class here, so only userID is listed.
class UserLogin2Client : public online::CodeMessageBase {
 public:
  std::string userID;
  void DispatchMessage() override { core::GlobalEvent::DispatchTypeEvent(*this); }
  BOOST_DESCRIBE_CLASS(UserLogin2Client, (online::CodeMessageBase), (userID), (), ())
};

class StoreBuyGoods2Client : public online::MessageClassInterface {
 public:
  std::int32_t code = 0;
  std::string id;
  std::string receipt;
  void DispatchMessage() override { core::GlobalEvent::DispatchTypeEvent(*this); }
  BOOST_DESCRIBE_CLASS(StoreBuyGoods2Client, (online::MessageClassInterface), (code, id, receipt), (), ())
};

// Must run before a test expects either reply to be dispatched.
inline void RegisterAll() {
  online::MessageRegistry::Register<UserLogin2Client>();
  online::MessageRegistry::Register<StoreBuyGoods2Client>();
}

}  // namespace testmsg
