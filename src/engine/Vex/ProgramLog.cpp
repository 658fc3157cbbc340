#include <Vex/ProgramLog.h>

#include <Vex/Assert.h>
#include <Vex/OS.h>
#include <Vex/Platform/Platform.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace Vex {
namespace ProgramLog {
namespace {

// Fixed when the program starts; computing it creates the user-data folders.
const std::string gLogPath = GetUserDataPath() + "logErrors.txt";
bool gConsoleOnly = false;

std::vector<std::string>& Store() {
  static std::vector<std::string> lines;
  return lines;
}

// Opened at the first line, so that a run that logs nothing leaves the last
// run's log alone. Null when it is not a regular file of its own (a link, a
// folder, a pipe...) or cannot be opened: the log then stays on the console.
std::FILE* File() {
  if (gConsoleOnly) return nullptr;
  // Binary: the log holds the same bytes, "\n" line ends, on every platform.
  static std::FILE* const file = Platform::OpenLogFile(gLogPath, Platform::LogOpening::Truncate);
  return file;
}

void Write(const std::string& text) {
  std::vector<std::string>& store = Store();
  if (store.size() >= 1000) return;
  std::FILE* file = File();
  std::istringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) {
    store.push_back(line);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    if (file) {
      std::fwrite(line.data(), 1, line.size(), file);
      std::fputc('\n', file);
      std::fflush(file);
    }
  }
}

} // namespace

void Message(const std::string& text) { Write(text); }
void Event(const std::string& text) { Write("[Event] " + text); }
void Warning(const std::string& text) { Write("[Warning] " + text); }
void Error(const std::string& text) { Write("[Error] " + text); }

void Critical(const std::string& text) {
  MarkEndingOnFailure();
  CloseApplicationWindow();
  Write("[CRITICAL] " + text);
  Write("Shutting down due to critical error.");
  OS::MessageBox("ERROR", "Shutting down due to critical error:\n" + text);
  std::exit(1);
}

uint GetEntries() { return static_cast<uint>(Store().size()); }
const std::string& GetEntry(int index) { return Store()[static_cast<std::size_t>(index)]; }

void KeepToConsole() { gConsoleOnly = true; }

} // namespace ProgramLog
} // namespace Vex
