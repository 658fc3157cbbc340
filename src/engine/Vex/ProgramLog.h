#pragma once

#include <Vex/Types.h>

#include <string>

namespace Vex {

// The engine's single log. Every line goes to an in-memory list, to standard
// output and to "logErrors.txt" in the user-data folder (truncated on first
// use). Once 1000 lines are stored, later messages are dropped whole.
namespace ProgramLog {

void Message(const std::string& text);
void Event(const std::string& text);
void Warning(const std::string& text);
void Error(const std::string& text);
// Logs, shows a box titled "ERROR" and ends the process with status 1.
[[noreturn]] void Critical(const std::string& text);

uint GetEntries();
const std::string& GetEntry(int index);

// For command-line tools built on the engine: keeps the log on the console
// and never opens (or truncates) the player's log file. Call it before the
// first line is logged.
void KeepToConsole();

} // namespace ProgramLog
} // namespace Vex
