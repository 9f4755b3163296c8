// The receive side of the JSON codec and the front.
//
// Splitting: 10^5 small frames fed in random chunk sizes (fixed seed, made once), the frame splitter beside
// a plain memchr split that only counts frames (goal: within 3x), and the whole codec (split, parse,
// sequence check, delivery) for scale.
//
// Drain: the front's per-frame Update dispatching 10,000 queued messages to a bus listener while a
// producer thread keeps pushing; the producer's p99 wait in ReceviceMeaasge is reported beside the drain
// time (goal: under 1% of it, since the list is swapped out under the lock).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "core/input/input_manager.h"
#include "engine/base/log.h"
#include "online/encryption.h"
#include "online/frame_splitter.h"
#include "online/json_network_service.h"
#include "online/network_events.h"
#include "online/network_manager.h"
#include "online/register_online.h"

namespace {

// Measures the receiving path at three depths over one shared byte stream: a bare scan for '&',
// the frame splitter, and the codec through to its message callback. A fourth benchmark measures
// the manager's queue, with one thread producing while the benchmark thread drains. The stream is
// built once and only read afterwards, so the first three handle identical bytes in identical
// chunks and their throughputs can be compared directly.
struct Stream {
  std::string bytes;
  std::vector<std::size_t> chunks;  // chunk sizes, summing to bytes.size()
  std::size_t frames = 0;
  Stream() {
    // The generator's sequence is fixed by the standard, but the distribution used for the chunk
    // sizes is not, so the cuts can differ between standard libraries.
    std::mt19937 random(42);
    for (int i = 0; i < 100000; ++i) {
      bytes += "{\"MT\":\"Move2Client\",\"x\":" + std::to_string(random() % 1000) + ",\"y\":" +
               std::to_string(random() % 1000) + "}&";
      ++frames;
    }
    std::uniform_int_distribution<std::size_t> size(1, 1400);
    for (std::size_t at = 0; at < bytes.size();) {
      // The last chunk is clipped to what remains: with 500 bytes left and 900 drawn, it is 500.
      // The sizes therefore add up exactly, and the loops that walk them never read past the end.
      const std::size_t n = std::min(size(random), bytes.size() - at);
      chunks.push_back(n);
      at += n;
    }
  }
  // Built on the first call and kept for the process; the benchmarks call it before their loops,
  // so building it is not timed.
  static const Stream& Get() {
    static const Stream s;
    return s;
  }
};

void BM_MemchrSplit(benchmark::State& state) {
  const Stream& s = Stream::Get();
  for (auto _ : state) {
    std::size_t frames = 0, at = 0;
    for (std::size_t n : s.chunks) {
      const char* p = s.bytes.data() + at;
      const char* end = p + n;
      // A frame cut by a chunk border is counted in the chunk that holds its '&', so nothing is
      // carried over. When p reaches end the length is zero, memchr returns null and the loop
      // ends.
      while (const char* amp = static_cast<const char*>(std::memchr(p, '&', static_cast<std::size_t>(end - p)))) {
        ++frames;
        p = amp + 1;
      }
      at += n;
    }
    benchmark::DoNotOptimize(frames);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.bytes.size()));
}
BENCHMARK(BM_MemchrSplit);

void BM_FrameSplitter(benchmark::State& state) {
  const Stream& s = Stream::Get();
  // One splitter serves all iterations. The stream ends in '&', so no partial frame is left to run
  // into the next pass.
  online::FrameSplitter splitter(8u << 20);
  for (auto _ : state) {
    std::size_t frames = 0, at = 0;
    for (std::size_t n : s.chunks) {
      splitter.Feed(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(s.bytes.data()) + at, n),
                    [&](std::string_view f) {
                      benchmark::DoNotOptimize(f.data());
                      ++frames;
                    });
      at += n;
    }
    // A wrong count turns the run into an error, so a splitter that drops or invents frames cannot
    // post a good time.
    if (frames != s.frames) state.SkipWithError("frames lost");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.bytes.size()));
}
BENCHMARK(BM_FrameSplitter);

