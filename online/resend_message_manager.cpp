/*
 * Keeps a queue of messages that are sent again at intervals until the server's reply of the
 * expected type arrives. Add queues an entry, Update resends the queue from the frame loop, and
 * MessageReceiveCallBack removes one entry per matching reply and tells the subscribers. The queue
 * is stored per user after each change and read back at login, so unanswered messages outlive a
 * restart. Nothing is resent until startResend is set.
 */
#include "online/resend_message_manager.h"

#include "core/app/application_manager.h"
#include "core/input/input_manager.h"
#include "engine/base/log.h"
#include "engine/base/time.h"
#include "online/bus_listener.h"

namespace online {

void ResendMessageManager::Init() {
  // The replies are heard on the bus, which the front's Dispose clears: an Init after the front was made
  // again listens again (once), where the frame and login chains kept their handlers.
  bus_listener::Listen<InputNetworkMessageEvent, &ResendMessageManager::MessageReceiveCallBack>();
  if (s_isInit) return;
  s_isInit = true;
  core::ApplicationManager::s_OnApplicationUpdate.Add<&ResendMessageManager::Update>();
  LoginSeam::OnUserLogin.Add<&ResendMessageManager::OnUserLogin>();
}

void ResendMessageManager::ResetForTests() {
  if (s_isInit) {
    core::ApplicationManager::s_OnApplicationUpdate.Remove<&ResendMessageManager::Update>();
    LoginSeam::OnUserLogin.Remove<&ResendMessageManager::OnUserLogin>();
  }
  // Not tied to the flag, because Init listens on the bus at every call, before it looks at the
  // flag.
  bus_listener::Stop<InputNetworkMessageEvent, &ResendMessageManager::MessageReceiveCallBack>();
  s_isInit = false;
  user.reset();
  msgs.clear();
  tempResendTime = 0;
  startResend = false;
  resendTime = 2;
  ReceiveMsgCallBack.Clear();
  ReceiveMsgRequestCallBack.Clear();
  matchers.clear();
}

// A matcher decides which of several entries waiting for the same reply type a reply belongs to.
// Passing an empty one removes it, and the oldest waiting entry is then taken again.
void ResendMessageManager::SetReplyMatcher(const std::string& removeMT, ReplyMatcher matcher) {
  if (matcher)
    matchers.insert_or_assign(removeMT, std::move(matcher));
  else if (auto it = matchers.find(removeMT); it != matchers.end())
    matchers.erase(it);
}

void ResendMessageManager::Add(std::string mt, std::string content, const std::string& removeMT, bool noSend) {
  // The content identifies an entry: adding the same content again updates what it waits for and
  // whether it is sent, while its place in the queue and its mt stay.
  auto it = std::find_if(msgs.begin(), msgs.end(), [&](const ResendMessage& m) { return m.content == content; });
  if (it != msgs.end()) {
    it->removeMT = removeMT;
    it->noSend = noSend;
  } else {
    msgs.push_back(ResendMessage{removeMT, std::move(mt), std::move(content), noSend});
  }
  SaveRecord();
}

void ResendMessageManager::OnUserLogin(const LoginReply& reply) {
  // A failed login leaves the current user and queue as they are.
  if (reply.code != 0) return;
  user = reply.userID;
  LoadRecord();
}

void ResendMessageManager::LoadRecord() {
  if (!user) return;
  // The stored list replaces the queue and is not merged with it, so entries of a previous user do
  // not carry over to the next.
  msgs.clear();
  if (auto stored = GetData<ResendMessage>(*user)) msgs = std::move(*stored);
  engine::Debug::Log("加载重发记录：" + std::to_string(msgs.size()));
}

void ResendMessageManager::SaveRecord() {
  // Before a login there is no user to store under, so the queue then lives in memory only.
  if (!user) return;
  const std::string text = core::JsonUtils::ToJson(msgs).value_or("[]");
  core::RecordManager::SaveRecord(std::string(ResendMsgFile), *user, text);
  engine::Debug::Log("保持重发记录:" + std::to_string(msgs.size()));
}

// With resendTime 2 and frames of 0.5 s, a pass is sent in one frame, the next four count 2 down
// to 0, and the one after sends again. The countdown stands still while the queue is empty or
// resending is off.
void ResendMessageManager::Update() {
  if (msgs.empty() || !startResend) return;
  if (tempResendTime > 0) {
    tempResendTime -= engine::Time::DeltaTime();
    return;
  }
  tempResendTime = resendTime;
  // A copy: a send may run handlers that change the queue.
  const std::vector<ResendMessage> pass = msgs;
  for (const ResendMessage& m : pass)
    if (!m.noSend) JsonMessageProcessingController::SendMessage(m.mt, m.content);
}

// Removes at most one entry per reply, so two equal requests need two replies. The cheap type test
// comes first, so that unrelated messages are not rebuilt.
void ResendMessageManager::MessageReceiveCallBack(InputNetworkMessageEvent& inputEvent) {
  if (msgs.empty()) return;
  auto waiting = [&](const ResendMessage& m) { return m.removeMT == inputEvent.m_MessgaeType; };
  if (std::none_of(msgs.begin(), msgs.end(), waiting)) return;
  std::shared_ptr<MessageClassInterface> reply;
  auto it = msgs.end();
  // With a matcher the reply has to be rebuilt to be compared. If that fails or no entry fits, the
  // queue stays unchanged and the messages go on being resent.
  if (auto matcher = matchers.find(inputEvent.m_MessgaeType); matcher != matchers.end()) {
    if (MessageRegistry::Find(inputEvent.m_MessgaeType) != nullptr) reply = JsonMessageProcessingController::Rebuild(inputEvent);
    if (reply)
      it = std::find_if(msgs.begin(), msgs.end(),
                        [&](const ResendMessage& m) { return waiting(m) && matcher->second(m, *reply); });
    if (it == msgs.end()) {
      engine::Debug::LogWarning("重发无匹配：" + inputEvent.m_MessgaeType);
      return;
    }
  } else {
    it = std::find_if(msgs.begin(), msgs.end(), waiting);
  }
  engine::Debug::Log("移除重发：" + it->removeMT);
  // Copied because erase invalidates the iterator and the subscribers still need the entry.
  // Removing and saving come before the events, so a handler that calls Add works on the updated
  // queue.
  const ResendMessage removed = *it;
  msgs.erase(it);
  SaveRecord();
  if (ReceiveMsgCallBack.Empty() && ReceiveMsgRequestCallBack.Empty()) return;
  // Without a matcher the reply is rebuilt only now, when someone listens. For an unregistered
  // type it stays null and the events are raised all the same, so handlers must expect a null
  // reply.
  if (!reply) {
    if (MessageRegistry::Find(inputEvent.m_MessgaeType) == nullptr) {
      engine::Debug::LogError("No MessgaeType :" + inputEvent.m_MessgaeType);
    } else {
      reply = JsonMessageProcessingController::Rebuild(inputEvent);
    }
  }
  ReceiveMsgCallBack.Raise(reply);
  ReceiveMsgRequestCallBack.Raise(reply, removed);
}

}  // namespace online
