// planet: the game. Loads the first scene, whose entry object launches the framework, and runs the loop
// until the application quits (Ctrl-C, or --frames N).

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "audio/register_types.h"
#include "boot_status.h"
#include "front_end.h"
#include "hot_update_start.h"
#include "core/app/register_types.h"
#include "core/net/http_tool.h"
#include "diagnostics/develop_replay_manager.h"
#include "diagnostics/erc_settings.h"
#include "diagnostics/register_types.h"
#include "engine/base/application.h"
#include "engine/net/http.h"
#include "engine/scene/load_hooks.h"
#include "engine/base/log.h"
#include "engine/scene/loop.h"
#include "engine/base/player_prefs.h"
#include "engine/base/time.h"
#include "engine/reflect/register_types.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/world.h"
#include "game/register_play_types.h"
#include "game/register_window_types.h"
#include "game/scripted_input.h"
#include "options.h"
#include "state_report.h"
#include "peernet/register_types.h"
#include "widget_shows.h"
#include "platform/android_stand_in.h"
#include "platform/device_facts.h"
#include "ui/language.h"
#include "platform/openssl.h"
#include "resources/memory_manager.h"
#include "resources/register_types.h"
#include "sdk/memory_info.h"
#include "sdk/register_sdk.h"
#include "ui/register_types.h"

using StateReportHolder = std::optional<planet::StateReport>;

