#pragma once
// Multicast: the one callback-chain type of the system.
//
// Semantics every chain relies on:
//  - handlers run in the order they were added; a handler added twice runs twice;
//  - Remove takes out the most recently added *equal* handler: same target object and same function;
//  - a raise runs over the list as it stood when the raise began: handlers added or removed by a
//    handler take effect at the next raise;
//  - a handler bound to an engine object holds it weakly and is skipped once the object is gone.
//
// Raising costs no allocation and no atomic operation: the list is only copied when it is changed while
// a raise is running (copy-on-write), and the copy being raised is kept until the outermost raise ends.

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

// The identity of a handler: the object it is bound to and a key unique to its function.
struct HandlerId {
  const void* target = nullptr;
  const void* function = nullptr;
  friend bool operator==(const HandlerId&, const HandlerId&) = default;
};

namespace detail {
template <auto F>
struct FunctionKey {
  static constexpr char key = 0;
};
}  // namespace detail

// The key of a function or member function known at compile time: `FunctionKeyOf<&Timer::Update>()`.
template <auto F>
constexpr const void* FunctionKeyOf() {
  return &detail::FunctionKey<F>::key;
}

// A liveness token: engine objects hand these out; the handler is skipped once it expires.
using LifeToken = std::weak_ptr<const void>;

template <class... Args>
class Multicast {
 public:
  using Function = std::function<void(Args...)>;

