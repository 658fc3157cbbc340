#include "support/ChildProcess.h"
#include "support/UserData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VexTest;

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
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

struct InvariantCase {
  const char* action;
  const char* file;
  const char* line;
  const char* statement;
};

TEST(MathInvariants, ReportTheirSourceAndStatement) {
  const InvariantCase cases[] = {
      {"normalize-zero", "src/engine/Vex/V3", "265", "l > 1e-8"},
      {"normalize-tiny", "src/engine/Vex/V3", "265", "l > 1e-8"},
      {"lookat-eye", "src/engine/Vex/V3", "265", "l > 1e-8"},
      {"lookat-parallel-up", "src/engine/Vex/V3", "265", "l > 1e-8"},
      {"choice-empty", "src/engine/Vex/Math", "196", "!choices.empty()"},
      {"face6", "src/engine/Vex/AABB", "75", "index < 6"},
      {"vandercorput-base1", "src/engine/Vex/Math", "30", "base > 1"},
      {"generator-push101", "src/engine/Vex/Stack", "50", "elements.size() < MaxElements"},
      {"generator-pop-empty", "src/engine/Vex/Stack", "45", "elements.size()"},
  };
  for (const InvariantCase& c : cases) {
    SandboxHome home;
    ChildResult run = RunChild({HelperPath("math_probe"), c.action}, home.Options());
    EXPECT_EQ(run.status, 3) << c.action << "\n" << run.out << run.err;
    std::vector<std::string> lines = Lines(ReadFile(home.UserData() + "logAsserts.txt"));
    if (lines.size() > 4) lines.erase(lines.begin(), lines.end() - 4);
    const std::vector<std::string> expected = {"ASSERTION FAILURE.", std::string(" Line : ") + c.line,
                                               std::string(" File : ") + c.file,
                                               std::string(" Statement : ") + c.statement};
    EXPECT_EQ(lines, expected) << c.action;
  }
}

TEST(GeneratorStack, HoldsAHundredEntriesAndEmptiesAgain) {
  SandboxHome home;
  ChildResult run = RunChild({HelperPath("math_probe"), "generator-push100"}, home.Options());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "top\nempty\n");
}

} // namespace
