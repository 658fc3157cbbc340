#include <Vex/ProgramLog.h>

#include <Vex/Assert.h>
#include <Vex/OS.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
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

std::ofstream* File() {
  if (gConsoleOnly) return nullptr;
  // Binary: the log holds the same bytes, "\n" line ends, on every platform.
  static std::ofstream file(gLogPath.c_str(), std::ios::out | std::ios::trunc | std::ios::binary);
  return &file;
}

void Write(const std::string& text) {
  std::vector<std::string>& store = Store();
  if (store.size() >= 1000) return;
  std::ofstream* file = File();
  std::istringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) {
    store.push_back(line);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    if (file) {
      *file << line << '\n';
      file->flush();
    }
  }
}

} // namespace

void Message(const std::string& text) { Write(text); }
void Event(const std::string& text) { Write("[Event] " + text); }
void Warning(const std::string& text) { Write("[Warning] " + text); }
void Error(const std::string& text) { Write("[Error] " + text); }

void Critical(const std::string& text) {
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
