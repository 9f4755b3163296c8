/*
 * Keeps two linked maps in one process-wide registry: session address to player ID, and player ID
 * to player. A lookup by session passes through both, so adding and removing change them together
 * under one lock. Players are handed out as shared pointers, so a caller can go on using one after
 * the lock is released or the player is removed.
 */
#include "peernet/player.h"

namespace peernet {
namespace {

struct Registry {
  std::mutex lock;  // guards both maps
  std::map<const Session*, std::string> connect2PlayerIDs;
  std::map<std::string, PlayerPtr, std::less<>> players;
};

Registry& State() {
  static Registry registry;
  return registry;
}

}  // namespace

void PlayerManager::AddPlayer(const PlayerPtr& player) {
  if (!player) return;
  auto& r = State();
  std::lock_guard lock(r.lock);
  // playerID must be set before this call and stay the same while registered, because RemovePlayer
  // searches with its current value.
  r.connect2PlayerIDs[player->session().get()] = player->playerID;
  r.players[player->playerID] = player;
}

void PlayerManager::RemovePlayer(const PlayerPtr& player) {
  if (!player) return;
  auto& r = State();
  std::lock_guard lock(r.lock);
  r.connect2PlayerIDs.erase(player->session().get());
  // Compares the pointer as well as the ID: if a second Player has since been added under the same
  // ID, removing the first leaves the second registered.
  if (auto it = r.players.find(player->playerID); it != r.players.end() && it->second == player) r.players.erase(it);
}

bool PlayerManager::IsLogin(const SessionPtr& session) {
  auto& r = State();
  std::lock_guard lock(r.lock);
  return session && r.connect2PlayerIDs.contains(session.get());
}

bool PlayerManager::IsLogin(const std::string& playerID) {
  auto& r = State();
  std::lock_guard lock(r.lock);
  return r.players.contains(playerID);
}

PlayerPtr PlayerManager::GetPlayer(const SessionPtr& session) {
  if (!session) return nullptr;
  auto& r = State();
  std::lock_guard lock(r.lock);
  auto id = r.connect2PlayerIDs.find(session.get());
  if (id == r.connect2PlayerIDs.end()) return nullptr;
  auto it = r.players.find(id->second);
  return it == r.players.end() ? nullptr : it->second;
}

PlayerPtr PlayerManager::GetPlayer(const std::string& playerID) {
  auto& r = State();
  std::lock_guard lock(r.lock);
  auto it = r.players.find(playerID);
  return it == r.players.end() ? nullptr : it->second;
}

std::vector<PlayerPtr> PlayerManager::GetAllPlayers() {
  auto& r = State();
  std::lock_guard lock(r.lock);
  std::vector<PlayerPtr> out;
  out.reserve(r.players.size());
  for (const auto& [id, player] : r.players) out.push_back(player);
  return out;
}

void PlayerManager::Clear() {
  auto& r = State();
  std::lock_guard lock(r.lock);
  r.connect2PlayerIDs.clear();
  r.players.clear();
}

}  // namespace peernet
