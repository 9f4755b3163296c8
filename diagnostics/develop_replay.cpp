// Record and replay of a run: the two files of a recording, the record and replay modes and their panels.

#include <boost/json.hpp>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <cstdio>

#include "core/app/application_manager.h"
#include "core/input/engine_input_event.h"
#include "core/input/input_manager.h"
#include "core/input/input_proxy.h"
#include "core/input/replay_clock.h"
#include "core/io/file_utils.h"
#include "core/io/path_tool.h"
#include "core/json/number_text.h"
#include "core/json/serializer.h"
#include "diagnostics/develop_replay_manager.h"
#include "diagnostics/gui_console.h"
#include "diagnostics/log_output.h"
#include "engine/base/log.h"
#include "engine/base/time.h"
#include "engine/input/input.h"
#include "engine/reflect/ordered_map.h"
#include "engine/ui/gui.h"

namespace diag {
namespace fs = std::filesystem;
namespace {

using engine::GuiLayout;

// The lines of `text` with their numbers (from 1); empty lines left out. `terminated` tells whether the
// line ended with a line feed (the last one of a file cut short does not).
template <class F>
void ForEachLine(std::string_view text, F&& f) {
  std::size_t start = 0;
  int number = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool terminated = end != std::string_view::npos;
    if (!terminated) end = text.size();
    ++number;
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) f(line, number, terminated);
    start = end + 1;
  }
}

std::string Where(std::string_view source, int line) {
  return std::string(source.empty() ? "recording" : source) + " line " + std::to_string(line) + ": ";
}

std::unique_ptr<core::IInputEventBase> ReadEventLine(std::string_view line) {
  boost::system::error_code ec;
  boost::json::value parsed = boost::json::parse(line, ec);
  if (ec) throw engine::Exception("not JSON (" + ec.message() + ")");
  const boost::json::object* object = parsed.if_object();
  if (!object) throw engine::Exception("not a JSON object");
  const boost::json::value* name = object->if_contains("e");
  const boost::json::value* text = object->if_contains("s");
  if (!name || !name->is_string() || !text || !text->is_string())
    throw engine::Exception("needs the texts \"e\" and \"s\"");
  const std::string_view className(name->get_string());
  std::unique_ptr<core::IInputEventBase> event = core::InputManager::ReadEvent(className, text->get_string());
  if (!event) throw engine::Exception("no input event class ->" + std::string(className) + "<-");
  return event;
}

int ReadRandomLine(std::string_view line) {
  int value = 0;
  const char* first = line.data();
  const char* last = line.data() + line.size();
  auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || end != last) throw engine::Exception("not a 32-bit decimal number ->" + std::string(line) + "<-");
  return value;
}

}  // namespace

float DevelopReplayManager::CurrentTime() { return core::ReplayClock::CurrentTime(); }

// ---- the files of a run ----

std::string DevelopReplayManager::GetReplayFileName(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char name[64];
  std::snprintf(name, sizeof name, "Replay%d-%02d-%02d#%02d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return name;
}

std::string DevelopReplayManager::Directory() {
  return core::PathTool::GetPath(core::ResLoadLocation::Persistent) + std::string(c_directoryName);
}

std::string DevelopReplayManager::GetReplayEventFilePath(std::string_view fileName) {
  return core::PathTool::GetRelativelyPath(Directory(), fileName, c_eventExpandName);
}

std::string DevelopReplayManager::GetReplayRandomFilePath(std::string_view fileName) {
  return core::PathTool::GetRelativelyPath(Directory(), fileName, c_randomExpandName);
}

std::vector<std::string> DevelopReplayManager::GetRelpayFileNames() {
  std::vector<std::string> names;
  std::error_code ec;
  const fs::path dir = Directory();
  fs::create_directories(dir, ec);
  const std::string ending = "." + std::string(c_eventExpandName);
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string path = entry.path().string();
    if (path.size() >= ending.size() && path.compare(path.size() - ending.size(), ending.size(), ending) == 0)
      names.push_back(entry.path().stem().string());
  }
  return names;
}

