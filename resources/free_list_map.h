#pragma once
// FreeListMap: a dictionary that iterates in slot order, where a new entry takes the slot freed last (or a new
// slot at the end when none is free). Which recycled instance the pool hands out next follows this order:
// after a, b, c were added and a was removed, a new d takes a's slot and comes first.
//
// The pool fetches and recycles through these maps many times a frame, so they cost no allocation once warm:
// the index is an open-addressed table of slot numbers (linear probing, no tombstones) that keeps its cells
// when entries come and go, and each slot keeps its key's hash. A caller that looks one key up in several maps
// with the same hash function hashes it once (HashOf) and passes the hash along.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/text.h"

namespace res {

using engine::TextHash;

template <class K, class V, class Hash = std::hash<K>, class Eq = std::equal_to<>>
class FreeListMap {
 public:
  using Entry = std::pair<K, V>;

  FreeListMap() = default;
  FreeListMap(const FreeListMap&) = default;
  FreeListMap& operator=(const FreeListMap&) = default;
  FreeListMap(FreeListMap&& other) noexcept
      : slots_(std::move(other.slots_)),
        free_(std::move(other.free_)),
        cells_(std::move(other.cells_)),
        count_(std::exchange(other.count_, 0)) {
    other.Clear();
  }
  FreeListMap& operator=(FreeListMap&& other) noexcept {
    if (this != &other) {
      slots_ = std::move(other.slots_);
      free_ = std::move(other.free_);
      cells_ = std::move(other.cells_);
      count_ = std::exchange(other.count_, 0);
      other.Clear();
    }
    return *this;
  }

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }

  // The hash `key` is filed under, for the calls below that take one.
  template <class Key>
  static std::size_t HashOf(const Key& key) {
    return Hash{}(key);
  }

  template <class Key>
  V* Find(const Key& key) {
    return Find(key, HashOf(key));
  }
  template <class Key>
  V* Find(const Key& key, std::size_t hash) {
    const std::size_t cell = CellOf(key, hash);
    return cell == kNoCell ? nullptr : &slots_[cells_[cell] - 1].entry->second;
  }
  template <class Key>
  bool Contains(const Key& key) const {
    return CellOf(key, HashOf(key)) != kNoCell;
  }

  // Adds or replaces; a new key takes the slot freed last.
  V& Set(K key, V value) {
    const std::size_t hash = HashOf(key);
    return Set(std::move(key), std::move(value), hash);
  }
  V& Set(K key, V value, std::size_t hash) {
    if (const std::size_t cell = CellOf(key, hash); cell != kNoCell)
      return slots_[cells_[cell] - 1].entry->second = std::move(value);
    if ((count_ + 1) * 2 > cells_.size()) Grow();
    std::size_t slot;
    if (free_.empty()) {
      slot = slots_.size();
      slots_.emplace_back();
    } else {
      slot = free_.back();
      free_.pop_back();
    }
    slots_[slot].entry.emplace(std::move(key), std::move(value));
    slots_[slot].hash = hash;
    Place(slot);
    ++count_;
    return slots_[slot].entry->second;
  }

  template <class Key>
  bool Erase(const Key& key) {
    return Erase(key, HashOf(key));
  }
  template <class Key>
  bool Erase(const Key& key, std::size_t hash) {
    const std::size_t cell = CellOf(key, hash);
    if (cell == kNoCell) return false;
    FreeSlot(cell);
    return true;
  }

  // Removes the entry and hands its value over; empty when the key is absent.
  template <class Key>
  std::optional<V> Take(const Key& key) {
    return Take(key, HashOf(key));
  }
  template <class Key>
  std::optional<V> Take(const Key& key, std::size_t hash) {
    const std::size_t cell = CellOf(key, hash);
    if (cell == kNoCell) return std::nullopt;
    std::optional<V> value(std::move(slots_[cells_[cell] - 1].entry->second));
    FreeSlot(cell);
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

  // Empties the map; its storage stays for the next entries.
  void Clear() {
    slots_.clear();
    free_.clear();
    std::fill(cells_.begin(), cells_.end(), 0u);
    count_ = 0;
  }

 private:
  struct Slot {
    std::optional<Entry> entry;
    std::size_t hash = 0;
  };
  static constexpr std::size_t kNoCell = ~std::size_t{0};

  // Spreads the hash over the cells (std::hash of an integer is the integer itself).
  std::size_t Home(std::size_t hash) const {
    std::uint64_t h = hash;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return static_cast<std::size_t>(h) & (cells_.size() - 1);
  }

  template <class Key>
  std::size_t CellOf(const Key& key, std::size_t hash) const {
    if (cells_.empty()) return kNoCell;
    const std::size_t mask = cells_.size() - 1;
    for (std::size_t c = Home(hash);; c = (c + 1) & mask) {
      const std::uint32_t at = cells_[c];
      if (at == 0) return kNoCell;
      const Slot& s = slots_[at - 1];
      if (s.hash == hash && Eq{}(s.entry->first, key)) return c;
    }
  }

  void Place(std::size_t slot) {
    const std::size_t mask = cells_.size() - 1;
    std::size_t c = Home(slots_[slot].hash);
    while (cells_[c] != 0) c = (c + 1) & mask;
    cells_[c] = static_cast<std::uint32_t>(slot + 1);
  }

  // Keeps at most half of the cells in use, so probes stay short.
  void Grow() {
    cells_.assign(cells_.empty() ? 8 : cells_.size() * 2, 0u);
    for (std::size_t slot = 0; slot < slots_.size(); ++slot)
      if (slots_[slot].entry) Place(slot);
  }

  // Frees the entry in `cell`, then closes the gap: later entries of the probe run that could live in the
  // emptied cell move back into it, so every entry stays reachable from its home cell without tombstones.
  void FreeSlot(std::size_t cell) {
    const std::size_t slot = cells_[cell] - 1;
    slots_[slot].entry.reset();
    free_.push_back(slot);
    --count_;
    const std::size_t mask = cells_.size() - 1;
    std::size_t gap = cell;
    for (std::size_t c = (gap + 1) & mask; cells_[c] != 0; c = (c + 1) & mask) {
      const std::size_t home = Home(slots_[cells_[c] - 1].hash);
      // The entry at c may move to the gap unless its home lies cyclically in (gap, c].
      const bool stays = gap < c ? (home > gap && home <= c) : (home > gap || home <= c);
      if (!stays) {
        cells_[gap] = cells_[c];
        gap = c;
      }
    }
    cells_[gap] = 0;
  }

  std::vector<Slot> slots_;
  std::vector<std::size_t> free_;       // freed slots; the last one is reused first
  std::vector<std::uint32_t> cells_;    // slot + 1 of each entry, 0 for an empty cell; a power of two long
  std::size_t count_ = 0;
};

}  // namespace res
