/*
 * Sends each log line to stderr and to registered handlers, and turns exceptions and call stacks
 * into text. Debug::Write is the common path: it echoes the line, runs the threaded handlers on
 * the calling thread, then either runs the main-thread handlers at once or queues the line for
 * FlushMainThread. Handlers live in a shared list that is replaced, not edited, so dispatch runs
 * without holding the list's lock. A gate for each handler lets removal wait for calls still
 * running on other threads.
 */
#include "engine/base/log.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <typeinfo>

#include "engine/base/call_gate.h"

namespace engine {
namespace {

// A handler and its gate: a thread dispatching from a snapshot taken before the handler was removed
// finds the gate closed, and RemoveHandler waits for a call already inside.
struct HandlerSlot {
  // Held through a shared_ptr, so successive lists share one gate per handler, and a thread still
  // using an old list keeps the function alive.
  explicit HandlerSlot(LogHandler handler) : fn(std::move(handler)) {}
  LogHandler fn;
  CallGate gate;
};

struct HandlerEntry {
  LogHandlerId id;
  bool main_thread;
  std::shared_ptr<HandlerSlot> slot;
};

// Owns its text, because the views given to Write may be gone by the time a queued line is
// flushed.
struct PendingLine {
  std::string text;
  std::string stack;
  LogType type;
};

// The state of the logger. Handlers are kept as an immutable snapshot swapped under the lock, so a
// handler may add or remove handlers while lines are dispatched.
struct LogState {
  // Guards handlers and next_id.
  std::mutex handlers_lock;
  std::shared_ptr<const std::vector<HandlerEntry>> handlers = std::make_shared<std::vector<HandlerEntry>>();
  int next_id = 1;

  std::mutex pending_lock;
  std::vector<PendingLine> pending;

  // Keeps echoed lines from different threads from running into each other.
  std::mutex echo_lock;
  std::atomic<bool> enabled{true};
  std::atomic<bool> echo{true};

