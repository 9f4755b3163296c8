#pragma once
// AnnouncementController: announcements pushed by the server go to the game through
// OnAnnouncementMessage (dropped when nobody listens); the game may keep them in the cache and confirms
// each one. Static; main thread only.

#include <string>
#include <vector>

#include "engine/base/multicast.h"
#include "online/service_messages.h"

namespace online {

class AnnouncementController {
 public:
  static inline engine::Multicast<const AnnouncementContent2Client&> OnAnnouncementMessage;

  static void Init();
  static std::vector<AnnouncementContent2Client>& GetMessageCache() { return messageCache; }
  static void AddCache(const AnnouncementContent2Client& message) { messageCache.push_back(message); }
  static void ClearCache() { messageCache.clear(); }
  static void ConfirmMessage(const std::string& id, const std::string& useTag);
  static void ResetForTests();

 private:
  static void OnAnnouncement(const AnnouncementContent2Client& message, core::EventArgs args);

  static inline std::vector<AnnouncementContent2Client> messageCache;
  static inline bool s_isInit = false;
};
}  // namespace online
