#pragma once
// Debug: the engine log. Lines have a level; handlers get (text, stack trace, level).
//
// Two kinds of handler:
//  - threaded handlers run on the thread that logged the line, at once;
//  - main-thread handlers run on the main thread: at once for lines logged there, and at the start of
//    the next frame (FlushMainThread) for lines logged elsewhere.
// Adding or removing a handler from inside a handler is safe; it takes effect at the next line.
// RemoveHandler waits for a call of the handler on another thread: its captures may go right after.

#include <boost/describe/enum.hpp>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };
BOOST_DESCRIBE_ENUM(LogType, Error, Assert, Warning, Log, Exception)

std::string_view LogTypeName(LogType type);

using LogHandler = std::function<void(const std::string& text, const std::string& stack, LogType type)>;
using LogHandlerId = int;

// An error that carries the call stack of the place that threw it.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message);
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& StackTrace() const { return stack_; }

 private:
  std::string message_;
  std::string stack_;
};

class Debug {
 public:
  static void Log(std::string_view text);
  static void LogWarning(std::string_view text);
  static void LogError(std::string_view text);
  static void LogException(const std::exception& e);
  static void LogException(std::exception_ptr e);
  static void Write(LogType type, std::string_view text, std::string_view stack = {});

  // The logger switch: while off, lines are dropped and no handler runs.
  static void SetEnabled(bool enabled);
  static bool Enabled();

  // Echo of every line to standard error (on by default; tests may turn it off).
  static void SetConsoleEcho(bool echo);

  static LogHandlerId AddThreadedHandler(LogHandler handler);
  static LogHandlerId AddMainThreadHandler(LogHandler handler);
  static void RemoveHandler(LogHandlerId id);  // never while holding a lock the handler takes

  // The thread that counts as the main thread (the loop's thread); the first thread to log otherwise.
  static void SetMainThread();
  static bool IsMainThread();
  // Delivers lines logged on other threads to the main-thread handlers. Called by the loop each frame.
  static void FlushMainThread();

  // The current call stack as text, one frame a line, this function's own frames left out.
  static std::string CaptureStackTrace(int skip = 0);
};

// "The exception's full text": the exception's type name, its message, and its stack where known.
std::string ExceptionText(const std::exception& e);
std::string ExceptionText(std::exception_ptr e);

// Logs an error: `prefix` + the full text of `e` (the catch side of Guarded).
void LogGuardFailure(std::string_view prefix, std::exception_ptr e);

// Runs `fn`; an exception is logged as an error with `prefix` + its full text and not rethrown.
// Returns false when `fn` threw. A template, so that a guard on a hot path wraps nothing in a std::function.
template <class F>
  requires std::is_invocable_v<F&>
bool Guarded(std::string_view prefix, F&& fn) {
  try {
    fn();
    return true;
  } catch (...) {
    LogGuardFailure(prefix, std::current_exception());
    return false;
  }
}

}  // namespace engine
