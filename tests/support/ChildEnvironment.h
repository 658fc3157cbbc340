#pragma once

// The environment a child process gets: the test's own, with the options'
// changes applied, as "name=value" strings (POSIX builds).

#include "support/ChildProcess.h"

#include <string>
#include <vector>

namespace VexTest {

std::vector<std::string> ChildEnvironment(const ChildOptions& options);

} // namespace VexTest