std::string DevelopReplayManager::EventLine(const core::IInputEventBase& inputEvent) {
  engine::OrderedMap<std::string, std::string> line;
  line.insert({std::string(c_eventNameKey), std::string(inputEvent.EventName())});
  line.insert({std::string(c_serializeInfoKey), inputEvent.Serialize()});
  return core::Serializer::Serialize(line, false, false, false);
}

std::deque<std::unique_ptr<core::IInputEventBase>> DevelopReplayManager::LoadEventStream(std::string_view text,
                                                                                       std::string_view source) {
  std::deque<std::unique_ptr<core::IInputEventBase>> stream;
  ForEachLine(text, [&](std::string_view line, int number, bool terminated) {
    try {
      stream.push_back(ReadEventLine(line));
    } catch (const std::exception& e) {
      if (terminated)
        throw engine::Exception("LoadEventStream " + Where(source, number) + engine::ExceptionText(e));
      engine::Debug::LogWarning("LoadEventStream " + Where(source, number) +
                                "the last line is cut short and is skipped: " + engine::ExceptionText(e));
    }
  });
  return stream;
}

std::shared_ptr<core::RandomList> DevelopReplayManager::LoadRandomList(std::string_view text, std::string_view source) {
  auto list = std::make_shared<core::RandomList>();
  ForEachLine(text, [&](std::string_view line, int number, bool terminated) {
    try {
      list->push_back(ReadRandomLine(line));
    } catch (const std::exception& e) {
      if (terminated)
        throw engine::Exception("LoadRandomList " + Where(source, number) + engine::ExceptionText(e));
      engine::Debug::LogWarning("LoadRandomList " + Where(source, number) +
                                "the last line is cut short and is skipped: " + engine::ExceptionText(e));
    }
  });
  return list;
}

void DevelopReplayManager::LoadReplayFile(std::string_view fileName) {
  if (!core::PathTool::IsContainedRelativePath(fileName) || fileName.find('/') != std::string_view::npos)
    throw engine::Exception("LoadReplayFile: not a recording of the folder: ->" + std::string(fileName) + "<-");
  const std::string eventPath = GetReplayEventFilePath(fileName);
  const std::string randomPath = GetReplayRandomFilePath(fileName);
  auto events = LoadEventStream(core::FileUtils::LoadTextFileByPath(eventPath), eventPath);
  auto randoms = LoadRandomList(core::FileUtils::LoadTextFileByPath(randomPath), randomPath);
  s_eventStream = std::move(events);
  s_randomList = std::move(randoms);
}

// ---- record mode ----

void DevelopReplayManager::OpenWriteFileStream(std::string_view fileName) {
  try {
    fs::create_directories(Directory());
    const std::string randomPath = GetReplayRandomFilePath(fileName);
    Writer random(std::fopen(randomPath.c_str(), "wb"));
    if (!random) throw engine::Exception("cannot open " + randomPath + ": " + std::strerror(errno));
    s_randomWriter = std::move(random);
    const std::string eventPath = GetReplayEventFilePath(fileName);
    Writer events(std::fopen(eventPath.c_str(), "wb"));
    if (!events) throw engine::Exception("cannot open " + eventPath + ": " + std::strerror(errno));
    s_eventWriter = std::move(events);
  } catch (...) {
    engine::Debug::LogError(engine::ExceptionText(std::current_exception()));
  }
}

void DevelopReplayManager::WriteInputEvent(std::string_view text) {
  if (!s_eventWriter) return;
  std::string line(text);
  line.push_back('\n');
  // One write and a flush a line: a crash loses at most the line being written.
  if (std::fwrite(line.data(), 1, line.size(), s_eventWriter.get()) != line.size() || std::fflush(s_eventWriter.get()) != 0)
    throw engine::Exception("cannot write the event file: " + std::string(std::strerror(errno)));
}