  Multicast() = default;
  // A chain of one handler without identity, from any callable: `TimerCallBack cb = [](auto) { ... };`.
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, Multicast> && std::is_invocable_v<F&, Args...>)
  Multicast(F&& fn) {  // NOLINT: implicit on purpose, so call sites can pass a lambda
    Add(Function(std::forward<F>(fn)));
  }
  Multicast(const Multicast& other) : list_(other.list_ ? std::make_shared<List>(*other.list_) : nullptr) {}
  Multicast& operator=(const Multicast& other) {
    if (this != &other) Replace(other.list_ ? std::make_shared<List>(*other.list_) : nullptr);
    return *this;
  }
  // Moves are safe during a raise of either chain: a raising target keeps the list it is walking until its
  // outermost raise ends, and a raising source keeps its own while the target shares it (and copies it before
  // the first change).
  Multicast(Multicast&& other) noexcept : list_(other.Release()) {}
  Multicast& operator=(Multicast&& other) noexcept {
    if (this != &other) Replace(other.Release());
    return *this;
  }

  // A handler with an explicit identity (a lambda or bound call that must be removable).
  void Add(HandlerId id, Function fn) { Mutable().push_back(Entry{id, std::move(fn), {}, false}); }

  // A handler with an explicit identity whose target may die first.
  void Add(HandlerId id, Function fn, LifeToken life) {
    Mutable().push_back(Entry{id, std::move(fn), std::move(life), true});
  }

  // A free or static function: `chain.Add<&Timer::Update>()`.
  template <auto F>
  void Add() {
    Add(HandlerId{nullptr, FunctionKeyOf<F>()}, [](Args... a) { std::invoke(F, std::forward<Args>(a)...); });
  }
  template <auto F>
  bool Remove() {
    return Remove(HandlerId{nullptr, FunctionKeyOf<F>()});
  }

  // A member function of a plain object that outlives its subscription: `chain.Add<&Fps::Update>(this)`.
  template <auto M, class T>
  void Add(T* object) {
    Add(HandlerId{object, FunctionKeyOf<M>()},
        [object](Args... a) { std::invoke(M, object, std::forward<Args>(a)...); });
  }
  // The same, for an object that may be destroyed while subscribed (components): held weakly.
  template <auto M, class T>
  void Add(T* object, LifeToken life) {
    Add(HandlerId{object, FunctionKeyOf<M>()},
        [object](Args... a) { std::invoke(M, object, std::forward<Args>(a)...); }, std::move(life));
  }
  template <auto M, class T>
  bool Remove(T* object) {
    return Remove(HandlerId{object, FunctionKeyOf<M>()});
  }

  // A handler without identity; the returned id removes it again.
  HandlerId Add(Function fn) {
    auto holder = std::make_shared<char>();
    HandlerId id{holder.get(), &anonymous_key_};
    Mutable().push_back(Entry{id, std::move(fn), {}, false, std::move(holder)});
    return id;
  }

  // Removes the most recently added equal handler; false when there is none.
  bool Remove(HandlerId id) {
    if (!list_) return false;
    bool present = false;
    for (const auto& e : *list_) present = present || e.id == id;
    if (!present) return false;
    auto& list = Mutable();
    for (std::size_t i = list.size(); i-- > 0;) {
      if (list[i].id == id) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
      }
    }
    return false;  // it was bound to an object that is gone
  }

  // Removes, for each handler of `other` from its last to its first, the most recently added equal one
  // (the `a -= b` of combined callbacks). False when none was found.
  bool Remove(const Multicast& other) {
    if (!other.list_) return false;
    bool any = false;
    for (std::size_t i = other.list_->size(); i-- > 0;) any |= Remove((*other.list_)[i].id);
    return any;
  }

  // The identities of the handlers, in order.
  std::vector<HandlerId> Ids() const {
    std::vector<HandlerId> ids;
    if (list_)
      for (const auto& e : *list_) ids.push_back(e.id);
    return ids;
  }
  // Two chains are equal when they hold equal handlers in the same order.
  bool SameHandlers(const Multicast& other) const { return Ids() == other.Ids(); }

  // Calls each live handler through `call(handler)`, over the list as it stood now: lets a caller guard every
  // handler on its own.
  template <class Call>
  void ForEachHandler(Call&& call) const {
    if (!list_) return;
    const List* snapshot = list_.get();
    RaiseScope scope(*this);
    for (const auto& e : *snapshot) {
      if (e.weak && e.life.expired()) continue;
      call(e.fn);
    }
  }

  // Appends every handler of another chain (the `a += b` of combined callbacks).
  void Combine(const Multicast& other) {
    if (!other.list_ || other.list_->empty()) return;
    List copy = *other.list_;
    auto& list = Mutable();
    for (auto& e : copy) list.push_back(std::move(e));
  }

  void Clear() { Replace(nullptr); }

  // An empty callback is "none": callers test for it before raising.
  bool Empty() const {
    if (!list_) return true;
    for (const auto& e : *list_)
      if (!e.weak || !e.life.expired()) return false;
    return true;
  }
  explicit operator bool() const { return !Empty(); }
  std::size_t Count() const { return list_ ? list_->size() : 0; }

  // Runs every handler over the list as it stood now. An exception leaves the raise (unguarded chains).
  template <class... A>
  void Raise(A&&... args) const {
    if (!list_) return;
    const List* snapshot = list_.get();
    RaiseScope scope(*this);
    for (const auto& e : *snapshot) {
      if (e.weak && e.life.expired()) continue;
      e.fn(args...);
    }
  }
  template <class... A>
  void operator()(A&&... args) const {
    Raise(std::forward<A>(args)...);
  }

 private:
  struct Entry {
    HandlerId id;
    Function fn;
    LifeToken life;
    bool weak = false;
    std::shared_ptr<char> anonymous;  // keeps the identity of an anonymous handler unique
  };
  using List = std::vector<Entry>;

  struct RaiseScope {
    const Multicast& owner;
    explicit RaiseScope(const Multicast& m) : owner(m) { ++owner.raising_; }
    ~RaiseScope() {
      if (--owner.raising_ == 0) owner.retired_.clear();
    }
  };

  List& Mutable() {
    if (!list_) {
      list_ = std::make_shared<List>();
    } else if (raising_ > 0) {
      retired_.push_back(list_);
      list_ = std::make_shared<List>(*list_);
    } else if (list_.use_count() > 1) {
      list_ = std::make_shared<List>(*list_);  // still walked by the raise of the chain it was moved from
    }
    PruneExpired();
    return *list_;
  }
  // Hands the list over, leaving this chain empty; a raise running on this chain keeps walking it.
  std::shared_ptr<List> Release() noexcept {
    if (raising_ > 0 && list_) retired_.push_back(list_);
    return std::move(list_);
  }
  void Replace(std::shared_ptr<List> next) {
    if (raising_ > 0 && list_) retired_.push_back(list_);
    list_ = std::move(next);
  }
  void PruneExpired() {
    std::erase_if(*list_, [](const Entry& e) { return e.weak && e.life.expired(); });
  }

  static constexpr char anonymous_key_ = 0;
  std::shared_ptr<List> list_;
  mutable int raising_ = 0;
  mutable std::vector<std::shared_ptr<List>> retired_;
};

// The callbacks of 0 to 4 arguments used across the framework.
using CallBack = Multicast<>;
template <class... T>
using CallBackOf = Multicast<T...>;

}  // namespace engine
