#include "diagnostics/log_service.h"

#include <algorithm>
#include <atomic>
#include <ctime>
#include <limits>

#include "diagnostics/erc_settings.h"
#include "engine/base/call_gate.h"
#include "engine/base/date_time.h"
#include "engine/base/player_prefs.h"
#include "peernet/network_managers.h"
#include "peernet/player.h"

namespace diag {
namespace {

// A line handler behind its gate: a capture thread holding the list from before a removal finds the
// gate closed, and the removal waits for a call already inside.
struct LineSlot {
  explicit LineSlot(LogService::LineHandler handler) : fn(std::move(handler)) {}
  LogService::LineHandler fn;
  engine::CallGate gate;
};
using LineHandlers = std::vector<std::pair<int, std::shared_ptr<LineSlot>>>;

struct Capture {
  std::mutex lock;  // guards lines and indexCounter
  std::deque<LogData> lines;
  std::int32_t indexCounter = 0;

  std::mutex handlers_lock;  // guards handlers (the pointer; the list it points at is never changed)
  std::shared_ptr<const LineHandlers> handlers = std::make_shared<LineHandlers>();
  int nextHandlerId = 1;
  std::atomic<std::size_t> handlerCount{0};  // handlers->size(), read without the lock by the capture

  std::atomic<engine::LogHandlerId> engineHandler{0};
};

Capture& State() {
  static Capture* capture = new Capture;  // lives past static destruction: log lines may come late
  return *capture;
}

thread_local bool t_pushing = false;

// The local time of a line now. The zone's offset is looked up once a second on each thread: the C
// library's lookup costs several times the rest of the capture.
std::int64_t LocalTicksNow() {
  constexpr std::int64_t kTicksPerSecond = 10'000'000;
  thread_local std::int64_t cachedSecond = std::numeric_limits<std::int64_t>::min();
  thread_local std::int64_t offsetTicks = 0;
  const std::int64_t utc = engine::UtcNowTicks();
  const std::int64_t unixSecond = engine::UnixSecondsFromTicks(utc);
  if (unixSecond != cachedSecond) {
    const std::time_t t = static_cast<std::time_t>(unixSecond);
    std::tm local{};
    offsetTicks = localtime_r(&t, &local) != nullptr ? static_cast<std::int64_t>(local.tm_gmtoff) * kTicksPerSecond : 0;
    cachedSecond = unixSecond;
  }
  return utc + offsetTicks;
}

peernet::MessageHandlerDelegate ClearHandler(LogService* self) {
  peernet::MessageHandlerDelegate d;
  d.Add(engine::HandlerId{self, engine::FunctionKeyOf<&LogService::OnClearLogEvent>()},
        [self](const peernet::NetMessageData& m) { self->OnClearLogEvent(m); });
  return d;
}

// The first `budget` bytes of `text`, backed off to a UTF-8 character boundary.
std::string CutUtf8(const std::string& text, std::size_t budget) {
  std::size_t n = budget < text.size() ? budget : text.size();
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

}  // namespace

LogService::~LogService() { Detach(); }

void LogService::LogEventRegister() {
  auto& s = State();
  if (s.engineHandler.load() != 0) return;
  s.engineHandler = engine::Debug::AddThreadedHandler(&LogService::LogMessageReceived);
}

void LogService::LogEventUnregister() {
  const engine::LogHandlerId id = State().engineHandler.exchange(0);
  if (id != 0) engine::Debug::RemoveHandler(id);
}

void LogService::LogMessageReceived(const std::string& condition, const std::string& stackTrace,
                                    engine::LogType type) {
  auto& s = State();
  LogData line;
  line.logTime = LocalTicksNow();
  line.condition = condition;
  line.stackTrace = stackTrace;
  line.logType = type;
  const std::size_t capacity = LogCapacity();
  std::shared_ptr<const LineHandlers> handlers;
  // A line of the push path itself is kept, not pushed again.
  if (!t_pushing && s.handlerCount.load(std::memory_order_acquire) > 0) {
    std::lock_guard lock(s.handlers_lock);
    if (!s.handlers->empty()) handlers = s.handlers;
  }
  {
    std::lock_guard lock(s.lock);
    line.index = s.indexCounter++;
    if (capacity > 0) {
      while (s.lines.size() >= capacity) s.lines.pop_front();
      // Without a handler to run the line goes into the ring as it is; else the ring keeps a copy.
      if (handlers) s.lines.push_back(line);
      else s.lines.push_back(std::move(line));
    }
  }
  if (!handlers) return;
  for (const auto& [id, slot] : *handlers) {
    engine::CallGateScope call(slot->gate);
    if (call.Entered()) slot->fn(line);
  }
}

std::vector<LogData> LogService::GetLogDatas() {
  auto& s = State();
  std::lock_guard lock(s.lock);
  return {s.lines.begin(), s.lines.end()};
}

void LogService::ResetCaptureForTests() {
  auto& s = State();
  std::lock_guard lock(s.lock);
  s.lines.clear();
  s.indexCounter = 0;
}

int LogService::AddLogEventHandler(LineHandler handler) {
  auto& s = State();
  std::lock_guard lock(s.handlers_lock);
  auto next = std::make_shared<LineHandlers>(*s.handlers);
  const int id = s.nextHandlerId++;
  next->emplace_back(id, std::make_shared<LineSlot>(std::move(handler)));
  s.handlerCount.store(next->size(), std::memory_order_release);
  s.handlers = std::move(next);
  return id;
}

void LogService::RemoveLogEventHandler(int id) {
  auto& s = State();
  std::shared_ptr<LineSlot> removed;
  {
    std::lock_guard lock(s.handlers_lock);
    auto next = std::make_shared<LineHandlers>(*s.handlers);
    auto it = std::find_if(next->begin(), next->end(), [id](const auto& e) { return e.first == id; });
    if (it == next->end()) return;
    removed = it->second;
    next->erase(it);
    s.handlerCount.store(next->size(), std::memory_order_release);
    s.handlers = std::move(next);
  }
  removed->gate.Close();  // outside the lock: the call waited for may capture a line of its own
}

bool LogService::GetEngineDebugSwitch() { return engine::Debug::Enabled(); }
void LogService::SetEngineDebugSwitch(bool open) { engine::Debug::SetEnabled(open); }

bool LogService::GetSaveDebugState() {
  const int stored = engine::PlayerPrefs::GetInt("Log", -1);
  return stored == -1 ? GetEngineDebugSwitch() : stored != 0;
}

void LogService::SetSaveDebugState(bool isOpen) {
  engine::PlayerPrefs::SetInt("Log", isOpen ? 1 : 0);
  engine::PlayerPrefs::Save();
}

LogData LogService::FitForPacket(const LogData& line) {
  if (line.condition.size() + line.stackTrace.size() <= kMaxLineBytes) return line;
  LogData out = line;
  const std::size_t budget = kMaxLineBytes - 2 * kCutMarker.size();
  // The message keeps up to two thirds of the budget; the stack text gets the rest.
  const std::size_t forCondition = std::min(line.condition.size(), budget - std::min(line.stackTrace.size(), budget / 3));
  if (forCondition < line.condition.size()) out.condition = CutUtf8(line.condition, forCondition) + std::string(kCutMarker);
  const std::size_t forStack = budget - std::min(forCondition, budget);
  if (forStack < line.stackTrace.size()) out.stackTrace = CutUtf8(line.stackTrace, forStack) + std::string(kCutMarker);
  return out;
}

void LogService::OnStart() {
  if (!attached_) {
    handlerId_ = AddLogEventHandler([this](const LogData& line) { SendAllPlayerLog(line); });
    attached_ = true;
  }
  isOpenFunction_ = GetSaveDebugState();
  if (GetEngineDebugSwitch() != isOpenFunction_) SetEngineDebugSwitch(isOpenFunction_);
  if (msgManager_) msgManager_->RegisterMsgEvent<ClearLog2Server>(ClearHandler(this));
}

void LogService::OnStop() {
  Detach();
  if (msgManager_) msgManager_->UnregisterMsgEvent<ClearLog2Server>(ClearHandler(this));
  CustomServiceBase::OnStop();
}

void LogService::Detach() {
  if (!attached_) return;
  // Returns once a push running on another thread has finished, and none starts after: the service (and
  // its network) may go.
  RemoveLogEventHandler(handlerId_);
  attached_ = false;
}

void LogService::SendAllPlayerLog(const LogData& line) {
  t_pushing = true;
  if (netManager_) {
    LogData2Client msg;
    msg.logData = FitForPacket(line);
    for (const auto& player : peernet::PlayerManager::GetAllPlayers()) netManager_->Send(player->session(), msg);
  }
  t_pushing = false;
}

void LogService::OnPlayerLoginAfter(const peernet::PlayerPtr& player) {
  if (!netManager_ || !player) return;
  const std::vector<LogData> copy = GetLogDatas();
  t_pushing = true;
  LogData2Client msg;
  for (const auto& line : copy) {
    msg.logData = FitForPacket(line);
    netManager_->Send(player->session(), msg);
  }
  t_pushing = false;
}

void LogService::OnClearLogEvent(const peernet::NetMessageData&) {
  auto& s = State();
  std::lock_guard lock(s.lock);
  s.lines.clear();
}

void LogService::OnFunctionOpen() {
  SetEngineDebugSwitch(true);
  SetSaveDebugState(true);
}

void LogService::OnFunctionClose() {
  SetEngineDebugSwitch(false);
  SetSaveDebugState(false);
}

void LogService::OnUpdate(float) {
  const bool engineState = GetEngineDebugSwitch();
  if (engineState == isOpenFunction_) return;
  isOpenFunction_ = engineState;
  for (const auto& player : peernet::PlayerManager::GetAllPlayers()) SendSwitchState2Client(player->session());
}

}  // namespace diag
