#pragma once

#include "support/TempDir.h"
#include "support/UserData.h"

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

} // namespace VexTest
