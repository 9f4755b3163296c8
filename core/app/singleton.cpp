#include "core/app/singleton.h"

namespace core {

std::atomic<Singleton_Interlocked*> Singleton_Interlocked::_instance{nullptr};

Singleton_Interlocked& Singleton_Interlocked::Instance() {
  Singleton_Interlocked* current = _instance.load(std::memory_order_acquire);
  if (current) return *current;
  auto candidate = std::unique_ptr<Singleton_Interlocked>(new Singleton_Interlocked());
  Singleton_Interlocked* expected = nullptr;
  if (_instance.compare_exchange_strong(expected, candidate.get(), std::memory_order_acq_rel))
    return *candidate.release();  // published: lives for the process
  return *expected;               // another thread won; ours is dropped
}

}  // namespace core
