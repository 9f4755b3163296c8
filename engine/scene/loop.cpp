/*
 * Paces the world in real time, or as fast as it can go with a fixed step. A signal only sets a
 * flag, which the loop reads between frames, so a frame is not cut short. Every way out of the
 * loop ends in the world's quit callbacks.
 */
#include "engine/scene/loop.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "engine/base/application.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

std::atomic<bool> g_interrupted{false};
// A signal handler may touch only lock-free atomics, so this must hold for the flag.
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnInterrupt(int) { g_interrupted.store(true); }

double FramePeriod() {
  int rate = Application::TargetFrameRate();
  return 1.0 / (rate > 0 ? rate : 60);
}

}  // namespace

void InstallInterruptHandler() {
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
}

std::int64_t RunLoop(World& world, const LoopOptions& options) {
  using Clock = std::chrono::steady_clock;
  std::int64_t frames = 0;
  auto last = Clock::now();
  auto next = last;
  while (!Application::QuitRequested()) {
    if (g_interrupted.exchange(false)) {
      Application::Quit();
      break;
    }
    if (options.max_frames >= 0 && frames >= options.max_frames) break;
    double period = FramePeriod();
    float dt;
    if (options.fixed_delta) {
      dt = static_cast<float>(period);
    } else {
      auto now = Clock::now();
      // A long stall (debugger, suspended process) does not become one huge step.
      dt = static_cast<float>(std::min(std::chrono::duration<double>(now - last).count(), 1.0 / 3));
      last = now;
    }
    world.Step(dt);
    ++frames;
    if (!options.fixed_delta) {
      // The deadline advances by whole periods rather than from the present time, so time spent in
      // Step shortens the sleep and late wake-ups do not add up.
      next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(period));
      auto now = Clock::now();
      if (next < now - std::chrono::milliseconds(250)) next = now;  // fell far behind: do not race to catch up
      std::this_thread::sleep_until(next);
    }
  }
  world.Quit();
  return frames;
}

}  // namespace engine
