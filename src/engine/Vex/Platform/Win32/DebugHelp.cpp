#include "DebugHelp.h"

#include <string>

namespace Vex {
namespace Platform {

namespace {
const char* const kLibraryName = "DbgHelp.dll";
}

DebugHelp::DebugHelp() : library(nullptr) {
  // Looked up by name in the system folder only: a library of that name planted
  // beside the program (a download folder, say) is never run.
  char system[MAX_PATH];
  const UINT length = ::GetSystemDirectoryA(system, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  const std::string path = std::string(system) + "\\" + kLibraryName;
  library = ::LoadLibraryA(path.c_str());
}

DebugHelp::~DebugHelp() {
  if (library) ::FreeLibrary(library);
}

} // namespace Platform
} // namespace Vex
