#pragma once

// Internal seams between the engine and its per-platform files. Not installed.

#include <cstdio>
#include <string>

namespace Vex {
namespace Platform {

// Writes the calling thread's call stack, one line per frame, either
// "file\t(line):\tfunction\n" or "address\t(module):\tfile: function\n".
void WriteCallStack(std::FILE* out);

} // namespace Platform

// The common body of the fatal-signal and unhandled-exception handlers.
[[noreturn]] void HandleFatalSignal();

} // namespace Vex
