// console: the remote console's terminal client. Finds a running game by LAN discovery (or takes its
// address), logs in, and shows the function switches, the log, the application information and the
// invocable functions; calls one with arguments. Scripted with --run (exit status 0 when every command
// worked), interactive otherwise.

#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "apps/console/console_client.h"
#include "engine/base/log.h"
#include "peernet/lan_discovery.h"
#include "peernet/net_debug.h"
#include "peernet/md5_tool.h"
#include "platform/openssl.h"

namespace {

constexpr const char* kUsage =
    "usage: console [--host ADDRESS] [--port N] [--key KEY] [--password TEXT | --digest MD5TEXT]\n"
    "               [--discover-seconds S] [--broadcast ADDRESS] [--timeout S] [--run \"COMMAND\"]...\n"
    "Without --host the first server found by LAN discovery on the port is used (default port 9123).\n"
    "Commands (one per --run, or typed one a line):\n"
    "  switches                 the function switches\n"
    "  switch NAME on|off       turn a function on or off\n"
    "  log [TYPE]               the log lines received (TYPE: Error, Assert, Warning, Log, Exception)\n"
    "  clear                    empty the server's log capture\n"
    "  info                     the application information\n"
    "  methods                  the invocable functions with their parameters\n"
    "  invoke NAME ARG...       call a function (JSON arguments; a bare word is a text)\n"
    "  wait S                   keep receiving for S seconds\n"
    "  quit\n"
    "Exit status: 0 every command worked, 1 a command failed, 2 bad usage, 3 no server or login refused.\n";

// The defaults apply to whatever the command line leaves out. The digest is kept in hashed form,
// and --password hashes its text into the same field. Times are in seconds, and an empty run list
// selects the interactive mode.
struct Options {
  std::string host;
  int port = 9123;
  std::string key = "705928";
  std::string digest = "3fa1c07e52d94b68e0a7c513f92d6b04";
  double discoverSeconds = 3.0;
  std::string broadcast = "255.255.255.255";
  double timeout = 5.0;
  std::vector<std::string> run;
};

// Splits a command into words; double quotes group, a backslash escapes the next character inside them.
std::vector<std::string> Words(const std::string& line) {
  // The quotes themselves are removed: invoke Say "a \"b\" c" gives three words, the last being a
  // "b" c. Quotes may also start inside a word, so x"a b"y is the single word xa by.
  std::vector<std::string> out;
  std::string cur;
  // The any flag records that a word has begun, apart from whether it has characters. That is how
  // "" yields an empty argument while a run of spaces yields nothing.
  bool quoted = false, any = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '\\' && i + 1 < line.size()) cur += line[++i];
      else if (c == '"') quoted = false;
      else cur += c;
    } else if (c == '"') {
      quoted = any = true;
    } else if (c == ' ' || c == '\t') {
      if (any) out.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += c;
      any = true;
    }
  }
  // Ends the last word, which has no space after it. An unclosed quote also ends here, keeping its
  // text as one word.
  if (any) out.push_back(cur);
  return out;
}

using Clock = std::chrono::steady_clock;

