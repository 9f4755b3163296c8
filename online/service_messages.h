/*
 * Plain data types for messages in both directions, each described to Boost.Describe so that
 * generic code can walk its fields. The 2Server types are bare structs, while the 2Client types
 * derive from a message base and raise themselves as global events in DispatchMessage. A field
 * left out of the describe list is invisible to that generic code, so a new field has to be added
 * in both places.
 */
#pragma once
// The messages of announcements, redeem codes, SMS and analytics reports, and the reward line they share.

#include <boost/describe/class.hpp>

#include <string>
#include <vector>

#include "core/events/global_event.h"
#include "online/json_message.h"

namespace online {

// A default-built line has the number 0 and empty texts.
struct GameRewardData {
  std::string rewardType;  // kind of reward
  std::string key;         // item key within the kind
  int number = 0;
  std::string reason;
  BOOST_DESCRIBE_CLASS(GameRewardData, (), (rewardType, key, number, reason), (), ())
};

class AnnouncementContent2Client : public MessageClassInterface {
 public:
  std::string id;
  std::string titleName;
  std::string content;
  std::vector<GameRewardData> rewardDatas;
  std::string useTag;
  // Each message class overrides this itself because the type of *this is then the concrete class;
  // a shared version in the base would pass the base type.
  void DispatchMessage() override { core::GlobalEvent::DispatchTypeEvent(*this); }
  BOOST_DESCRIBE_CLASS(AnnouncementContent2Client, (MessageClassInterface), (id, titleName, content, rewardDatas, useTag),
                       (), ())
};

// Repeats the id and useTag fields of AnnouncementContent2Client; the reward lines are not part of
// the confirmation.
struct AnnouncementConfirm2Server {
  std::string id;
  std::string useTag;
  BOOST_DESCRIBE_CLASS(AnnouncementConfirm2Server, (), (id, useTag), (), ())
};

struct RemeedCodeUse2Server {
  std::string code;  // the redeem code as the player typed it
  BOOST_DESCRIBE_CLASS(RemeedCodeUse2Server, (), (code), (), ())
};

class RemeedCodeUse2Client : public CodeMessageBase {
 public:
  std::vector<GameRewardData> rewardDatas;
  void DispatchMessage() override { core::GlobalEvent::DispatchTypeEvent(*this); }
  // Naming the base here lets a walk that includes inherited members reach the fields of
  // CodeMessageBase.
  BOOST_DESCRIBE_CLASS(RemeedCodeUse2Client, (CodeMessageBase), (rewardDatas), (), ())
};

struct SendSMSData2Server {
  std::string internationalTelephoneCode;  // country calling code without '+'
  std::string phoneNumber;
  std::string templateID;
  std::vector<std::string> parameters;  // template parameters in order

  // Declaring the constructor below removes the implicit default one, which code that creates an
  // empty object and then fills it needs.
  SendSMSData2Server() = default;
  // In templateID(std::move(templateID)) the outer name is the member and the inner one the
  // parameter, which hides it.
  SendSMSData2Server(std::string code, std::string phone, std::string templateID, std::vector<std::string> parameters)
      : internationalTelephoneCode(std::move(code)),
        phoneNumber(std::move(phone)),
        templateID(std::move(templateID)),
        parameters(std::move(parameters)) {}
  BOOST_DESCRIBE_CLASS(SendSMSData2Server, (), (internationalTelephoneCode, phoneNumber, templateID, parameters), (), ())
};

// Adds no fields of its own, so its content is what CodeMessageBase holds.
class ReplySendSMS2Client : public CodeMessageBase {
 public:
  void DispatchMessage() override { core::GlobalEvent::DispatchTypeEvent(*this); }
  BOOST_DESCRIBE_CLASS(ReplySendSMS2Client, (CodeMessageBase), (), (), ())
};

struct ClientReport2Server {
  std::string eventName;
  // A vector keeps the pairs in the order they were added and does not merge equal keys.
  std::vector<KeyValueData> datas;
  BOOST_DESCRIBE_CLASS(ClientReport2Server, (), (eventName, datas), (), ())
};

}  // namespace online
