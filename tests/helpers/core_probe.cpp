// Runs one engine action chosen by the first argument, so that tests can watch
// what it does to a process: its exit status, its output, the files it leaves.

#include <Vex/Vex.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Breaks an invariant `depth` calls deep. The calls go through a volatile
// pointer, so that the compiler cannot fold them into a loop; the type of
// the unused argument makes each frame's name long (the whole stack is then
// more text than a pipe holds, so it cannot pass in one piece).
using LongNamedType = std::map<std::string, std::map<std::string, std::vector<std::string>>>;
int DeepAssert(int depth, const LongNamedType* unused);
int (*volatile gDeepAssert)(int, const LongNamedType*) = DeepAssert;
int DeepAssert(int depth, const LongNamedType* unused) {
  if (depth == 0) VEX_ASSERT_FAILURE("src/engine/Vex/Example", 2, "deep");
  return gDeepAssert(depth - 1, unused) + 1;
}

int Run(const std::string& action, int argc, char** argv) {
  using namespace Vex;
  if (action == "log") {
    // log LINE...: each argument as one message
    for (int i = 2; i < argc; ++i) ProgramLog::Message(argv[i]);
    return 0;
  }
  if (action == "log-lines") {
    // log-lines COUNT FINAL: COUNT one-line messages, then FINAL, then an Error
    const int count = std::atoi(argv[2]);
    for (int i = 0; i < count; ++i) ProgramLog::Message("line " + std::to_string(i));
    ProgramLog::Message(argv[3]);
    ProgramLog::Error("after");
    std::printf("entries %u\n", ProgramLog::GetEntries());
    return 0;
  }
#ifndef _WIN32
  if (action == "log-killed") {
    // log-killed LINE...: each argument as one message, then the process is
    // killed before any buffer could be written out at exit
    for (int i = 2; i < argc; ++i) ProgramLog::Message(argv[i]);
    std::raise(SIGKILL);
    return 0;
  }
#endif
  if (action == "log-console") {
    ProgramLog::KeepToConsole();
    for (int i = 2; i < argc; ++i) ProgramLog::Message(argv[i]);
    return 0;
  }
  if (action == "critical") ProgramLog::Critical(argc > 2 ? argv[2] : "");
  if (action == "assert") VEX_ASSERT_FAILURE("src/engine/Vex/Serializer", 219, "!\">32-bit size_t?? What??\"");
  if (action == "assert-deep") return gDeepAssert(300, nullptr);
  if (action == "assert-located") {
    // The line of the failing call, for the call stack to be checked against.
    std::printf("%d\n", __LINE__ + 2);
    std::fflush(stdout);
    VEX_ASSERT_FAILURE("src/engine/Vex/Example", 3, "located");
  }
  if (action == "userdata") {
    std::printf("%s\n", GetUserDataPath().c_str());
    std::printf("%s\n", GetUserDataPath().c_str());
    return 0;
  }
  if (action == "appdir") {
    std::printf("%s\n", OS::GetAppDir().c_str());
    return 0;
  }
  if (action == "push101") {
    Stack<int> stack;
    for (int i = 0; i < 101; ++i) stack.Push(i);
    return 0;
  }
  if (action == "pop-empty") {
    Stack<int> stack;
    stack.Pop();
    return 0;
  }
  if (action == "top-empty") {
    Stack<int> stack;
    return stack.Top();
  }
  if (action == "null-autoptr") {
    AutoPtr<int> pointer;
    return *pointer;
  }
  if (action == "null-autoptr-arrow") {
    AutoPtr<std::string> pointer;
    return static_cast<int>(pointer->size());
  }
  if (action == "null-pointer") {
    Pointer<int> pointer;
    return *pointer;
  }
  if (action == "null-reference") {
    Reference<RefCounted> reference;
    return reference->GetReferenceCount();
  }
  if (action == "vector-index") {
    BaseVector<int> vector;
    vector.Append(1);
    return vector[1];
  }
  if (action == "unlock-unlocked") {
    LockableVector<int> vector;
    vector.Unlock();
    return 0;
  }
  if (action == "lock-twice") {
    LockableVector<int> vector;
    vector.Lock();
    vector.Lock();
    return 0;
  }
  if (action == "segfault") {
    OS::ConfigureSignalHandlers();
    std::raise(SIGSEGV);
    return 0;
  }
  if (action == "access-violation") {
    // A real fault, not a raised signal: a write far below any mapping.
    OS::ConfigureSignalHandlers();
    volatile std::uintptr_t address = 64;
    *reinterpret_cast<volatile int*>(address) = 1;
    return 0;
  }
  if (action == "terminate") {
    OS::ConfigureSignalHandlers();
    std::terminate();
  }
  if (action == "registry-cd") {
    // registry-cd KEY NAME VALUE FOLDER: reads the value, changes into the
    // folder, writes the new value and reads it again
    std::printf("before %s\n", OS::GetRegistryString(argv[2], argv[3]).c_str());
    OS::ChangeDir(argv[5]);
    std::printf("set %d\n", OS::SetRegistryString(argv[2], argv[3], argv[4]) ? 1 : 0);
    std::printf("after %s\n", OS::GetRegistryString(argv[2], argv[3]).c_str());
    return 0;
  }
  if (action == "print-file") {
    VEX_PRINT_FILE("src/engine/Vex/Example", 7);
    return 0;
  }
  std::fprintf(stderr, "core_probe: unknown action '%s'\n", action.c_str());
  return 2;
}

// A failure raised while the first report is written: the destructor of a
// static object runs during the report's exit and fails again.
struct FailsAtExit {
  bool armed = false;
  ~FailsAtExit() {
    if (armed) VEX_ASSERT_FAILURE("src/engine/Vex/Example", 2, "second");
  }
};
FailsAtExit gFailsAtExit;

// Stands in for the application window: its closing is told on both
// streams, so that a test sees where it falls among the log lines (standard
// output) and the message box (standard error).
void CloseWindow() {
  std::fputs("window closed\n", stdout);
  std::fflush(stdout);
  std::fputs("window closed\n", stderr);
}

const int kTimedOutStatus = 124;

// Ends the process with kTimedOutStatus once the seconds have passed, also
// when the action hangs in a system call.
void EndAfter(int seconds) {
  std::thread([seconds] {
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    std::fprintf(stderr, "core_probe: timed out\n");
    std::fflush(stderr);
    std::_Exit(kTimedOutStatus);
  }).detach();
}

} // namespace

int main(int argc, char** argv) {
  // within SECONDS ACTION [ARG...]: the action, bounded in time
  if (argc >= 4 && std::strcmp(argv[1], "within") == 0) {
    EndAfter(std::atoi(argv[2]));
    argc -= 2;
    argv += 2;
  }
  // with-window ACTION [ARG...]: the action, with an application window open
  if (argc >= 3 && std::strcmp(argv[1], "with-window") == 0) {
    Vex::SetCloseWindowHook(&CloseWindow);
    argc -= 1;
    argv += 1;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: core_probe [within SECONDS] [with-window] ACTION [ARG...]\n");
    return 2;
  }
  if (std::strcmp(argv[1], "double-assert") == 0) {
    gFailsAtExit.armed = true;
    VEX_ASSERT_FAILURE("src/engine/Vex/Example", 1, "first");
  }
  return Run(argv[1], argc, argv);
}
