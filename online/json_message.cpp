/*
 * Carries typed messages between their classes and the wire dictionary. Sending wraps the object's
 * JSON text as "Content" in one shared dictionary and hands it to NetworkManager; receiving goes
 * from the bus event through the registry, which maps a class name to a factory, to a rebuilt
 * object that dispatches itself. Registration has to come before a message of that class arrives,
 * since an unknown name is logged and dropped.
 */
#include "online/json_message.h"

#include "core/input/input_manager.h"
#include "engine/base/log.h"
#include "online/bus_listener.h"
#include "online/log_mask.h"
#include "online/message_json.h"
#include "online/network_manager.h"

namespace online {

// A null list gives an empty dictionary. try_emplace leaves an existing entry alone and reports
// false, so keys a, b, a throw at the third item.
engine::OrderedMap<std::string, std::string> KeyValueData::KeyValueDataList2Dictionary(
    const std::vector<KeyValueData>* list) {
  engine::OrderedMap<std::string, std::string> out;
  if (list == nullptr) return out;
  for (const KeyValueData& kv : *list) {
    if (!out.try_emplace(kv.key, kv.value).second)
      throw engine::Exception("An item with the same key has already been added. Key: ->" + kv.key + "<-");
  }
  return out;
}

std::vector<KeyValueData> KeyValueData::Dictionary2KeyValueDataList(
    const engine::OrderedMap<std::string, std::string>* dic) {
  std::vector<KeyValueData> out;
  if (dic == nullptr) return out;
  for (const auto& [k, v] : *dic) out.emplace_back(k, v);
  return out;
}

std::map<std::string, MessageRegistry::Entry, std::less<>>& MessageRegistry::Entries() {
  // Built on first use, so classes can register during static initialization whatever the order of
  // the source files.
  static std::map<std::string, Entry, std::less<>> entries;
  return entries;
}

const MessageRegistry::Entry* MessageRegistry::Find(std::string_view name) {
  auto& entries = Entries();
  auto it = entries.find(name);
  // The pointer refers into the map: later registrations leave it valid, but clearing the registry
  // does not.
  return it == entries.end() ? nullptr : &it->second;
}

void JsonMessageProcessingController::SendMessage(const std::string& mt, const std::string& content) {
  // The dictionary is shared by all sends, so a member left from an earlier message would
  // otherwise go out with this one.
  mesDic.clear();
  engine::Debug::Log("SendMessage : MT:" + mt + " msg :" + MaskSecrets(content));
  mesDic.insert_or_assign("Content", engine::Value(content));
  NetworkManager::SendMessage(mt, mesDic);
}

void JsonMessageProcessingController::Init() {
  // Once per bus: a second listener would deliver every message twice, and after the front was made again
  // the old one is gone.
  bus_listener::Listen<InputNetworkMessageEvent, &JsonMessageProcessingController::MessageReceiveCallBack>();
}

void JsonMessageProcessingController::ResetForTests() {
  bus_listener::Stop<InputNetworkMessageEvent, &JsonMessageProcessingController::MessageReceiveCallBack>();
  mesDic.clear();
}

// Returns null only for an unregistered name; missing or unmappable Content throws instead.
std::shared_ptr<MessageClassInterface> JsonMessageProcessingController::Rebuild(InputNetworkMessageEvent& inputEvent) {
  const MessageRegistry::Entry* entry = MessageRegistry::Find(inputEvent.m_MessgaeType);
  if (entry == nullptr) return nullptr;
  auto content = message_json::MemberText(inputEvent.Data(), "Content");
  if (!content) throw engine::Exception("the message ->" + inputEvent.m_MessgaeType + "<- has no Content");
  auto made = entry->fromJson(*content);
  if (!made) throw engine::Exception("the Content of ->" + inputEvent.m_MessgaeType + "<- does not map onto its class");
  return made;
}

void JsonMessageProcessingController::MessageReceiveCallBack(InputNetworkMessageEvent& inputEvent) {
  if (inputEvent.m_MessgaeType == "HB") return;
  if (engine::Debug::Enabled()) {
    std::string body;
    // The text is only for the log, so a failure to write it leaves the body empty and the message
    // is still handled.
    try {
      body = message_json::Write(inputEvent.Data());
    } catch (const std::exception&) {
    }
    engine::Debug::Log("MessageReceiveCallBack;{\"m_MessgaeType\":\"" + inputEvent.m_MessgaeType +
                       "\",\"m_data\":" + MaskSecrets(body) + "}");
  }
  // Checked before Rebuild, whose null result would be dereferenced below.
  if (MessageRegistry::Find(inputEvent.m_MessgaeType) == nullptr) {
    engine::Debug::LogError("No MessgaeType :" + inputEvent.m_MessgaeType);
    return;
  }
  std::shared_ptr<MessageClassInterface> message = Rebuild(inputEvent);
  message->DispatchMessage();
  // Listeners of the class's own event run first; the string event then passes on the same object.
  if (dynamic_cast<CodeMessageBase*>(message.get()) != nullptr)
    core::GlobalEvent::DispatchEvent(std::string(ErrorCodeMessage), engine::Value(message));
}

}  // namespace online
