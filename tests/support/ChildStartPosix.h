#pragma once

// POSIX only: how the test support starts a child process. Internal to
// tests/support: ChildProcessPosix.cpp and KillableChildPosix.cpp share it.

#include "support/ChildProcess.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace VexTest {

// Starts argv with the test's environment plus the options' changes, in the
// options' working folder, its standard streams read from and written to the
// given files. Returns the child's pid, or -1 when it could not be started.
pid_t StartChild(const std::vector<std::string>& argv, const ChildOptions& options, const std::string& inPath,
                 const std::string& outPath, const std::string& errPath);

} // namespace VexTest