namespace {
// At the start of the second frame, once: the first one is done.
void LoadHttpAfterTheFirstFrame() {
  if (engine::Time::FrameCount() < 2) return;
  engine::Http::Preload();
  engine::World::Current().FrameStartHooks().Remove<&LoadHttpAfterTheFirstFrame>();
}
}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  std::string error;
  auto options = planet::ParseOptions(args, error);
  if (!options) {
    std::fprintf(stderr, "planet: %s\n%s", error.c_str(), planet::Usage());
    return 2;
  }
  if (options->help) {
    std::fputs(planet::Usage(), stdout);
    return 0;
  }
  if (!options->data_root.empty()) engine::Application::SetDataRoot(options->data_root);
  if (!options->assets.empty()) engine::Application::SetAssetsRoot(options->assets);

  // The crypto library is set up before any thread can use it (the bundle hashes in the engine use it too).
  platform::UseOpenSsl();
  // The launch asks a web server for the time, but nothing of the first frame needs the answer: the HTTP
  // library and its two dozen libraries load on a worker thread once the first frame is done (the request
  // waits until then), so the start is not slowed by them and a run of one frame never loads them.
  engine::Http::DeferLoading();
  engine::RegisterEngineTypes();
  core::RegisterCoreTypes();
  res::RegisterResourceTypes();  // the launch initialises the resource facade through its slot
  ui::RegisterUITypes();  // the launch starts the window manager through its slot
  audio::RegisterAudioTypes();  // audio playback, and the sound the core and the UI ask for
  diag::RegisterDiagnostics();  // the on-screen console, the log file writer, the remote console
  {
    diag::ConsoleServerSettings console = diag::ConsoleSettings();
    console.bindAddress = options->console_bind;
    console.port = options->console_port;
    diag::SetConsoleSettings(console);
  }
  sdk::RegisterSdk();
  peernet::RegisterPeernetTypes();  // the hand-driven peer test components a scene may hold
  // The memory manager reads the device figures and the budget through the SDK's device services.
  res::MemoryManager::Slots().memory_info = []() -> std::optional<res::DeviceMemory> {
    try {
      if (!sdk::MemoryInfo::GetMemoryInfo()) return std::nullopt;
    } catch (const std::exception& e) {
      engine::Debug::LogWarning("MemoryInfo: " + engine::ExceptionText(e));
      return std::nullopt;
    }
    const auto& m = sdk::MemoryInfo::minf;
    return res::DeviceMemory{m.memfree, m.memtotal, m.memused};
  };
  res::MemoryManager::Slots().memory_limit = &sdk::MemoryInfo::GetMemoryLimit;
  game::RegisterWindowTypes();
  game::RegisterPlayTypes();
  planet::RegisterPlanetTypes();
  planet::RegisterWidgetShows();  // the show scenes of the scroll list, the joysticks and the model view

  // The device language is a fact of the platform; a desktop run may pretend to another one.
  if (!options->language.empty()) {
    if (!ui::LanguageFromName(options->language)) {
      std::fprintf(stderr, "planet: --language needs a language name such as English or ChineseSimplified, not \"%s\"\n",
                   options->language.c_str());
      return 2;
    }
    platform::DeviceFacts facts = platform::DeviceFacts::Current();
    facts.system_language = options->language;
    platform::DeviceFacts::Override(facts);
  }

  // The Android side the game talks to: adverts, pages, advert settings, clipboard.
  platform::AndroidScenario scenario;
  if (!options->android.empty()) {
    try {
      scenario = platform::AndroidScenario::LoadFile(options->android);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "planet: %s\n", e.what());
      return 2;
    }
  }
  platform::AndroidStandIn android(std::move(scenario));

  // A scripted player, read before anything starts so that a malformed script stops the start.
  std::optional<game::ScriptedInput> script;
  if (!options->input.empty()) {
    try {
      script.emplace(game::ScriptedInput::FromFile(options->input));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "planet: %s\n", e.what());
      return 2;
    }
  }

  engine::World world;
  world.FrameStartHooks().Add<&LoadHttpAfterTheFirstFrame>();
  world.FrameStartHooks().Add<&engine::Http::Poll>();  // downloads complete on the main thread, once a frame
  // The window (when there is one) opens before the first scene, so that its first frame is drawn.
  std::unique_ptr<planet::FrontEnd> front_end = planet::OpenFrontEnd(world, *options, error);
  if (!error.empty()) {
    std::fprintf(stderr, "planet: %s\n", error.c_str());
    return 2;
  }
  if (script) script->Attach(world);
  // The developer menu's choices, made before the start (a scene of the alternative launch reads them), and
  // the desktop in Developing standing in for the editor that its function keys need.
  diag::DevelopReplayManager::s_launchQuick = options->quick_launch;
  if (!options->replay.empty()) diag::DevelopReplayManager::s_launchReplay = options->replay;
  diag::DevelopReplayManager::s_desktopCountsAsEditor = front_end != nullptr;
  StateReportHolder report;
  if (options->state_hash) report.emplace().Attach(world);
  engine::InstallInterruptHandler();
  engine::RunLoadHooks(engine::LoadStage::BeforeFirstScene);
  if (!engine::LoadScene(options->scene, &error)) {
    engine::Debug::LogError("planet: " + error);
    return 1;
  }
  engine::RunLoadHooks(engine::LoadStage::AfterFirstScene);
  if (!planet::ReportBoot()) {
    engine::Debug::LogError("planet: the resources cannot be read; stopping");
    return 1;
  }
  if (!options->hot_update.empty()) planet::StartHotUpdate(options->hot_update);

  // --frames steps without waiting so that runs (and screenshots) are repeatable, window or not.
  engine::LoopOptions loop;
  loop.max_frames = options->frames;
  loop.fixed_delta = options->frames >= 0;
  std::int64_t frames = engine::RunLoop(world, loop);
  const std::string problem = front_end ? front_end->Problem() : std::string();
  front_end.reset();
  core::HTTPTool::Shutdown();  // uploads end while their world still hears them
  engine::Http::Shutdown();
  engine::PlayerPrefs::Save();
  if (report) engine::Debug::Log("planet: state " + report->Text(world));
  engine::Debug::Log("planet: stopped after " + std::to_string(frames) + " frames");
  if (!problem.empty()) {
    engine::Debug::LogError("planet: " + problem);
    return 1;
  }
  if (script && script->Failures() > 0) {
    engine::Debug::LogError("planet: " + std::to_string(script->Failures()) + " scripted expectations failed");
    return 3;
  }
  return 0;
}
