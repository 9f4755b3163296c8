/*
 * Keeps a session's attributes in a flat list searched from the front, and passes packet counts
 * and connection times to its statistics. SessionAttributes does no locking itself; the Session
 * methods take the lock around each call to it. The statistics calls bypass that lock and depend
 * only on the on/off switch.
 */
#include "peernet/session.h"

#include <algorithm>

#include "peernet/net_clock.h"

namespace peernet {

// The pointer aims into the vector, so a later Set or Remove can leave it dangling; use it only
// while the lock is held.
const engine::Value* SessionAttributes::Find(std::string_view key) const {
  for (const auto& [k, v] : entries_)
    if (k == key) return &v;
  return nullptr;
}

void SessionAttributes::Set(std::string_view key, engine::Value value) {
  // Overwriting in place keeps keys unique and in position: setting a, b, then a again still lists
  // a, b.
  for (auto& [k, v] : entries_) {
    if (k == key) {
      v = std::move(value);
      return;
    }
  }
  entries_.emplace_back(std::string(key), std::move(value));
}

bool SessionAttributes::Remove(std::string_view key) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == key; });
  if (it == entries_.end()) return false;
  entries_.erase(it);
  return true;
}

std::vector<std::string> SessionAttributes::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(entries_.size());
  for (const auto& e : entries_) keys.push_back(e.first);
  return keys;
}

engine::Value Session::GetAttribute(std::string_view key) const {
  std::lock_guard lock(attributes_lock_);
  const engine::Value* v = attributes_.Find(key);
  // The value is copied out before the lock is released. A stored empty value reads like a missing
  // key; ContainsAttributeKey tells them apart.
  return v ? *v : engine::Value{};
}

void Session::SetAttribute(std::string_view key, engine::Value value) {
  std::lock_guard lock(attributes_lock_);
  attributes_.Set(key, std::move(value));
}

void Session::RemoveAttribute(std::string_view key) {
  std::lock_guard lock(attributes_lock_);
  // Removing an absent key changes nothing, and the result is dropped.
  attributes_.Remove(key);
}

bool Session::ContainsAttributeKey(std::string_view key) const {
  std::lock_guard lock(attributes_lock_);
  return attributes_.Contains(key);
}

std::vector<std::string> Session::GetAttributeKeys() const {
  std::lock_guard lock(attributes_lock_);
  return attributes_.Keys();
}

void Session::SetConnectTimeInStatistic() { SetConnectTimeInStatistic(NetClock::LocalNowTicks()); }
void Session::SetConnectTimeInStatistic(std::int64_t localTicks) {
  // A time passed while statistics are off is discarded, and switching them on later does not
  // restore it.
  if (UseStatistics()) statistics_->ConnectTime.store(localTicks);
}
void Session::SetDisconnectTimeInStatistic() { SetDisconnectTimeInStatistic(NetClock::LocalNowTicks()); }
void Session::SetDisconnectTimeInStatistic(std::int64_t localTicks) {
  if (UseStatistics()) statistics_->DisconnectTime.store(localTicks);
}

void Session::StatisticReceivePackets(std::uint8_t property, std::int64_t byteSize) {
  if (UseStatistics()) statistics_->CountReceive(property, byteSize);
}

void Session::StatisticSendPackets(std::uint8_t property, std::int64_t byteSize) {
  if (UseStatistics()) statistics_->CountSend(property, byteSize);
}

}  // namespace peernet
