#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace VexTest {

struct ChildResult {
  int status = -1;        // exit status; -1 when the child did not exit normally
  int signal = 0;         // the signal that ended it, if any
  std::string out;        // everything it wrote to standard output (line ends as "\n")
  std::string err;        // and to standard error
  long peakMemoryKiB = 0; // its largest resident size (POSIX systems; 0 elsewhere)
};

struct ChildOptions {
  // Variables to set (a value) or remove (nullopt) in the child's environment,
  // which otherwise is the test's own.
  std::map<std::string, std::optional<std::string>> environment;
  std::string workingDir; // empty: the test's own
  std::string input;      // fed to its standard input
};

// Runs a program to its end and collects its output.
ChildResult RunChild(const std::vector<std::string>& argv, const ChildOptions& options = ChildOptions());

// The path of a helper program built beside the tests.
std::string HelperPath(const std::string& name);

// Preloads the shared library at `library` into the child (POSIX). The loader
// splits LD_PRELOAD at spaces, so the library is named without its folder,
// which LD_LIBRARY_PATH (split only at colons) gives: a build tree whose path
// holds a space preloads it too. A sanitizer's runtime is told not to insist
// on coming first.
void PreloadLibrary(ChildOptions& options, const std::string& library);

} // namespace VexTest
