#pragma once
// Players: a session that has logged in. PlayerManager is the one registry of the process, shared by
// every server and client in it; one lock guards both of its maps, so log threads may take the list of
// players while the main thread logs peers in and out.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "peernet/session.h"

namespace peernet {

class Player {
 public:
  explicit Player(SessionPtr session) : session_(std::move(session)) {}

  const SessionPtr& session() const { return session_; }
  std::string playerID;

  // One object per class, filed under the object's own class (also when handed over through a pointer
  // to a base), replacing an older one of that class; null is ignored.
  template <class T>
  void AddData(std::shared_ptr<T> data) {
    if (!data) return;
    if constexpr (std::is_polymorphic_v<T>) {
      const std::type_index type(typeid(*data));
      // Kept as a pointer to the whole object, so that GetData of its class casts from the right address.
      void* whole = dynamic_cast<void*>(data.get());
      playerDataDic_[type] = std::shared_ptr<void>(std::move(data), whole);
    } else {
      playerDataDic_[std::type_index(typeid(T))] = std::move(data);
    }
  }
  template <class T>
  std::shared_ptr<T> GetData() const {
    auto it = playerDataDic_.find(std::type_index(typeid(T)));
    return it == playerDataDic_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }

 private:
  SessionPtr session_;
  std::map<std::type_index, std::shared_ptr<void>> playerDataDic_;
};

using PlayerPtr = std::shared_ptr<Player>;

class PlayerManager {
 public:
  static void AddPlayer(const PlayerPtr& player);
  static void RemovePlayer(const PlayerPtr& player);
  static bool IsLogin(const SessionPtr& session);
  static bool IsLogin(const std::string& playerID);
  static PlayerPtr GetPlayer(const SessionPtr& session);
  static PlayerPtr GetPlayer(const std::string& playerID);
  // The players at the moment of the call.
  static std::vector<PlayerPtr> GetAllPlayers();
  // Forgets every player (tests).
  static void Clear();
};

}  // namespace peernet
