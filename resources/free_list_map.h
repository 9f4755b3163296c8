#pragma once
// FreeListMap: a dictionary that iterates in slot order, where a new entry takes the slot freed last (or a new
// slot at the end when none is free). Which recycled instance the pool hands out next follows this order:
// after a, b, c were added and a was removed, a new d takes a's slot and comes first.

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>
#include "engine/base/text.h"

namespace res {

using engine::TextHash;

template <class K, class V, class Hash = std::hash<K>, class Eq = std::equal_to<>>
class FreeListMap {
 public:
  using Entry = std::pair<K, V>;

  std::size_t size() const { return index_.size(); }
  bool empty() const { return index_.empty(); }

  template <class Key>
  V* Find(const Key& key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &slots_[it->second].entry->second;
  }
  template <class Key>
  bool Contains(const Key& key) const {
    return index_.find(key) != index_.end();
  }

  // Adds or replaces; a new key takes the slot freed last.
  V& Set(K key, V value) {
    if (auto it = index_.find(key); it != index_.end()) return slots_[it->second].entry->second = std::move(value);
    std::size_t slot;
    if (free_.empty()) {
      slot = slots_.size();
      slots_.emplace_back();
    } else {
      slot = free_.back();
      free_.pop_back();
    }
    slots_[slot].entry.emplace(key, std::move(value));
    index_.emplace(std::move(key), slot);
    return slots_[slot].entry->second;
  }

  template <class Key>
  bool Erase(const Key& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    std::size_t slot = it->second;
    index_.erase(it);
    slots_[slot].entry.reset();
    free_.push_back(slot);
    return true;
  }

  // Removes the entry and hands its value over; empty when the key is absent.
  template <class Key>
  std::optional<V> Take(const Key& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return std::nullopt;
    std::size_t slot = it->second;
    index_.erase(it);
    std::optional<V> value(std::move(slots_[slot].entry->second));
    slots_[slot].entry.reset();
    free_.push_back(slot);
    return value;
  }

  // The first entry in slot order, or null.
  Entry* First() {
    for (auto& s : slots_)
      if (s.entry) return &*s.entry;
    return nullptr;
  }

  // Calls fn(key, value) in slot order. fn must not add or remove entries.
  template <class Fn>
  void ForEach(Fn&& fn) {
    for (auto& s : slots_)
      if (s.entry) fn(s.entry->first, s.entry->second);
  }
  std::vector<K> Keys() const {
    std::vector<K> out;
    for (const auto& s : slots_)
      if (s.entry) out.push_back(s.entry->first);
    return out;
  }

  void Clear() {
    slots_.clear();
    free_.clear();
    index_.clear();
  }

 private:
  struct Slot {
    std::optional<Entry> entry;
  };
  std::vector<Slot> slots_;
  std::vector<std::size_t> free_;  // freed slots; the last one is reused first
  std::unordered_map<K, std::size_t, Hash, Eq> index_;
};

}  // namespace res