  std::mutex main_lock;
  std::thread::id main_thread{};
  std::atomic<bool> main_known{false};
};

LogState& State() {
  static LogState state;
  return state;
}

// The lock is held just long enough to copy the pointer; the list itself no longer changes once
// published.
std::shared_ptr<const std::vector<HandlerEntry>> Snapshot() {
  auto& s = State();
  std::lock_guard lock(s.handlers_lock);
  return s.handlers;
}

LogHandlerId AddHandler(LogHandler handler, bool main_thread) {
  auto& s = State();
  std::lock_guard lock(s.handlers_lock);
  // Copies the list, adds to the copy and then swaps it in, so a dispatch already under way goes
  // on with the old list and does not call the new handler.
  auto next = std::make_shared<std::vector<HandlerEntry>>(*s.handlers);
  LogHandlerId id = s.next_id++;
  next->push_back({id, main_thread, std::make_shared<HandlerSlot>(std::move(handler))});
  s.handlers = std::move(next);
  return id;
}

void Dispatch(const std::vector<HandlerEntry>& handlers, bool main_thread, const PendingLine& line) {
  for (const auto& h : handlers) {
    if (h.main_thread != main_thread) continue;
    CallGateScope call(h.slot->gate);
    if (!call.Entered()) continue;  // removed since the snapshot was taken
    // A failing handler must not take the logger down, nor log recursively without end.
    try {
      h.slot->fn(line.text, line.stack, line.type);
    } catch (...) {
    }
  }
}

std::string Demangle(const char* name) {
  int status = 0;
  // __cxa_demangle allocates its result with malloc, hence std::free as the deleter. A name it
  // cannot read is returned unchanged.
  std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
  return status == 0 && out ? std::string(out.get()) : std::string(name);
}

}  // namespace

std::string_view LogTypeName(LogType type) {
  switch (type) {
    case LogType::Error: return "Error";
    case LogType::Assert: return "Assert";
    case LogType::Warning: return "Warning";
    case LogType::Log: return "Log";
    case LogType::Exception: return "Exception";
  }
  // Reached only by a value outside the enumerators. Keep returning string literals: Write passes
  // data() to a %s, which needs the terminating zero.
  return "Log";
}

// The stack is taken at construction, so it shows where the exception was made rather than where
// it is caught.
Exception::Exception(std::string message) : message_(std::move(message)), stack_(Debug::CaptureStackTrace(1)) {}

void Debug::Log(std::string_view text) { Write(LogType::Log, text); }
void Debug::LogWarning(std::string_view text) { Write(LogType::Warning, text); }
void Debug::LogError(std::string_view text) { Write(LogType::Error, text, CaptureStackTrace(1)); }

void Debug::LogException(const std::exception& e) {
  const auto* own = dynamic_cast<const Exception*>(&e);
  Write(LogType::Exception, ExceptionText(e), own ? own->StackTrace() : std::string());
}

void Debug::LogException(std::exception_ptr e) {
  try {
    // Rethrowing is how the object behind the pointer is reached. A null pointer throws nothing,
    // so nothing is logged.
    if (e) std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    LogException(ex);
  } catch (...) {
    Write(LogType::Exception, "unknown exception");
  }
}

void Debug::Write(LogType type, std::string_view text, std::string_view stack) {
  auto& s = State();
  // Comes before any copying, so a disabled logger does not echo, dispatch or queue the line.
  if (!s.enabled.load(std::memory_order_relaxed)) return;
  PendingLine line{std::string(text), std::string(stack), type};
  if (s.echo.load(std::memory_order_relaxed)) {
    std::lock_guard lock(s.echo_lock);
    std::fprintf(stderr, "[%s] %s\n", LogTypeName(type).data(), line.text.c_str());
  }
  // Both passes use this one snapshot, so a handler added by a threaded handler during this line
  // does not see it.
  auto handlers = Snapshot();
  Dispatch(*handlers, false, line);
  if (IsMainThread()) {
    Dispatch(*handlers, true, line);
  } else {
    std::lock_guard lock(s.pending_lock);
    s.pending.push_back(std::move(line));
  }
}

void Debug::SetEnabled(bool enabled) { State().enabled = enabled; }
bool Debug::Enabled() { return State().enabled; }
void Debug::SetConsoleEcho(bool echo) { State().echo = echo; }

LogHandlerId Debug::AddThreadedHandler(LogHandler handler) { return AddHandler(std::move(handler), false); }
LogHandlerId Debug::AddMainThreadHandler(LogHandler handler) { return AddHandler(std::move(handler), true); }

void Debug::RemoveHandler(LogHandlerId id) {
  auto& s = State();
  std::shared_ptr<HandlerSlot> removed;
  {
    std::lock_guard lock(s.handlers_lock);
    auto next = std::make_shared<std::vector<HandlerEntry>>(*s.handlers);
    auto it = std::find_if(next->begin(), next->end(), [id](const HandlerEntry& h) { return h.id == id; });
    // An unknown or already removed id is ignored.
    if (it == next->end()) return;
    // Keeps the slot alive for Close, since erasing the entry may drop the last other reference.
    removed = it->slot;
    next->erase(it);
    s.handlers = std::move(next);
  }
  // Outside the lock: a handler being waited for may itself add or remove handlers.
  removed->gate.Close();
}

void Debug::SetMainThread() {
  auto& s = State();
  std::lock_guard lock(s.main_lock);
  s.main_thread = std::this_thread::get_id();
  s.main_known = true;
}

bool Debug::IsMainThread() {
  auto& s = State();
  std::lock_guard lock(s.main_lock);
  // If SetMainThread has not been called, the first thread to get here becomes the main one. Call
  // it before other threads start to log.
  if (!s.main_known) {
    s.main_thread = std::this_thread::get_id();
    s.main_known = true;
  }
  return s.main_thread == std::this_thread::get_id();
}

void Debug::FlushMainThread() {
  auto& s = State();
  std::vector<PendingLine> lines;
  {
    std::lock_guard lock(s.pending_lock);
    // Swapping empties the queue in one step and lets handlers run without the lock. Lines queued
    // meanwhile wait for the next flush.
    lines.swap(s.pending);
  }
  if (lines.empty()) return;
  // Taken now, not when the lines were queued: a handler added since then gets them, and one
  // removed since does not.
  auto handlers = Snapshot();
  for (const auto& line : lines) Dispatch(*handlers, true, line);
}

std::string Debug::CaptureStackTrace(int skip) {
  void* frames[48];
  int count = ::backtrace(frames, 48);
  // The array and its strings are one malloc block, so a single free releases both.
  std::unique_ptr<char*, void (*)(void*)> symbols(::backtrace_symbols(frames, count), std::free);
  std::string out;
  if (!symbols) return out;
  // Frame 0 is this function, and skip leaves out further callers: LogError and the Exception
  // constructor pass 1 to drop their own frame, so output starts at frame 2.
  for (int i = 1 + skip; i < count; ++i) {
    std::string frame = symbols.get()[i];
    // "binary(mangled+0x12) [0x...]": demangle the function part where there is one.
    auto open = frame.find('(');
    // Searching from the parenthesis keeps a plus sign in the binary's path from being taken for
    // the offset.
    auto plus = frame.find('+', open == std::string::npos ? 0 : open);
    // A frame with no function name, such as "binary(+0x12)", is kept as it is.
    if (open != std::string::npos && plus != std::string::npos && plus > open + 1) {
      frame = Demangle(frame.substr(open + 1, plus - open - 1).c_str());
    }
    out += frame;
    out += '\n';
  }
  return out;
}

std::string ExceptionText(const std::exception& e) {
  // typeid on a polymorphic reference gives the type actually thrown, so a runtime_error caught as
  // std::exception reads "std::runtime_error: " and its message.
  std::string text = Demangle(typeid(e).name());
  text += ": ";
  text += e.what();
  if (const auto* own = dynamic_cast<const Exception*>(&e); own && !own->StackTrace().empty()) {
    text += '\n';
    text += own->StackTrace();
  }
  return text;
}

std::string ExceptionText(std::exception_ptr e) {
  try {
    // A null pointer skips the rethrow and, like a thrown object that is not a std::exception,
    // ends as "unknown exception".
    if (e) std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ExceptionText(ex);
  } catch (...) {
  }
  return "unknown exception";
}

void LogGuardFailure(std::string_view prefix, std::exception_ptr e) {
  std::string text(prefix);
  text += ExceptionText(std::move(e));
  // The stack LogError adds is that of this call; the place of the throw appears only when the
  // exception carries its own stack in the text.
  Debug::LogError(text);
}

}  // namespace engine
