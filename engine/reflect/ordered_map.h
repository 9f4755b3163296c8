#pragma once
// OrderedMap: the dictionary of the system. It iterates in insertion order, which is what the game's
// dictionaries are read back in (declaration order of tables, the order services were added, ...).
//
// Model: the entries live in a linked list in insertion order; a hash index maps each key (by reference
// into its list node, so keys are stored once) to its node. Lookup is O(1) on average, erase is O(1) and
// keeps the order of the rest, and references to entries stay valid until that entry is erased.
// Assigning to an existing key keeps its place; erasing and inserting it again moves it to the end.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <list>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace engine {

template <class K, class V, class Hash = std::hash<K>, class KeyEqual = std::equal_to<K>>
class OrderedMap {
 public:
  using key_type = K;
  using mapped_type = V;
  using value_type = std::pair<const K, V>;
  using size_type = std::size_t;
  using iterator = typename std::list<value_type>::iterator;
  using const_iterator = typename std::list<value_type>::const_iterator;

  OrderedMap() = default;
  OrderedMap(std::initializer_list<value_type> entries) {
    for (const auto& e : entries) insert(e);
  }
  OrderedMap(const OrderedMap& other) : entries_(other.entries_) { Reindex(); }
  OrderedMap& operator=(const OrderedMap& other) {
    if (this != &other) {
      OrderedMap copy(other);
      swap(copy);
    }
    return *this;
  }
  // Moving a list keeps its nodes, so the index of the moved-from map stays valid for the new one.
  OrderedMap(OrderedMap&& other) noexcept = default;
  OrderedMap& operator=(OrderedMap&& other) noexcept = default;

  void swap(OrderedMap& other) noexcept {
    entries_.swap(other.entries_);
    index_.swap(other.index_);
  }

  size_type size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  const_iterator cbegin() const { return entries_.cbegin(); }
  const_iterator cend() const { return entries_.cend(); }

  iterator find(const K& key) {
    auto it = index_.find(KeyRef{&key});
    return it == index_.end() ? entries_.end() : it->second;
  }
  const_iterator find(const K& key) const {
    auto it = index_.find(KeyRef{&key});
    return it == index_.end() ? entries_.end() : const_iterator(it->second);
  }
  bool contains(const K& key) const { return index_.count(KeyRef{&key}) != 0; }
  size_type count(const K& key) const { return contains(key) ? 1 : 0; }

  V& at(const K& key) {
    auto it = find(key);
    if (it == end()) throw std::out_of_range("OrderedMap::at: no such key");
    return it->second;
  }
  const V& at(const K& key) const {
    auto it = find(key);
    if (it == end()) throw std::out_of_range("OrderedMap::at: no such key");
    return it->second;
  }

  // The value under `key`, default-constructed and appended when the key is new.
  V& operator[](const K& key) { return try_emplace(key).first->second; }

  // Adds the entry when the key is new; an existing entry is left as it is.
  std::pair<iterator, bool> insert(const value_type& entry) { return try_emplace(entry.first, entry.second); }
  std::pair<iterator, bool> insert(value_type&& entry) {
    return try_emplace(entry.first, std::move(entry.second));
  }

  template <class... Args>
  std::pair<iterator, bool> try_emplace(const K& key, Args&&... args) {
    if (auto it = index_.find(KeyRef{&key}); it != index_.end()) return {it->second, false};
    entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                          std::forward_as_tuple(std::forward<Args>(args)...));
    return {Index(std::prev(entries_.end())), true};
  }
  template <class... Args>
  std::pair<iterator, bool> emplace(const K& key, Args&&... args) {
    return try_emplace(key, std::forward<Args>(args)...);
  }

  // Adds the entry, or replaces the value of an existing key in its place.
  template <class M>
  std::pair<iterator, bool> insert_or_assign(const K& key, M&& value) {
    auto [it, added] = try_emplace(key, std::forward<M>(value));
    if (!added) it->second = std::forward<M>(value);
    return {it, added};
  }

  iterator erase(const_iterator pos) {
    index_.erase(KeyRef{&pos->first});
    return entries_.erase(pos);
  }
  iterator erase(iterator pos) { return erase(const_iterator(pos)); }
  size_type erase(const K& key) {
    auto it = index_.find(KeyRef{&key});
    if (it == index_.end()) return 0;
    auto node = it->second;
    index_.erase(it);
    entries_.erase(node);
    return 1;
  }

  void clear() {
    index_.clear();
    entries_.clear();
  }

  // Equal when they hold the same entries in the same order.
  friend bool operator==(const OrderedMap& a, const OrderedMap& b) { return a.entries_ == b.entries_; }

 private:
  // A key seen through a pointer: into a list node for stored keys, to the argument for lookups.
  struct KeyRef {
    const K* key;
  };
  struct RefHash {
    std::size_t operator()(const KeyRef& k) const { return Hash{}(*k.key); }
  };
  struct RefEqual {
    bool operator()(const KeyRef& a, const KeyRef& b) const { return KeyEqual{}(*a.key, *b.key); }
  };

  iterator Index(iterator node) {
    try {
      index_.emplace(KeyRef{&node->first}, node);
    } catch (...) {
      entries_.erase(node);
      throw;
    }
    return node;
  }
  void Reindex() {
    index_.clear();
    index_.reserve(entries_.size());
    for (auto it = entries_.begin(); it != entries_.end(); ++it) index_.emplace(KeyRef{&it->first}, it);
  }

  std::list<value_type> entries_;
  std::unordered_map<KeyRef, iterator, RefHash, RefEqual> index_;
};

}  // namespace engine
