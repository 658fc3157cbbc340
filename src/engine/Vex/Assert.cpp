#include <Vex/Assert.h>

#include <Vex/OS.h>
#include <Vex/Platform/Platform.h>
#include <Vex/ProgramLog.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#ifndef VEX_FORUM_ADDRESS
#define VEX_FORUM_ADDRESS "forums.halvane.com"
#endif

namespace Vex {
namespace {

CloseWindowHook gCloseWindow = nullptr;
SectionNameHook gSectionName = nullptr;
std::atomic<bool> gReporting(false);
std::atomic<bool> gEndingOnFailure(false);

// A broken invariant must never look like success to whoever ran the program.
const int kAssertExitStatus = 3;

std::string CrashBoxText() {
  return std::string("The Veldra Engine has failed internally and cannot recover.\n") +
         "It would be greatly appreciated if you could report this occurence " +
         "to us on the forums at " + VEX_FORUM_ADDRESS + " !\nIt would also help " +
         "if you could include a description of what you were doing at the time of " +
         "this crash.\n\nSorry for the inconvenience, and thanks in advance for your " +
         "assistance in making the game more stable!";
}

} // namespace

void SetCloseWindowHook(CloseWindowHook hook) { gCloseWindow = hook; }
void SetSectionNameHook(SectionNameHook hook) { gSectionName = hook; }

void CloseApplicationWindow() {
  if (gCloseWindow) gCloseWindow();
}

bool IsEndingOnFailure() { return gEndingOnFailure.load(); }
void MarkEndingOnFailure() { gEndingOnFailure.store(true); }

const char* GetOpenSectionName() {
  const char* name = gSectionName ? gSectionName() : nullptr;
  return name ? name : "";
}

void AssertFailure(const char* file, int line, const char* statement) {
  // A failure raised while a report is being written ends the process at once.
  if (gReporting.exchange(true)) std::_Exit(kAssertExitStatus);
  MarkEndingOnFailure();

  const std::string userData = GetUserDataPath();
  // Binary: the log holds the same bytes, "\n" line ends, on every platform.
  // Anything but a regular file of its own (a link, a folder, a pipe...) loses
  // the report as a missing folder does; the box still tells the user.
  if (std::FILE* log = Platform::OpenLogFile(userData + "logAsserts.txt", Platform::LogOpening::Append)) {
    Platform::WriteCallStack(log);
    std::fflush(log);
    std::fputs("\n", log);
    std::fprintf(log, "ASSERTION FAILURE.\n Line : %d\n File : %s\n Statement : %s\n", line, file, statement);
    std::fclose(log);
  }

  CloseApplicationWindow();

  const std::string dumpFolder = userData + "crashdumps/";
  OS::CreateDir(dumpFolder);
  const long long seconds = static_cast<long long>(std::time(nullptr));
  OS::WriteDump(dumpFolder + std::to_string(seconds) + ".dmp");

  OS::MessageBox("Veldra Engine Error", CrashBoxText());
  std::exit(kAssertExitStatus);
}

void PrintFile(const char* file, int line) {
  std::printf("[%s @ %d]\n", file, line);
  std::fflush(stdout);
}

void HandleFatalSignal() {
  ProgramLog::Error(std::string("Access violation in segment ") + GetOpenSectionName());
  VEX_ASSERT_FAILURE("src/engine/Vex/OS", 25, "!\"Access Violation\"");
}

} // namespace Vex
