#pragma once
// RowStore: the rows of a table by text id, for tables that are filled once with many rows and then read.
//
// Rows live in chunks that never move, so a row's address holds while the row is in the store, and through
// moves of the store too; the place of a removed row is reused by a later one. Ids sit in an open-addressed
// index of (hash, entry) pairs with linear probing, so a lookup is one hash and a short probe, and filling a
// store allocates once per chunk rather than once per row. Destroying the store frees a few chunks instead of
// walking a list of nodes.

#include <cstddef>
#include <functional>
#include <memory>  // std::allocator, std::construct_at, std::destroy_n
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace core {

template <class Row>
class RowStore {
 public:
  RowStore() = default;
  RowStore(RowStore&& other) noexcept { *this = std::move(other); }
  RowStore& operator=(RowStore&& other) noexcept {
    if (this != &other) {
      chunks_ = std::move(other.chunks_);
      free_ = std::move(other.free_);
      slots_ = std::move(other.slots_);
      count_ = std::exchange(other.count_, 0);
      other.Clear();
    }
    return *this;
  }
  RowStore(const RowStore&) = delete;
  RowStore& operator=(const RowStore&) = delete;

  std::size_t Size() const { return count_; }

  // Room for `rows` more rows without another chunk or a larger index.
  void Reserve(std::size_t rows) {
    const std::size_t room = free_.size() + (chunks_.empty() ? 0 : chunks_.back().Room());
    if (room < rows) chunks_.emplace_back(rows - free_.size());  // the last chunk's unbuilt tail is left unused
    Grow(count_ + rows);
  }

  Row* Find(std::string_view id) { return const_cast<Row*>(std::as_const(*this).Find(id)); }
  const Row* Find(std::string_view id) const {
    if (count_ == 0) return nullptr;
    const std::size_t hash = Hash(id);
    for (std::size_t i = hash & Mask(); slots_[i].entry; i = (i + 1) & Mask()) {
      if (slots_[i].hash == hash && slots_[i].entry->id == id) return &slots_[i].entry->row;
    }
    return nullptr;
  }

  // The row stored under `id`, and whether it is new (then it is a default Row).
  std::pair<Row*, bool> TryEmplace(std::string_view id) {
    Grow(count_ + 1);
    const std::size_t hash = Hash(id);
    std::size_t i = hash & Mask();
    for (; slots_[i].entry; i = (i + 1) & Mask()) {
      if (slots_[i].hash == hash && slots_[i].entry->id == id) return {&slots_[i].entry->row, false};
    }
    Entry* entry = Take();
    entry->id.assign(id);
    slots_[i] = {hash, entry};
    ++count_;
    return {&entry->row, true};
  }

  // Removes the row under `id`; false when there is none.
  bool Erase(std::string_view id) {
    if (count_ == 0) return false;
    const std::size_t hash = Hash(id);
    std::size_t hole = hash & Mask();
    for (; slots_[hole].entry; hole = (hole + 1) & Mask()) {
      if (slots_[hole].hash == hash && slots_[hole].entry->id == id) break;
    }
    Entry* entry = slots_[hole].entry;
    if (!entry) return false;
    *entry = Entry{};  // frees what the row held now, not when the store goes
    free_.push_back(entry);
    --count_;
    // Close the gap: later slots of the run move back unless that would put them before their home slot.
    for (std::size_t j = (hole + 1) & Mask(); slots_[j].entry; j = (j + 1) & Mask()) {
      const std::size_t home = slots_[j].hash & Mask();
      if (((j - home) & Mask()) >= ((j - hole) & Mask())) {
        slots_[hole] = slots_[j];
        hole = j;
      }
    }
    slots_[hole] = {};
    return true;
  }

  void Clear() {
    chunks_.clear();
    free_.clear();
    slots_.clear();
    count_ = 0;
  }

  // Calls f(row) for every row, in no particular order.
  template <class F>
  void ForEach(F&& f) {
    for (Slot& slot : slots_) {
      if (slot.entry) f(slot.entry->row);
    }
  }

 private:
  struct Entry {
    std::string id;
    Row row;
  };
  // Places for entries, built one at a time as rows arrive: a large reservation costs address space until it
  // is used.
  class Chunk {
   public:
    explicit Chunk(std::size_t capacity) : entries_(std::allocator<Entry>{}.allocate(capacity)), capacity_(capacity) {}
    Chunk(Chunk&& other) noexcept
        : entries_(std::exchange(other.entries_, nullptr)),
          capacity_(std::exchange(other.capacity_, 0)),
          built_(std::exchange(other.built_, 0)) {}
    Chunk& operator=(Chunk&&) = delete;
    ~Chunk() {
      if (!entries_) return;
      std::destroy_n(entries_, built_);
      std::allocator<Entry>{}.deallocate(entries_, capacity_);
    }
    std::size_t Room() const { return capacity_ - built_; }
    bool Full() const { return built_ == capacity_; }
    Entry* Build() { return std::construct_at(entries_ + built_++); }

   private:
    Entry* entries_;
    std::size_t capacity_;
    std::size_t built_ = 0;
  };
  struct Slot {
    std::size_t hash = 0;
    Entry* entry = nullptr;  // null: the slot is empty
  };

  static std::size_t Hash(std::string_view id) { return std::hash<std::string_view>{}(id); }
  std::size_t Mask() const { return slots_.size() - 1; }

  Entry* Take() {
    if (!free_.empty()) {
      Entry* entry = free_.back();
      free_.pop_back();
      return entry;
    }
    if (chunks_.empty() || chunks_.back().Full()) chunks_.emplace_back(count_ < 16 ? 16 : count_);  // grows with the store
    return chunks_.back().Build();
  }

  // Keeps the index at most three quarters full for `rows` rows.
  void Grow(std::size_t rows) {
    if (rows * 4 <= slots_.size() * 3) return;
    std::size_t size = slots_.empty() ? 16 : slots_.size();
    while (rows * 4 > size * 3) size *= 2;
    std::vector<Slot> old(size);
    old.swap(slots_);
    for (const Slot& slot : old) {
      if (!slot.entry) continue;
      std::size_t i = slot.hash & Mask();
      while (slots_[i].entry) i = (i + 1) & Mask();
      slots_[i] = slot;
    }
  }

  std::vector<Chunk> chunks_;  // new rows are built in the last
  std::vector<Entry*> free_;  // places of removed rows
  std::vector<Slot> slots_;   // a power of two in size, or empty
  std::size_t count_ = 0;
};

}  // namespace core
