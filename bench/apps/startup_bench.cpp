// Start-up: the game run headless for one frame (`--headless --frames 1`: the loader, the framework's launch,
// the first scene, one frame, the exit), against an empty program spawned the same way in the same run.
// Goal: within 10x of the empty program's start; a headless run loads no desktop library (its count of shared
// libraries is reported beside it).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Spawns `argv` with its output thrown away and waits for it; false when it could not run or failed.
bool Run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::filesystem::path DataRoot() {
  static const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("planet-startup-bench-" + std::to_string(::getpid()));
  return root;
}

// The shared libraries the game's program names (as the loader will load them), by ldd.
double LinkedLibraries() {
  const std::string command = std::string("ldd ") + PLANET_BINARY + " 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return -1;
  int lines = 0;
  for (int c; (c = std::fgetc(pipe)) != EOF;) lines += c == '\n';
  ::pclose(pipe);
  return lines;
}

void BM_StartupHeadlessOneFrame(benchmark::State& state) {
  state.SetLabel("goal: wall <= 10x vs BM_EmptyProgram");
  const std::vector<std::string> args = {PLANET_BINARY, "--headless", "--frames", "1", "--data-root", DataRoot().string(),
                                         "--assets", std::string(PLANET_SOURCE_DIR) + "/assets"};
  if (!Run(args)) {
    state.SkipWithError("the game did not run");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(Run(args));
  state.counters["shared_libraries"] = LinkedLibraries();
  std::error_code ec;
  std::filesystem::remove_all(DataRoot(), ec);
}
BENCHMARK(BM_StartupHeadlessOneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EmptyProgram(benchmark::State& state) {
  const std::vector<std::string> args = {EMPTY_PROGRAM};
  for (auto _ : state) benchmark::DoNotOptimize(Run(args));
}
BENCHMARK(BM_EmptyProgram)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
