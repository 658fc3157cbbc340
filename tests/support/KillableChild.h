#pragma once

// A child process that runs while the test goes on and can be killed at any
// moment (for tests of what an interrupted run leaves behind). Output goes
// to files, never to a pipe that could fill up.

#include "support/ChildProcess.h"

#include <memory>
#include <string>
#include <vector>

namespace VexTest {

class KillableChild {
public:
  // Starts the program with the options' environment changes and working
  // folder (its standard input is empty).
  KillableChild(const std::vector<std::string>& argv, const ChildOptions& options = ChildOptions());
  // Kills the child if it still runs, and waits for it.
  ~KillableChild();
  KillableChild(const KillableChild&) = delete;
  KillableChild& operator=(const KillableChild&) = delete;

  bool Started() const;
  // Ends the child at once, as a power failure would (SIGKILL, or
  // TerminateProcess), without waiting.
  void Kill();
  // Waits for the end and collects the output.
  ChildResult Wait();
  // What the child has written to its standard error so far.
  std::string ErrorSoFar() const;

  struct State;

private:
  std::unique_ptr<State> state;
};

} // namespace VexTest
