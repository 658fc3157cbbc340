#pragma once

// The platform's debug-help library, loaded at run time for the length of one
// dump or one stack walk. Only the copy in the system folder is loaded, never
// one that lies beside the program or in the working directory.

#include <windows.h>

#include <dbghelp.h>

namespace Vex {
namespace Platform {

class DebugHelp {
public:
  DebugHelp();
  ~DebugHelp();
  DebugHelp(const DebugHelp&) = delete;
  DebugHelp& operator=(const DebugHelp&) = delete;

  bool IsLoaded() const { return library != nullptr; }

  // The entry point of that name, typed like its declaration
  // (Find<decltype(::MiniDumpWriteDump)>("MiniDumpWriteDump")); null when the
  // library or the entry is missing.
  template <class Function>
  Function* Find(const char* name) const {
    if (!library) return nullptr;
    // void (*)() converts to and from every function pointer type.
    return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(::GetProcAddress(library, name)));
  }

private:
  HMODULE library;
};

} // namespace Platform
} // namespace Vex
