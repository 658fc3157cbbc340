#pragma once

#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <string>

namespace VexTest {

// A private home for a child process: its user-data folder and the options
// that point the child at it (no display, no XDG overrides).
class SandboxHome {
public:
  SandboxHome();
  const std::string& Home() const { return home.Path(); }
  std::string UserData() const { return home.Path() + "/My Games/Veldra Prototype/"; }
  ChildOptions Options() const;

private:
  TempDir home;
};

} // namespace VexTest
