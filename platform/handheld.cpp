#include "platform/handheld.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<std::int64_t> g_pulses{0};  // the motor is one per device
}

void Handheld::Vibrate() { g_pulses.fetch_add(1, std::memory_order_relaxed); }
std::int64_t Handheld::VibrationCount() { return g_pulses.load(std::memory_order_relaxed); }
void Handheld::ResetForTests() { g_pulses.store(0, std::memory_order_relaxed); }

}  // namespace platform
