/*
 * Points a child's two home variables at one folder and gives the display and XDG variables
 * nullopt.
 */
#include "support/UserData.h"

namespace VexTest {

SandboxHome::SandboxHome() = default;

ChildOptions SandboxHome::Options() const {
  ChildOptions options;
  options.environment["HOME"] = home.Path();
  options.environment["USERPROFILE"] = home.Path();
  options.environment["DISPLAY"] = std::nullopt;
  options.environment["WAYLAND_DISPLAY"] = std::nullopt;
  // An inherited XDG path would take precedence over one derived from HOME.
  options.environment["XDG_CONFIG_HOME"] = std::nullopt;
  options.environment["XDG_DOCUMENTS_DIR"] = std::nullopt;
  return options;
}

} // namespace VexTest
