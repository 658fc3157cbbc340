#pragma once

#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <string>

namespace VexTest {

// A private home for a child process: its user-data folder and the options
// that point the child at it (no display, no XDG overrides).
//
// On POSIX systems the child's home is the folder. On Windows the test prefix
// takes the documents folder from the variable VEX_TEST_DOCUMENTS (see
// scripts/wine.sh and docs/windows.md), which the options set to the folder.
class SandboxHome {
public:
  SandboxHome();
  // The child's documents folder, in the form its own folder query gives it.
  const std::string& Home() const { return home; }
  std::string UserData() const { return home + "/My Games/Veldra Prototype/"; }
  ChildOptions Options() const { return OptionsFor(home); }
  // The same options with another documents folder, which may be missing.
  static ChildOptions OptionsFor(const std::string& documents);

private:
  TempDir dir;
  std::string home;
};

} // namespace VexTest