// Handlers run inside Update, so waiting for an answer means calling it repeatedly. The test
// follows each Update, which lets a condition look at what has just arrived. The steady clock
// keeps the limit unaffected by changes to the system time.
template <class Fn>
bool PumpUntil(console::ConsoleClient& c, double seconds, Fn done) {
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  while (Clock::now() < end) {
    c.Update();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // One more round after the deadline, so even a limit of zero receives once and tests the
  // condition before giving up.
  c.Update();
  return done();
}

// Runs one command; false when it failed.
bool RunCommand(console::ConsoleClient& c, const Options& o, const std::vector<std::string>& w, bool& quit) {
  // A blank line counts as success, so pressing Enter at the prompt prints no error.
  if (w.empty()) return true;
  const std::string& cmd = w[0];
  if (cmd == "quit" || cmd == "exit") {
    quit = true;
    return true;
  }
  if (cmd == "switches") {
    for (const auto& [name, on] : c.SwitchStates()) std::printf("%s: %s\n", name.c_str(), on ? "on" : "off");
    return true;
  }
  if (cmd == "switch" && w.size() == 3 && (w[2] == "on" || w[2] == "off")) {
    // The size is taken before sending, so reports from the login do not count as the answer. What
    // is printed is the state the server reported, not the one requested.
    const std::size_t before = c.switches.size();
    c.Switch(w[1], w[2] == "on");
    if (!PumpUntil(c, o.timeout, [&] { return c.switches.size() > before; })) {
      std::printf("no answer for %s\n", w[1].c_str());
      return false;
    }
    std::printf("%s: %s\n", c.switches.back().functionName.c_str(), c.switches.back().isOpenFunction ? "on" : "off");
    return true;
  }
  // Shows only lines already received and does not wait for more; a script can put a wait command
  // first. The type must match the full name, including upper and lower case.
  if (cmd == "log") {
    for (const auto& line : c.logs)
      if (w.size() < 2 || engine::LogTypeName(line.logType) == w[1]) std::printf("%s\n", line.ToString().c_str());
    return true;
  }
  // Reports success once the request is sent, as no answer is awaited.
  if (cmd == "clear") {
    c.ClearLog();
    return true;
  }
  if (cmd == "info") {
    for (const auto& i : c.infos) std::printf("%s\n", i.ToString().c_str());
    return true;
  }
  if (cmd == "methods") {
    for (const auto& m : c.methods) {
      std::printf("[%s] %s.%s  %s\n", m.methodType.c_str(), m.classFullName.c_str(), m.methodName.c_str(),
                  m.showName.c_str());
      for (const auto& p : m.paramsDatas) {
        std::string choices;
        // The separator goes before every choice but the first, giving for example Low|Mid|High.
        for (const auto& s : p.selectItemValues) choices += (choices.empty() ? "" : "|") + s;
        std::printf("    %s %s = %s%s%s\n", p.paraTypeFullName.c_str(), p.paraName.c_str(), p.defaultValueStr.c_str(),
                    choices.empty() ? "" : "  choices: ", choices.c_str());
      }
    }
    return true;
  }
  if (cmd == "invoke" && w.size() >= 2) {
    const diag::MethodData* m = c.FindMethod(w[1]);
    if (!m) {
      std::printf("no function %s\n", w[1].c_str());
      return false;
    }
    std::string error;
    // The words after the function name are the positional arguments. With exactly two words the
    // range is empty, which suits a function without parameters.
    auto args = console::ConsoleClient::ArgumentsFor(*m, {w.begin() + 2, w.end()}, error);
    if (!args) {
      std::printf("%s\n", error.c_str());
      return false;
    }
    // Works as for switch: a result counts only if it arrives after this point.
    const std::size_t before = c.results.size();
    c.Invoke(m->classFullName, m->methodName, *args);
    if (!PumpUntil(c, o.timeout, [&] { return c.results.size() > before; })) {
      std::printf("no answer for %s\n", w[1].c_str());
      return false;
    }
    const auto& r = c.results.back();
    std::printf("%s: code %d%s%s\n", m->methodName.c_str(), r.code, r.error.empty() ? "" : " ", r.error.c_str());
    // A nonzero code from the server makes the command fail, and so makes a scripted run exit with
    // 1.
    return r.code == 0;
  }
  if (cmd == "wait" && w.size() == 2) {
    // The condition is never true, so this receives for the full time. Text that is not a number
    // reads as 0 and leaves little more than the final Update.
    PumpUntil(c, std::atof(w[1].c_str()), [] { return false; });
    return true;
  }
  // Known commands with the wrong number of words also end up here, because their tests include
  // the word count.
  std::printf("unknown command: %s\n", cmd.c_str());
  return false;
}

// Returns the address of the first peer listed, or empty text when the time runs out. Any further
// servers on the network are not considered, so --host is the way to choose one.
std::string Discover(const Options& o) {
  peernet::DiscoveryPeerManager discovery;
  discovery.SetBroadcastAddress(o.broadcast);
  discovery.Start(o.port);
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.discoverSeconds));
  std::string found;
  // Update has to be called repeatedly for discovery to proceed; the short sleep below keeps the
  // loop from using a whole core.
  while (Clock::now() < end && found.empty()) {
    discovery.Update(0.016f);
    for (const auto& peer : discovery.GetDiscoverPeers()) {
      std::printf("found %s\n", peer.ToString().c_str());
      found = peer.GetIPAddress();
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  discovery.Close();
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option given last without its value matches no branch and is reported as a bad argument,
    // so ++i never runs past the end. Repeated options overwrite earlier ones, --password and
    // --digest included, while --run adds to the list.
    const bool hasValue = i + 1 < args.size();
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--host" && hasValue) o.host = args[++i];
    else if (a == "--port" && hasValue) o.port = std::atoi(args[++i].c_str());
    else if (a == "--key" && hasValue) o.key = args[++i];
    else if (a == "--digest" && hasValue) o.digest = args[++i];
    else if (a == "--password" && hasValue) o.digest = peernet::MD5Tool::GetObjectMD5(args[++i]);
    else if (a == "--discover-seconds" && hasValue) o.discoverSeconds = std::atof(args[++i].c_str());
    else if (a == "--broadcast" && hasValue) o.broadcast = args[++i];
    else if (a == "--timeout" && hasValue) o.timeout = std::atof(args[++i].c_str());
    else if (a == "--run" && hasValue) o.run.push_back(args[++i]);
    else {
      std::fprintf(stderr, "console: bad argument %s\n%s", a.c_str(), kUsage);
      return 2;
    }
  }
  // Text that is not a number is read by atoi as 0 and is refused here as well.
  if (o.port <= 0 || o.port > 65535) {
    std::fprintf(stderr, "console: bad port\n");
    return 2;
  }
  platform::UseOpenSsl();
  peernet::NetDebug::UseEngineLog();
  engine::Debug::SetConsoleEcho(false);  // the stack's own log lines stay out of the output

  // Discovery runs only without --host. If it also leaves the host empty, the program stops with
  // status 3.
  if (o.host.empty()) o.host = Discover(o);
  if (o.host.empty()) {
    std::fprintf(stderr, "console: no server found on port %d\n", o.port);
    return 3;
  }
  console::ConsoleClient c;
  c.Connect(o.host, o.port);
  // The outcome is judged by IsConnected while receiving, not by what Connect returns.
  if (!PumpUntil(c, o.timeout, [&] { return c.IsConnected(); })) {
    std::fprintf(stderr, "console: cannot connect to %s:%d\n", o.host.c_str(), o.port);
    return 3;
  }
  c.Login(o.key, o.digest);
  // The size test comes first, so logins[0] is read only when an answer exists. A timeout and a
  // refusal both exit with 3; the timeout prints code 0.
  if (!PumpUntil(c, o.timeout, [&] { return !c.logins.empty(); }) || c.logins[0].code != 0) {
    std::fprintf(stderr, "console: login refused (code %u)\n", c.logins.empty() ? 0u : c.logins[0].code);
    return 3;
  }
  // What the server sends at login: every function's switch, its information, its functions.
  PumpUntil(c, o.timeout, [&] { return c.SwitchStates().size() >= 3; });
  // The wait above ends early once three different switches are known, and running out of time
  // there is not an error. This extra 0.3 seconds lets the information and function messages
  // arrive, so a first command such as methods has something to show.
  PumpUntil(c, 0.3, [] { return false; });
  std::printf("logged in to %s (%s %s) as %s\n", o.host.c_str(), c.logins[0].appData->serverAppName.c_str(),
              c.logins[0].appData->serverAppVersion.c_str(), c.logins[0].playerID.c_str());

  // A failed command does not stop the ones after it; it only turns the final status into 1. A
  // quit skips the rest and keeps the status reached so far.
  bool ok = true, quit = false;
  if (!o.run.empty()) {
    for (const auto& line : o.run) {
      if (!RunCommand(c, o, Words(line), quit)) ok = false;
      if (quit) break;
    }
    return ok ? 0 : 1;
  }
  std::string line;
  // The prompt has no line end, so it must be flushed to appear before the read blocks. End of
  // input leaves the loop just as quit does, and the status is 0 even if commands failed.
  while (!quit && std::printf("> ") && std::fflush(stdout) == 0 && std::getline(std::cin, line)) {
    // Takes in what the server sent while the program was blocked at the prompt, so the command
    // works on current data.
    c.Update();
    RunCommand(c, o, Words(line), quit);
  }
  return 0;
}
