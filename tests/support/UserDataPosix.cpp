/*
 * Makes the temporary folder itself the child's home, under both home variables.
 */
#include "support/UserData.h"

namespace VexTest {

// Reads dir, which the class declares before home and so is constructed first.
SandboxHome::SandboxHome() : home(dir.Path()) {}

ChildOptions SandboxHome::OptionsFor(const std::string& documents) {
  ChildOptions options;
  options.environment["HOME"] = documents;
  options.environment["USERPROFILE"] = documents;
  options.environment["DISPLAY"] = std::nullopt;
  options.environment["WAYLAND_DISPLAY"] = std::nullopt;
  options.environment["XDG_CONFIG_HOME"] = std::nullopt;
  options.environment["XDG_DOCUMENTS_DIR"] = std::nullopt;
  return options;
}

} // namespace VexTest
