/*
 * Relays announcement messages from the global type events to the game's subscribers, and sends
 * the game's confirmations back as JSON messages. Init must run first, since it is what subscribes
 * the handler.
 */
#include "online/announcement_controller.h"

#include "online/type_handler.h"

namespace online {

void AnnouncementController::Init() {
  if (s_isInit) return;
  s_isInit = true;
  core::GlobalEvent::AddTypeEvent(TypeHandler<AnnouncementContent2Client, &AnnouncementController::OnAnnouncement>());
}

void AnnouncementController::OnAnnouncement(const AnnouncementContent2Client& message, core::EventArgs) {
  if (OnAnnouncementMessage) OnAnnouncementMessage.Raise(message);
}

void AnnouncementController::ConfirmMessage(const std::string& id, const std::string& useTag) {
  JsonMessageProcessingController::SendMessage(AnnouncementConfirm2Server{id, useTag});
}

void AnnouncementController::ResetForTests() {
  // Unsubscribes only what Init subscribed, so the next Init adds the handler once.
  if (s_isInit)
    core::GlobalEvent::RemoveTypeEvent(
        TypeHandler<AnnouncementContent2Client, &AnnouncementController::OnAnnouncement>());
  s_isInit = false;
  messageCache.clear();
  OnAnnouncementMessage.Clear();
}

}  // namespace online
