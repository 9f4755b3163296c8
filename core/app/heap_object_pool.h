#pragma once
// HeapObjectPool<T>: a stack of reusable plain objects (input listener records, tween records), so that
// taking and giving back a record is a pop and a push rather than an allocation.
//
// Objects travel as std::unique_ptr: the pool owns what waits in its stack, the caller owns what it took.
// Giving an object back moves it into the pool, so the same object can never sit in the stack twice and
// then be handed to two users. A type that implements IHeapObjectInterface hears about each step:
//   new object   OnInit, then OnPop
//   reused       OnPop
//   given back   OnPush
//
// Main thread only; no lock.

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/reflect/ordered_map.h"
#include "engine/reflect/value.h"

namespace core {

class IHeapObjectInterface {
 public:
  virtual ~IHeapObjectInterface() = default;
  virtual void OnInit() = 0;  // once, when the pool creates the object
  virtual void OnPop() = 0;   // each time it is handed out
  virtual void OnPush() = 0;  // each time it is given back
};

// A dictionary from text to any value, the pooled form HeapObjectPool<>::GetSODict hands out.
using SODict = engine::OrderedMap<std::string, engine::Value>;

template <class T = void>
class HeapObjectPool {
  static_assert(std::is_default_constructible_v<T>, "pooled objects are made with their default constructor");

 public:
  static std::unique_ptr<T> GetObject() {
    if (s_pool.empty()) {
      auto made = std::make_unique<T>();
      if (auto* hooks = Hooks(*made)) {
        hooks->OnInit();
        hooks->OnPop();
      }
      return made;
    }
    std::unique_ptr<T> top = std::move(s_pool.back());
    s_pool.pop_back();
    if (auto* hooks = Hooks(*top)) hooks->OnPop();
    return top;
  }

  // Takes the object back; an empty pointer is ignored.
  static void PutObject(std::unique_ptr<T> obj) {
    if (!obj) return;
    if (auto* hooks = Hooks(*obj)) hooks->OnPush();
    s_pool.push_back(std::move(obj));
  }

  // The number of objects waiting in the stack.
  static int GetCount() { return static_cast<int>(s_pool.size()); }

  // Drops every waiting object. For tests.
  static void Clear() { s_pool.clear(); }

 private:
  static IHeapObjectInterface* Hooks(T& obj) {
    if constexpr (std::is_base_of_v<IHeapObjectInterface, T>)
      return &obj;
    else if constexpr (std::is_polymorphic_v<T>)
      return dynamic_cast<IHeapObjectInterface*>(&obj);
    else
      return nullptr;
  }

  static inline std::vector<std::unique_ptr<T>> s_pool;
};

// The short form for the pool of text-to-value dictionaries.
template <>
class HeapObjectPool<void> {
 public:
  static std::unique_ptr<SODict> GetSODict() { return HeapObjectPool<SODict>::GetObject(); }
  // Empties the dictionary, then gives it back.
  static void PutSODict(std::unique_ptr<SODict> dict) {
    if (!dict) return;
    dict->clear();
    HeapObjectPool<SODict>::PutObject(std::move(dict));
  }
};

}  // namespace core