void DevelopReplayManager::WriteRandomRecord(int random) {
  if (!s_randomWriter) return;
  char line[16];
  auto [end, ec] = std::to_chars(line, line + sizeof line - 1, random);
  *end++ = '\n';
  const auto size = static_cast<std::size_t>(end - line);
  if (std::fwrite(line, 1, size, s_randomWriter.get()) != size || std::fflush(s_randomWriter.get()) != 0)
    engine::Debug::LogError("Write Dev Log Error! : cannot write the random file: " + std::string(std::strerror(errno)));
}

void DevelopReplayManager::OnEveryEventCallBack(std::string_view, core::IInputEventBase& inputEvent) {
  try {
    WriteInputEvent(EventLine(inputEvent));
  } catch (...) {
    engine::Debug::LogError("Write Dev Log Error! : " + engine::ExceptionText(std::current_exception()));
  }
}

void DevelopReplayManager::OnGetRandomCallBack(int random) { WriteRandomRecord(random); }

void DevelopReplayManager::SetUpRecordMode() {
  s_isReplay = false;
  core::ReplayClock::SetIsReplay(false);
  Log::Init(true);
  core::ApplicationManager::s_OnApplicationUpdate.Add<&DevelopReplayManager::OnRecordUpdate>();
  GUIConsole::onGUICallback.Add<&DevelopReplayManager::RecordModeGUI>();
  GUIConsole::onGUICloseCallback.Add<&DevelopReplayManager::ProfileGUI>();
  auto* app = core::ApplicationManager::Existing();
  if (!app || !app->m_recordInput) return;
  core::RandomService::OnRandomCreat().Add<&DevelopReplayManager::OnGetRandomCallBack>();
  // Into every dispatcher made already too: the events of classes whose dispatchers exist before this point
  // are recorded as well.
  core::InputEventCallBack recorder;
  recorder.Add<&DevelopReplayManager::OnEveryEventCallBack>();
  core::InputManager::CombineEveryEventDispatch(recorder);
  // The engine's own input of each frame, which the game reads without the bus (a creator loaded already
  // is kept: loading it again throws).
  try {
    core::InputOperationEventProxy::LoadEventCreater<core::EngineInputEventCreater>();
  } catch (const std::exception&) {
  }
  OpenWriteFileStream(GetReplayFileName());
}

void DevelopReplayManager::OnRecordUpdate() {
  DevelopHotKeyLogic();
  core::ReplayClock::SetCurrentTime(core::ReplayClock::CurrentTime() + engine::Time::DeltaTime());
}

// ---- replay mode ----

bool DevelopReplayManager::SetUpReplayMode(const std::string& name) {
  // The engine frames are the recorder's own events: readable whatever else was entered.
  core::InputManager::RegisterEventType<core::InputEngineFrameEvent>();
  s_isReplay = true;
  try {
    LoadReplayFile(name);
  } catch (...) {
    s_isReplay = false;
    s_eventStream.clear();
    s_randomList.reset();
    engine::Debug::LogError("DevelopReplayManager: the replay " + name + " does not start: " +
                            engine::ExceptionText(std::current_exception()));
    return false;
  }
  core::ReplayClock::SetIsReplay(true);
  // The record clock started at 0 with record mode; so does the replay's.
  s_replayClock = 0;
  s_replayClockFrame = engine::Time::FrameCount();
  s_replayMouse = {};
  core::ApplicationManager::s_OnApplicationUpdate.Add<&DevelopReplayManager::OnReplayUpdate>();
  GUIConsole::onGUICallback.Add<&DevelopReplayManager::ReplayModeGUI>();
  GUIConsole::onGUICloseCallback.Add<&DevelopReplayManager::ProfileGUI>();
  core::RandomService::SetRandomList(s_randomList);
  core::IInputProxyBase::SetIsActive(false);
  // A replayed frame of the engine's input becomes the frame the game and the UI read. The events are
  // dispatched as the frame starts (ReplayEngineInput), where the live input would have been sampled.
  core::InputManager::AddListener<core::InputEngineFrameEvent>(
      core::InputEventHandle<core::InputEngineFrameEvent>([](core::InputEngineFrameEvent& e) {
        e.ApplyToEngine();
        s_replayMouse = {e.m_mouseX, e.m_mouseY};
      }));
  engine::Input::SetFrameSource(&DevelopReplayManager::ReplayEngineInput);
  return true;
}

