#pragma once

// Walks the calling thread's stack through the debug-help library and hands
// every text line it makes to OnOutput: one line per frame, either
// "file\t(line):\tfunction\n" when the source position is known or
// "address\t(module):\t(filename not available): function\n".

namespace Vex {
namespace Platform {

class CallStackWalker {
public:
  virtual ~CallStackWalker();
  // The stack of the calling thread, from this call outwards.
  void ShowCallStack();

protected:
  virtual void OnOutput(const char* text) = 0;
};

} // namespace Platform
} // namespace Vex
