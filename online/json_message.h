#pragma once
// Typed JSON messages. Every request and reply of the game server is a class; a message travels as
//   {"Content": "<the JSON text of the object>", "MT": "<its simple class name>"}
// with "Content" a JSON string holding the text (JsonUtils's form of the object, enumerations by member
// name: online/message_text.h). Received messages are
// rebuilt by class name and announce themselves: every reply raises the event-bus type event of its own
// class, and replies with a result code (CodeMessageBase) also raise the string event "ErrorCodeMessage".
//
// Only the classes entered in the message registry can be made from a received "MT": a server cannot make
// the client build any other type. Logged texts have credential, token and receipt members masked.
// Main thread only (the send dictionary is shared).

#include <boost/describe/class.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/events/global_event.h"
#include "core/json/json_utils.h"
#include "engine/reflect/ordered_map.h"
#include "engine/reflect/type_info.h"
#include "online/message_text.h"
#include "online/network_events.h"

namespace online {

class MessageClassInterface {
 public:
  virtual ~MessageClassInterface() = default;
  virtual void DispatchMessage() = 0;
};

class CodeMessageBase : public MessageClassInterface {
 public:
  std::int32_t code = 0;  // the server's result code, 0 for success (ErrorCodeDefine)
  std::string e;          // the server's error text
  BOOST_DESCRIBE_CLASS(CodeMessageBase, (), (code, e), (), ())
};

struct KeyValueData {
  std::string key;
  std::string value;
  KeyValueData() = default;
  KeyValueData(std::string k, std::string v) : key(std::move(k)), value(std::move(v)) {}

  // Throws engine::Exception on a repeated key.
  static engine::OrderedMap<std::string, std::string> KeyValueDataList2Dictionary(
      const std::vector<KeyValueData>* list);
  static std::vector<KeyValueData> Dictionary2KeyValueDataList(
      const engine::OrderedMap<std::string, std::string>* dic);
  BOOST_DESCRIBE_CLASS(KeyValueData, (), (key, value), (), ())
};

// The classes that received messages may name.
class MessageRegistry {
 public:
  struct Entry {
    const engine::TypeInfo* type = nullptr;
    // The object rebuilt from the "Content" text; null (logged by the mapper) when it does not map.
    std::function<std::shared_ptr<MessageClassInterface>(std::string_view json)> fromJson;
  };

  template <class T>
  static void Register() {
    static_assert(std::is_base_of_v<MessageClassInterface, T>, "a message class implements MessageClassInterface");
    Entry entry;
    entry.type = &engine::TypeOf<T>();
    entry.fromJson = [](std::string_view json) -> std::shared_ptr<MessageClassInterface> {
      auto made = std::make_shared<T>();
      if (!MessageText::ReadInto(*made, json)) return nullptr;
      return made;
    };
    Entries()[std::string(engine::TypeOf<T>().name)] = std::move(entry);
  }
  static const Entry* Find(std::string_view name);
  static void ClearForTests() { Entries().clear(); }

 private:
  static std::map<std::string, Entry, std::less<>>& Entries();
};

class JsonMessageProcessingController {
 public:
  static constexpr std::string_view ErrorCodeMessage = "ErrorCodeMessage";

  template <class T>
  static void SendMessage(const T& data) {
    SendMessage(std::string(engine::TypeOf<T>().name), MessageText::ToJson(data).value_or(""));
  }
  static void SendMessage(const std::string& mt, const std::string& content);

  static void Init();
  static void MessageReceiveCallBack(InputNetworkMessageEvent& inputEvent);
  // The message of a received event rebuilt from its "Content"; throws when it cannot be.
  static std::shared_ptr<MessageClassInterface> Rebuild(InputNetworkMessageEvent& inputEvent);
  static void ResetForTests();

 private:
  static inline core::JsonObject mesDic;
};

}  // namespace online