// Gives the codec a socket that does nothing; the bytes go straight into SpiltMessage.
class NullSocket : public online::SocketBase {
 public:
  void Send(std::span<const std::uint8_t>) override {}
  void Connect() override {}
  void Close() override {}
  void Update() override {}
};

void BM_SpiltMessageWholeCodec(benchmark::State& state) {
  const Stream& s = Stream::Get();
  online::EncryptionService::SetIsSecret(false);  // the protection benchmarks may have run first
  online::JsonNetworkService codec;
  codec.m_socketService = std::make_unique<NullSocket>();
  std::size_t delivered = 0;
  codec.m_messageCallBack = [&](online::NetWorkMessage m) {
    benchmark::DoNotOptimize(m.m_data.size());
    ++delivered;
  };
  for (auto _ : state) {
    std::size_t at = 0;
    for (std::size_t n : s.chunks) {
      // The span already begins at the current chunk, so the offset starts again at zero for each
      // one.
      int offset = 0;
      codec.SpiltMessage(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(s.bytes.data()) + at, n),
                         offset, static_cast<int>(n));
      at += n;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.bytes.size()));
}
BENCHMARK(BM_SpiltMessageWholeCodec)->Unit(benchmark::kMillisecond);

void BM_UpdateDrainWhileProducing(benchmark::State& state) {
  engine::Debug::SetConsoleEcho(false);
  online::RegisterOnlineTypes();
  std::size_t seen = 0;
  core::InputEventHandle<online::InputNetworkMessageEvent> listener;
  listener.Add([&](online::InputNetworkMessageEvent& e) { seen += e.m_MessgaeType.size(); });
  core::InputManager::AddAllEventListener<online::InputNetworkMessageEvent>(listener);
  online::NetWorkMessage sample;
  sample.m_MessageType = "Move2Client";
  sample.m_data.insert_or_assign("MT", engine::Value(std::string("Move2Client")));
  sample.m_data.insert_or_assign("x", engine::Value(std::int64_t{12}));

  std::vector<double> drain_us, waits_us;
  for (auto _ : state) {
    state.PauseTiming();
    // Queued before the producer starts, so the timed Update has this backlog to work through
    // whatever the producer adds.
    for (int i = 0; i < 10000; ++i) online::NetworkManager::ReceviceMeaasge(sample);
    std::atomic<bool> stop{false};
    std::vector<double> waits;
    waits.reserve(1 << 16);
    std::thread producer([&] {
      while (!stop) {
        const auto t0 = std::chrono::steady_clock::now();
        online::NetworkManager::ReceviceMeaasge(sample);
        // The elapsed time is taken before push_back runs, so growth of the vector is not counted
        // as waiting.
        waits.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        std::this_thread::yield();
      }
    });
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    online::NetworkManager::Update();
    drain_us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    state.PauseTiming();
    stop = true;
    // The producer fills `waits` without a lock; only after the join may this thread read it.
    producer.join();
    waits_us.insert(waits_us.end(), waits.begin(), waits.end());
    // Untimed, so leftovers do not enlarge the next iteration's backlog.
    online::NetworkManager::Update();  // what the producer queued meanwhile
    state.ResumeTiming();
  }
  std::sort(drain_us.begin(), drain_us.end());
  std::sort(waits_us.begin(), waits_us.end());
  // The median, taking the upper of the two middle values for an even count: 30 samples give index
  // 15.
  const double drain = drain_us.empty() ? 0 : drain_us[drain_us.size() / 2];
  // With 1000 waits this is index 990. The index stays below the size for any non-empty list.
  const double p99 = waits_us.empty() ? 0 : waits_us[waits_us.size() * 99 / 100];
  state.counters["drain_us"] = drain;
  state.counters["producer_p99_us"] = p99;
  state.counters["p99_over_drain"] = drain > 0 ? p99 / drain : 0;
  benchmark::DoNotOptimize(seen);
  // The listener and the `seen` it captures are locals, so no event may be dispatched to it after
  // the return.
  core::InputManager::Clear();
}
BENCHMARK(BM_UpdateDrainWhileProducing)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