void DevelopReplayManager::AdvanceReplayClock() {
  // Once a frame, whichever of the frame start and the update chain comes first.
  const std::int64_t frame = engine::Time::FrameCount();
  if (frame == s_replayClockFrame) return;
  s_replayClockFrame = frame;
  // The same sum, in the same float steps, as the record clock made: an event stamped in frame n of the
  // recording (before the clock grew in that frame) is due in frame n of the replay, and not before.
  s_replayClock += engine::Time::DeltaTime();
}

void DevelopReplayManager::DispatchDue() {
  for (auto it = s_eventStream.begin(); it != s_eventStream.end();) {
    if ((*it)->m_t < s_replayClock) {
      std::unique_ptr<core::IInputEventBase> event = std::move(*it);
      it = s_eventStream.erase(it);
      // A listener may dispatch or change the stream: the place is taken afresh after the call.
      const auto index = static_cast<std::size_t>(it - s_eventStream.begin());
      core::InputManager::Dispatch(std::string(event->EventName()), *event);
      it = s_eventStream.begin() + static_cast<std::ptrdiff_t>(std::min(index, s_eventStream.size()));
    } else {
      ++it;
    }
  }
}

void DevelopReplayManager::ReplayEngineInput() {
  if (!s_isReplay) return;
  AdvanceReplayClock();
  // The game reads only replayed input: a frame without a recorded picture is an idle one.
  engine::InputFrame idle;
  idle.mouse = s_replayMouse;
  engine::Input::ReplaceFrame(idle);
  // Every due event goes now, where the recorded one came in (the UI's events arise as the pointers are
  // sampled): a click that starts a timer or a fade then starts it in the same step of the same frame.
  DispatchDue();
}

void DevelopReplayManager::OnReplayUpdate() {
  DevelopHotKeyLogic();
  AdvanceReplayClock();
  DispatchDue();  // what the frame's start left (none while the engine samples input)
}

void DevelopReplayManager::ReplayModeGUI() {
  GuiLayout::Window(2, ConsoleRect(), &DevelopReplayManager::ReplayModeGUIWindow, "Replay Control Panel");
}

std::string DevelopReplayManager::ReplayProgressText() {
  auto part = [](std::string text) {
    // Padded to 20 characters (not bytes).
    std::size_t chars = 0;
    for (unsigned char c : text) chars += (c & 0xC0) != 0x80;
    if (chars < 20) text.append(20 - chars, ' ');
    return text;
  };
  char now[64];
  auto written = std::to_chars(now, now + sizeof now, engine::Time::TimeSinceStart(), std::chars_format::fixed, 2);
  return part("当前时间：" + std::string(now, written.ptr)) +
         part("剩余输入：" + std::to_string(s_eventStream.size())) +
         part("剩余随机数：" + std::to_string(core::RandomService::GetRandomListCount())) +
         part("当前速度：X" + core::GeneralFloatText(engine::Time::TimeScale()));
}

void DevelopReplayManager::ReplayModeGUIWindow(int) {
  GuiLayout::TextField(ReplayProgressText());
  SwitchProfileGUI();
  const engine::GuiOptions fill{0, 0, false, true};
  if (GuiLayout::Button("暂停", fill)) SetTimeScale(0);
  if (GuiLayout::Button("正常速度", fill)) SetTimeScale(1);
  if (GuiLayout::Button("速度加倍", fill)) DoubleSpeed();
  if (GuiLayout::Button("速度减半", fill)) HalveSpeed();
}

}  // namespace diag
