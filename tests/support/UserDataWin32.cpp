/*
 * Hands the child its documents folder through one variable, in backslash form.
 */
#include "support/UserData.h"

#include <algorithm>

namespace VexTest {
namespace {

// Changes its own copy: C:/a/b becomes C:\a\b.
std::string Backslashes(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

} // namespace

SandboxHome::SandboxHome() : home(Backslashes(dir.Path())) {}

ChildOptions SandboxHome::OptionsFor(const std::string& documents) {
  ChildOptions options;
  // Callers can pass any path; one already converted stays the same.
  options.environment["VEX_TEST_DOCUMENTS"] = Backslashes(documents);
  options.environment["DISPLAY"] = std::nullopt;
  options.environment["WAYLAND_DISPLAY"] = std::nullopt;
  return options;
}

} // namespace VexTest
