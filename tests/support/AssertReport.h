#pragma once

#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/UserData.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace VexTest {

// The lines of a text file, with or without carriage returns.
inline std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The last assertion report in the sandbox's log: "ASSERTION FAILURE.",
// " Line : ", " File : " and " Statement : " lines.
inline std::vector<std::string> LastAssertReport(const SandboxHome& home) {
  std::vector<std::string> lines = TextLines(ReadFile(home.UserData() + "logAsserts.txt"));
  if (lines.size() > 4) lines.erase(lines.begin(), lines.end() - 4);
  return lines;
}

// What LastAssertReport gives for a failure at the file, line and statement.
inline std::vector<std::string> AssertReport(const std::string& file, const std::string& line,
                                             const std::string& statement) {
  return {"ASSERTION FAILURE.", " Line : " + line, " File : " + file, " Statement : " + statement};
}

// A probe action that breaks an invariant, and the report it must leave.
struct InvariantCase {
  const char* action;
  const char* file;
  const char* line;
  const char* statement;
};

// Runs each case's action in a child of the helper program `probe`, each with
// a sandbox of its own: the child must stop with status 3 and its report must
// be the last one in logAsserts.txt.
template <std::size_t N>
void ExpectInvariantReports(const std::string& probe, const InvariantCase (&cases)[N]) {
  for (const InvariantCase& c : cases) {
    SandboxHome home;
    const ChildResult run = RunChild({HelperPath(probe), c.action}, home.Options());
    EXPECT_EQ(run.status, 3) << probe << " " << c.action << "\n" << run.out << run.err;
    EXPECT_EQ(LastAssertReport(home), AssertReport(c.file, c.line, c.statement)) << probe << " " << c.action;
  }
}

} // namespace VexTest
